/*
 * Draws a car on which marks are placed by mouse or keyboard, and records a contract's fuel level,
 * marks, remark and photos at departure or at return. The sketch only reports places, through its
 * signals; the dialog owns the data in m_sheet, and its handlers change m_sheet first, then
 * rebuild the lists and the sketch from it. The constructor loads the contract and sets m_loaded,
 * without which save() refuses and the dialog is not opened. Saving and printing both go through
 * save(), which checks the input, settles the deposit at return, writes, then commits.
 */
#include "FrmEtatVehicule.h"

#include "ContractDocuments.h"
#include "core/AppContext.h"
#include "core/DbErrors.h"
#include "finance/Receipts.h"
#include "platform/report/FrmPreview.h"
#include "platform/report/Report.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumEdit.h"
#include "platform/widgets/TabOrder.h"
#include "reference/FormParts.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSysInfo>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using condition::Mark;
using condition::Moment;

// Strong focus lets both Tab and a click give the widget the keyboard, which the arrow keys and
// Enter need.
CarSketch::CarSketch(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Croquis"));
    setMinimumSize(160, 320);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::CrossCursor);
    setToolTip(QStringLiteral("Cliquez à l'endroit de la marque ; au clavier, les flèches puis Entrée"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Croquis du véhicule"));
    // Puts the cursor where it already is, to give the accessible description its first text
    // before a key is pressed.
    setCursorAt(m_cursor);
}

// The bounds are strict: a point exactly on 0.3 or 0.7 is "milieu", and one on 0.35 or 0.65 gets
// no side. So (0.2, 0.1) gives "avant gauche", (0.9, 0.8) gives "arrière droit" and (0.5, 0.5)
// plain "milieu".
QString CarSketch::zoneOf(const QPointF& at)
{
    // Front up: the drawing's top is the car's front, its left the car's left.
    const QString length = at.y() < 0.3   ? QStringLiteral("avant")
                           : at.y() > 0.7 ? QStringLiteral("arrière")
                                          : QStringLiteral("milieu");
    const QString side = at.x() < 0.35   ? QStringLiteral(" gauche")
                         : at.x() > 0.65 ? QStringLiteral(" droit")
                                         : QString();
    return length + side;
}

// Keys and clicks both move the cursor through here, so that its place, the words describing it
// and the picture stay in step.
void CarSketch::setCursorAt(const QPointF& at)
{
    // The arrow keys add their step without looking at the edge, so the limit is kept here: from
    // 0.95, a step right asks for 1.05 and stops at 1.0.
    m_cursor = QPointF(std::clamp(at.x(), 0.0, 1.0), std::clamp(at.y(), 0.0, 1.0));
    setAccessibleDescription(QStringLiteral("Curseur : %1. Flèches pour le déplacer, Entrée pour placer une marque, "
                                            "Ctrl+Entrée pour y déplacer la marque choisie, Suppr pour la retirer.")
                                 .arg(zoneOf(m_cursor)));
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    update();
}

void CarSketch::keyPressEvent(QKeyEvent* e)
{
    // From the middle, a plain arrow reaches the edge in five presses (5 x 0.1) and one with Shift
    // in twenty (20 x 0.025).
    const double step = e->modifiers() & Qt::ShiftModifier ? 0.025 : 0.1;
    switch (e->key()) {
    case Qt::Key_Left:
        return setCursorAt(m_cursor - QPointF(step, 0));
    case Qt::Key_Right:
        return setCursorAt(m_cursor + QPointF(step, 0));
    case Qt::Key_Up:
        return setCursorAt(m_cursor - QPointF(0, step));
    case Qt::Key_Down:
        return setCursorAt(m_cursor + QPointF(0, step));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The sketch does not know which mark is chosen, so it only asks for the move and the
        // dialog finds the mark. Enter stops here: passed on, it would reach the dialog and could
        // press its default button.
        if (e->modifiers() & Qt::ControlModifier)
            emit moveAsked(m_cursor);
        else
            emit placed(m_cursor);
        return;
    default:
        // The base class ignores the keys it does not use, which lets Escape travel up to the
        // dialog and close it.
        QWidget::keyPressEvent(e);
    }
}

// Keeps copies, so a later repaint does not depend on the caller's vectors. This overload hides
// QWidget::show() for calls made on a CarSketch; use setVisible(true) to make one visible.
void CarSketch::show(const std::vector<Mark>& earlier, const std::vector<Mark>& marks, bool highlight)
{
    m_earlier = earlier;
    m_marks = marks;
    m_highlight = highlight;
    update();
}

// Places are kept as fractions of the drawing, not as pixels, so a mark stays on the same part of
// the car when the window is resized. With a drawing at (20, 10) of 200 by 400, the point (120,
// 110) gives (0.5, 0.25).
std::optional<QPointF> CarSketch::toDrawing(const QPoint& at) const
{
    const QRectF r = condition::sketchRect(QRectF(rect()));
    if (!r.contains(at)) return std::nullopt;
    return QPointF((at.x() - r.left()) / r.width(), (at.y() - r.top()) / r.height());
}

// The inverse of toDrawing(), rounded to whole pixels. Both must take the area from the same
// sketchRect() call, or the cursor would be drawn away from the place a click gives.
QPoint CarSketch::fromDrawing(const QPointF& at) const
{
    const QRectF r = condition::sketchRect(QRectF(rect()));
    return QPointF(r.left() + at.x() * r.width(), r.top() + at.y() * r.height()).toPoint();
}

// Paints from the stored marks alone, so whatever changes them or the cursor has to call update().
void CarSketch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    condition::paintSketch(p, QRectF(rect()), m_earlier, m_marks, m_highlight);
    if (hasFocus()) {
        // The keyboard's cursor: a cross in the focus colour, and the focus frame.
        const QPoint c = fromDrawing(m_cursor);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawLine(c - QPoint(9, 0), c + QPoint(9, 0));
        p.drawLine(c - QPoint(0, 9), c + QPoint(0, 9));
        // The frame is drawn a little inside the widget, so that its pen of two pixels is not cut
        // off at the right and bottom edges.
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

// The cross and the frame depend on the focus, so gaining it needs a repaint.
void CarSketch::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    update();
}

// Likewise, the cross and the frame must be wiped when the focus leaves.
void CarSketch::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
}

