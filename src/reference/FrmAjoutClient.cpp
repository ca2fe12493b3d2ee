/*
 * Edits one customer in a dialog of five tab pages, with the customer's drivers on one of them.
 * The constructor builds the pages, then prepareAdd or prepareModify sets the caption and the
 * fields before the dialog is shown. The base class drives the save: it calls the checks, then
 * insertRecord or updateRecord, which both take their parameters from values, then afterSave.
 * Hidden labels carry the state between these steps: the key, the loaded name and the list to
 * refresh. Drivers are written and committed on their own, apart from the customer's save.
 */
#include "FrmAjoutClient.h"

#include "core/Phones.h"

#include "FormParts.h"
#include "FrmAjoutChauffeur.h"
#include "FrmAjoutWilaya.h"
#include "ListWindow.h"
#include "PersonChecks.h"
#include "Towns.h"
#include "core/Artwork.h"
#include "core/Columns.h"
#include "core/DbErrors.h"
#include "platform/Formats.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/FocusHighlight.h"
#include "platform/widgets/LookupCombo.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/UpperCaseEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both the title shown and the switch between the two writes: mode compares the window title with
// it, so changing the title after prepareModify would turn the update into an insert.
const QString ModifyCaption = QStringLiteral("Modifications Client");

// The layout is made without a parent; the page's vertical layout takes it over when the caller
// adds it.
QFormLayout* form(QWidget* page)
{
    auto* f = new QFormLayout;
    f->setLabelAlignment(Qt::AlignLeft);
    f->setVerticalSpacing(6);
    f->setContentsMargins(10, 8, 10, 8);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    (void)page;
    return f;
}

} // namespace

// The pages are built first because they create the edits and buttons that the focus highlighting
// and the connections below use. The town list is read last, once its box exists.
FrmAjoutClient::FrmAjoutClient(AppContext& ctx, QWidget* parent, ListWindow* list)
    : EditDialog(ctx, parent), m_list(list)
{
    setObjectName(QStringLiteral("FrmAjoutClient"));
    setFixedSize(440, 442);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    // The order of the tabs must agree with General and Identification, which showEvent and the
    // refused checks use as page numbers.
    pages->addTab(buildGeneral(), QStringLiteral("Général"));
    pages->addTab(buildIdentification(), QStringLiteral("Identification"));
    pages->addTab(buildDrivers(), QStringLiteral("Chauffeurs"));
    pages->addTab(buildInvoice(), QStringLiteral("Infos. facture"));
    pages->addTab(buildLanguage(), QStringLiteral("Langue"));

    BtnCancel =
        dialogButton(this, QStringLiteral("BtnCancel"), QStringLiteral("&Annuler"), QStyle::SP_DialogCancelButton);
    BtnSave = dialogButton(this, QStringLiteral("BtnSave"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);
    // Holds the customer's key as text. It stays empty until a record is loaded or inserted, and
    // an empty text converts to key 0.
    Lcode = new QLabel(this);
    Lcode->setObjectName(QStringLiteral("Lcode"));
    Lcode->hide();
    // Keeps the name as it was loaded, so that the base can tell a changed name from an untouched
    // one after the user has typed over it.
    Lnom = new QLabel(this);
    Lnom->setObjectName(QStringLiteral("Lnom"));
    Lnom->hide();
    // Names the list the dialog was opened for; afterSave refreshes the customer list only when it
    // reads "Clients".
    T = new QLabel(this);
    T->setObjectName(QStringLiteral("T"));
    T->hide();
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnSave);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 0);
    v->addWidget(pages, 1);
    v->addLayout(buttons);
    v->addWidget(status);

    highlightOnFocus({Ednom, Edtel, Edfax, Edmob, DBLwilaya, ComStatut, EdSite, EdEmail, EdAdr, EdDateN, EdLNais,
                      Edcommune, EdWilaya, ComPiece, EdNpiece, EdDateP, EdDaira});

    // The button goes to the base's save, which calls back the virtual methods below; nothing here
    // writes the customer directly.
    connect(BtnSave, &QPushButton::clicked, this, &EditDialog::BtnSaveClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnAjoutVille, &QToolButton::clicked, this, &FrmAjoutClient::BtnAjoutVilleClick);
    connect(BtnWhatsApp, &QToolButton::clicked, this, &FrmAjoutClient::BtnWhatsAppClick);
    connect(BtnAdd, &QToolButton::clicked, this, &FrmAjoutClient::driverAddClick);
    connect(Btnupdate, &QToolButton::clicked, this, &FrmAjoutClient::driverUpdateClick);
    connect(BtnDelete, &QToolButton::clicked, this, &FrmAjoutClient::driverDeleteClick);
    refreshTowns();
}

