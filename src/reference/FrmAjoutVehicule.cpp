/*
 * Builds and drives the two-tab dialog that adds or modifies one row of VEHICULE. For an existing
 * vehicle, load copies the row into the controls and the first showing then fetches its photo; for
 * a new one, the first showing sets the starting dates. The save button goes to EditDialog, and
 * the overrides here supply the checks, the statements and the list refresh. m_key and the photo
 * fields carry state between these steps: validate has to run before insertRecord or updateRecord,
 * since it alone fills m_photoBytes.
 */
#include "FrmAjoutVehicule.h"

#include "Vehicles.h"

#include "FormParts.h"
#include "ListWindow.h"
#include "core/DbErrors.h"
#include "platform/Formats.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/GradientBar.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The tabs are built before the connections because buildGeneral creates the two photo buttons
// connected at the end. `list` may be null, and afterSave then refreshes nothing.
FrmAjoutVehicule::FrmAjoutVehicule(AppContext& ctx, QWidget* parent, ListWindow* list)
    : EditDialog(ctx, parent), m_list(list)
{
    setObjectName(QStringLiteral("FrmAjoutVehicule"));
    setFixedSize(465, 431);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    // Tab order has to agree with the page numbers General and Maintenance, which showEvent and
    // the refusals in validate use to point at a tab.
    pages->addTab(buildGeneral(), QStringLiteral("Général"));
    pages->addTab(buildMaintenance(), QStringLiteral("Entretiens"));
    BitBtn2 = dialogButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);
    BitBtn3 = dialogButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Annuler"), QStyle::SP_DialogCancelButton);
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 0);
    v->addWidget(pages, 1);
    v->addLayout(buttons);
    v->addWidget(status);
    connect(BitBtn2, &QPushButton::clicked, this, &EditDialog::BtnSaveClick);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &FrmAjoutVehicule::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &FrmAjoutVehicule::SpeedButton2Click);
}

