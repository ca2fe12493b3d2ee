#pragma once

#include <QDateEdit>
#include <QTimeEdit>

// A date or time box that is one stop for Tab: Tab leaves it (Qt's own goes through its day,
// month and year first, so a typist's next entry landed in the wrong field). Typing still moves
// from part to part by itself, and "/" or ":" moves on too.
template <class Edit>
class OneStop : public Edit {
public:
    using Edit::Edit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// A date typed whole, as clerks type it: "15/03/1985", "15031985" or "15/3/85" (a two-digit year
// is the one nearest this year: "14/12/27" is next year's). Digits and separators typed are kept
// as typed and read as they come; the arrows still step the day, month or year. A typed text that
// is no date is refused when the box is left: the previous date comes back and a message shows
// the form to type.
class DateBox : public OneStop<QDateEdit> {
public:
    using OneStop<QDateEdit>::OneStop;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;

private:
    bool showsTyped() const;
    QString typed_;
    QDate before_;
};

using TimeBox = OneStop<QTimeEdit>;