// The page is created without a parent and handed to the tab widget by addTab, which takes
// ownership. The widgets made here are children of the page and go with it.
QWidget* FrmAjoutClient::buildGeneral()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabGeneral"));
    ComStatut = new QComboBox(page);
    ComStatut->setObjectName(QStringLiteral("ComStatut"));
    ComStatut->setEditable(true);
    ComStatut->addItems({"Mr", "Mme", "Melle", "Sarl", "Snc", "Eurl", "Spa", "Ets"});
    // Filling an empty box selects its first item; -1 undoes that, so a new customer is not given
    // "Mr" without a choice.
    ComStatut->setCurrentIndex(-1);
    // The inner line edit exists only once the box is editable, so the limit must come after
    // setEditable.
    ComStatut->lineEdit()->setMaxLength(10);
    // A title typed by hand is kept as the text of the box but is not added to its list.
    ComStatut->setInsertPolicy(QComboBox::NoInsert);
    Ednom = namedEdit(page, QStringLiteral("Ednom"), 59);
    upperCaseTyping(Ednom);
    DBLwilaya = new LookupCombo(page);
    DBLwilaya->setObjectName(QStringLiteral("DBLwilaya"));
    BtnAjoutVille = new QToolButton(page);
    BtnAjoutVille->setObjectName(QStringLiteral("BtnAjoutVille"));
    BtnAjoutVille->setText(QStringLiteral("..."));
    BtnAjoutVille->setToolTip(QStringLiteral("Ajouter une Ville"));
    EdAdr = namedEdit(page, QStringLiteral("EdAdr"), 60);
    Edmob = namedEdit(page, QStringLiteral("Edmob"), 30);
    Edtel = namedEdit(page, QStringLiteral("Edtel"), 30);
    Edfax = namedEdit(page, QStringLiteral("Edfax"), 30);
    EdSite = namedEdit(page, QStringLiteral("EdSite"), 60);
    EdEmail = namedEdit(page, QStringLiteral("EdEmail"), 60);
    BtnWhatsApp = new QToolButton(page);
    BtnWhatsApp->setObjectName(QStringLiteral("BtnWhatsApp"));
    BtnWhatsApp->setText(QStringLiteral("WhatsApp"));
    BtnWhatsApp->setToolTip(QStringLiteral("Écrire au client sur WhatsApp"));
    CkSansRappel = new QCheckBox(QStringLiteral("Ne veut pas recevoir de rappels"), page);
    CkSansRappel->setObjectName(QStringLiteral("CkSansRappel"));

    auto* town = new QHBoxLayout;
    town->addWidget(DBLwilaya, 1);
    town->addWidget(BtnAjoutVille);
    auto* f = form(page);
    f->addRow(QStringLiteral("Civilité"), ComStatut);
    f->addRow(QStringLiteral("Nom /Rais."), Ednom);
    f->addRow(QStringLiteral("Ville"), town);
    f->addRow(QStringLiteral("Adresse"), EdAdr);
    auto* mobile = new QHBoxLayout;
    mobile->addWidget(Edmob, 1);
    mobile->addWidget(BtnWhatsApp);
    f->addRow(QStringLiteral("Mob."), mobile);
    f->addRow(QStringLiteral("Tél."), Edtel);
    f->addRow(QStringLiteral("Fax"), Edfax);
    f->addRow(QStringLiteral("Site "), EdSite);
    f->addRow(QStringLiteral("E-mail"), EdEmail);
    f->addRow(QString(), CkSansRappel);
    auto* v = new QVBoxLayout(page);
    v->addWidget(
        titleStrip(page, QStringLiteral("Informations Générales"), artwork::toolPicture(artwork::Tool::Customers, 40)));
    v->addLayout(f);
    v->addStretch(1);
    return page;
}

