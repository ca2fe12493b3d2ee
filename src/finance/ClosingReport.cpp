/*
 * Lays out the printed closing of a cash drawer as a title band, a column header, a detail band
 * for the cash movements and a summary holding the sums, the optional lines and the places to
 * sign. It reads no database: the figures come ready in the ClosingPrint. The report keeps a
 * pointer to that object's movements, so the caller must keep the ClosingPrint alive as long as
 * the report is in use.
 */
#include "ClosingReport.h"

#include "platform/Formats.h"

namespace closing {

using report::Band;
using namespace documents;

std::unique_ptr<report::Report> FrmRptCloture(const ClosingPrint& p, const documents::Company& company)
{
    const Closing& c = p.closing;
    auto r = std::make_unique<report::Report>();
    r->title = QStringLiteral("Clôture de caisse");
    r->font = arial(10);
    r->data = &p.movements;

    Band& t = r->addBand(Band::Type::Title, 56.0);
    Letterhead head;
    head.logo = QRectF(1.6, 1.1, 28.6, 22.8);
    addLetterhead(t, company, head);
    hline(t, 0.8, 25.0, 189.2, Qt::gray, 0.6);
    box(t, QRectF(40.0, 28.0, 110.0, 9.0));
    text(t, 40.0, 29.2, QStringLiteral("CLÔTURE DE CAISSE"), tahoma(13, true), 110.0, Qt::AlignHCenter);
    text(t, 1.3, 40.0,
         QStringLiteral("Journée du %1 — caisse de %2").arg(c.day.toString(QStringLiteral("dd/MM/yyyy")), c.userName),
         tahoma(11, true), 188)
        .name = QStringLiteral("QrlJour");
    text(t, 1.3, 46.5,
         QStringLiteral("Clôturée le %1 sur le poste %2")
             .arg(c.at.toString(QStringLiteral("dd/MM/yyyy à HH:mm")), c.workstation),
         tahoma(9), 188);

    Band& header = r->addBand(Band::Type::ColumnHeader, 6.6);
    header.color = QColor(105, 105, 105);
    header.frameTop = header.frameBottom = header.frameLeft = header.frameRight = true;
    // Each title stands at or near the left edge of its detail field below, so a column that moves
    // must move in both places.
    const std::pair<const char*, double> titles[] = {{"Date et heure", 0.8}, {"Pièce", 32.0},   {"Libellé", 52.0},
                                                     {"Contrat", 120.0},     {"Entrée", 142.0}, {"Sortie", 167.0}};
    // The titles hold accented letters in UTF-8, hence fromUtf8; the item names further down are
    // plain ASCII, so Latin-1 is enough there.
    for (const auto& [title, x] : titles)
        text(header, x, 1.1, QString::fromUtf8(title), tahoma(10, true), 0, Qt::AlignLeft, Qt::white);
    Band& detail = r->addBand(Band::Type::Detail, 6.0);
    detail.frameTop = detail.frameLeft = detail.frameRight = true;
    const report::Font f = tahoma(9);
    // The column names passed here must be spelled as movements() names them, accents included,
    // since they are what ties a field to its data.
    auto field = [&](const QString& column, double x, double w, Qt::Alignment a = Qt::AlignLeft,
                     const QString& mask = {}) {
        detail.add(report::field(column, QRectF(x, 1.1, w, 4.0), f, a | Qt::AlignTop, mask));
    };
    field(QStringLiteral("Le"), 0.8, 30);
    field(QStringLiteral("Pièce"), 32.0, 19);
    field(QStringLiteral("Libellé"), 52.0, 67);
    field(QStringLiteral("Contrat"), 120.0, 21);
    field(QStringLiteral("Entrée"), 141.0, 23.5, Qt::AlignRight, QStringLiteral("### ### ### ##0.00"));
    field(QStringLiteral("Sortie"), 165.0, 23.5, Qt::AlignRight, QStringLiteral("### ### ### ##0.00"));

    // With every optional line printed, y reaches 71 and the signatures start at 75, which leaves
    // 21 of the 96 for signing. A further line must fit in that room or the band must grow.
    Band& s = r->addBand(Band::Type::Summary, 96.0);
    s.frameTop = true;
    // What left the drawer is negated so that the first three lines add up to the fourth: 10000
    // received, -1000 and -500 give 8500 expected. The first three come from p.expected and the
    // fourth from the closing, so the caller must fill both from the same figures.
    const std::tuple<QString, Money, bool, const char*> sums[] = {
        {QStringLiteral("Reçu en espèces (timbre compris)"), p.expected.received, false, "QrlRecu"},
        {QStringLiteral("Cautions rendues en espèces"), -p.expected.paidBack, false, "QrlRendu"},
        {QStringLiteral("Dépenses payées en espèces"), -p.expected.expenses, false, "QrlDepenses"},
        {QStringLiteral("Espèces attendues"), c.expected, true, "QrlAttendu"},
        {QStringLiteral("Espèces comptées"), c.counted, true, "QrlCompte"},
        {QStringLiteral("Écart"), c.difference, true, "QrlEcart"}};
    double y = 3.0;
    // The 6 is the number of entries in sums and 7.0 the step of the loop below; an added line
    // needs both the box and the band height looked at.
    box(s, QRectF(90.0, y, 99.0, 6 * 7.0));
    for (const auto& [caption, amount, strong, name] : sums) {
        // The first line has the top of the box above it, so the rules start at the second.
        if (y > 3.0) hline(s, 90.0, y, 99.0);
        text(s, 92.0, y + 1.3, caption, tahoma(10, strong));
        text(s, 150.0, y + 1.3, formats::dinars(amount), tahoma(10, strong), 37.5, Qt::AlignRight).name =
            QString::fromLatin1(name);
        y += 7.0;
    }
    y += 3.0;
    // y moves on only when a line is printed, so an absent reason, count or reopening leaves no
    // gap.
    if (!c.reason.trimmed().isEmpty()) {
        text(s, 1.3, y, QStringLiteral("Raison de l'écart : ") + c.reason.trimmed(), tahoma(10), 188).name =
            QStringLiteral("QrlMotif");
        y += 6.5;
    }
    if (!c.detail.trimmed().isEmpty()) {
        report::Item& count =
            text(s, 1.3, y, QStringLiteral("Compté par billets et pièces : ") + c.detail, tahoma(9), 188);
        count.name = QStringLiteral("QrlDetail");
        count.wordWrap = true;
        // Twice the height gives a long count a second line to wrap into; the 10.0 added to y
        // below makes room for it.
        count.rect.setHeight(2 * count.rect.height());
        y += 10.0;
    }
    if (c.reopened) {
        text(s, 1.3, y,
             QStringLiteral("Rouverte le %1 par %2 : %3")
                 .arg(c.reopenedAt.toString(QStringLiteral("dd/MM/yyyy à HH:mm")), c.reopenedBy, c.reopenReason),
             tahoma(10, true), 188)
            .name = QStringLiteral("QrlRouverte");
        y += 6.5;
    }
    // Placed from y, so the signatures come right after whichever optional lines were printed.
    text(s, 10.0, y + 4.0, QStringLiteral("Le caissier"), tahoma(11, true));
    text(s, 140.0, y + 4.0, QStringLiteral("Le responsable"), tahoma(11, true));
    report::addPageFooter(*r, 7.4, 1.5, 91.3, 100.0, 157.7, tahoma(9), Qt::gray, Qt::gray);
    return r;
}

} // namespace closing
