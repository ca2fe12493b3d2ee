#include "UpperCaseEdit.h"

#include <QLineEdit>

void upperCaseTyping(QLineEdit* edit)
{
    // Whatever the user puts in, typed, pasted or composed with a dead key, comes out in upper
    // case, accented letters included ("é" gives "É": one name, one spelling); text set by the
    // program (a placeholder, a stored name) is left as it is.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(std::min(cursor, int(upper.size())));
    });
}
