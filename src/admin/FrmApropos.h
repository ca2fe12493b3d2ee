#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The product's name and version, and a button to the legal notice.
class FrmApropos : public QDialog {
    Q_OBJECT
public:
    explicit FrmApropos(QWidget* parent = nullptr);

    QLabel* LVersion;
    QLabel* LJournal; // where the log is written
    QPushButton* spSkinButtonEx1;
    void spSkinButtonEx1Click();
};

// The legal notice: the program is protected by authors' rights.
class FrmAvertissement : public QDialog {
    Q_OBJECT
public:
    explicit FrmAvertissement(QWidget* parent = nullptr);
    QPushButton* Button1;
};
