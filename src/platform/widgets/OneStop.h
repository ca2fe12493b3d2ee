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

using DateBox = OneStop<QDateEdit>;
using TimeBox = OneStop<QTimeEdit>;
