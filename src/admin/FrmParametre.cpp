/*
 * Builds the tabbed settings dialog and carries its values between the widgets, the HOME record,
 * the stamp duty scale and this workstation's settings. The constructor creates the pages,
 * connects the buttons and ends with the load, so the fields are filled before the dialog is
 * shown. What is edited, the logo's bytes included, stays in memory until the save, which checks
 * the scale and the mail page before it writes to the database and touches the workstation's
 * settings only after the commit. A HOME value passes through four places that must agree: its
 * widget, the load, the parameter list and the UPDATE text.
 */
#include "FrmParametre.h"

#include "messages/MailSettingsPage.h"

#include "finance/Receipts.h"

#include "core/Columns.h"
#include "core/DbErrors.h"
#include "platform/IniFile.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumEdit.h"
#include "platform/widgets/OneStop.h"
#include "reference/FormParts.h"

#include <QCheckBox>
#include <QDir>
#include <QSpinBox>
#include <QTimeEdit>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QHeaderView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int MemoLength = 299;

QPlainTextEdit* memo(QWidget* parent, const QString& name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setFixedHeight(54);
    // The column holds 300 characters: the memo takes no more.
    QObject::connect(m, &QPlainTextEdit::textChanged, m, [m] {
        const QString text = m->toPlainText();
        // setPlainText fires textChanged again and so re-enters this lambda; the strict comparison
        // ends it there. A paste of 320 characters is cut to 299, and the second pass finds 299 >
        // 299 false.
        if (text.size() > MemoLength) m->setPlainText(text.left(MemoLength));
    });
    return m;
}

// The callers ask for 0 decimals for kilometres, days, years and minutes, and for 2 for prices in
// DA. Negatives are refused here, so the save has no sign to check.
NumEdit* number(QWidget* parent, const QString& name, int decimals)
{
    NumEdit* e = namedNumber(parent, name, decimals);
    e->setNegativeAllowed(false);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

QWidget* withUnit(QWidget* parent, QWidget* edit, const QString& unit)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // Adding the edit to this layout makes the wrapper its parent, whatever parent it was created
    // with. The dialog's member pointer stays good, but the form row holds the wrapper, not the
    // edit.
    h->addWidget(edit, 1);
    h->addWidget(new QLabel(unit, w));
    return w;
}

} // namespace

