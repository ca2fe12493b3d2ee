#pragma once

#include "platform/Money.h"
#include "platform/fb/Database.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;
class QRectF;

// The state a car leaves in and comes back in: its fuel, its marks placed on a top view of a car,
// a remark and photos; one sheet per contract at departure and one at return. A mark of the return
// sheet is one found at return (new since departure).
namespace condition {

enum class Moment { Departure, Return };
QString momentCode(Moment m); // "D" or "R", as stored

struct Mark {
    QString kind; // one of kinds()
    QPointF at;   // on the drawing: x from 0 (left) to 1, y from 0 (front) to 1
    QString note;
    friend bool operator==(const Mark&, const Mark&) = default;
};

struct Sheet {
    bool recorded = false; // read from the database
    int fuel = -1;         // eighths of a tank, 0 to 8; -1: not taken
    QString remark;
    std::vector<Mark> marks;
    std::vector<QByteArray> photos; // JPEG, as preparePhoto() makes them
    QString by;                     // who recorded it
    QDateTime at;
};

// "Rayure", "Bosse", "Bris", "Élément manquant".
const QStringList& kinds();
// "5/8", "8/8 (plein)", "0/8 (vide)"; "Non relevé" for -1.
QString fuelText(int eighths);
// Return minus departure: "-2/8", "+1/8", "0/8"; empty when either was not taken.
QString fuelDifference(int departure, int back);

constexpr int MaxPhotos = 6;
constexpr int MaxPhotoSide = 1600;        // pixels, the longer side
constexpr int MaxPhotoBytes = 400 * 1024; // stored size, at most
// A picture file made ready to store: turned as the camera says it was held, scaled down to
// MaxPhotoSide, saved as JPEG within MaxPhotoBytes. Empty with `error` set (French) when the file
// is no picture.
QByteArray preparePhoto(const QByteArray& fileBytes, QString* error);

// The sheet of a contract at that moment (recorded false when there is none). Throws fb::FbError.
Sheet read(fb::Database& db, qint64 contract, Moment m);
// Replaces the sheet (its marks and photos too); the caller commits. Throws fb::FbError.
void write(fb::Database& db, qint64 contract, Moment m, const Sheet& s, const QString& user);
// The statements that take a contract's sheets away with it (parameter :ID_LOCATION).
const QStringList& deleteWithContract();

// The part of the deposit kept at return and why: empty when acceptable, else the French refusal.
QString checkKept(Money deposit, Money kept, const QString& reason);
// Stores it on the contract; the caller commits. Throws fb::FbError.
void writeKept(fb::Database& db, qint64 contract, Money kept, const QString& reason);

// A top view of a car, front up, drawn in `box` (kept at the drawing's proportions, centred); the
// marks of `earlier` in grey without numbers, those of `marks` numbered from 1, in red when
// `highlight`, else in dark blue.
void paintSketch(QPainter& p, const QRectF& box, const std::vector<Mark>& earlier, const std::vector<Mark>& marks,
                 bool highlight);
// Width over height of the drawing.
constexpr double SketchAspect = 0.5;
// Where in `box` the drawing lies (the same rule paintSketch follows).
QRectF sketchRect(const QRectF& box);
// The same drawing as a PNG picture, for the printed sheets.
QByteArray sketchPicture(const std::vector<Mark>& earlier, const std::vector<Mark>& marks, bool highlight);

} // namespace condition
