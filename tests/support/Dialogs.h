#pragma once

#include "platform/widgets/LookupCombo.h"
#include "reference/ListWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Runs `action` on the next modal window of type T once it is shown (tests drive modal windows
// this way). Gives up after ten seconds, so a window that never came cannot catch a later test's.
template <class T = QDialog> void onNextModal(std::function<void(T*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(1000);
    QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool shown = d && d->isVisible();
        if (shown || --*tries <= 0) {
            timer->stop();
            timer->deleteLater();
            if (shown) action(d);
        }
    });
    timer->start();
}

// Runs `action` on the next modal dialog once it is shown.
inline void onNextDialog(std::function<void(QDialog*)> action)
{
    onNextModal<QDialog>(std::move(action));
}

// Text typed a character at a time as a keyboard of its script sends it (the test tool's own key
// table knows only ASCII).
inline void typeAnyText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A double click on a row of a list window as the user makes it (a click, then the double click).
inline void doubleClickRow(ListWindow& w, int row)
{
    const QPoint at = w.grid->visualRect(w.model->index(row, 1)).center();
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.grid->viewport(), Qt::LeftButton, {}, at);
}

// The texts of one grid column of a list window, top to bottom.
inline QStringList columnTexts(const ListWindow& w, int column)
{
    QStringList out;
    for (int r = 0; r < w.model->rowCount(); ++r)
        out << w.model->index(r, column).data().toString();
    return out;
}

// Chooses an entry of a drop-down list as the user does: the mouse opens the list and clicks the
// entry (an empty text: Escape closes the list without a choice), or the keyboard opens it with
// F4, walks down to the entry and takes it with Enter. A lookup box that clears its choice on
// opening is checked to have done so.
enum class By { Mouse, Keyboard };
inline void chooseInList(QComboBox* box, const QString& text, By by = By::Mouse)
{
    box->window()->activateWindow();
    box->setFocus();
    if (by == By::Mouse)
        QTest::mouseClick(box, Qt::LeftButton);
    else
        QTest::keyClick(box, Qt::Key_F4);
    QTRY_VERIFY(box->view()->isVisible());
    if (auto* lookup = qobject_cast<LookupCombo*>(box); lookup && lookup->clearsOnDropDown())
        QCOMPARE(lookup->key(), -1);
    QTest::qWait(QApplication::doubleClickInterval() + 50); // the list ignores a click at once
    if (text.isEmpty()) {
        QTest::keyClick(box->view(), Qt::Key_Escape);
    } else if (by == By::Mouse) {
        const QModelIndex item = box->model()->index(box->findText(text), 0);
        QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {}, box->view()->visualRect(item).center());
    } else {
        for (int i = 0; i < box->count() && box->view()->currentIndex().data().toString() != text; ++i)
            QTest::keyClick(box->view(), Qt::Key_Down);
        QTest::keyClick(box->view(), Qt::Key_Return);
    }
    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(box->currentText(), text);
    QTest::qWait(20); // a list window filters once the box holds the choice
}
