#pragma once

// The customer's signatures on a contract's documents: the contract, the departure sheet and the
// return sheet (which holds the deposit kept and why). A signature is stored with its strokes, its
// picture and the SHA-256 of the document's content as it was signed (the fields it prints, one
// "NAME = value" a line in a fixed order), the time, the workstation and the clerk. The printed
// document carries a QR code of its number and that hash; the code, typed or scanned, says
// whether the stored document still has that content.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace fb {
class Database;
}

namespace signatures {

enum class Kind { Contract, Departure, Return };
QString code(Kind kind);  // "CONTRAT", "DEPART", "RETOUR": stored and in the QR code
QString title(Kind kind); // "Contrat", "Fiche de départ", "Fiche de retour"
std::optional<Kind> kindOf(const QString& code);

// The document's content as it stands (empty when the contract is gone).
QString content(fb::Database& db, Kind kind, qint64 contract);
QString hashOf(const QString& content);
// The same for the customer to read before signing, in French (empty when the contract is gone).
QString summary(fb::Database& db, Kind kind, qint64 contract);

struct Signature {
    qint64 id = 0;
    Kind kind = Kind::Contract;
    qint64 contract = 0;
    QString number, year, hash, content;
    QDateTime at;
    QString user, workstation;
    QByteArray picture; // PNG
    bool valid = true;  // false once voided by a change
    QString voidedBy, reason;
    QDateTime voidedAt;
};

// The document's latest signature, valid or voided (none when it was never signed).
std::optional<Signature> latest(fb::Database& db, Kind kind, qint64 contract);

struct Signer {
    qint64 userId = 0;
    QString user, workstation;
};
// Stores the signature of the document as it stands now, in db's transaction (not committed); a
// valid signature before it is voided ("signé à nouveau"). Returns it.
Signature sign(fb::Database& db, Kind kind, qint64 contract, const QString& year, const QByteArray& strokes,
               const QByteArray& picture, const Signer& by);

// After a change of the contract's row (in the same transaction): a valid signature whose content
// is no longer the contract's is voided when `manager`, and the change refused (fb::FbError, in
// French) when not. True when a signature was voided.
bool contractChanged(fb::Database& db, qint64 contract, bool manager, const QString& user);

// The text of the printed QR code: "ROULIX|<kind>|<year>|<number>|<hash>".
QString qrText(const Signature& s);

// What the printed document shows at the customer's signature.
struct Mark {
    QByteArray picture, qr; // PNG; both empty when the document changed after it was signed
    QString line;           // "Signé le ..." or "Document modifié après signature"
    bool modified = false;
};
// The marks of the contract's documents' latest signatures (none for a document never signed).
struct Marks {
    std::optional<Mark> contract, departure, back;
};
Marks marksOf(fb::Database& db, qint64 contract);

// A printed code checked against the open year's documents.
struct Verdict {
    bool conform = false;
    QString text; // French
};
Verdict verify(fb::Database& db, const QString& openYear, const QString& code);

} // namespace signatures
