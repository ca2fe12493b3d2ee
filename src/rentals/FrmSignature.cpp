/*
 * Two modal dialogs around the signatures functions: one collects a customer's drawn signature for
 * a rental document and stores it, the other checks a code taken from a signed document. On the
 * signing side the constructor loads the document number and its summary, the pad enables the
 * validate button, and validation writes the signature and then commits. The stored signature is
 * kept in the dialog only when both steps succeed, and signDocument turns that into a plain yes or
 * no. The checking side writes nothing: it passes the typed text to signatures::verify and
 * displays the verdict.
 */
#include "FrmSignature.h"

#include "core/AppContext.h"
#include "core/DbErrors.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/SignaturePad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

FrmSignature::FrmSignature(AppContext& ctx, signatures::Kind kind, qint64 contract, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_kind(kind), m_contract(contract)
{
    setObjectName(QStringLiteral("FrmSignature"));
    auto* column = new QVBoxLayout(this);
    LDocument = new QLabel(this);
    LDocument->setObjectName(QStringLiteral("LDocument"));
    QFont big = LDocument->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    LDocument->setFont(big);
    column->addWidget(LDocument);
    auto* covers = new QLabel(QStringLiteral("Ce que le client signe :"), this);
    column->addWidget(covers);
    EdContenu = new QPlainTextEdit(this);
    EdContenu->setObjectName(QStringLiteral("EdContenu"));
    EdContenu->setReadOnly(true);
    EdContenu->setFixedHeight(130);
    covers->setBuddy(EdContenu);
    column->addWidget(EdContenu);
    auto* invite = new QLabel(QStringLiteral("Signature du client :"), this);
    column->addWidget(invite);
    PadSignature = new SignaturePad(this);
    PadSignature->setObjectName(QStringLiteral("PadSignature"));
    PadSignature->setMinimumSize(600, 200);
    column->addWidget(PadSignature, 1);
    auto* buttons = new QHBoxLayout;
    BtnEffacer = new QPushButton(QStringLiteral("Effacer"), this);
    BtnEffacer->setObjectName(QStringLiteral("BtnEffacer"));
    BtnValider = new QPushButton(QStringLiteral("Valider"), this);
    BtnValider->setObjectName(QStringLiteral("BtnValider"));
    // Nothing is drawn yet when the window opens, so validation stays off until the pad reports a
    // change.
    BtnValider->setEnabled(false);
    BtnAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    BtnAnnuler->setObjectName(QStringLiteral("BtnAnnuler"));
    // Enter validates (once something is drawn); it never clears the signature.
    BtnEffacer->setAutoDefault(false);
    BtnAnnuler->setAutoDefault(false);
    BtnValider->setDefault(true);
    buttons->addWidget(BtnEffacer);
    buttons->addStretch(1);
    buttons->addWidget(BtnValider);
    buttons->addWidget(BtnAnnuler);
    column->addLayout(buttons);
    connect(BtnEffacer, &QPushButton::clicked, PadSignature, &SignaturePad::clear);
    // The state is recomputed from the pad at each changed signal rather than switched on once, so
    // a pad that reports itself empty again turns the button back off.
    connect(PadSignature, &SignaturePad::changed, this, [this] { BtnValider->setEnabled(!PadSignature->isEmpty()); });
    connect(BtnValider, &QPushButton::clicked, this, &FrmSignature::BtnValiderClick);
    connect(BtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    QString number;
    // A database error is shown here and does not leave the constructor, so the dialog is still
    // built with whatever was read before the failure. If only the summary fails, for example, the
    // number is already set and still appears in the title.
    try {
        const fb::ResultSet row =
            ctx.Data.select(QStringLiteral("SELECT NO_LOCATION FROM LOCATION WHERE ID_LOCATION = :ID"),
                            {{QStringLiteral("ID"), contract}});
        // A contract that no longer has a row gives an empty number here; indexing rows[0] without
        // this test would read past an empty result.
        number = row.isEmpty() ? QString() : row.rows[0][0].toString().trimmed();
        EdContenu->setPlainText(signatures::summary(ctx.Data, kind, contract));
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    setWindowTitle(QStringLiteral("Signature du client — %1 n° %2").arg(signatures::title(kind), number));
    LDocument->setText(QStringLiteral("%1 n° %2").arg(signatures::title(kind), number));
    accessible::nameWhenShown(this);
}

void FrmSignature::BtnValiderClick()
{
    // The button is disabled while the pad is empty, but this method is public and can be called
    // without a click, so the condition is tested again.
    if (PadSignature->isEmpty()) {
        messages::information(this, QStringLiteral("Le client n'a pas encore signé."));
        return;
    }
    try {
        BusyCursor busy;
        // signatures::sign writes through the shared connection without committing. The strokes
        // and the picture are both handed over, with the user and the machine name recorded as the
        // signer.
        m_signed = signatures::sign(m_ctx.Data, m_kind, m_contract, m_ctx.rt.CurrentYear, PadSignature->strokesText(),
                                    PadSignature->picturePng(),
                                    {m_ctx.rt.CurrentUserId, m_ctx.rt.CurrentUser, QSysInfo::machineHostName()});
    } catch (const fb::FbError& e) {
        m_signed.reset();
        m_ctx.WriteRefused(e, this);
        return;
    }
    // A refused commit means nothing was stored, so the signature returned by sign is dropped.
    // Without the reset, signedAs() would report a signature that the database does not hold.
    if (!m_ctx.CommitChanges(this)) {
        m_signed.reset();
        return;
    }
    // The dialog is accepted only after the commit; the failure paths above return with the window
    // still open and the drawing in place, so validation can be tried again.
    accept();
}

// Blocks until the dialog closes. Acceptance alone is not enough: a stored signature must also be
// present, so cancelling gives false.
bool signDocument(AppContext& ctx, signatures::Kind kind, qint64 contract, QWidget* parent)
{
    FrmSignature window(ctx, kind, contract, parent);
    return window.exec() == QDialog::Accepted && window.signedAs();
}

FrmVerifierDocument::FrmVerifierDocument(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmVerifierDocument"));
    setWindowTitle(QStringLiteral("Vérifier un document"));
    auto* column = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Code du document (tapé, ou lu par le lecteur de codes) :"), this);
    column->addWidget(prompt);
    EdCode = new QLineEdit(this);
    EdCode->setObjectName(QStringLiteral("EdCode"));
    EdCode->setMinimumWidth(560);
    prompt->setBuddy(EdCode);
    column->addWidget(EdCode);
    LResultat = new QLabel(this);
    LResultat->setObjectName(QStringLiteral("LResultat"));
    LResultat->setWordWrap(true);
    LResultat->setMinimumHeight(60);
    // The verdict can be selected with the mouse, so its text can be copied elsewhere.
    LResultat->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(LResultat);
    auto* buttons = new QHBoxLayout;
    BtnVerifier = new QPushButton(QStringLiteral("Vérifier"), this);
    BtnVerifier->setObjectName(QStringLiteral("BtnVerifier"));
    BtnVerifier->setDefault(true);
    BtnFermer = new QPushButton(QStringLiteral("Fermer"), this);
    BtnFermer->setObjectName(QStringLiteral("BtnFermer"));
    buttons->addStretch(1);
    buttons->addWidget(BtnVerifier);
    buttons->addWidget(BtnFermer);
    column->addLayout(buttons);
    // A scanner types the code and Enter: the default button checks it.
    BtnFermer->setAutoDefault(false);
    connect(BtnVerifier, &QPushButton::clicked, this, &FrmVerifierDocument::BtnVerifierClick);
    connect(BtnFermer, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmVerifierDocument::BtnVerifierClick()
{
    signatures::Verdict v;
    try {
        // A malformed code or one from another year comes back as a negative verdict with its own
        // text; the catch below is for database errors only.
        v = signatures::verify(m_ctx.Data, m_ctx.rt.CurrentYear, EdCode->text());
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    }
    m_conform = v.conform;
    LResultat->setText(v.text);
    LResultat->setStyleSheet(v.conform ? QStringLiteral("color: darkgreen;") : QStringLiteral("color: #b00000;"));
    // With the whole text selected, the next scan or typed code replaces the previous one instead
    // of being appended to it.
    EdCode->selectAll();
}
