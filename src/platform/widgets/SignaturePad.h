#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QVector>
#include <QWidget>

// A pad to sign on with a pen tablet (its pressure widens the line), a touch screen or the
// mouse. The strokes are kept in the pad's own measure (0 to 1 across its width and height) with
// their pressure, so that a picture of any size is drawn again from them.
class SignaturePad : public QWidget {
    Q_OBJECT
public:
    struct Point {
        QPointF at;     // 0..1 of the pad's width and height
        qreal pressure; // 0..1; the mouse and a finger press at 0.5
    };
    using Stroke = QVector<Point>;

    explicit SignaturePad(QWidget* parent = nullptr);

    const QVector<Stroke>& strokes() const { return m_strokes; }
    // Nothing that can be a signature: no stroke, or only dots.
    bool isEmpty() const;
    void clear();
    // One stroke a line, its points "x,y,pressure" separated by blanks.
    QByteArray strokesText() const;
    // The strokes in dark blue on white, `size` pixels.
    QImage picture(QSize size = QSize(600, 200)) const;
    QByteArray picturePng(QSize size = QSize(600, 200)) const;

    QSize sizeHint() const override { return {600, 200}; }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    bool event(QEvent* event) override;

private:
    void begin(const QPointF& at, qreal pressure);
    void extend(const QPointF& at, qreal pressure);
    void end();
    QPointF measure(const QPointF& at) const;
    void draw(QPainter& p, QSizeF size) const;

    QVector<Stroke> m_strokes;
    bool m_drawing = false;
};