// Other buttons do nothing, and neither does a click in the margin around the drawing, for which
// toDrawing() gives no place.
void CarSketch::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    if (const auto at = toDrawing(e->position().toPoint())) {
        // The keyboard's cursor follows the click, so the arrows go on from the mark just placed.
        setCursorAt(*at);
        emit placed(*at);
    }
}

// Builds the controls for both moments, connects them, then reads the contract. The order matters:
// the display calls at the end use every control and need the sheet already read.
FrmEtatVehicule::FrmEtatVehicule(AppContext& ctx, qint64 contract, Moment moment, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_contract(contract), m_moment(moment)
{
    const bool back = moment == Moment::Return;
    setObjectName(QStringLiteral("FrmEtatVehicule"));
    setWindowTitle(back ? QStringLiteral("État du véhicule au retour") : QStringLiteral("État du véhicule au départ"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 640);

    LContrat = new QLabel(this);
    LContrat->setObjectName(QStringLiteral("LContrat"));
    QFont big = LContrat->font();
    big.setBold(true);
    LContrat->setFont(big);
    Croquis = new CarSketch(this);

    CbCarburant = new QComboBox(this);
    CbCarburant->setObjectName(QStringLiteral("CbCarburant"));
    // The value -1 stands for a level not given, which save() refuses. The levels themselves carry
    // 0 to 8 as data, so the code reads the data and not the position in the list, where level 0
    // is at index 1.
    CbCarburant->addItem(QStringLiteral("—"), -1);
    for (int e = 0; e <= 8; ++e)
        CbCarburant->addItem(condition::fuelText(e), e);
    LDepart = new QLabel(this);
    LDepart->setObjectName(QStringLiteral("LDepart"));
    LDepart->setVisible(back);

    CbGenre = new QComboBox(this);
    CbGenre->setObjectName(QStringLiteral("CbGenre"));
    CbGenre->addItems(condition::kinds());
    EdNoteMarque = namedEdit(this, QStringLiteral("EdNoteMarque"), 100);
    EdNoteMarque->setPlaceholderText(QStringLiteral("Note (facultative) : portière avant gauche…"));
    LAide =
        new QLabel(back ? QStringLiteral("Cliquez sur le dessin à l'endroit de chaque nouvelle marque (au clavier : "
                                         "les flèches, puis Entrée). Les marques du départ sont en gris, les "
                                         "nouvelles en rouge.")
                        : QStringLiteral("Cliquez sur le dessin à l'endroit de chaque marque (au clavier : les "
                                         "flèches, puis Entrée)."),
                   this);
    LAide->setObjectName(QStringLiteral("LAide"));
    LAide->setWordWrap(true);
    LstMarques = new QTreeWidget(this);
    LstMarques->setObjectName(QStringLiteral("LstMarques"));
    LstMarques->setRootIsDecorated(false);
    LstMarques->setHeaderLabels({QStringLiteral("N°"), QStringLiteral("Genre"), QStringLiteral("Note")});
    LstMarques->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    LstMarques->header()->setStretchLastSection(true);
    // Room for five marks at least, whatever else the sheet holds (at return, the deposit too).
    LstMarques->setMinimumHeight(LstMarques->header()->sizeHint().height() + 5 * (fontMetrics().height() + 6) + 4);
    BtnSupprimerMarque = new QPushButton(QStringLiteral("Supprimer la marque"), this);
    BtnSupprimerMarque->setObjectName(QStringLiteral("BtnSupprimerMarque"));

    EdObservation = namedEdit(this, QStringLiteral("EdObservation"), 200);

    LstPhotos = new QListWidget(this);
    LstPhotos->setObjectName(QStringLiteral("LstPhotos"));
    LstPhotos->setViewMode(QListView::IconMode);
    LstPhotos->setIconSize(QSize(96, 72));
    LstPhotos->setMaximumHeight(100);
    // Photos cannot be dragged about: a row of this list has to remain the photo's index in
    // m_sheet.photos.
    LstPhotos->setMovement(QListView::Static);
    BtnAjouterPhoto = new QPushButton(QStringLiteral("Ajouter une photo…"), this);
    BtnAjouterPhoto->setObjectName(QStringLiteral("BtnAjouterPhoto"));
    BtnRetirerPhoto = new QPushButton(QStringLiteral("Retirer la photo"), this);
    BtnRetirerPhoto->setObjectName(QStringLiteral("BtnRetirerPhoto"));

    LCaution = new QLabel(this);
    LCaution->setObjectName(QStringLiteral("LCaution"));
    PbRetenue = namedNumber(this, QStringLiteral("PbRetenue"), 2);
    PbRetenue->setNegativeAllowed(false);
    EdMotifRetenue = namedEdit(this, QStringLiteral("EdMotifRetenue"), 200);
    LRestituee = new QLabel(this);
    LRestituee->setObjectName(QStringLiteral("LRestituee"));

    BtnImprimer = dialogButton(this, QStringLiteral("BtnImprimer"), QStringLiteral("Imprimer"), QStyle::SP_FileIcon);
    BtnImprimer->setToolTip(back ? QStringLiteral("Enregistrer et imprimer la fiche de retour")
                                 : QStringLiteral("Enregistrer et imprimer la fiche de départ"));
    BtnCancel = dialogButton(this, QStringLiteral("BtnCancel"), QStringLiteral("Annuler"), QStyle::SP_DialogCancelButton);
    BtnSave = dialogButton(this, QStringLiteral("BtnSave"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);

    // The right-hand column: fuel, marks, remark, photos, and at return the deposit.
    auto* side = new QVBoxLayout;
    auto* fuel = new QFormLayout;
    fuel->addRow(QStringLiteral("Carburant :"), CbCarburant);
    if (back) fuel->addRow(QString(), LDepart);
    side->addLayout(fuel);
    auto* marksBox = new QGroupBox(back ? QStringLiteral("Nouvelles marques") : QStringLiteral("Marques"), this);
    auto* marks = new QVBoxLayout(marksBox);
    auto* kind = new QFormLayout;
    kind->addRow(QStringLiteral("Genre :"), CbGenre);
    kind->addRow(QStringLiteral("Note :"), EdNoteMarque);
    marks->addLayout(kind);
    marks->addWidget(LAide);
    marks->addWidget(LstMarques, 1);
    marks->addWidget(BtnSupprimerMarque, 0, Qt::AlignRight);
    side->addWidget(marksBox, 1);
    auto* remark = new QFormLayout;
    remark->addRow(QStringLiteral("Observation :"), EdObservation);
    side->addLayout(remark);
    auto* photosBox = new QGroupBox(QStringLiteral("Photos (%1 au plus)").arg(condition::MaxPhotos), this);
    auto* photos = new QVBoxLayout(photosBox);
    photos->addWidget(LstPhotos);
    auto* photoButtons = new QHBoxLayout;
    photoButtons->addWidget(BtnAjouterPhoto);
    photoButtons->addWidget(BtnRetirerPhoto);
    photoButtons->addStretch(1);
    photos->addLayout(photoButtons);
    side->addWidget(photosBox);
    if (back) {
        auto* depositBox = new QGroupBox(QStringLiteral("Caution"), this);
        auto* deposit = new QFormLayout(depositBox);
        deposit->addRow(LCaution);
        deposit->addRow(QStringLiteral("Retenue :"), PbRetenue);
        deposit->addRow(QStringLiteral("Motif :"), EdMotifRetenue);
        deposit->addRow(LRestituee);
        side->addWidget(depositBox);
    } else {
        // These controls exist at departure too, because updateKept() and the loading code use
        // them at both moments. They are in no layout then, and left visible they would pile up in
        // the dialog's top left corner.
        for (QWidget* w : std::initializer_list<QWidget*>{LCaution, PbRetenue, EdMotifRetenue, LRestituee})
            w->hide();
    }
    auto* body = new QHBoxLayout;
    body->addWidget(Croquis, 2);
    body->addLayout(side, 3);
    auto* v = new QVBoxLayout(this);
    v->addWidget(LContrat);
    v->addLayout(body, 1);
    auto* foot = new QHBoxLayout;
    foot->addWidget(BtnImprimer);
    foot->addStretch(1);
    foot->addWidget(BtnCancel);
    foot->addWidget(BtnSave);
    v->addLayout(foot);

    connect(Croquis, &CarSketch::placed, this, &FrmEtatVehicule::placeMark);
    // Moves the mark chosen in the list, keeping its kind and note. With nothing chosen the row is
    // -1 and the request is dropped.
    connect(Croquis, &CarSketch::moveAsked, this, [this](QPointF at) {
        const int row = LstMarques->indexOfTopLevelItem(LstMarques->currentItem());
        if (row < 0 || row >= int(m_sheet.marks.size())) return;
        m_sheet.marks[size_t(row)].at = at;
        showMarks();
        // showMarks() rebuilt the list and lost the selection; choosing the row again lets the
        // same mark be moved several times in a row.
        LstMarques->setCurrentItem(LstMarques->topLevelItem(row));
    });
    // Delete in the marks' or the photos' list takes the chosen one away, as its button does; in
    // the drawing, the chosen mark.
    for (auto [list, button] : {std::pair<QWidget*, QPushButton*>{LstMarques, BtnSupprimerMarque},
                                std::pair<QWidget*, QPushButton*>{Croquis, BtnSupprimerMarque},
                                std::pair<QWidget*, QPushButton*>{LstPhotos, BtnRetirerPhoto}}) {
        // The shortcut works only while its own widget has the focus, so Delete typed in a note or
        // a remark still deletes text there.
        auto* key = new QShortcut(QKeySequence::Delete, list, nullptr, nullptr, Qt::WidgetShortcut);
        connect(key, &QShortcut::activated, button, &QPushButton::click);
    }
    connect(BtnSupprimerMarque, &QPushButton::clicked, this, [this] {
        const int row = LstMarques->indexOfTopLevelItem(LstMarques->currentItem());
        if (row < 0 || row >= int(m_sheet.marks.size())) return;
        // The row is used directly as the index in the vector, which holds because showMarks()
        // lists the marks in the vector's order.
        m_sheet.marks.erase(m_sheet.marks.begin() + row);
        showMarks();
    });
    // Connected once the list is filled, so that adding the levels does not run fuelChosen() on a
    // sheet not read yet.
    connect(CbCarburant, &QComboBox::currentIndexChanged, this, &FrmEtatVehicule::fuelChosen);
    connect(BtnAjouterPhoto, &QPushButton::clicked, this, [this] {
        const QString path = choosers::openFile(this, QStringLiteral("Ajouter une photo"), QString(),
                                                QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp)"));
        if (!path.isEmpty()) addPhotoFile(path);
    });
    connect(BtnRetirerPhoto, &QPushButton::clicked, this, [this] {
        const int row = LstPhotos->currentRow();
        if (row < 0 || row >= int(m_sheet.photos.size())) return;
        m_sheet.photos.erase(m_sheet.photos.begin() + row);
        showPhotos();
    });
    connect(PbRetenue, &NumEdit::valueEdited, this, &FrmEtatVehicule::updateKept);
    connect(BtnSave, &QPushButton::clicked, this, &FrmEtatVehicule::BtnSaveClick);
    connect(BtnImprimer, &QPushButton::clicked, this, &FrmEtatVehicule::BtnImprimerClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    try {
        BusyCursor busy;
        // The left joins keep the contract's row even when its customer or vehicle is not found.
        // In SQL a null part would make the whole joined text null, hence the COALESCE; TRIM drops
        // the spaces left by empty parts, so a vehicle with only its plate shows just the plate.
        const fb::ResultSet c = m_ctx.Data.select(
            QStringLiteral("SELECT L.NO_LOCATION, L.CAUTION, L.CAUTION_RETENUE, L.CAUTION_MOTIF, C.NOM_CLIENT, "
                           "TRIM(COALESCE(V.MARQUE, '') || ' ' || COALESCE(V.MODEL, '') || ' ' || COALESCE(V.MATRICULE, "
                           "'')) AS VEHICULE FROM LOCATION L LEFT JOIN CLIENT C ON C.ID_CLIENT = L.ID_CLIENT LEFT JOIN "
                           "VEHICULE V ON V.ID_VEHICULE = L.ID_VEHICULE WHERE L.ID_LOCATION = :ID_LOCATION"),
            {{QStringLiteral("ID_LOCATION"), contract}});
        if (c.isEmpty()) {
            // The message belongs to the parent window, as this dialog is not on screen yet.
            // Returning here leaves m_loaded false.
            messages::information(parent, QStringLiteral("Ce contrat n'existe plus : il a été supprimé sur un autre poste."));
            return;
        }
        LContrat->setText(QStringLiteral("Contrat N° %1 — %2 — %3")
                              .arg(c.value(0, QStringLiteral("NO_LOCATION")).toString().trimmed(),
                                   c.value(0, QStringLiteral("NOM_CLIENT")).toString().trimmed(),
                                   c.value(0, QStringLiteral("VEHICULE")).toString()));
        m_deposit = c.value(0, QStringLiteral("CAUTION")).toMoney();
        m_sheet = condition::read(m_ctx.Data, contract, moment);
        // At departure m_departure keeps its default state, so showMarks() then has no earlier
        // marks to hand to the sketch.
        if (back) {
            m_departure = condition::read(m_ctx.Data, contract, Moment::Departure);
            PbRetenue->setValue(c.value(0, QStringLiteral("CAUTION_RETENUE")).toMoney());
            EdMotifRetenue->setText(c.value(0, QStringLiteral("CAUTION_MOTIF")).toString().trimmed());
        }
    } catch (const fb::FbError& e) {
        showDatabaseError(parent, e);
        return;
    }
    // Set only once every read has succeeded, so that a half-read sheet can never be saved over
    // the recorded one.
    m_loaded = true;
    // A stored level that is not in the list falls back to "—", and the clerk has to choose one
    // before saving.
    const int fuelAt = CbCarburant->findData(m_sheet.fuel);
    CbCarburant->setCurrentIndex(fuelAt < 0 ? 0 : fuelAt);
    fuelChosen(); // the departure line, even on "—"
    EdObservation->setText(m_sheet.remark);
    LCaution->setText(QStringLiteral("Caution du contrat : %1 DA").arg(m_deposit.toDisplayString()));
    updateKept();
    showMarks();
    showPhotos();
    taborder::arrangeWhenShown(this);
    CbCarburant->setFocus();
}

// Runs on each change of the list and once from the constructor, since setting an index that is
// already current sends no signal.
void FrmEtatVehicule::fuelChosen()
{
    m_sheet.fuel = CbCarburant->currentData().toInt();
    // An empty text means no difference to show, and the line then ends after the departure level.
    // At departure the label is filled too, but stays hidden.
    const QString difference = condition::fuelDifference(m_departure.fuel, m_sheet.fuel);
    LDepart->setText(QStringLiteral("Au départ : ") + condition::fuelText(m_departure.fuel) +
                     (difference.isEmpty() ? QString() : QStringLiteral(" — différence : ") + difference));
}

// The mark is added at the end, so the earlier ones keep their numbers, and the last row of the
// rebuilt list is the new one.
void FrmEtatVehicule::placeMark(const QPointF& at)
{
    m_sheet.marks.push_back(Mark{CbGenre->currentText(), at, EdNoteMarque->text().trimmed()});
    // The note belongs to one mark and is cleared for the next; the kind stays chosen, which suits
    // several marks of the same kind.
    EdNoteMarque->clear();
    showMarks();
    LstMarques->setCurrentItem(LstMarques->topLevelItem(LstMarques->topLevelItemCount() - 1));
}

// Rebuilds the list and the sketch from m_sheet.marks; call it after every change to that vector.
// Numbers are positions, not identities: when mark 2 of three is removed, the former mark 3
// becomes number 2.
void FrmEtatVehicule::showMarks()
{
    LstMarques->clear();
    const QColor colour = m_moment == Moment::Return ? QColor(210, 0, 0) : QColor(20, 40, 140);
    for (size_t i = 0; i < m_sheet.marks.size(); ++i) {
        const Mark& m = m_sheet.marks[i];
        auto* item = new QTreeWidgetItem(LstMarques, {QString::number(i + 1), m.kind, m.note});
        item->setForeground(0, colour);
    }
    Croquis->show(m_departure.marks, m_sheet.marks, m_moment == Moment::Return);
}

// Rebuilds the list in the vector's order, so row 0, named "Photo 1", is m_sheet.photos[0]. The
// button that removes a photo relies on this.
void FrmEtatVehicule::showPhotos()
{
    LstPhotos->clear();
    for (size_t i = 0; i < m_sheet.photos.size(); ++i) {
        QPixmap picture;
        // A picture that cannot be decoded gives an empty icon but still gets its row; skipping it
        // would shift the rows after it away from their index.
        picture.loadFromData(m_sheet.photos[i]);
        new QListWidgetItem(QIcon(picture), QStringLiteral("Photo %1").arg(i + 1), LstPhotos);
    }
    // The button comes back by itself once a photo is removed and the count falls below the limit.
    BtnAjouterPhoto->setEnabled(int(m_sheet.photos.size()) < condition::MaxPhotos);
}

// Checks the limit itself, because it is public and can be called without the button that
// showPhotos() disables.
void FrmEtatVehicule::addPhotoFile(const QString& path)
{
    if (int(m_sheet.photos.size()) >= condition::MaxPhotos) {
        messages::information(this, QStringLiteral("Une fiche garde %1 photos au plus.").arg(condition::MaxPhotos));
        return;
    }
    // The size is tested before opening: above 41,943,040 bytes (40 x 1024 x 1024) the file is
    // refused unread. A missing file has size 0, passes that test and is refused by open().
    QFile file(path);
    // Nothing larger than a camera's picture is read whole.
    if (file.size() > 40 * 1024 * 1024 || !file.open(QIODevice::ReadOnly)) {
        messages::information(this, QStringLiteral("Impossible de lire ce fichier :\n") + path);
        return;
    }
    QString error;
    // An empty result is the sign of refusal, with the reason in error; the sheet is then left as
    // it was.
    const QByteArray photo = condition::preparePhoto(file.readAll(), &error);
    if (photo.isEmpty()) {
        messages::information(this, error);
        return;
    }
    m_sheet.photos.push_back(photo);
    showPhotos();
}

// Shows the deposit less the part kept: 20,000 with 5,000 kept gives 15,000. It only informs; the
// amount is checked in save().
void FrmEtatVehicule::updateKept()
{
    const Money kept = PbRetenue->value();
    LRestituee->setText(QStringLiteral("Restituée au client : %1 DA").arg((m_deposit - kept).toDisplayString()));
}

// All questions and checks come before the first write, so a refusal at that stage leaves the
// database as it was. The fuel, marks and photos are already in m_sheet; the remark is taken from
// its field here.
bool FrmEtatVehicule::save()
{
    // Without a successful load, m_sheet holds defaults and not the contract's recorded sheet.
    if (!m_loaded) return false;
    if (m_sheet.fuel < 0) {
        messages::information(this, QStringLiteral("Indiquez le niveau de carburant."));
        CbCarburant->setFocus();
        return false;
    }
    const bool back = m_moment == Moment::Return;
    const Money kept = PbRetenue->value();
    if (back) {
        // An empty text means accepted; otherwise the text is the message shown to the clerk.
        const QString refused = condition::checkKept(m_deposit, kept, EdMotifRetenue->text());
        if (!refused.isEmpty()) {
            messages::information(this, refused);
            PbRetenue->setFocus();
            return false;
        }
    }
    m_sheet.remark = EdObservation->text().trimmed();
    // The deposit still held on receipts is settled with the return: the part kept, the rest given
    // back, each a receipt, when the clerk agrees.
    receipts::DepositSettlement deposit;
    if (back) {
        try {
            // Worked out from the amount being kept now, so the question that follows gives the
            // figures of this very save.
            deposit = receipts::depositSettlement(m_ctx.Data, m_contract, kept);
        } catch (const fb::FbError& e) {
            showDatabaseError(this, e);
            return false;
        }
        // Answering no does not abandon the save: the settlement is emptied, and the sheet and the
        // part kept are still written.
        if (deposit.any() &&
            !messages::confirm(this,
                               QStringLiteral("Caution encaissée : %1 DA.\nEnregistrer les reçus : %2 DA retenus, "
                                              "%3 DA rendus au client (%4) ?")
                                   .arg(deposit.held.toDisplayString(), deposit.kept.toDisplayString(),
                                        deposit.returned.toDisplayString(), receipts::modeText(deposit.mode))))
            deposit = {};
    }
    try {
        BusyCursor busy;
        // The sheet, the part kept and the receipts are written in turn, and CommitChanges() is
        // called once after them. If one fails, the error goes to WriteRefused() and the dialog
        // stays open with what was typed.
        condition::write(m_ctx.Data, m_contract, m_moment, m_sheet, m_ctx.rt.CurrentUser);
        if (back) condition::writeKept(m_ctx.Data, m_contract, kept, EdMotifRetenue->text());
        if (deposit.any())
            receipts::settleDeposit(m_ctx.Data, deposit, m_contract, EdMotifRetenue->text(), m_ctx.rt.CurrentUserId,
                                    QSysInfo::machineHostName());
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        return false;
    }
    if (!m_ctx.CommitChanges(this)) return false;
    // Marked only after the commit succeeded, so a refused save does not pass for a recorded
    // sheet.
    m_sheet.recorded = true;
    return true;
}

// A refused save leaves the dialog open for correction; the messages have already been shown.
void FrmEtatVehicule::BtnSaveClick()
{
    if (save()) accept();
}

// Saves first, because the printout is read back from the database and not from the controls. The
// dialog stays open afterwards, and cancelling it then does not undo what was saved.
void FrmEtatVehicule::BtnImprimerClick()
{
    if (!save()) return;
    ContractPrint print;
    try {
        BusyCursor busy;
        print = readContractPrintOf(m_ctx, m_contract, true);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    }
    const QString number = QStringLiteral("N° Contrat : ") + documents::cell(print.contract, QStringLiteral("NO_LOCATION"));
    // The two sheets differ in their builder and in the date they carry: the return date for one,
    // the rental date for the other.
    std::unique_ptr<report::Report> sheet =
        m_moment == Moment::Return
            ? FrmRptFicheRetour(print, documents::cell(print.contract, QStringLiteral("DATE_RETOUR")), number)
            : FrmRptFicheDepart(print, documents::cell(print.contract, QStringLiteral("DATE_LOCATION")), number);
    const bool back = m_moment == Moment::Return;
    previewReport(*sheet, m_ctx.settings(), this,
                  mailing::mailerFor(
                      m_ctx, mailOf(print, back ? QStringLiteral("Fiche de retour") : QStringLiteral("Fiche de départ"),
                                    back ? QStringLiteral("la fiche de retour du contrat")
                                         : QStringLiteral("la fiche de départ du contrat"),
                                    false)));
}

// When loading failed, the constructor has already shown why, so the dialog is dropped without
// another message. The caller is not told whether the sheet was saved.
void openConditionSheet(AppContext& ctx, QWidget* parent, qint64 contract, Moment moment)
{
    FrmEtatVehicule dialog(ctx, contract, moment, parent);
    if (dialog.loaded()) dialog.exec();
}
