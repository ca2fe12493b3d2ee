#pragma once

#include "reference/ListWindow.h"

#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs `action` on the next modal dialog once it is shown (tests drive modal windows this way).
inline void onNextDialog(std::function<void(QDialog*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(d);
        }
    });
    timer->start();
}

// A double click on a row of a list window as the user makes it (a click, then the double click).
inline void doubleClickRow(ListWindow& w, int row)
{
    const QPoint at = w.grid->visualRect(w.model->index(row, 1)).center();
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.grid->viewport(), Qt::LeftButton, {}, at);
}
