#pragma once

#include <QDialog>
#include <vector>

class AppContext;
namespace fb {
class Database;
}
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "Messages": the outbox, newest first, with where each message stands (En attente, Envoyé,
// Échec and why...). A message is sent again or cancelled; the morning's reminders are read
// here before they are let go. Follows the other workstations and the sending.
class FrmMessages : public QDialog {
    Q_OBJECT
public:
    explicit FrmMessages(AppContext& ctx, QWidget* parent = nullptr);

    QComboBox* CmbEtat;
    QTableWidget* GrdMessages;
    QLabel* LTotal;
    QPushButton *BtnRenvoyer, *BtnAnnuler, *BtnLaisserPartir, *BtnEnvoyer, *BtnFermer;

    void reload();
    qint64 currentId() const;
    void resendClick();
    void cancelClick();
    void releaseClick();
    void sendNowClick(); // what waits is tried at once

private:
    bool change(bool (*step)(fb::Database&, qint64), const QString& refusal);

    AppContext& m_ctx;
    std::vector<qint64> m_keys;
};
