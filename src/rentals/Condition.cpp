/*
 * Stores and draws the condition sheets of a contract, and handles the part of the deposit kept at
 * return. A sheet is spread over ETAT_VEHICULE, ETAT_MARQUE and ETAT_PHOTO, which read gathers and
 * write replaces as a whole. Mark positions are fractions of the drawing in memory, thousandths in
 * the database and points of a 100 × 200 space when painted. write stores photo bytes as it gets
 * them, so preparePhoto has to run beforehand; likewise writeKept stores an amount without the
 * tests of checkKept.
 */
#include "Condition.h"

#include "platform/Formats.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace condition {

// The same letters are written out in the SQL of charges::readFacts(), so the two must change
// together.
QString momentCode(Moment m)
{
    return m == Moment::Departure ? QStringLiteral("D") : QStringLiteral("R");
}

const QStringList& kinds()
{
    static const QStringList k{QStringLiteral("Rayure"), QStringLiteral("Bosse"), QStringLiteral("Bris"),
                               QStringLiteral("Élément manquant")};
    return k;
}

QString fuelText(int eighths)
{
    // Covers every value outside 0 to 8, not just the -1 of a reading not taken.
    if (eighths < 0 || eighths > 8) return QStringLiteral("Non relevé");
    if (eighths == 0) return QStringLiteral("0/8 (vide)");
    if (eighths == 8) return QStringLiteral("8/8 (plein)");
    return QStringLiteral("%1/8").arg(eighths);
}

QString fuelDifference(int departure, int back)
{
    if (departure < 0 || departure > 8 || back < 0 || back > 8) return {};
    const int d = back - departure;
    // Only the plus sign is added by hand, since a negative number brings its own: 8 at departure
    // and 5 at return give "-3/8".
    return (d > 0 ? QStringLiteral("+") : QString()) + QStringLiteral("%1/8").arg(d);
}

