#pragma once

#include <QColor>
#include <QWidget>

// A thin horizontal bar shading from one colour to the window colour.
class GradientBar : public QWidget {
    Q_OBJECT
public:
    explicit GradientBar(QColor from, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_from;
};