QWidget* FrmAjoutClient::buildIdentification()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabIdentification"));
    // A plain text edit rather than a date picker, since a presumed birth date may be any text:
    // validate asks for a real date only while the box beside it is clear.
    EdDateN = namedEdit(page, QStringLiteral("EdDateN"), 30);
    EdDateN->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
    CheckBox1 = new QCheckBox(QStringLiteral("Présumé"), page);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    EdLNais = namedEdit(page, QStringLiteral("EdLNais"), 30);
    Edcommune = namedEdit(page, QStringLiteral("Edcommune"), 60);
    EdWilaya = namedEdit(page, QStringLiteral("EdWilaya"), 30);
    ComPiece = new QComboBox(page);
    ComPiece->setObjectName(QStringLiteral("ComPiece"));
    ComPiece->setEditable(true);
    ComPiece->addItems({"CNI", "PC", "PP"});
    ComPiece->setCurrentIndex(-1);
    ComPiece->lineEdit()->setMaxLength(30);
    ComPiece->setInsertPolicy(QComboBox::NoInsert);
    EdNpiece = namedEdit(page, QStringLiteral("EdNpiece"), 30);
    EdDateP = namedEdit(page, QStringLiteral("EdDateP"), 60);
    EdDateP->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
    EdDaira = namedEdit(page, QStringLiteral("EdDaira"), 60);
    // Two rows read "Commune": the place of birth's and the identity paper's.
    Edcommune->setAccessibleName(QStringLiteral("Commune de naissance"));
    EdDaira->setAccessibleName(QStringLiteral("Commune de délivrance"));

    auto* birth = new QHBoxLayout;
    birth->addWidget(EdDateN, 1);
    birth->addWidget(CheckBox1);
    auto* f = form(page);
    f->addRow(QStringLiteral("Date Nais."), birth);
    f->addRow(QStringLiteral("Lieu Nais."), EdLNais);
    f->addRow(QStringLiteral("Commune"), Edcommune);
    f->addRow(QStringLiteral("Wilaya"), EdWilaya);
    f->addRow(QStringLiteral("Pièce"), ComPiece);
    f->addRow(QStringLiteral("Numéro"), EdNpiece);
    f->addRow(QStringLiteral("Date délivr."), EdDateP);
    f->addRow(QStringLiteral("Commune"), EdDaira);
    auto* v = new QVBoxLayout(page);
    v->addWidget(titleStrip(page, QStringLiteral("Identification")));
    v->addLayout(f);
    v->addStretch(1);
    return page;
}

// The list shows the result held by QChauffeur, which refreshDrivers replaces. The three buttons
// work on the current row and are connected in the constructor.
QWidget* FrmAjoutClient::buildDrivers()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabChauffeurs"));
    auto button = [page](const QString& name, const QString& hint, artwork::Tool picture) {
        auto* b = new QToolButton(page);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setIcon(artwork::toolIcon(picture));
        b->setIconSize(QSize(26, 26));
        b->setFixedSize(38, 38);
        b->setAutoRaise(true);
        return b;
    };
    BtnAdd = button(QStringLiteral("BtnAdd"), QStringLiteral("Ajouter un chauffeur"), artwork::Tool::Add);
    Btnupdate = button(QStringLiteral("Btnupdate"), QStringLiteral("Modifier un chauffeur"), artwork::Tool::Modify);
    BtnDelete = button(QStringLiteral("BtnDelete"), QStringLiteral("Supprimmer un chauffeur"), artwork::Tool::Delete);
    QChauffeur = new fb::ResultModel(page);
    // Only these columns are shown, though refreshDrivers selects more for the driver's dialog to
    // load. The column widths set below go by position, so they must follow any change of this
    // order.
    QChauffeur->setView({{QStringLiteral("ID_CHAUFFEUR"), QStringLiteral("Code")},
                         {QStringLiteral("NOM"), QStringLiteral("Nom et Prénoms")},
                         {QStringLiteral("DATE_NAIS"), QStringLiteral("Date Nais.")}});
    DBGrid1 = new QTableView(page);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(QChauffeur);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setTabKeyNavigation(false); // Tab leaves the list; the arrows move in it
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->setColumnWidth(0, 52);
    DBGrid1->setColumnWidth(1, 196);
    DBGrid1->setColumnWidth(2, 94);
    auto* tools = new QHBoxLayout;
    tools->addWidget(BtnAdd);
    tools->addWidget(Btnupdate);
    tools->addWidget(BtnDelete);
    tools->addStretch(1);
    auto* v = new QVBoxLayout(page);
    v->addLayout(tools);
    v->addWidget(DBGrid1, 1);
    return page;
}

// None of these four is checked on saving: they are stored as typed, only trimmed.
QWidget* FrmAjoutClient::buildInvoice()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabFacture"));
    EdRc = namedEdit(page, QStringLiteral("EdRc"), 30);
    EdNif = namedEdit(page, QStringLiteral("EdNif"), 30);
    EdArt = namedEdit(page, QStringLiteral("EdArt"), 30);
    EdNis = namedEdit(page, QStringLiteral("EdNis"), 30);
    auto* f = form(page);
    f->addRow(QStringLiteral("N° R.C"), EdRc);
    f->addRow(QStringLiteral("N.I.F :"), EdNif);
    f->addRow(QStringLiteral("N° ART"), EdArt);
    f->addRow(QStringLiteral("N.I.S"), EdNis);
    auto* v = new QVBoxLayout(page);
    v->addLayout(f);
    v->addStretch(1);
    return page;
}

