#pragma once

#include "core/Mailing.h"

#include <QDialog>
#include <QMap>

class AppContext;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Envoyer par e-mail": the document's PDF attached, the customer's address, the subject and
// the text written from the templates; "Envoyer" puts the message in the outbox, from where it
// leaves as soon as the server can be reached.
class FrmEnvoiMail : public QDialog {
    Q_OBJECT
public:
    FrmEnvoiMail(AppContext& ctx, const mailing::Document& document, const QByteArray& pdf, QWidget* parent = nullptr);

    QLineEdit *EdA, *EdObjet;
    QPlainTextEdit* EdTexte;
    QLabel* LPiece;
    QPushButton *BtnEnvoyer, *BtnAnnuler;

    // Written to the outbox (0 when refused or not written).
    qint64 written() const { return m_written; }
    void sendClick();

private:
    AppContext& m_ctx;
    mailing::Document m_document;
    QByteArray m_pdf;
    QString m_fileName;
    qint64 m_written = 0;
};

namespace messagesmail {
// The fields of a document's templates.
QMap<QString, QString> fields(const mailing::Document& d, const QString& customer, const QString& agency);
} // namespace messagesmail