// The page starts without a parent; addTab in the constructor gives it one, so it and its controls
// are destroyed with the dialog.
QWidget* FrmAjoutVehicule::buildGeneral()
{
    auto* page = new QWidget;
    EdMarque = namedEdit(page, QStringLiteral("EdMarque"), 30);
    EdModel = namedEdit(page, QStringLiteral("EdModel"), 30);
    EdMatricule = namedEdit(page, QStringLiteral("EdMatricule"), 30);
    EdChassis = namedEdit(page, QStringLiteral("EdChassis"), 30);
    PBPuissance = namedNumber(page, QStringLiteral("PBPuissance"), 0);
    PbReservoir = namedNumber(page, QStringLiteral("PbReservoir"), 0);
    PbAnnee = namedNumber(page, QStringLiteral("PbAnnee"), 0);
    PbAnnee->setToolTip(QStringLiteral("Année de première mise en circulation (l'âge du parc au tableau de bord)."));
    PbReservoir->setToolTip(QStringLiteral("Capacité du réservoir en litres : le carburant manquant au retour en "
                                           "est déduit."));
    CmbEnergie = new QComboBox(page);
    CmbEnergie->setObjectName(QStringLiteral("CmbEnergie"));
    // These texts are also the values stored in ENERGIE, as those of CmbType are in TYPE.
    // Rewording one would leave the rows already saved with the old text without a match in load.
    CmbEnergie->addItems({QStringLiteral("Essence"), QStringLiteral("Diesel")});
    CmbType = new QComboBox(page);
    CmbType->setObjectName(QStringLiteral("CmbType"));
    CmbType->addItems({QStringLiteral("Lourd"), QStringLiteral("Léger")});
    ChCacher = new QCheckBox(QStringLiteral("Cacher"), page);
    ChCacher->setObjectName(QStringLiteral("ChCacher"));
    ChHorsService = new QCheckBox(QStringLiteral("Hors service"), page);
    ChHorsService->setObjectName(QStringLiteral("ChHorsService"));
    ChHorsService->setToolTip(QStringLiteral("Un véhicule hors service n'est jamais proposé comme disponible."));
    PBTarif = namedNumber(page, QStringLiteral("PBTarif"), 2);
    // PBKM is the mileage allowed by the rate (KM_AUTORISE), not the vehicle's own mileage, which
    // is PBKilo on the maintenance tab (KILOMETRAGE).
    PBKM = namedNumber(page, QStringLiteral("PBKM"), 0);
    PbKMPlus = namedNumber(page, QStringLiteral("PbKMPlus"), 2);

    auto* identity = new QFormLayout;
    identity->addRow(QStringLiteral("Marque"), EdMarque);
    identity->addRow(QStringLiteral("Model"), EdModel);
    identity->addRow(QStringLiteral("Matricule"), EdMatricule);
    identity->addRow(QStringLiteral("N° Serie"), EdChassis);
    identity->addRow(QStringLiteral("Année"), PbAnnee);
    identity->addRow(QStringLiteral("Puissance"), PBPuissance);
    identity->addRow(QStringLiteral("Energie"), CmbEnergie);
    identity->addRow(QStringLiteral("Réservoir (litres)"), PbReservoir);
    identity->addRow(QStringLiteral("Type"), CmbType);

    auto* rates = new QFormLayout;
    auto* ratesTitle = new QLabel(QStringLiteral("Tarification"), page);
    QFont bold = ratesTitle->font();
    bold.setBold(true);
    ratesTitle->setFont(bold);
    rates->addRow(ratesTitle);
    rates->addRow(new GradientBar(QColor(40, 90, 160), page));
    rates->addRow(QStringLiteral("Tarif/Jour"), PBTarif);
    rates->addRow(QStringLiteral("KM Autorisé"), PBKM);
    rates->addRow(QStringLiteral("Prix KM Plus"), PbKMPlus);

    auto* photoFrame = new QFrame(page);
    photoFrame->setFrameShape(QFrame::StyledPanel);
    photoFrame->setFixedSize(189, 100);
    Image1 = new QLabel(photoFrame);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Placed by hand, since the frame has no layout: 2 pixels in on each side, so 189 x 100 leaves
    // 185 x 96. showPhoto scales to this size.
    Image1->setGeometry(2, 2, 185, 96);
    Image1->setAlignment(Qt::AlignCenter);
    SpeedButton1 = new QToolButton(page);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Effacer"));
    SpeedButton2 = new QToolButton(page);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("Insérer"));
    auto* photoButtons = new QHBoxLayout;
    photoButtons->addWidget(SpeedButton1);
    photoButtons->addWidget(SpeedButton2);
    auto* right = new QVBoxLayout;
    right->setSpacing(3);
    right->addLayout(rates);
    right->addWidget(photoFrame);
    right->addLayout(photoButtons);
    right->addStretch(1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(identity, 1);
    columns->addSpacing(10);
    columns->addLayout(right);
    auto* v = new QVBoxLayout(page);
    v->setSpacing(4);
    v->addWidget(titleStrip(page, QStringLiteral("Informations Générales")));
    auto* marks = new QHBoxLayout;
    marks->addWidget(ChCacher);
    marks->addWidget(ChHorsService);
    marks->addStretch(1);
    v->addLayout(marks);
    v->addLayout(columns, 1);
    return page;
}

// The three dates get their values later: from load for an existing vehicle, from showEvent for a
// new one.
QWidget* FrmAjoutVehicule::buildMaintenance()
{
    auto* page = new QWidget;
    EdSociete = namedEdit(page, QStringLiteral("EdSociete"), 30);
    EdPolice = namedEdit(page, QStringLiteral("EdPolice"), 30);
    DTPDebut = namedDatePicker(page, QStringLiteral("DTPDebut"));
    DtpFin = namedDatePicker(page, QStringLiteral("DtpFin"));
    DtpControle = namedDatePicker(page, QStringLiteral("DtpControle"));
    PBKilo = namedNumber(page, QStringLiteral("PBKilo"), 0);
    PbVidange = namedNumber(page, QStringLiteral("PbVidange"), 0);
    PbChaine = namedNumber(page, QStringLiteral("PbChaine"), 0);
    auto* insurance = new QFormLayout;
    insurance->addRow(QStringLiteral("Socièté Assur."), EdSociete);
    insurance->addRow(QStringLiteral("N° Police"), EdPolice);
    insurance->addRow(QStringLiteral("Date debut Ass."), DTPDebut);
    insurance->addRow(QStringLiteral("Date Exp. Ass."), DtpFin);
    auto* upkeep = new QFormLayout;
    upkeep->addRow(QStringLiteral("Date Cont. tech."), DtpControle);
    upkeep->addRow(QStringLiteral("Kilomètrage"), PBKilo);
    upkeep->addRow(QStringLiteral("Proch. vidange"), PbVidange);
    upkeep->addRow(QStringLiteral("Proch. chaine"), PbChaine);
    auto* v = new QVBoxLayout(page);
    v->addWidget(titleStrip(page, QStringLiteral("Assurance")));
    v->addLayout(insurance);
    v->addSpacing(10);
    v->addWidget(titleStrip(page, QStringLiteral("Entretiens")));
    v->addLayout(upkeep);
    v->addStretch(1);
    return page;
}