// Built once, on the first call, and shared by reference. prepareModify joins the names into its
// SELECT, so each column its language part reads must be in this list.
const QStringList& customerLanguageColumns()
{
    static const QStringList c{QStringLiteral("LANGUE_DOC"), QStringLiteral("NOM_AR"), QStringLiteral("ADRESSE_AR")};
    return c;
}

QWidget* FrmAjoutClient::buildLanguage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabLangue"));
    // The first item added becomes the current one, so a new customer starts with FR;
    // prepareModify falls back to the same item when the stored code is not in the list.
    CmbLangueDoc = new QComboBox(page);
    CmbLangueDoc->setObjectName(QStringLiteral("CmbLangueDoc"));
    // Stored as a code: the documents choose their layout by it.
    CmbLangueDoc->addItem(QStringLiteral("Français"), QStringLiteral("FR"));
    CmbLangueDoc->addItem(QStringLiteral("العربية"), QStringLiteral("AR"));
    CmbLangueDoc->addItem(QStringLiteral("Français et العربية"), QStringLiteral("FR+AR"));
    // Typed right to left, and never upper-cased: Arabic has no capitals.
    EdNomAr = namedEdit(page, QStringLiteral("EdNomAr"), 100);
    EdAdrAr = namedEdit(page, QStringLiteral("EdAdrAr"), 200);
    for (QLineEdit* e : {EdNomAr, EdAdrAr}) {
        e->setLayoutDirection(Qt::RightToLeft);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    auto* f = form(page);
    f->addRow(QStringLiteral("Documents en"), CmbLangueDoc);
    f->addRow(QStringLiteral("Nom en arabe"), EdNomAr);
    f->addRow(QStringLiteral("Adresse en arabe"), EdAdrAr);
    auto* v = new QVBoxLayout(page);
    v->addLayout(f);
    v->addStretch(1);
    return page;
}

