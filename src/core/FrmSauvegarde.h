#pragma once

#include <QDialog>
#include <QProgressBar>

// Small wait window with a progress bar, shown while the database is created or saved.
class FrmSauvegarde : public QDialog {
    Q_OBJECT
public:
    explicit FrmSauvegarde(QWidget* parent = nullptr);

    QProgressBar* PBar;
};