// Expects a row holding every column named below, and has to run before the dialog is first shown:
// showEvent uses m_key and m_storedPhotoName to fetch the photo, whose bytes are not read here.
void FrmAjoutVehicule::load(const fb::ResultSet& rs, int row)
{
    auto text = [&](const char* c) { return rs.value(row, QLatin1String(c)).toString(); };
    auto amount = [&](const char* c) { return rs.value(row, QLatin1String(c)).toMoney(); };
    // A date that is missing or invalid in the row shows as today, and a save then writes today.
    // For an insurance or inspection end date this also sets off the expiry warning in validate,
    // which counts today as expired.
    auto date = [&](const char* c) {
        const QDate d = rs.value(row, QLatin1String(c)).toDate();
        return d.isValid() ? d : QDate::currentDate();
    };
    m_key = rs.value(row, QStringLiteral("ID_VEHICULE")).toInt();
    m_storedPhotoName = text("NOM_PHOTO");
    EdMarque->setText(text("MARQUE"));
    EdModel->setText(text("MODEL"));
    EdMatricule->setText(text("MATRICULE"));
    EdChassis->setText(text("CHASSIS"));
    // The match is exact. A stored text that is not in the list gives index -1, which leaves the
    // box with no selection, and values() then writes an empty text.
    CmbType->setCurrentIndex(CmbType->findText(text("TYPE")));
    PBKilo->setValue(amount("KILOMETRAGE"));
    PbVidange->setValue(amount("PROCH_ENTRE"));
    PbChaine->setValue(amount("CHAINE"));
    DTPDebut->setDate(date("DATE_D_ASSUR"));
    DtpFin->setDate(date("DATE_F_ASSUR"));
    DtpControle->setDate(date("CONTROLE"));
    PBTarif->setValue(amount("TARIF"));
    // PUISSANCE is handled as text, unlike the other numbers: it is parsed here, with 0 when it
    // does not parse, and values() writes the control's text back.
    PBPuissance->setValue(Money::parse(text("PUISSANCE")).value_or(Money()));
    PBKM->setValue(amount("KM_AUTORISE"));
    PbReservoir->setValue(amount("RESERVOIR"));
    PbAnnee->setValue(amount("ANNEE"));
    PbKMPlus->setValue(amount("PRIX_KMP"));
    CmbEnergie->setCurrentIndex(CmbEnergie->findText(text("ENERGIE")));
    EdSociete->setText(text("SOCIETE"));
    EdPolice->setText(text("POLICE"));
    ChCacher->setChecked(rs.value(row, QStringLiteral("CACHER")).toInt() == 1);
    // Out of service is not a column of its own: it is one particular text in ETAT. Saving goes
    // through writeServiceState, not through values().
    ChHorsService->setChecked(text("ETAT") == vehicles::outOfService());
}