// When the read fails, the error is shown and the box keeps the items it had, since setItems is
// not reached. The dialog stays usable, but with no town to choose a save is refused.
void FrmAjoutClient::refreshTowns()
{
    try {
        DBLwilaya->setItems(readTowns(m_ctx));
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
}

void FrmAjoutClient::showEvent(QShowEvent* event)
{
    pages->setCurrentIndex(General); // first: the keyboard starts on that page's first field
    EditDialog::showEvent(event);
}

// Meant for a freshly built dialog: apart from the town, the fields are not cleared. The driver
// buttons are off because a driver is saved under the customer's key, which does not exist before
// the insert.
void FrmAjoutClient::prepareAdd()
{
    setWindowTitle(QStringLiteral("Nouveau Client"));
    T->setText(QStringLiteral("Clients"));
    DBLwilaya->setKey(-1);
    for (QToolButton* b : {BtnAdd, Btnupdate, BtnDelete})
        b->setEnabled(false);
}

// Fills the fields from one row of the caller's result. The key must be in Lcode before
// refreshDrivers runs at the end, as the drivers are looked up by it.
void FrmAjoutClient::prepareModify(const fb::ResultSet& rs, int row)
{
    setWindowTitle(ModifyCaption);
    T->setText(QStringLiteral("Clients"));
    auto text = [&](const char* column) { return rs.value(row, QLatin1String(column)).toString(); };
    Ednom->setText(text("NOM_CLIENT"));
    Lnom->setText(text("NOM_CLIENT"));
    EdAdr->setText(text("ADRESSE_CLIENT"));
    Edtel->setText(text("TEL_CLIENT"));
    Edfax->setText(text("FAX_CLIENT"));
    Edmob->setText(text("MOB_CLIENT"));
    EdDateN->setText(text("DATENAIS"));
    // A stored birth text that is not a date ticks the box, so that validate accepts it again on
    // the next save. An empty text leaves the box clear.
    CheckBox1->setChecked(!EdDateN->text().isEmpty() && !formats::parseDate(EdDateN->text()));
    EdLNais->setText(text("LIEUNAIS"));
    ComPiece->setEditText(text("PIECE"));
    EdNpiece->setText(text("NPIECE"));
    EdDateP->setText(text("DATEP"));
    EdDaira->setText(text("DAIRA"));
    Lcode->setText(text("ID_CLIENT"));
    ComStatut->setEditText(text("STATUT"));
    EdSite->setText(text("SITE"));
    EdEmail->setText(text("EMAIL"));
    CkSansRappel->setChecked(rs.columnIndex(QStringLiteral("SANS_RAPPEL")) >= 0 &&
                             rs.value(row, QStringLiteral("SANS_RAPPEL")).toString() == QLatin1String("1"));
    Edcommune->setText(text("COMMUNE"));
    EdWilaya->setText(text("WILAYA_CL"));
    EdRc->setText(text("RC"));
    EdNif->setText(text("NIF"));
    EdArt->setText(text("ART"));
    EdNis->setText(text("NIS"));
    // The language texts come either from the caller's row or from a query of their own;
    // `languages` and `at` point to whichever holds them, so the reading below is written once.
    fb::ResultSet own;
    const fb::ResultSet* languages = &rs;
    int at = row;
    // NOM_AR stands for all three language columns: a result without it is taken to lack the
    // others too, and they are read by the customer's key.
    if (rs.columnIndex(QStringLiteral("NOM_AR")) < 0) {
        try {
            own = m_ctx.Data.select(QStringLiteral("SELECT %1 FROM CLIENT WHERE ID_CLIENT = :ID")
                                        .arg(customerLanguageColumns().join(QStringLiteral(", "))),
                                    {{QStringLiteral("ID"), rs.value(row, QStringLiteral("ID_CLIENT"))}});
        } catch (const fb::FbError& e) {
            showDatabaseError(this, e);
            // Not read: shown empty and kept out of the save, so what is stored stays.
            m_languageRead = false;
            for (QWidget* w : std::initializer_list<QWidget*>{CmbLangueDoc, EdNomAr, EdAdrAr})
                w->setEnabled(false);
        }
        // Also reached after a failed read: `own` is then empty and `language` gives empty texts
        // instead of reading a row that is not there.
        languages = &own;
        at = 0;
    }
    auto language = [&](const char* column) {
        return languages->isEmpty() ? QString() : languages->value(at, QLatin1String(column)).toString().trimmed();
    };
    // findData gives -1 for an empty or unknown code, which becomes index 0, the French documents.
    const int chosen = CmbLangueDoc->findData(language("LANGUE_DOC"));
    CmbLangueDoc->setCurrentIndex(chosen < 0 ? 0 : chosen);
    EdNomAr->setText(language("NOM_AR"));
    EdAdrAr->setText(language("ADRESSE_AR"));
    const fb::Value town = rs.value(row, QStringLiteral("ID_WILAYA"));
    // A customer without a town gets key -1, the same mark as in prepareAdd, so the next save asks
    // for one.
    DBLwilaya->setKey(town.isNull() ? -1 : town.toInt());
    refreshDrivers();
}

// The inner block destroys the town dialog before the list is read again. The list is read whether
// a town was saved or the dialog cancelled.
void FrmAjoutClient::BtnAjoutVilleClick()
{
    {
        FrmAjoutWilaya town(m_ctx, this);
        town.prepareAdd();
        town.exec();
    }
    refreshTowns(); // the new town can be chosen; it is not chosen for the user
}

EditDialog::Mode FrmAjoutClient::mode() const
{
    return windowTitle() == ModifyCaption ? Mode::Update : Mode::Insert;
}

// The town gives its own test because the default one looks at the text of an edit. Any negative
// key counts as missing; key 0 would pass.
std::vector<EditDialog::Mandatory> FrmAjoutClient::mandatoryFields() const
{
    return {{Ednom, QStringLiteral("Saisir le nom du client SVP!"), General},
            {DBLwilaya, QStringLiteral("Choisir la ville du client SVP"), General,
             [this] { return DBLwilaya->key() < 0; }}};
}

// Checks the identification page in the order of its fields and stops at the first refusal,
// bringing that page to the front. Empty dates pass. The accepted dates are written back into
// their edits, from which values reads them afterwards.
bool FrmAjoutClient::validate()
{
    const QString birth = EdDateN->text().trimmed();
    const bool presumed = CheckBox1->isChecked();
    const auto birthDate = formats::parseTypedDate(birth);
    if (!birth.isEmpty() && !presumed && !birthDate) {
        messages::information(this,
                              QStringLiteral("La date de naissance est incorrecte !\n") + formats::typedDateHint());
        refuse(EdDateN, Identification);
        return false;
    }
    // The question is asked only for a real date that falls below the minimum age, as the tests
    // stop at the first that fails. Answering yes goes on to the next check; no refuses the save.
    if (birthDate && !presumed &&
        personchecks::belowMinimumAge(*birthDate, int(m_ctx.homeValue(QStringLiteral("AGE_MIN")).toInt()),
                                      QDate::currentDate()) &&
        !messages::confirm(this,
                           QStringLiteral(" Ce chauffeur n'atteint pas l'age minimum, Voulez vous continuer ? "))) {
        refuse(EdDateN, Identification);
        return false;
    }
    // A paper number needs its kind, but a kind without a number is accepted.
    if (ComPiece->currentText().trimmed().isEmpty() && !EdNpiece->text().trimmed().isEmpty()) {
        messages::information(this, QStringLiteral("le champs pièce est manquant"));
        refuse(ComPiece, Identification);
        return false;
    }
    const QString issued = EdDateP->text().trimmed();
    const auto issuedDate = formats::parseTypedDate(issued);
    // Unlike the birth date, the issue date has no box to excuse it: whatever is typed must read
    // as a date.
    if (!issued.isEmpty() && !issuedDate) {
        messages::information(this, QStringLiteral("La date de délivrance de la pièce est incorrecte !\n") +
                                        formats::typedDateHint());
        refuse(EdDateP, Identification);
        return false;
    }
    // Kept as the program writes dates, however they were typed.
    if (birthDate && !presumed) EdDateN->setText(formats::date(*birthDate));
    if (issuedDate) EdDateP->setText(formats::date(*issuedDate));
    // An expired paper is only questioned, not forbidden: a yes lets the save go on.
    if (issuedDate && personchecks::documentExpired(*issuedDate, QDate::currentDate()) &&
        !messages::confirm(this,
                           QStringLiteral("La date de la pièce est expirée !\nVoulez-vous tout de même continuer ?"))) {
        refuse(EdDateP, Identification);
        return false;
    }
    return true;
}

// Empty for a new customer, since only prepareModify fills the label.
QString FrmAjoutClient::loadedName() const
{
    return Lnom->text();
}

// The collation makes the comparison ignore case and accents: typing "Dupré" finds a stored
// "DUPRE".
QString FrmAjoutClient::uniquenessSql() const
{
    return QStringLiteral("SELECT NOM_CLIENT FROM CLIENT WHERE NOM_CLIENT COLLATE UNICODE_CI_AI =:NOM_CLIENT");
}

// Worded as a question, since customers, unlike towns, may share a name when the user agrees.
QString FrmAjoutClient::duplicateMessage() const
{
    return QStringLiteral("Ce nom de client existe déja!\nvoulez-vous continuer ?");
}

// The parameters common to the insert and the update. Each name must match its marker in both
// statements; the key, the dates and the user are added by the caller. Texts are trimmed here, so
// the edits may still show spaces that are not stored.
fb::Params FrmAjoutClient::values() const
{
    auto t = [](const QString& s) { return fb::Value(s.trimmed()); };
    return {{QStringLiteral("NOM_CLIENT"), t(Ednom->text())},
            {QStringLiteral("ADRESSE_CLIENT"), t(EdAdr->text())},
            {QStringLiteral("TEL_CLIENT"), t(Edtel->text())},
            {QStringLiteral("FAX_CLIENT"), t(Edfax->text())},
            {QStringLiteral("MOB_CLIENT"), t(Edmob->text())},
            {QStringLiteral("DATENAIS"), t(EdDateN->text())},
            {QStringLiteral("LIEUNAIS"), t(EdLNais->text())},
            {QStringLiteral("NPIECE"), t(EdNpiece->text())},
            {QStringLiteral("PIECE"), t(ComPiece->currentText())},
            {QStringLiteral("DATEP"), t(EdDateP->text())},
            {QStringLiteral("DAIRA"), t(EdDaira->text())},
            {QStringLiteral("ID_WILAYA"), DBLwilaya->key()},
            {QStringLiteral("STATUT"), t(ComStatut->currentText())},
            {QStringLiteral("SITE"), t(EdSite->text())},
            {QStringLiteral("EMAIL"), t(EdEmail->text())},
            {QStringLiteral("COMMUNE"), t(Edcommune->text())},
            {QStringLiteral("WILAYA_CL"), t(EdWilaya->text())},
            {QStringLiteral("RC"), t(EdRc->text())},
            {QStringLiteral("NIF"), t(EdNif->text())},
            {QStringLiteral("ART"), t(EdArt->text())},
            {QStringLiteral("NIS"), t(EdNis->text())},
            {QStringLiteral("SANS_RAPPEL"), CkSansRappel->isChecked() ? 1 : 0},
            {QStringLiteral("LANGUE_DOC"), CmbLangueDoc->currentData().toString()},
            {QStringLiteral("NOM_AR"), t(EdNomAr->text())},
            {QStringLiteral("ADRESSE_AR"), t(EdAdrAr->text())}};
}

void FrmAjoutClient::insertRecord()
{
    // The key is drawn from the generator before the insert, so it is known here without reading
    // the new row back.
    const qint64 key = m_ctx.Data.nextValue(QStringLiteral("GENERATOR_ID_CLIENT"));
    fb::Params p = values();
    p.emplace_back(QStringLiteral("ID_CLIENT"), key);
    // The creation date and the user are set only here; the update leaves both alone and writes a
    // modification date instead.
    p.emplace_back(QStringLiteral("DATE_C_CLIENT"), QDate::currentDate());
    p.emplace_back(QStringLiteral("ID_USER"), m_ctx.rt.CurrentUserId);
    m_ctx.Data.execute(
        QStringLiteral(
            " INSERT  INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT,  TEL_CLIENT, FAX_CLIENT, MOB_CLIENT, "
            "DATENAIS, LIEUNAIS, NPIECE, PIECE, DATEP, DAIRA,DATE_C_CLIENT,ID_USER,ID_WILAYA, STATUT , SITE "
            ",EMAIL, COMMUNE, WILAYA_CL, RC, NIF,ART, NIS, SANS_RAPPEL, LANGUE_DOC, NOM_AR, ADRESSE_AR ) VALUES "
            "(:ID_CLIENT,:NOM_CLIENT,:ADRESSE_CLIENT,"
            ":TEL_CLIENT, :FAX_CLIENT,:MOB_CLIENT,:DATENAIS,:LIEUNAIS,:NPIECE, :PIECE,:DATEP,:DAIRA,"
            ":DATE_C_CLIENT,:ID_USER,:ID_WILAYA, :STATUT ,:SITE ,:EMAIL ,:COMMUNE, :WILAYA_CL,:RC, :NIF,:ART, "
            ":NIS, :SANS_RAPPEL, :LANGUE_DOC, :NOM_AR, :ADRESSE_AR  )"),
        p);
    // Set only after the insert has gone through, so that afterSave can find the new customer in
    // the list. If execute throws, this line is not reached.
    Lcode->setText(QString::number(key));
}

// The row is found by the key that prepareModify put in Lcode. updateExisting throws when no row
// matches, so a customer deleted meanwhile is not reported as saved.
void FrmAjoutClient::updateRecord()
{
    fb::Params p = values();
    p.emplace_back(QStringLiteral("ID_CLIENT"), Lcode->text().toLongLong());
    p.emplace_back(QStringLiteral("DATE_M_CLIENT"), QDate::currentDate());
    // The language columns join the SET list only when they were read. After a failed read their
    // fields are empty, and writing them would wipe out what is stored.
    updateExisting(
        QStringLiteral("UPDATE CLIENT SET NOM_CLIENT =:NOM_CLIENT, ADRESSE_CLIENT =:ADRESSE_CLIENT, TEL_CLIENT "
                       "=:TEL_CLIENT, FAX_CLIENT =:FAX_CLIENT, MOB_CLIENT =:MOB_CLIENT,DATE_M_CLIENT =:DATE_M_CLIENT,"
                       "DATENAIS =:DATENAIS, PIECE =:PIECE, LIEUNAIS =:LIEUNAIS, DAIRA =:DAIRA,NPIECE =:NPIECE, DATEP "
                       "=:DATEP,ID_WILAYA =:ID_WILAYA, STATUT =:STATUT , SITE =:SITE, EMAIL =:EMAIL, COMMUNE =:COMMUNE "
                       ",RC=:RC, NIF=:NIF, ART=:ART, NIS=:NIS, WILAYA_CL =:WILAYA_CL, SANS_RAPPEL = :SANS_RAPPEL") +
            (m_languageRead ? QStringLiteral(", LANGUE_DOC = :LANGUE_DOC, NOM_AR = :NOM_AR, ADRESSE_AR = :ADRESSE_AR")
                            : QString()) +
            QStringLiteral(" WHERE ID_CLIENT =:ID_CLIENT"),
        p);
}

// Works from what is typed at the moment, saved or not. Both numbers are passed on, and the
// greeting takes the trimmed name: "Bonjour DUPONT,". When no conversation is opened, the focus
// goes to the mobile number.
void FrmAjoutClient::BtnWhatsAppClick()
{
    if (!phones::openWhatsApp(this, Edmob->text(), Edtel->text(),
                              QStringLiteral("Bonjour %1,").arg(Ednom->text().trimmed())))
        Edmob->setFocus();
}

// Serves both kinds of write, as Lcode holds the key in either case. Without a list window, or
// with another text in T, there is nothing to refresh.
void FrmAjoutClient::afterSave()
{
    if (T->text() == QLatin1String("Clients") && m_list) m_list->refresh(Lcode->text().toLongLong());
}

// Lists the drivers of the customer in Lcode, the highest key first. When the read fails, the
// previous list and its selection stay.
void FrmAjoutClient::refreshDrivers(std::optional<qint64> locateKey)
{
    try {
        QChauffeur->setResult(m_ctx.Data.select(
            QStringLiteral("SELECT ") + columns::of(QStringLiteral("CHAUFFEUR")) +
                QStringLiteral(" FROM CHAUFFEUR WHERE ID_CLIENT = :ID_CLIENT ORDER BY ID_CHAUFFEUR DESC"),
            {{QStringLiteral("ID_CLIENT"), Lcode->text().toLongLong()}}));
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    }
    // The first row is the default and -1 means an empty list. With keys 9, 7, 4 and 7 to locate,
    // row 1 is selected; a key that is not found leaves row 0.
    int row = QChauffeur->rowCount() > 0 ? 0 : -1;
    if (locateKey) {
        const fb::ResultSet& rs = QChauffeur->result();
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.value(r, QStringLiteral("ID_CHAUFFEUR")).toInt() == *locateKey) row = r;
    }
    if (row >= 0) DBGrid1->selectRow(row);
}

