#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

// A vehicle's photo, stretched over the whole window.
class FrmImage : public QDialog {
    Q_OBJECT
public:
    FrmImage(const QImage& photo, const QString& caption, QWidget* parent = nullptr);
    QLabel* Image1;
};