void FrmAjoutVehicule::showEvent(QShowEvent* event)
{
    EditDialog::showEvent(event);
    // A dialog can receive several show events. Without this guard, a later one would put back the
    // starting dates or the stored photo over what the user has entered.
    if (m_shown) return;
    m_shown = true;
    pages->setCurrentIndex(General);
    // A new vehicle starts with insurance from today and both end dates 180 days ahead: opened on
    // 1 January 2025, it proposes 30 June 2025. These values pass validate without a warning.
    if (m_ctx.EditMode == QLatin1String("I")) {
        DTPDebut->setDate(QDate::currentDate());
        DtpFin->setDate(QDate::currentDate().addDays(180));
        DtpControle->setDate(QDate::currentDate().addDays(180));
    } else if (!m_storedPhotoName.isEmpty()) {
        try {
            const fb::ResultSet rs = m_ctx.Data.select(
                QStringLiteral("SELECT PHOTO, NOM_PHOTO FROM VEHICULE WHERE ID_VEHICULE = :ID_VEHICULE"),
                {{QStringLiteral("ID_VEHICULE"), m_key}});
            if (!rs.isEmpty()) {
                // Having the stored name in m_photoName is what tells updateRecord that the photo
                // is unchanged; an empty name there means that it was removed.
                m_photoName = rs.value(0, QStringLiteral("NOM_PHOTO")).toString();
                showPhoto(rs.value(0, QStringLiteral("PHOTO")).toBytes());
            }
        } catch (const fb::FbError& e) {
            showDatabaseError(this, e);
        }
    }
    EdMarque->setFocus();
}