FrmParametre::FrmParametre(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmParametre"));
    setWindowTitle(QStringLiteral("Paramètres.."));
    accessible::nameWhenShown(this);
    resize(560, 520);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The pages are created without a parent; addTab gives them to the tab widget, which then
    // deletes them with the dialog.
    auto* general = new QWidget;
    EdEts = namedEdit(general, QStringLiteral("EdEts"), 60);
    EdVille = namedEdit(general, QStringLiteral("EdVille"), 30);
    MemAdr = memo(general, QStringLiteral("MemAdr"));
    MemInfos = memo(general, QStringLiteral("MemInfos"));
    EdRc = namedEdit(general, QStringLiteral("EdRc"), 30);
    EdNif = namedEdit(general, QStringLiteral("EdNif"), 30);
    EdArt = namedEdit(general, QStringLiteral("EdArt"), 15);
    EdNis = namedEdit(general, QStringLiteral("EdNis"), 30);
    Image1 = new QLabel(general);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The fixed size is also the box showLogo scales into, so it has to be known before any layout
    // has run: the first drawing happens in the constructor.
    Image1->setFixedSize(140, 100);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(QStringLiteral("border: 1px solid #999; background: white;"));
    SpeedButton2 = new QToolButton(general);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("Insérer"));
    SpeedButton1 = new QToolButton(general);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Effacer"));
    edPath = namedEdit(general, QStringLiteral("edPath"), 250);
    btnPath = chooserButton(general, QStringLiteral("btnPath"),
                            QStringLiteral("Sélectionner le chemin de la base de données"), QStyle::SP_DirOpenIcon);
    auto* g = new QGridLayout(general);
    auto* heading = new QLabel(QStringLiteral("Informations Générales"), general);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    g->addWidget(heading, 0, 0, 1, 4);
    // The next free grid row, shared by the lambda and the lines below. A line holding two fields
    // uses r as it stands and steps it once, on its last widget.
    int r = 1;
    // Places a caption in column 0 and its widget in the three columns after it, then moves r on.
    // The captions are plain literals with accents, hence fromUtf8.
    auto row = [&](const char* caption, QWidget* w, int span = 3) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), general), r, 0);
        g->addWidget(w, r++, 1, 1, span);
    };
    row("Nom Ets", EdEts);
    row("Ville", EdVille);
    row("Adresse ", MemAdr);
    row("Tél. / fax", MemInfos);
    g->addWidget(new QLabel(QStringLiteral("N° R.C"), general), r, 0);
    g->addWidget(EdRc, r, 1);
    g->addWidget(new QLabel(QStringLiteral("N.I.F"), general), r, 2);
    g->addWidget(EdNif, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("N° ART"), general), r, 0);
    g->addWidget(EdArt, r, 1);
    g->addWidget(new QLabel(QStringLiteral("N.I.S"), general), r, 2);
    g->addWidget(EdNis, r++, 3);
    auto* logoButtons = new QVBoxLayout;
    logoButtons->addWidget(SpeedButton2);
    logoButtons->addWidget(SpeedButton1);
    logoButtons->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("Logo"), general), r, 0);
    g->addWidget(Image1, r, 1);
    g->addLayout(logoButtons, r++, 2);
    g->addWidget(new QLabel(QStringLiteral("Chemin de sauvegarde automatique :"), general), r++, 0, 1, 4);
    auto* path = new QHBoxLayout;
    path->addWidget(edPath, 1);
    path->addWidget(btnPath);
    g->addLayout(path, r++, 0, 1, 4);
    // Row r is the empty one under the last field (the fields end on row 9, so r is 10 here). It
    // takes the spare height, which keeps the fields together at the top when the dialog grows.
    g->setRowStretch(r, 1);
    PageControl1->addTab(general, QStringLiteral("Général"));

    auto* management = new QWidget;
    // The two 0-decimal fields that the save passes through wholePart() are PbAge here and
    // PbGraceRetard on the next page; the others are sent as value() gives them.
    PbKmAuto = number(management, QStringLiteral("PbKmAuto"), 0);
    PbPrixKm = number(management, QStringLiteral("PbPrixKm"), 2);
    PbJourAss = number(management, QStringLiteral("PbJourAss"), 0);
    PbJourTech = number(management, QStringLiteral("PbJourTech"), 0);
    PbKmVidange = number(management, QStringLiteral("PbKmVidange"), 0);
    PbKMChaine = number(management, QStringLiteral("PbKMChaine"), 0);
    PbAge = number(management, QStringLiteral("PbAge"), 0);
    auto* f = new QFormLayout(management);
    auto* heading2 = new QLabel(QStringLiteral("Gestions"), management);
    heading2->setStyleSheet(QStringLiteral("font-weight: bold;"));
    f->addRow(heading2);
    f->addRow(QStringLiteral("Km Autorisé/Jour"), withUnit(management, PbKmAuto, QStringLiteral("KM")));
    f->addRow(QStringLiteral("Prix Km Plus"), withUnit(management, PbPrixKm, QStringLiteral("DA")));
    f->addRow(QStringLiteral("Alerte Assurance"), withUnit(management, PbJourAss, QStringLiteral("Jour(s)")));
    f->addRow(QStringLiteral("Alerte Contrôle Tech."), withUnit(management, PbJourTech, QStringLiteral("Jour(s)")));
    f->addRow(QStringLiteral("kilomètre avant vidange"), withUnit(management, PbKmVidange, QStringLiteral("KM")));
    f->addRow(QStringLiteral("kilométrage avant chaine"), withUnit(management, PbKMChaine, QStringLiteral("KM")));
    f->addRow(QStringLiteral("Age Minimum"), withUnit(management, PbAge, QStringLiteral("Ans")));
    PageControl1->addTab(management, QStringLiteral("Gestion"));

    // The prices the charges after a return are worked from.
    auto* costs = new QWidget;
    PbPrixEssence = number(costs, QStringLiteral("PbPrixEssence"), 2);
    PbPrixDiesel = number(costs, QStringLiteral("PbPrixDiesel"), 2);
    PbFraisMarque = number(costs, QStringLiteral("PbFraisMarque"), 2);
    PbGraceRetard = number(costs, QStringLiteral("PbGraceRetard"), 0);
    auto* fc = new QFormLayout(costs);
    auto* heading4 = new QLabel(QStringLiteral("Frais après le retour"), costs);
    heading4->setStyleSheet(QStringLiteral("font-weight: bold;"));
    fc->addRow(heading4);
    fc->addRow(QStringLiteral("Prix du litre d'essence"), withUnit(costs, PbPrixEssence, QStringLiteral("DA")));
    fc->addRow(QStringLiteral("Prix du litre de diesel"), withUnit(costs, PbPrixDiesel, QStringLiteral("DA")));
    fc->addRow(QStringLiteral("Dégât par marque nouvelle"), withUnit(costs, PbFraisMarque, QStringLiteral("DA")));
    fc->addRow(QStringLiteral("Retard toléré"), withUnit(costs, PbGraceRetard, QStringLiteral("minute(s)")));
    auto* costsHint = new QLabel(QStringLiteral("Carburant : huitièmes manquants × capacité du réservoir (fiche du "
                                                "véhicule) × prix du litre. Retard : chaque jour entamé au-delà du "
                                                "retard toléré, au tarif du contrat."),
                                 costs);
    costsHint->setWordWrap(true);
    fc->addRow(costsHint);
    PageControl1->addTab(costs, QStringLiteral("Frais"));

    auto* saving = new QWidget;
    ChkSauvegardeJour = new QCheckBox(QStringLiteral("Sauvegarde quotidienne à"), saving);
    ChkSauvegardeJour->setObjectName(QStringLiteral("ChkSauvegardeJour"));
    // 13:00 is what the box offers while no daily backup is set: the load replaces it only when
    // the workstation has a valid time.
    EdHeureSauvegarde = new TimeBox(QTime(13, 0), saving);
    EdHeureSauvegarde->setObjectName(QStringLiteral("EdHeureSauvegarde"));
    EdHeureSauvegarde->setDisplayFormat(QStringLiteral("HH:mm"));
    SpJoursGardes = new QSpinBox(saving);
    SpJoursGardes->setObjectName(QStringLiteral("SpJoursGardes"));
    // The spin box clamps what it is given, so a stored count below 1 shows as 1, and one above
    // 3650 as 3650; the next save writes the clamped figure.
    SpJoursGardes->setRange(1, 3650);
    SpJoursGardes->setSuffix(QStringLiteral(" jour(s)"));
    edCopie = namedEdit(saving, QStringLiteral("edCopie"), 250);
    btnCopie = chooserButton(saving, QStringLiteral("btnCopie"), QStringLiteral("Choisir le dossier de la copie"),
                             QStyle::SP_DirOpenIcon);
    auto* s2 = new QFormLayout(saving);
    auto* heading3 = new QLabel(QStringLiteral("Sauvegardes automatiques (poste Local)"), saving);
    heading3->setStyleSheet(QStringLiteral("font-weight: bold;"));
    s2->addRow(heading3);
    s2->addRow(ChkSauvegardeJour, EdHeureSauvegarde);
    s2->addRow(QStringLiteral("Sauvegardes conservées"), SpJoursGardes);
    auto* copyRow = new QHBoxLayout;
    copyRow->addWidget(edCopie, 1);
    copyRow->addWidget(btnCopie);
    s2->addRow(QStringLiteral("Copie dans un second dossier"), copyRow);
    auto* hint = new QLabel(QStringLiteral("Les sauvegardes sont faites dans le chemin de sauvegarde automatique "
                                           "(onglet Général). La copie peut aller sur une clé USB ou un dossier "
                                           "partagé ; laissez vide pour ne pas copier."),
                            saving);
    hint->setWordWrap(true);
    s2->addRow(hint);
    // The signal comes only when the box changes state. The load therefore sets the time box's
    // state itself as well.
    connect(ChkSauvegardeJour, &QCheckBox::toggled, EdHeureSauvegarde, &QWidget::setEnabled);
    PageControl1->addTab(saving, QStringLiteral("Sauvegardes"));

    // The stamp duty on cash payments: a finance law's new scale is typed here, with its date.
    auto* stamp = new QWidget;
    // The five columns follow the order of receipts::ScaleRow, which the load and the save both
    // walk by index from 0 to 4. Moving a column here means moving it in that row type too.
    GrdTimbre = new QTableWidget(0, 5, stamp);
    GrdTimbre->setObjectName(QStringLiteral("GrdTimbre"));
    GrdTimbre->setHorizontalHeaderLabels({QStringLiteral("Date d'effet"), QStringLiteral("À partir de (DA)"),
                                          QStringLiteral("Inclus"), QStringLiteral("Taux %"),
                                          QStringLiteral("Minimum (DA)")});
    GrdTimbre->setAccessibleName(QStringLiteral("Barème du timbre"));
    // Tab leaves the grid for the next control instead of going from cell to cell, so the keyboard
    // can reach the buttons below.
    GrdTimbre->setTabKeyNavigation(false);
    GrdTimbre->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    BtnAjoutTranche = new QPushButton(QStringLiteral("Ajouter une tranche"), stamp);
    BtnAjoutTranche->setObjectName(QStringLiteral("BtnAjoutTranche"));
    BtnSupprTranche = new QPushButton(QStringLiteral("Supprimer la tranche"), stamp);
    BtnSupprTranche->setObjectName(QStringLiteral("BtnSupprTranche"));
    auto* stampHint = new QLabel(QStringLiteral("Le timbre d'un paiement en espèces est celui de la tranche la plus "
                                                "haute que la somme atteint (« Inclus » : le seuil compris), au taux "
                                                "donné et jamais moins que le minimum ; un reçu suit le barème de sa "
                                                "date."),
                                 stamp);
    stampHint->setWordWrap(true);
    auto* stampButtons = new QHBoxLayout;
    stampButtons->addWidget(BtnAjoutTranche);
    stampButtons->addWidget(BtnSupprTranche);
    stampButtons->addStretch(1);
    auto* st = new QVBoxLayout(stamp);
    st->addWidget(stampHint);
    st->addWidget(GrdTimbre, 1);
    st->addLayout(stampButtons);
    // insertRow makes a row without items: its cells stay null until something is typed in them,
    // which the save allows for. The new row's date cell becomes the current one.
    connect(BtnAjoutTranche, &QPushButton::clicked, this, [this] {
        GrdTimbre->insertRow(GrdTimbre->rowCount());
        GrdTimbre->setCurrentCell(GrdTimbre->rowCount() - 1, 0);
    });
    connect(BtnSupprTranche, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no cell is current, as in an empty grid. The band goes from the
        // grid alone; the stored scale changes when the dialog is saved.
        if (GrdTimbre->currentRow() >= 0) GrdTimbre->removeRow(GrdTimbre->currentRow());
    });
    PageControl1->addTab(stamp, QStringLiteral("Timbre"));
    TabMessagerie = new MailSettingsPage(m_ctx);
    PageControl1->addTab(TabMessagerie, QStringLiteral("Messagerie"));

    BitBtn2 = dialogButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Eregistrer"), QStyle::SP_DialogSaveButton);
    BitBtn3 = dialogButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Fermer"), QStyle::SP_DialogCloseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1, 1);
    v->addLayout(buttons);

    connect(SpeedButton2, &QToolButton::clicked, this, &FrmParametre::SpeedButton2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &FrmParametre::SpeedButton1Click);
    connect(btnPath, &QToolButton::clicked, this, &FrmParametre::btnPathClick);
    connect(btnCopie, &QToolButton::clicked, this, &FrmParametre::btnCopieClick);
    connect(BitBtn2, &QPushButton::clicked, this, &FrmParametre::BitBtn2Click);
    // Closing this way writes nothing: the fields, the grid and a newly chosen logo are dropped
    // with the dialog.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // Last, because it fills widgets of several pages and draws the logo: they must all exist, and
    // the check box must already be linked to its time box.
    FormShow();
}

