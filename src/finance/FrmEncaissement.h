#pragma once

#include "Receipts.h"
#include "core/AppContext.h"

#include <QDialog>

#include <functional>

class NumEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The money of one contract at the counter: where it stands (owed, paid, what remains, the
// deposit held), its receipts, and a new one recorded (a payment, a deposit received, given back
// or kept) or one put right by a reversal.
class FrmEncaissement : public QDialog {
    Q_OBJECT
public:
    FrmEncaissement(AppContext& ctx, qint64 contract, QWidget* parent = nullptr);
    // A balance carried from the previous year, or a contract.
    FrmEncaissement(AppContext& ctx, const receipts::Subject& subject, QWidget* parent = nullptr);

    QLabel* LSituation;
    QLabel* LAEncaisser; // a cash payment's stamp duty and what the customer hands over
    QTableWidget* GrdRecus;
    QComboBox *CmbGenre, *CmbMode;
    NumEdit* PbMontant;
    QLineEdit *EdBanque, *EdPiece, *EdMotif;
    QPushButton *BtnEnregistrer, *BtnAnnulerRecu, *BtnImprimer, *BtnFermer;

    // Reads the contract's standing and receipts again; false when the contract is gone.
    bool reload();
    const receipts::Standing& standing() const { return m_standing; }

private:
    void kindChanged();
    void showToCollect();
    void recordClick();
    void reverseClick();
    void printClick(); // the chosen receipt, for the customer
    int modeOfIndex(int index) const;
    // Runs a receipt's write (false: the clerk declined, nothing written), commits it and reads
    // the contract again; false when nothing was committed.
    bool written(const std::function<bool()>& write);

    AppContext& m_ctx;
    receipts::Subject m_subject;
    Money m_deposit; // the contract's CAUTION
    receipts::Standing m_standing;
    std::vector<receipts::Receipt> m_receipts;
    std::vector<receipts::StampScale> m_scales;
};