void FrmAjoutClient::driverAddClick()
{
    // Must be set before the dialog is used, as the driver's dialog takes its mode from this
    // shared flag and not from its caption.
    m_ctx.EditMode = QStringLiteral("I");
    // The callback runs after a saved driver and selects it in the list. That save commits by
    // itself, so cancelling the customer's dialog later does not undo it.
    FrmAjoutChauffeur dialog(
        m_ctx, Lcode->text().toLongLong(), [this](qint64 key) { refreshDrivers(key); }, this);
    dialog.setWindowTitle(QStringLiteral("Nouveau Chauffeur"));
    dialog.exec();
}

void FrmAjoutClient::driverUpdateClick()
{
    if (QChauffeur->rowCount() == 0) return;
    // Without a current row the first one is taken; the test above ensures there is one.
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    // A copy, so the row being edited stays as it is when the callback replaces the model's result
    // while the dialog is still open.
    const fb::ResultSet rs = QChauffeur->result();
    m_ctx.EditMode = QStringLiteral("U");
    FrmAjoutChauffeur dialog(
        m_ctx, Lcode->text().toLongLong(), [this](qint64 key) { refreshDrivers(key); }, this);
    dialog.setWindowTitle(QStringLiteral("Modifications Chauffeur"));
    // The fields are filled before exec, which returns only once the dialog is closed.
    dialog.load(rs.value(row, QStringLiteral("ID_CHAUFFEUR")).toInt(), rs, row);
    dialog.exec();
}