// Loads in three independent steps: the HOME record, the stamp duty scale, then the workstation's
// values from m_ctx.rt. A database error in one of the first two is shown and the next step still
// runs.
void FrmParametre::FormShow()
{
    try {
        BusyCursor busy;
        const fb::ResultSet home = m_ctx.Data.select(QStringLiteral("SELECT ") + columns::of(QStringLiteral("HOME")) +
                                                     QStringLiteral(" FROM HOME"));
        // With no HOME row the fields keep their initial state, and a save will then find nothing
        // to update and say so.
        if (!home.isEmpty()) {
            // Reads a column of the first row by its name, so the order of the column list in the
            // SELECT does not matter.
            auto value = [&](const char* column) { return home.value(0, QString::fromLatin1(column)); };
            EdEts->setText(value("NOM").toString());
            MemInfos->setPlainText(value("CORDONNEES").toString());
            EdVille->setText(value("VILLE").toString());
            MemAdr->setPlainText(value("ADRESSE").toString());
            EdRc->setText(value("RC").toString());
            EdNif->setText(value("NIF").toString());
            EdArt->setText(value("ART").toString());
            EdNis->setText(value("NIS").toString());
            PbKmAuto->setValue(value("KM_AUTORISE").toMoney());
            PbPrixKm->setValue(value("PRIX_KMP").toMoney());
            PbJourTech->setValue(value("ALERT_TECH").toMoney());
            PbJourAss->setValue(value("ALERT_ASS").toMoney());
            PbKmVidange->setValue(value("ALERT_VIDANGE").toMoney());
            PbKMChaine->setValue(value("ALERT_CHAINE").toMoney());
            PbAge->setValue(value("AGE_MIN").toMoney());
            PbPrixEssence->setValue(value("PRIX_ESSENCE").toMoney());
            PbPrixDiesel->setValue(value("PRIX_DIESEL").toMoney());
            PbFraisMarque->setValue(value("FRAIS_MARQUE").toMoney());
            PbGraceRetard->setValue(value("GRACE_RETARD").toMoney());
            // A null LOGO leaves m_logo empty, which is how the rest of the class says there is no
            // logo.
            if (!value("LOGO").isNull()) m_logo = value("LOGO").toBytes();
            m_logoName = value("NOM_PHOTO").toString();
        }
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    try {
        const std::vector<receipts::ScaleRow> rows = receipts::rowsOf(receipts::readScales(m_ctx.Data));
        // The row count is set before the cells, since setItem ignores a row the table does not
        // have. The table takes ownership of the items.
        GrdTimbre->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < 5; ++c)
                GrdTimbre->setItem(r, c, new QTableWidgetItem(rows[size_t(r)][size_t(c)]));
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    // Outside the try blocks, so the logo box is drawn from m_logo whether or not the reads
    // succeeded.
    showLogo();
    edPath->setText(m_ctx.rt.Sauvegarde);
    const RunTimeValues& rt = m_ctx.rt;
    // An invalid time means that the daily backup is off; there is no separate flag for it.
    ChkSauvegardeJour->setChecked(rt.SauvegardeHeure.isValid());
    // Set directly because the check box starts unchecked: setChecked(false) changes nothing,
    // sends no toggled signal, and would leave the time box enabled.
    EdHeureSauvegarde->setEnabled(rt.SauvegardeHeure.isValid());
    if (rt.SauvegardeHeure.isValid()) EdHeureSauvegarde->setTime(rt.SauvegardeHeure);
    SpJoursGardes->setValue(rt.SauvegardeJours);
    edCopie->setText(rt.SauvegardeCopie);
}

void FrmParametre::btnCopieClick()
{
    const QString folder = choosers::folder(this, QStringLiteral("Choisir le dossier de la copie"), edCopie->text());
    // An empty answer leaves the folder as it was.
    if (folder.isEmpty()) return;
    // The folder is kept as an absolute path ending in a slash: D:/Copies becomes D:/Copies/.
    edCopie->setText(QDir(folder).absolutePath() + QLatin1Char('/'));
}

// Redraws the box from m_logo, so it has to be called after each change of those bytes.
void FrmParametre::showLogo()
{
    // Drawn from the bytes: no file is ever written under a name the database holds.
    const QImage picture = QImage::fromData(m_logo);
    // True for an empty m_logo and for bytes Qt cannot decode; in both cases the box is emptied
    // rather than left with the previous picture.
    if (picture.isNull()) {
        Image1->clear();
        return;
    }
    // Fits the picture in the 140 × 100 box without distorting it: 800 × 400 is drawn as 140 × 70.
    // The scaled copy is for display; m_logo keeps the bytes as they were read.
    Image1->setPixmap(
        QPixmap::fromImage(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Checks the chosen file in full before it touches m_logo, so a refused or cancelled choice keeps
// the present logo. The database gets the new one when the dialog is saved.
void FrmParametre::SpeedButton2Click()
{
    const QString path = choosers::openFile(this, QStringLiteral("Logo"), QString(),
                                            QStringLiteral("Images (*.bmp *.png *.jpg *.jpeg)"));
    if (path.isEmpty()) return;
    QFile file(path);
    QByteArray bytes;
    constexpr qint64 MaxLogoMb = 16;
    // The size is tested before the read, so a huge file is never loaded into memory. The limit is
    // 16 × 1024 × 1024 = 16,777,216 bytes, and a file of exactly that size passes; one of
    // 20,971,520 bytes is refused as 20.0 Mo.
    if (file.size() > MaxLogoMb * 1024 * 1024) {
        messages::information(this, QStringLiteral("Cette image est trop grande (%1 Mo) : un logo ne dépasse pas %2 Mo.")
                                        .arg(QString::number(double(file.size()) / (1024 * 1024), 'f', 1))
                                        .arg(MaxLogoMb));
        return;
    }
    // A file that cannot be opened leaves bytes empty, and the test below then refuses it with the
    // same message as a file that is not an image.
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    if (QImage::fromData(bytes).isNull()) {
        messages::information(this, QStringLiteral("Ce fichier n'est pas une image lisible (BMP, PNG ou JPEG) : ") +
                                        QDir::toNativeSeparators(path));
        return;
    }
    m_logo = bytes;
    // The name alone, without its folder; it is stored beside the bytes as NOM_PHOTO.
    m_logoName = QFileInfo(path).fileName();
    showLogo();
}

void FrmParametre::SpeedButton1Click()
{
    // Bytes and name are cleared together so that they always describe the same picture. The
    // stored logo goes when the dialog is saved.
    m_logo.clear();
    m_logoName.clear();
    showLogo();
}

void FrmParametre::btnPathClick()
{
    const QString folder = choosers::folder(this, QStringLiteral("Choisir le chemin de la BDD"), edPath->text());
    if (folder.isEmpty()) return;
    // The same form as the second folder's path: absolute, with a closing slash.
    edPath->setText(QDir(folder).absolutePath() + QLatin1Char('/'));
}

// Saves in a fixed order: check the scale and the mail page, write the scale and HOME, commit,
// then keep the workstation's settings and the mail settings. A failed check or a refused write
// returns before the commit, with the dialog still open.
void FrmParametre::BitBtn2Click()
{
    // The names here must match the placeholders of the UPDATE below, whatever their order. Texts
    // are trimmed, so a field holding just spaces is stored empty.
    const fb::Params p{
        {QStringLiteral("NOM"), EdEts->text().trimmed()},
        {QStringLiteral("VILLE"), EdVille->text().trimmed()},
        {QStringLiteral("ADRESSE"), MemAdr->toPlainText().trimmed()},
        {QStringLiteral("CORDONNEES"), MemInfos->toPlainText().trimmed()},
        {QStringLiteral("RC"), EdRc->text().trimmed()},
        {QStringLiteral("ART"), EdArt->text().trimmed()},
        {QStringLiteral("NIF"), EdNif->text().trimmed()},
        {QStringLiteral("NIS"), EdNis->text().trimmed()},
        {QStringLiteral("KM_AUTORISE"), PbKmAuto->value()},
        {QStringLiteral("ALERT_ASS"), PbJourAss->value()},
        {QStringLiteral("ALERT_TECH"), PbJourTech->value()},
        {QStringLiteral("ALERT_VIDANGE"), PbKmVidange->value()},
        {QStringLiteral("AGE_MIN"), PbAge->value().wholePart()},
        {QStringLiteral("PRIX_KMP"), PbPrixKm->value()},
        {QStringLiteral("ALERT_CHAINE"), PbKMChaine->value()},
        {QStringLiteral("PRIX_ESSENCE"), PbPrixEssence->value()},
        {QStringLiteral("PRIX_DIESEL"), PbPrixDiesel->value()},
        {QStringLiteral("FRAIS_MARQUE"), PbFraisMarque->value()},
        {QStringLiteral("GRACE_RETARD"), PbGraceRetard->value().wholePart()},
        {QStringLiteral("LOGO"), m_logo.isEmpty() ? fb::Value() : fb::Value::blob(m_logo)},
        {QStringLiteral("NOM_PHOTO"), m_logoName},
    };
    std::vector<receipts::ScaleRow> typed;
    for (int r = 0; r < GrdTimbre->rowCount(); ++r) {
        receipts::ScaleRow row;
        // A cell nobody has filled has no item and counts as empty text. Rows go to scalesOf as
        // typed, and it is scalesOf that judges them.
        for (int c = 0; c < 5; ++c)
            row[size_t(c)] = GrdTimbre->item(r, c) ? GrdTimbre->item(r, c)->text() : QString();
        typed.push_back(row);
    }
    QString stampProblem;
    const std::vector<receipts::StampScale> scales = receipts::scalesOf(typed, &stampProblem);
    if (!stampProblem.isEmpty()) {
        messages::information(this, stampProblem);
        // The tab widget needs the page itself, which is the grid's parent. Going by widget rather
        // than by index keeps this right if the tabs are reordered.
        PageControl1->setCurrentWidget(GrdTimbre->parentWidget());
        GrdTimbre->setFocus();
        return;
    }
    // Asked before any write, so that a mistake on the mail page does not leave the company's data
    // saved and the dialog still open.
    if (const QString mailProblem = TabMessagerie->problem(); !mailProblem.isEmpty()) {
        messages::information(this, mailProblem);
        PageControl1->setCurrentWidget(TabMessagerie);
        return;
    }
    try {
        // Declared inside the try, so it is destroyed before the handler shows a message, and
        // before the commit.
        BusyCursor busy;
        receipts::writeScales(m_ctx.Data, scales);
        // There is no WHERE: HOME is treated as a table of one row, the one the load read.
        const qint64 changed = m_ctx.Data.execute(
            QStringLiteral("UPDATE HOME SET NOM =:NOM,VILLE =:VILLE, ADRESSE =:ADRESSE,        CORDONNEES "
                           "=:CORDONNEES,RC =:RC, ART=:ART, NIF =:NIF, NIS =:NIS,   KM_AUTORISE =:KM_AUTORISE, "
                           "ALERT_ASS=:ALERT_ASS,                   ALERT_TECH=:ALERT_TECH,ALERT_VIDANGE=:ALERT_"
                           "VIDANGE,               AGE_MIN=:AGE_MIN, PRIX_KMP=:PRIX_KMP, ALERT_CHAINE =:ALERT_"
                           "CHAINE  ,LOGO =:LOGO, NOM_PHOTO=:NOM_PHOTO, PRIX_ESSENCE = :PRIX_ESSENCE, PRIX_DIESEL = "
                           ":PRIX_DIESEL, FRAIS_MARQUE = :FRAIS_MARQUE, GRACE_RETARD = :GRACE_RETARD"),
            p);
        // An UPDATE that matches no row is not an error for the database. Throwing here sends it
        // down the same path as a refused write, so the scale written just above is not committed
        // alone.
        if (changed == 0)
            throw fb::FbError(QStringLiteral("La fiche de la société est absente de la base : rien n'a été "
                                             "enregistré."));
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        return; // the window stays open with what was typed
    }
    m_ctx.CommitChanges(this);
    // From here on the database part is committed. The running values and the settings file are
    // changed together, so the new folder counts at once and at the next start.
    m_ctx.rt.Sauvegarde = edPath->text();
    m_ctx.settings().writeString(QStringLiteral("Param"), QStringLiteral("Sauvegarde"), edPath->text());
    RunTimeValues& rt = m_ctx.rt;
    // The time is rebuilt from hours and minutes because the file keeps HH:mm: 13:05:42 becomes
    // 13:05 in memory and "13:05" in the file. Unchecked, it is an invalid time in memory and an
    // empty string in the file, which the load reads as off.
    rt.SauvegardeHeure = ChkSauvegardeJour->isChecked() ? QTime(EdHeureSauvegarde->time().hour(),
                                                                EdHeureSauvegarde->time().minute())
                                                          : QTime();
    rt.SauvegardeJours = SpJoursGardes->value();
    rt.SauvegardeCopie = edCopie->text().trimmed();
    m_ctx.settings().writeString(QStringLiteral("Param"), QStringLiteral("SauvegardeHeure"),
                                 rt.SauvegardeHeure.isValid() ? rt.SauvegardeHeure.toString(QStringLiteral("HH:mm"))
                                                              : QString());
    m_ctx.settings().writeInt(QStringLiteral("Param"), QStringLiteral("SauvegardeJours"), rt.SauvegardeJours);
    m_ctx.settings().writeString(QStringLiteral("Param"), QStringLiteral("SauvegardeCopie"), rt.SauvegardeCopie);
    // What could not be kept is shown, but the dialog goes on to close: the company's data are
    // already committed.
    if (const QString notKept = TabMessagerie->save(); !notKept.isEmpty()) messages::error(this, notKept);
    try {
        // Comes after the commit, to bring the context's copy of HOME in line with what was saved.
        // A failure here is reported and does not undo the save.
        m_ctx.refreshHome();
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    accept();
}