QByteArray preparePhoto(const QByteArray& fileBytes, QString* error)
{
    QBuffer in;
    in.setData(fileBytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    // Has to be set before read(), which then applies the rotation to the pixels themselves; the
    // JPEG made below is encoded from those pixels.
    reader.setAutoTransform(true);
    // A picture claiming a huge size is refused before it is decoded.
    const QSize size = reader.size();
    // Multiplied in 64 bits, because 50,000 × 50,000 is already beyond an int. When the format
    // doesn't tell its size in advance, the test is passed over and read() decides.
    if (size.isValid() && qint64(size.width()) * size.height() > 100'000'000) {
        if (error) *error = QStringLiteral("Cette image est trop grande (plus de 100 millions de points).");
        return {};
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (error) *error = QStringLiteral("Ce fichier n'est pas une image lisible (JPEG, PNG ou BMP).");
        return {};
    }
    if (qMax(image.width(), image.height()) > MaxPhotoSide)
        image = image.scaled(MaxPhotoSide, MaxPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Drops any transparency, which JPEG can't hold.
    image = image.convertToFormat(QImage::Format_RGB32);
    // Lower the quality, then the size, until the picture fits.
    for (int side = MaxPhotoSide;; side = side * 3 / 4) {
        // The sides tried are 1600, 1200, 900, 675, 506, 379, 284, 213 and 159, with four
        // qualities at each. A picture already within the side is not enlarged. Each reduction
        // starts from the previous one, not from the file.
        if (qMax(image.width(), image.height()) > side)
            image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        for (int quality : {85, 70, 55, 40}) {
            const QByteArray out = formats::imageBytes(image, "JPEG", quality);
            if (out.size() <= MaxPhotoBytes) return out;
        }
        // Tested after the qualities, so the first side under 200 (159) still gets its tries
        // before the picture is refused.
        if (side < 200) break;
    }
    if (error) *error = QStringLiteral("Cette image ne peut pas être réduite assez pour être enregistrée.");
    return {};
}

namespace {

// write() takes the two entries by index, the contract at 0 and the moment at 1, so their order
// matters.
fb::Params keyOf(qint64 contract, Moment m)
{
    return {{QStringLiteral("ID_LOCATION"), contract}, {QStringLiteral("MOMENT"), momentCode(m)}};
}

// Positions are kept in thousandths of the drawing.
int stored(double v)
{
    // Rounds and keeps the result in range: 0.3337 becomes 334, and a mark placed slightly off the
    // drawing, at 1.02, becomes 1000.
    return qBound(0, qRound(v * 1000), 1000);
}

} // namespace

Sheet read(fb::Database& db, qint64 contract, Moment m)
{
    Sheet s;
    const fb::Params key = keyOf(contract, m);
    const fb::ResultSet head =
        db.select(QStringLiteral("SELECT CARBURANT, OBSERVATION, SAISI_PAR, SAISI_LE FROM ETAT_VEHICULE "
                                 "WHERE ID_LOCATION = :ID_LOCATION AND MOMENT = :MOMENT"),
                  key);
    // Marks and photos are looked up only when the ETAT_VEHICULE row exists, so that row is what
    // makes a sheet recorded.
    if (head.isEmpty()) return s;
    s.recorded = true;
    const fb::Value fuel = head.value(0, QStringLiteral("CARBURANT"));
    // Keeps a reading not taken (-1) apart from an empty tank (0); write() does the reverse.
    s.fuel = fuel.isNull() ? -1 : int(fuel.toInt());
    s.remark = head.value(0, QStringLiteral("OBSERVATION")).toString();
    s.by = head.value(0, QStringLiteral("SAISI_PAR")).toString();
    const fb::Value at = head.value(0, QStringLiteral("SAISI_LE"));
    if (!at.isNull()) s.at = at.toVariant().toDateTime();

    const fb::ResultSet marks = db.select(QStringLiteral("SELECT GENRE, X, Y, NOTE FROM ETAT_MARQUE WHERE ID_LOCATION = "
                                                         ":ID_LOCATION AND MOMENT = :MOMENT ORDER BY NUMERO"),
                                          key);
    for (const auto& row : marks.rows) {
        Mark mark;
        mark.kind = row[0].toString();
        // A missing coordinate puts the mark in the middle of that axis. Dividing by 1000.0 keeps
        // the fraction, which an integer division would lose.
        mark.at = QPointF(row[1].isNull() ? 0.5 : row[1].toInt() / 1000.0, row[2].isNull() ? 0.5 : row[2].toInt() / 1000.0);
        mark.note = row[3].toString();
        s.marks.push_back(mark);
    }
    const fb::ResultSet photos = db.select(
        QStringLiteral("SELECT PHOTO FROM ETAT_PHOTO WHERE ID_LOCATION = :ID_LOCATION AND MOMENT = :MOMENT ORDER BY NUMERO"),
        key);
    for (const auto& row : photos.rows)
        if (!row[0].isNull()) s.photos.push_back(row[0].toBytes());
    return s;
}

void write(fb::Database& db, qint64 contract, Moment m, const Sheet& s, const QString& user)
{
    const fb::Params key = keyOf(contract, m);
    // There is one row per contract and moment, so saving again updates it. SAISI_LE comes from
    // the database's clock and SAISI_PAR from `user`; the sheet's own `at` and `by` are not used.
    // Saving a return sheet again therefore also moves the return time that charges::readFacts()
    // reads.
    db.execute(QStringLiteral("UPDATE OR INSERT INTO ETAT_VEHICULE (ID_LOCATION, MOMENT, CARBURANT, OBSERVATION, "
                              "SAISI_PAR, SAISI_LE) VALUES (:ID_LOCATION, :MOMENT, :CARBURANT, :OBSERVATION, "
                              ":SAISI_PAR, CURRENT_TIMESTAMP) MATCHING (ID_LOCATION, MOMENT)"),
               {key[0],
                key[1],
                {QStringLiteral("CARBURANT"), s.fuel < 0 ? fb::Value() : fb::Value(s.fuel)},
                {QStringLiteral("OBSERVATION"), s.remark.isEmpty() ? fb::Value() : fb::Value(s.remark.left(200))},
                {QStringLiteral("SAISI_PAR"), user.left(30)}});
    // The old marks are removed and the new ones numbered from 1 in the order of the vector.
    // read() sorts by that number, so a mark keeps the place that paintSketch() shows as its
    // number.
    db.execute(QStringLiteral("DELETE FROM ETAT_MARQUE WHERE ID_LOCATION = :ID_LOCATION AND MOMENT = :MOMENT"), key);
    int number = 0;
    for (const Mark& mark : s.marks)
        db.execute(QStringLiteral("INSERT INTO ETAT_MARQUE (ID_LOCATION, MOMENT, NUMERO, GENRE, X, Y, NOTE) VALUES "
                                  "(:ID_LOCATION, :MOMENT, :NUMERO, :GENRE, :X, :Y, :NOTE)"),
                   {key[0],
                    key[1],
                    {QStringLiteral("NUMERO"), ++number},
                    {QStringLiteral("GENRE"), mark.kind.left(30)},
                    {QStringLiteral("X"), stored(mark.at.x())},
                    {QStringLiteral("Y"), stored(mark.at.y())},
                    {QStringLiteral("NOTE"), mark.note.isEmpty() ? fb::Value() : fb::Value(mark.note.left(100))}});
    // Photos are replaced in the same way. The sheet must carry all those to be kept, since an
    // empty list erases the stored ones.
    db.execute(QStringLiteral("DELETE FROM ETAT_PHOTO WHERE ID_LOCATION = :ID_LOCATION AND MOMENT = :MOMENT"), key);
    number = 0;
    for (const QByteArray& photo : s.photos)
        db.execute(QStringLiteral("INSERT INTO ETAT_PHOTO (ID_LOCATION, MOMENT, NUMERO, PHOTO) VALUES "
                                  "(:ID_LOCATION, :MOMENT, :NUMERO, :PHOTO)"),
                   {key[0], key[1], {QStringLiteral("NUMERO"), ++number}, {QStringLiteral("PHOTO"), fb::Value::blob(photo)}});
}

const QStringList& deleteWithContract()
{
    // The marks and photos go before the sheet's own row, so none is left without its sheet
    // between two statements. Without a MOMENT condition, the departure and return sheets both go.
    static const QStringList s{
        QStringLiteral("DELETE FROM ETAT_MARQUE WHERE ID_LOCATION = :ID_LOCATION"),
        QStringLiteral("DELETE FROM ETAT_PHOTO WHERE ID_LOCATION = :ID_LOCATION"),
        QStringLiteral("DELETE FROM ETAT_VEHICULE WHERE ID_LOCATION = :ID_LOCATION"),
    };
    return s;
}

QString checkKept(Money deposit, Money kept, const QString& reason)
{
    if (kept < Money()) return QStringLiteral("La retenue sur la caution ne peut pas être négative.");
    // Keeping the whole deposit is allowed; only more than it is refused.
    if (kept > deposit)
        return QStringLiteral("La retenue (%1) dépasse la caution du contrat (%2).").arg(kept.toDisplayString(), deposit.toDisplayString());
    // Nothing kept needs no reason; any amount does, and spaces alone don't count as one.
    if (!kept.isZero() && reason.trimmed().isEmpty())
        return QStringLiteral("Indiquez le motif de la retenue sur la caution.");
    return {};
}

void writeKept(fb::Database& db, qint64 contract, Money kept, const QString& reason)
{
    // With nothing kept, the reason is cleared even if one was passed, so none remains from an
    // earlier amount.
    db.execute(QStringLiteral("UPDATE LOCATION SET CAUTION_RETENUE = :KEPT, CAUTION_MOTIF = :MOTIF WHERE ID_LOCATION "
                              "= :ID_LOCATION"),
               {{QStringLiteral("KEPT"), kept},
                {QStringLiteral("MOTIF"), kept.isZero() || reason.trimmed().isEmpty() ? fb::Value()
                                                                                       : fb::Value(reason.trimmed().left(200))},
                {QStringLiteral("ID_LOCATION"), contract}});
}

QRectF sketchRect(const QRectF& box)
{
    double w = box.width(), h = box.height();
    // The side in excess is cut down. A box of 300 × 200 (ratio 1.5) gives a drawing of 100 × 200,
    // centred with 100 free on either side; one of 100 × 400 (ratio 0.25) gives 100 × 200 with 100
    // free above and below.
    if (w / h > SketchAspect)
        w = h * SketchAspect;
    else
        h = w / SketchAspect;
    return QRectF(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
}

namespace {

// The car, drawn in a 100 × 200 space, front up. Proportions of a small saloon; no maker's shape.
void paintCar(QPainter& p)
{
    const QColor outline(60, 60, 60);
    p.setPen(QPen(outline, 1.2));
    // Wheels first, the body over them.
    p.setBrush(QColor(70, 70, 70));
    // The wheels span 9 to 19 and 81 to 91 across, and the body 14 to 86, so 5 units of each wheel
    // stay visible once the body is painted over them.
    for (double y : {34.0, 140.0})
        for (double x : {9.0, 81.0})
            p.drawRoundedRect(QRectF(x, y, 10, 28), 3, 3);
    // Body.
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(14, 10, 72, 180), 20, 16);
    // Mirrors.
    p.setBrush(QColor(230, 230, 230));
    p.drawEllipse(QRectF(6, 74, 9, 6));
    p.drawEllipse(QRectF(85, 74, 9, 6));
    // Bonnet lines, windscreen, roof, rear window, boot.
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(30, 14), QPointF(26, 66));
    p.drawLine(QPointF(70, 14), QPointF(74, 66));
    QPainterPath screen;
    // The windscreen narrows from 56 units to 44, the width of the roof drawn below it; the rear
    // window widens again from 44.
    screen.moveTo(22, 70);
    screen.lineTo(78, 70);
    screen.lineTo(72, 90);
    screen.lineTo(28, 90);
    screen.closeSubpath();
    p.setBrush(QColor(205, 225, 240));
    p.drawPath(screen);
    p.setBrush(QColor(240, 240, 240));
    p.drawRoundedRect(QRectF(28, 92, 44, 52), 4, 4);
    QPainterPath rear;
    rear.moveTo(28, 146);
    rear.lineTo(72, 146);
    rear.lineTo(76, 162);
    rear.lineTo(24, 162);
    rear.closeSubpath();
    p.setBrush(QColor(205, 225, 240));
    p.drawPath(rear);
    p.setBrush(Qt::NoBrush);
    // Side windows and door lines.
    for (double x : {17.0, 83.0}) {
        p.drawLine(QPointF(x, 92), QPointF(x, 160));
    }
    p.drawLine(QPointF(14, 118), QPointF(22, 118));
    p.drawLine(QPointF(78, 118), QPointF(86, 118));
    // Lights.
    p.setBrush(QColor(255, 240, 170));
    p.drawEllipse(QRectF(20, 11, 12, 5));
    p.drawEllipse(QRectF(68, 11, 12, 5));
    p.setBrush(QColor(230, 120, 120));
    p.drawRect(QRectF(20, 185, 12, 3));
    p.drawRect(QRectF(68, 185, 12, 3));
    // Which end is which.
    QFont f = p.font();
    // In units of the drawing, not of the screen, as the painter is already scaled: in the
    // 500-wide picture of sketchPicture() it comes to 30 pixels.
    f.setPixelSize(6);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(120, 120, 120));
    // The two captions use the bands left free by the body, which runs from 10 to 190.
    p.drawText(QRectF(0, 0, 100, 9), Qt::AlignCenter, QStringLiteral("AVANT"));
    p.drawText(QRectF(0, 191, 100, 9), Qt::AlignCenter, QStringLiteral("ARRIÈRE"));
}

void paintMark(QPainter& p, const QPointF& at, const QColor& colour, const QString& number)
{
    // An empty number means an earlier mark, drawn as a small solid dot. A numbered one gets a
    // larger circle, nearly opaque white inside, to keep its number legible over the car's lines.
    const double r = number.isEmpty() ? 2.5 : 4.2;
    p.setPen(QPen(colour, 1.0));
    p.setBrush(number.isEmpty() ? colour : QColor(255, 255, 255, 230));
    p.drawEllipse(at, r, r);
    if (number.isEmpty()) return;
    QFont f = p.font();
    // Numbers from 10 on get a smaller font to fit the same circle.
    f.setPixelSize(number.size() > 1 ? 4 : 5);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r), Qt::AlignCenter, number);
}

} // namespace

