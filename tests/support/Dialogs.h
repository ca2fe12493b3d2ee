#pragma once

#include "reference/ListWindow.h"

#include <QApplication>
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
