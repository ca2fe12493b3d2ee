#pragma once

#include "Signatures.h"

#include <QDialog>
#include <optional>

class AppContext;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SignaturePad;

// The customer signs a contract's document at the counter: what the signature covers is shown,
// the customer signs on the pad (pen, finger or mouse), "Effacer" starts again, "Valider" stores
// the signature with the document's content and commits it.
class FrmSignature : public QDialog {
    Q_OBJECT
public:
    FrmSignature(AppContext& ctx, signatures::Kind kind, qint64 contract, QWidget* parent = nullptr);

    QLabel* LDocument;
    QPlainTextEdit* EdContenu;
    SignaturePad* PadSignature;
    QPushButton *BtnEffacer, *BtnValider, *BtnAnnuler;

    void BtnValiderClick();
    // What was stored, once "Valider" has stored it.
    const std::optional<signatures::Signature>& signedAs() const { return m_signed; }

private:
    AppContext& m_ctx;
    signatures::Kind m_kind;
    qint64 m_contract;
    std::optional<signatures::Signature> m_signed;
};

// Opens the signing window for the document; true when it was signed.
bool signDocument(AppContext& ctx, signatures::Kind kind, qint64 contract, QWidget* parent);

// "Vérifier un document": the code printed on a signed document, typed or read by a scanner (which
// types it), checked against the open year's documents.
class FrmVerifierDocument : public QDialog {
    Q_OBJECT
public:
    explicit FrmVerifierDocument(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* EdCode;
    QLabel* LResultat;
    QPushButton *BtnVerifier, *BtnFermer;
    void BtnVerifierClick();
    bool conform() const { return m_conform; }

private:
    AppContext& m_ctx;
    bool m_conform = false;
};