void paintSketch(QPainter& p, const QRectF& box, const std::vector<Mark>& earlier, const std::vector<Mark>& marks,
                 bool highlight)
{
    const QRectF r = sketchRect(box);
    // Paired with restore() below: the scale, pens and fonts set while drawing must not reach what
    // the caller paints next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(r.topLeft());
    // sketchRect() keeps the width at half the height, so both factors are equal and the marks
    // stay round. The 100 × 200 space depends on SketchAspect, and one can't change without the
    // other.
    p.scale(r.width() / 100.0, r.height() / 200.0);
    paintCar(p);
    // A mark at (0.25, 0.5) lands on (25, 100).
    const auto place = [](const Mark& m) { return QPointF(m.at.x() * 100, m.at.y() * 200); };
    // Painted first, so that a numbered mark at the same place stays on top.
    for (const Mark& m : earlier)
        paintMark(p, place(m), QColor(150, 150, 150), {});
    const QColor colour = highlight ? QColor(210, 0, 0) : QColor(20, 40, 140);
    for (size_t i = 0; i < marks.size(); ++i)
        paintMark(p, place(marks[i]), colour, QString::number(i + 1));
    p.restore();
}

QByteArray sketchPicture(const std::vector<Mark>& earlier, const std::vector<Mark>& marks, bool highlight)
{
    // Exactly the drawing's proportions, so the car fills the picture without side margins.
    QImage image(500, 1000, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is encoded.
        QPainter p(&image);
        paintSketch(p, QRectF(0, 0, 500, 1000), earlier, marks, highlight);
    }
    return formats::imageBytes(image);
}

} // namespace condition