void FrmAjoutClient::driverDeleteClick()
{
    if (QChauffeur->rowCount() == 0) return;
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    // A reference is enough here: its last use comes before refreshDrivers replaces the result.
    const fb::ResultSet& rs = QChauffeur->result();
    const qint64 key = rs.value(row, QStringLiteral("ID_CHAUFFEUR")).toInt();
    if (!messages::confirm(this, QStringLiteral("Etes-vous sûr de vouloir supprimer le chauffeur:\n") +
                                     rs.value(row, QStringLiteral("NOM")).toString() + QStringLiteral(" ?")))
        return;
    try {
        // Destroyed on leaving the try block, also when a statement throws, so the ordinary cursor
        // is back before the refusal is shown.
        BusyCursor cursor;
        m_ctx.Data.execute(QStringLiteral("DELETE FROM CHAUFFEUR WHERE ID_CHAUFFEUR =:ID_CHAUFFEUR"),
                           {{QStringLiteral("ID_CHAUFFEUR"), key}});
        m_ctx.CommitChanges(this);
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
    }
    // Reads the list again after a refusal too, so it shows what the database holds. With no key
    // to locate, the selection returns to the first row.
    refreshDrivers();
}

// Gives 0 while adding, as Lcode is still empty. When modifying, it lets the duplicate check leave
// out the customer's own row.
qint64 FrmAjoutClient::ownKey() const
{
    return Lcode->text().toLongLong();
}