// Fits the picture into the label without distorting it: 400 x 300 is scaled by 0.32, the smaller
// of 185/400 and 96/300, to 128 x 96. Smaller pictures are enlarged the same way. Empty or
// undecodable bytes blank the label but leave m_photoName as it is.
void FrmAjoutVehicule::showPhoto(const QByteArray& bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        Image1->clear();
    else
        Image1->setPixmap(
            QPixmap::fromImage(image.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Chooses a photo and previews it; nothing is written until the save. Cancelling, a file that does
// not open or one that is not an image leaves the previous choice in place, because the fields
// change only after all the checks.
void FrmAjoutVehicule::SpeedButton2Click()
{
    const QString path = choosers::openFile(
        this, QStringLiteral("Insérer une photo"), QString(),
        QStringLiteral("Image Bmp (*.BMP *.bmp);;Images PNG ou JPEG (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG);;"
                       "Tous les fichiers (*)"));
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        messages::error(this, QStringLiteral("Image non chargée : ") + file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    // The test decodes the content, since the last filter lets the user pick a file of any kind.
    if (QImage::fromData(bytes).isNull()) {
        messages::error(this, QStringLiteral("Image non chargée : ce fichier n'est pas une image lisible."));
        return;
    }
    const QFileInfo info(path);
    // The path is kept in two parts: the name is what NOM_PHOTO stores, and the folder lets
    // validate find the file again. The bytes read here serve the preview only.
    m_photoName = info.fileName();
    m_photoFolder = info.absolutePath();
    showPhoto(bytes);
}

// Clears the photo on screen and in the fields only. The row keeps its photo until a save, where
// updateRecord takes the empty name as an order to set both photo columns to NULL.
void FrmAjoutVehicule::SpeedButton1Click()
{
    Image1->clear();
    m_photoName.clear();
    m_photoFolder.clear();
}

// The make is the one field listed as mandatory; the conditions on values are in validate.
std::vector<EditDialog::Mandatory> FrmAjoutVehicule::mandatoryFields() const
{
    return {{EdMarque, QStringLiteral("Saisir une marque SVP!"), General}};
}

// Returning false stops the save. The refusals come first, then the warnings, which do not block,
// and last the reading of the photo file, so that no file is read for a form already refused.
bool FrmAjoutVehicule::validate()
{
    // The year is optional (0: not known); one typed is a year a car on the road can have.
    const qint64 year = PbAnnee->value().wholePart();
    // Next year is accepted too: in 2025 the range is 1950 to 2026, so 1949 and 2027 are refused.
    const int latest = QDate::currentDate().year() + 1;
    if (year != 0 && (year < 1950 || year > latest)) {
        messages::information(this,
                              QStringLiteral("L'année du véhicule doit être comprise entre 1950 et %1.").arg(latest));
        refuse(PbAnnee, General);
        return false;
    }
    // Equal dates pass: insurance from 1 June to 1 June is accepted, while an end on 31 May is
    // refused.
    if (DtpFin->date() < DTPDebut->date()) {
        messages::information(this, QStringLiteral("Incohérence entre la date de début et d'expiration d'assurance !"));
        refuse(DtpFin, Maintenance);
        return false;
    }
    const QDate today = QDate::currentDate();
    // Both expiry tests include today and only inform, so a vehicle whose papers have run out can
    // still be recorded.
    if (DtpControle->date() <= today)
        messages::warning(this, QStringLiteral("Attention, votre date de contrôle technique est arrivée à terme !"));
    if (DtpFin->date() <= today)
        messages::warning(this, QStringLiteral("Attention, votre contrat d'assurance est arrivé à terme !"));

    // A new photo is read from its file before anything is written.
    m_photoBytes.clear();
    // When adding, any chosen photo is new. When modifying, only a name different from the stored
    // one counts; an unchanged photo came from the database and has no file to read. updateRecord
    // repeats this comparison, so the two have to change together.
    const bool newPhoto =
        !m_photoName.isEmpty() && (m_ctx.EditMode == QLatin1String("I") || m_photoName != m_storedPhotoName);
    if (newPhoto) {
        QFile file(QDir(m_photoFolder).filePath(m_photoName));
        if (!file.open(QIODevice::ReadOnly)) {
            messages::error(this, QStringLiteral("Image non chargée : ") + file.errorString());
            return false;
        }
        m_photoBytes = file.readAll();
    }
    return true;
}

// Parameters shared by the insert and the update, tied to the SQL by name, as the order here
// differs from that of the statements. The key, the photo and the service state are left to the
// callers. A year of 0 is passed as an empty value, so an unknown year is not stored as a number.
fb::Params FrmAjoutVehicule::values() const
{
    return {
        {QStringLiteral("MARQUE"), EdMarque->text().trimmed()},
        {QStringLiteral("TARIF"), PBTarif->value()},
        {QStringLiteral("MODEL"), EdModel->text().trimmed()},
        {QStringLiteral("ENERGIE"), CmbEnergie->currentText()},
        {QStringLiteral("PUISSANCE"), PBPuissance->text().trimmed()},
        {QStringLiteral("CHASSIS"), EdChassis->text().trimmed()},
        {QStringLiteral("MATRICULE"), EdMatricule->text().trimmed()},
        {QStringLiteral("PRIX_KMP"), PbKMPlus->value()},
        {QStringLiteral("TYPE"), CmbType->currentText()},
        {QStringLiteral("KILOMETRAGE"), PBKilo->value()},
        {QStringLiteral("KM_AUTORISE"), PBKM->value()},
        {QStringLiteral("SOCIETE"), EdSociete->text().trimmed()},
        {QStringLiteral("POLICE"), EdPolice->text().trimmed()},
        {QStringLiteral("CONTROLE"), DtpControle->date()},
        {QStringLiteral("PROCH_ENTRE"), PbVidange->value()},
        {QStringLiteral("DATE_D_ASSUR"), DTPDebut->date()},
        {QStringLiteral("DATE_F_ASSUR"), DtpFin->date()},
        {QStringLiteral("CACHER"), ChCacher->isChecked() ? 1 : 0},
        {QStringLiteral("CHAINE"), PbChaine->value()},
        {QStringLiteral("RESERVOIR"), PbReservoir->value().wholePart()},
        {QStringLiteral("ANNEE"), PbAnnee->value().isZero() ? fb::Value() : fb::Value(PbAnnee->value().wholePart())}};
}

void FrmAjoutVehicule::insertRecord()
{
    // The key is drawn before the insert because the row, writeServiceState and the list refresh
    // in afterSave all need it.
    m_key = m_ctx.Data.nextValue(QStringLiteral("GENERATOR_ID_VEHICULE"));
    fb::Params p = values();
    p.emplace_back(QStringLiteral("ID_VEHICULE"), m_key);
    // Without a photo, both columns get an empty value. With one, m_photoBytes holds the file as
    // validate read it, unscaled.
    p.emplace_back(QStringLiteral("PHOTO"), m_photoName.isEmpty() ? fb::Value() : fb::Value::blob(m_photoBytes));
    p.emplace_back(QStringLiteral("NOM_PHOTO"), m_photoName.isEmpty() ? fb::Value() : fb::Value(m_photoName));
    m_ctx.Data.execute(
        QStringLiteral(
            " INSERT  INTO VEHICULE (ID_VEHICULE, MARQUE, TARIF, MODEL,       PUISSANCE, ENERGIE, CHASSIS, "
            "MATRICULE, TYPE, SOCIETE, POLICE,  CONTROLE,KM_AUTORISE, PRIX_KMP, KILOMETRAGE, PROCH_ENTRE,    "
            "   DATE_D_ASSUR, DATE_F_ASSUR, CACHER, CHAINE, PHOTO, NOM_PHOTO, RESERVOIR, ANNEE )  VALUES "
            "(:ID_VEHICULE, "
            ":MARQUE,:TARIF, :MODEL, :PUISSANCE,       :ENERGIE, :CHASSIS, :MATRICULE, :TYPE, :SOCIETE, "
            ":POLICE,       :CONTROLE, :KM_AUTORISE, :PRIX_KMP, :KILOMETRAGE, :PROCH_ENTRE, "
            ":DATE_D_ASSUR,:DATE_F_ASSUR,:CACHER,:CHAINE,:PHOTO,:NOM_PHOTO,:RESERVOIR,:ANNEE)"),
        p);
    // Comes after the insert, because the state is set on the row that m_key designates.
    writeServiceState();
}

// Passes the checkbox state, ticked or not, so that unticking it on a modified vehicle is passed
// on as well. Today's date goes with it.
void FrmAjoutVehicule::writeServiceState()
{
    vehicles::setOutOfService(m_ctx.Data, m_key, ChHorsService->isChecked(), QDate::currentDate());
}

void FrmAjoutVehicule::updateRecord()
{
    fb::Params p = values();
    // Kept apart from the other parameters because the statement that clears the photo takes the
    // key alone.
    const fb::Params key{{QStringLiteral("ID_VEHICULE"), m_key}};
    p.insert(p.end(), key.begin(), key.end());
    // PHOTO and NOM_PHOTO are absent from this statement, so saving other changes neither rewrites
    // nor loses the picture.
    updateExisting(
        QStringLiteral(
            "UPDATE VEHICULE SET MARQUE =:MARQUE,TARIF=:TARIF,                  MODEL =:MODEL, ENERGIE "
            "=:ENERGIE, PUISSANCE =:PUISSANCE,           CHASSIS =:CHASSIS, MATRICULE=:MATRICULE, "
            "PRIX_KMP=:PRIX_KMP,       TYPE =:TYPE, KILOMETRAGE =:KILOMETRAGE, KM_AUTORISE=:KM_AUTORISE,  "
            "SOCIETE=:SOCIETE, POLICE=:POLICE, CONTROLE=:CONTROLE,              PROCH_ENTRE "
            "=:PROCH_ENTRE,DATE_D_ASSUR =:DATE_D_ASSUR,             DATE_F_ASSUR =:DATE_F_ASSUR, CACHER "
            "=:CACHER, CHAINE=:CHAINE, RESERVOIR = :RESERVOIR, ANNEE = :ANNEE WHERE ID_VEHICULE =:ID_VEHICULE"),
        p);
    // The photo: cleared, replaced by a file of another name, or kept (same name).
    if (m_photoName.isEmpty()) {
        m_ctx.Data.execute(
            QStringLiteral("UPDATE VEHICULE SET PHOTO = NULL, NOM_PHOTO = NULL WHERE ID_VEHICULE = :ID_VEHICULE"), key);
    } else if (m_photoName != m_storedPhotoName) {
        // Reached under the same name comparison that made validate read the file, so m_photoBytes
        // holds the new picture here.
        m_ctx.Data.execute(QStringLiteral("UPDATE VEHICULE SET PHOTO = :PHOTO, NOM_PHOTO = :NOM_PHOTO WHERE "
                                          "ID_VEHICULE = :ID_VEHICULE"),
                           {{QStringLiteral("PHOTO"), fb::Value::blob(m_photoBytes)},
                            {QStringLiteral("NOM_PHOTO"), m_photoName},
                            {QStringLiteral("ID_VEHICULE"), m_key}});
    }
    writeServiceState();
}

void FrmAjoutVehicule::afterSave()
{
    // After an insert, m_key is the number just drawn, so the list receives the key of the new
    // vehicle just as it does that of a modified one.
    if (m_list) m_list->refresh(m_key);
}
