/*
 * Lists the pro-formas, prints and exports them, and holds the dialog that writes a new one. In
 * the list, extraFilter joins the customer search to the period, and a single rule,
 * proformas::locked, decides which rows are greyed and which may not be deleted. The dialog
 * proposes a number, computes the amounts from rate, days and tax, and supplies the check, the
 * insertion and the follow-up for the save that EditDialog starts. insertRecord leaves the new key
 * in m_key, which afterSave then gives to the list.
 */
#include "FrmProforma.h"

#include "ExpenseListings.h"
#include "FrmPeriode.h"
#include "core/DbErrors.h"
#include "core/Helpers.h"
#include "core/Numbering.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumEdit.h"
#include "reference/DocumentParts.h"
#include "reference/FormParts.h"
#include "reference/FrmClient.h"
#include "reference/PeriodFrame.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace proformas {

// Called for the first proposal in createDialog, for the check in validate and for a replacement
// in insertRecord. A proposed number can be taken by someone else before the save, a case
// insertRecord deals with.
QString nextNumber(fb::Database& db)
{
    return numbering::proposeNumber(db, QStringLiteral("PROFORMA"), QStringLiteral("NO_PROFORMA"), 5);
}

// A flag of 1 locks the pro-forma for everybody but its author and user 1. With flag 1 and author
// 7, users 7 and 1 get false and user 8 gets true; with any other flag the answer is false for
// all.
bool locked(int flag, qint64 author, qint64 user)
{
    return flag == 1 && user != 1 && user != author;
}

} // namespace proformas

namespace {

// The author column keeps its own share of users, which is still empty at this point and is filled
// by showEvent. No deleteSql is given, because deleteProforma carries out the deletion with two
// statements.
ListConfig proformasConfig(std::shared_ptr<QHash<qint64, QString>> users)
{
    ListConfig c;
    c.name = QStringLiteral("FrmProforma");
    c.caption = QStringLiteral("Proforma");
    c.designSize = QSize(738, 513);
    // rowsWithAuthors inserts a column at a fixed position in this result, so a change to the
    // first four fields moves the author's place in print and export.
    c.baseSql = QStringLiteral("SELECT A.ID_PROFORMA, A.NO_PROFORMA, A.DATE_PRO, A.HEURE_PRO, A.ID_CLIENT, A.ID_USER, "
                               "A.PRIX_HT, A.QTE, A.MONTHT, A.MONTTVA, A.MONTTTC, A.NOTE, A.VERROUILLER, B.NOM_CLIENT, "
                               "B.ADRESSE_CLIENT FROM PROFORMA A LEFT JOIN CLIENT B ON A.ID_CLIENT = B.ID_CLIENT\n"
                               "ORDER BY A.NO_PROFORMA DESC");
    c.keyField = QStringLiteral("ID_PROFORMA");
    c.nameField = QStringLiteral("NO_PROFORMA");
    // The author of every pro-forma, looked up among all the users.
    auto author = [users](const fb::ResultSet& rs, int row) {
        // A null author gives an empty text, as does a user who is not in the hash.
        const fb::Value key = rs.value(row, QStringLiteral("ID_USER"));
        return key.isNull() ? QString() : users->value(key.toInt());
    };
    c.columns = {{QStringLiteral("NO_PROFORMA"), QStringLiteral("N° Prof."), 60},
                 {QStringLiteral("DATE_PRO"), QStringLiteral("Date"), 82},
                 {QStringLiteral("HEURE_PRO"), QStringLiteral("Heure"), 70},
                 {QString(), QStringLiteral("Utilisateur"), 156, false, author},
                 {QStringLiteral("NOM_CLIENT"), QStringLiteral("Client"), 160},
                 {QStringLiteral("PRIX_HT"), QStringLiteral("Prix H.T"), 90},
                 {QStringLiteral("QTE"), QStringLiteral("Nbre Jours"), 70},
                 {QStringLiteral("MONTHT"), QStringLiteral("Total H.T"), 110, true},
                 {QStringLiteral("MONTTVA"), QStringLiteral("Total T.V.A"), 90, true},
                 {QStringLiteral("MONTTTC"), QStringLiteral("Total T.T.C"), 110, true}};
    c.countLabel = QStringLiteral(" Proforma(s)");
    c.panelWidths = {150};
    c.searchName = QStringLiteral("EdNom");
    c.searchLabel = QStringLiteral("Client");
    c.searchFields = {}; // searched by words, in extraFilter
    c.resizable = true;
    c.stretchField = QStringLiteral("NOM_CLIENT");
    c.addCaption = QStringLiteral("Ajouter");
    c.updateCaption = QStringLiteral("Modifier");
    c.deleteCaption = QStringLiteral("Supprimer");
    c.addHint = QStringLiteral("Ajouter une proforma");
    c.updateHint = QStringLiteral("Modifier une proforma");
    c.deleteHint = QStringLiteral("Supprimer une proforma");
    return c;
}

} // namespace

// The hash is created before the base class, whose configuration needs it, and is then shared
// between the column lambda and m_users.
FrmProforma::FrmProforma(AppContext& ctx, QWidget* parent)
    : FrmProforma(ctx, parent, std::make_shared<QHash<qint64, QString>>())
{
}

FrmProforma::FrmProforma(AppContext& ctx, QWidget* parent, std::shared_ptr<QHash<qint64, QString>> users)
    : ListWindow(ctx, proformasConfig(users), parent), m_users(std::move(users))
{
    btnExcel = addToolButton(QStringLiteral("btnExcel"), QStringLiteral("Excel"),
                             QStringLiteral("Exporter vers un fichier MS Excel"),
                             style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(btnExcel, &QToolButton::clicked, this, &FrmProforma::btnExcelClick);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Listedesproformas1 = PopupMenu1->addAction(QStringLiteral("Liste des proformas"));
    Listedesproformas1->setObjectName(QStringLiteral("Listedesproformas1"));
    PopupMenu1->addSeparator();
    Fermer1 = PopupMenu1->addAction(QStringLiteral("Fermer"));
    Fermer1->setObjectName(QStringLiteral("Fermer1"));
    connect(Listedesproformas1, &QAction::triggered, this, &FrmProforma::Listedesproformas1Click);
    Imprimer = addPrintButton(PopupMenu1);
    // The base class made this button under the name btnPath. It must be found before the next
    // line renames it, since a search for the old name fails afterwards.
    btnGetFirstInscrip = findChild<QToolButton*>(QStringLiteral("btnPath"));
    btnGetFirstInscrip->setObjectName(QStringLiteral("btnGetFirstInscrip"));
    btnGetFirstInscrip->setToolTip(QStringLiteral("Chercher un client"));
    connect(btnGetFirstInscrip, &QToolButton::clicked, this, &FrmProforma::btnGetFirstInscripClick);
    addToSearchStrip(new QLabel(QStringLiteral("N° Prof."), this));
    EdNo = namedEdit(this, QStringLiteral("EdNo"), 15);
    EdNo->setStyleSheet(QStringLiteral("background: #c8f0c8;"));
    EdNo->setMaximumWidth(90);
    addToSearchStrip(EdNo);
    BtnLook =
        chooserButton(this, QStringLiteral("BtnLook"), QStringLiteral("Chercher"), QStyle::SP_FileDialogContentsView);
    addToSearchStrip(BtnLook);
    connect(BtnLook, &QToolButton::clicked, this, &FrmProforma::BtnLookClick);
    connect(EdNo, &QLineEdit::returnPressed, this, &FrmProforma::BtnLookClick);

    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(QStringLiteral("Période"), strip));
    period = new PeriodFrame(strip, row, QStringLiteral("Label3"), QStringLiteral("Label4"));
    row->addStretch(1);
    addAboveGrid(strip);
    // The period switch opens the period chooser; the dates re-run the list.
    period->toggle->disconnect(period);
    // With the frame's own handler disconnected, a click no longer flips the period by itself;
    // SpeedButton1Click sets the switch from the answer of the chooser.
    connect(period->toggle, &QToolButton::clicked, this, &FrmProforma::SpeedButton1Click);
    // Dates edited directly in the strip do not go through the chooser, so they need their own
    // link to the query.
    connect(period, &PeriodFrame::datesEdited, this, [this] { requery(); });
    // This month on opening, unless the whole period was the last choice.
    period->setOn(m_ctx.PeriodKind != QLatin1String("Totale"));

    // Passing null for receiver and slot removes all handlers of clicked, including the one from
    // the base class. Without this, one click would run both that handler and deleteProforma.
    disconnect(deleteButton, &QToolButton::clicked, nullptr, nullptr); // its other links (the destroyed signal) stay
    connect(deleteButton, &QToolButton::clicked, this, &FrmProforma::deleteProforma);
}

// The users are read once, before the base handles the first show, so the author column can find
// its names. m_started is set before the query: if the read fails, the error is shown, the names
// stay blank and later shows do not try again. The list is queried again after the base has done
// its part.
void FrmProforma::showEvent(QShowEvent* event)
{
    if (!m_started) {
        m_started = true;
        try {
            // The values are taken by position, so ID_USER and IDENTIFIANT must stay in this order
            // in the SELECT.
            for (const auto& row : m_ctx.Data.select(QStringLiteral("SELECT ID_USER, IDENTIFIANT FROM USERS")).rows)
                m_users->insert(row[0].toInt(), row[1].toString());
        } catch (const fb::FbError& e) {
            showDatabaseError(this, e);
        }
    }
    ListWindow::showEvent(event);
    if (m_started) requery();
}

// Combines up to three conditions: a customer that exists, the words typed and the period. The
// text is matched here instead of through searchFields because several words have to become one
// pattern.
std::optional<listquery::Filter> FrmProforma::extraFilter() const
{
    // Every word of the search, in that order, anywhere in the customer's name.
    std::optional<listquery::Filter> words;
    // simplified trims the ends and reduces inner runs of blanks to one space, so each space left
    // stands between two words.
    const QString typed = searchBox ? searchBox->text().simplified() : QString();
    // Typing "  jean   paul " gives the pattern %JEAN%PAUL%, which finds JEAN CLAUDE PAUL but not
    // PAUL JEAN. Both sides are in capitals, so the case typed does not matter.
    if (!typed.isEmpty())
        words = listquery::Filter{
            QStringLiteral("UPPER(B.NOM_CLIENT) LIKE :MOTS"),
            {{QStringLiteral("MOTS"),
              QLatin1Char('%') + typed.toUpper().replace(QLatin1Char(' '), QLatin1Char('%')) + QLatin1Char('%')}}};
    // The left join in the base query also returns pro-formas without a matching customer; this
    // condition, which takes no parameter, drops them.
    std::optional<listquery::Filter> customer{listquery::Filter{QStringLiteral("B.ID_CLIENT IS NOT NULL"), {}}};
    return listquery::allOf({customer, words, period->condition(QStringLiteral("A.DATE_PRO"))});
}

// Applies the lock to the current row for the logged-in user. An empty list has no current row to
// read and counts as not protected.
bool FrmProforma::protectedRow() const
{
    if (model->rowCount() == 0) return false;
    return proformas::locked(int(current(QStringLiteral("VERROUILLER")).toInt()),
                             current(QStringLiteral("ID_USER")).toInt(), m_ctx.rt.CurrentUserId);
}

// Greys the whole row, whatever the column, when the current user may not touch it. It applies the
// same rule as protectedRow, so the colour announces what a deletion would answer. Other rows
// return no colour of their own.
std::optional<QColor> FrmProforma::textColour(int row, int column) const
{
    (void)column;
    const fb::ResultSet& rs = model->result();
    if (proformas::locked(int(rs.value(row, QStringLiteral("VERROUILLER")).toInt()),
                          rs.value(row, QStringLiteral("ID_USER")).toInt(), m_ctx.rt.CurrentUserId))
        return QColor(127, 127, 127);
    return std::nullopt;
}

// The chooser starts from the dates in the strip. The result of exec is not tested: the dates and
// the switch are read back however the chooser was closed.
void FrmProforma::SpeedButton1Click()
{
    FrmPeriode chooser(m_ctx, this);
    chooser.Date1->setDate(period->start->date());
    chooser.Date2->setDate(period->end->date());
    chooser.exec();
    // Setting two dates and the switch could each announce a change. Blocking the frame's signals
    // while they are half updated leaves the one requery at the end, made with all three in place.
    const QSignalBlocker block(period);
    period->start->setDate(chooser.Date1->date());
    period->end->setDate(chooser.Date2->date());
    period->setOn(chooser.periodOn());
    requery();
}

// The customer list runs modally, and nothing is read back from it here.
void FrmProforma::btnGetFirstInscripClick()
{
    FrmClient list(m_ctx, this);
    list.T->setText(QStringLiteral("Proforma"));
    list.exec();
}

// Looks through the rows the model holds, not the database, so a number outside the current search
// or period is reported as not found. The text must be identical: 12 does not match 00012. The
// first match is selected before updateClick, which works on the current row, and the loop ends
// there.
void FrmProforma::BtnLookClick()
{
    if (EdNo->text().isEmpty()) {
        messages::information(this, QStringLiteral("Veuillez saisir un numéro S.V.P !"));
        return;
    }
    const fb::ResultSet& rs = model->result();
    for (int r = 0; r < rs.rowCount(); ++r)
        if (rs.value(r, QStringLiteral("NO_PROFORMA")).toString() == EdNo->text()) {
            grid->selectRow(r);
            updateClick();
            return;
        }
    messages::information(this, QStringLiteral("Le numéro proforma saisi est introuvable !!"));
}

std::unique_ptr<QDialog> FrmProforma::createDialog(bool adding)
{
    if (!adding) {
        // Pro-formas are written once: a change only answers for the lock.
        if (protectedRow())
            messages::information(this, QStringLiteral("Modification impossible, Cette pièce est vérrouillée !!"));
        return nullptr;
    }
    m_ctx.EditMode = QStringLiteral("I");
    auto dialog = std::make_unique<FrmAjoutProforma>(m_ctx, this, this);
    try {
        dialog->EdNoPro->setText(proformas::nextNumber(m_ctx.Data));
    } catch (const fb::FbError&) {
        // If the next number cannot be read, the dialog still opens with this one. It is no more
        // than a proposal: validate checks the number and insertRecord saves through saveUnique.
        dialog->EdNoPro->setText(QStringLiteral("00001"));
    }
    return dialog;
}

// Replaces the deletion of the base class because the lines in LPROFORMA have to go too. The lock
// is tested before any question is asked, so the user does not confirm something that will be
// refused.
void FrmProforma::deleteProforma()
{
    if (model->rowCount() == 0) return;
    if (protectedRow()) {
        messages::information(this, QStringLiteral("Suppression impossible, Cette pièce est vérrouillée !!"));
        return;
    }
    const QString number = current(QStringLiteral("NO_PROFORMA")).toString();
    // The second question is asked only after a yes to the first, and a no to either leaves
    // everything untouched.
    if (!messages::confirm(this, QStringLiteral("Etes-vous sûr de vouloir supprimer la Proforma\rN°: ") + number +
                                     QStringLiteral(" ?")) ||
        !messages::confirm(this, QStringLiteral("Confirmez-vous la supression de la Proforma\rN°: ") + number +
                                     QStringLiteral(" ?")))
        return;
    // The key is copied out of the current row once, so both statements aim at the same pro-forma.
    const fb::Params key{{QStringLiteral("ID_PROFORMA"), current(QStringLiteral("ID_PROFORMA"))}};
    try {
        BusyCursor busy;
        // The lines and the pro-forma go together, or neither.
        m_ctx.Data.execute(QStringLiteral("DELETE FROM LPROFORMA WHERE ID_PROFORMA=:ID_PROFORMA"), key);
        // The parent row goes after its lines, so no line is left without its pro-forma between
        // the two statements. The commit comes when both have succeeded; an error in any of the
        // three calls goes to WriteRefused.
        m_ctx.Data.execute(QStringLiteral("DELETE FROM PROFORMA WHERE ID_PROFORMA=:ID_PROFORMA"), key);
        m_ctx.CommitChanges(this);
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
    }
    // Runs after a success and after a failure alike, so the list shows what the database really
    // holds.
    refresh();
}

// Returns a copy of the rows with the author's name added as a real column, since the list looks
// that name up while drawing and the result itself has just ID_USER. Printing and export both use
// it; the model is left unchanged.
fb::ResultSet FrmProforma::rowsWithAuthors() const
{
    const fb::ResultSet& shown = model->result();
    fb::ResultSet rows;
    rows.columns = shown.columns;
    fb::Column user;
    user.name = QStringLiteral("Utilisateur");
    user.type = fb::Column::Type::Text;
    // This index is taken before the new column is inserted, and so fits the rows as they were
    // read. ID_USER is at 5 in the query and moves to 6 once the name is in place at 4.
    const int author = rows.columnIndex(QStringLiteral("ID_USER"));
    rows.columns.insert(rows.columns.begin() + 4, user);
    for (const auto& read : shown.rows) {
        std::vector<fb::Value> row = read;
        // Read before the insertion, while the index is still right, and held by value because
        // inserting into the vector moves its elements. The name goes in at 4, as in the columns,
        // to keep headings and values aligned.
        const fb::Value key = row[size_t(author)];
        row.insert(row.begin() + 4, key.isNull() ? fb::Value() : fb::Value(m_users->value(key.toInt())));
        rows.rows.push_back(row);
    }
    return rows;
}

// Asks first, then calls readAll before the rows are copied, so the export works from the list
// after that reading.
void FrmProforma::btnExcelClick()
{
    if (!messages::confirm(this, QStringLiteral("Etes-vous sûr de vouloir exporter cette liste vers MS Excel ?")))
        return;
    readAll();
    documents::exportToSpreadsheet(this, m_ctx, rowsWithAuthors(), QStringLiteral("Proformas"),
                                   QStringLiteral("la liste des proformas :"));
}

// Notes the current key first and locates it again after the preview, because readAll and the
// preview come in between. The period's caption goes on the report with the rows.
void FrmProforma::Listedesproformas1Click()
{
    if (model->rowCount() == 0) return;
    const fb::Value key = current(QStringLiteral("ID_PROFORMA"));
    readAll();
    const fb::ResultSet rows = rowsWithAuthors(); // the list as it stands: same filters, same order
    std::unique_ptr<report::Report> listing = FrmRptListeProforma(rows, period->caption());
    previewReport(*listing, m_ctx.settings(), this);
    if (!key.isNull()) locate(key.toInt());
}

// list is the window to refresh after a save and may be null; the dialog does not own it. The
// customer fields are filled from the customer list, while the number can be opened for typing by
// a double click.
FrmAjoutProforma::FrmAjoutProforma(AppContext& ctx, ListWindow* list, QWidget* parent)
    : EditDialog(ctx, parent), m_list(list)
{
    setObjectName(QStringLiteral("FrmAjoutProforma"));
    setWindowTitle(QStringLiteral("Ajouter une proforma"));
    setFixedSize(495, 385);
    auto* strip = new QLabel(QStringLiteral("  Nouvelle proforma"), this);
    strip->setFixedHeight(26);
    strip->setStyleSheet(QStringLiteral("background: black; color: lime; font-weight: bold; border: 1px solid lime;"));
    DtpPro = namedDatePicker(this, QStringLiteral("DtpPro"));
    EdNoPro = namedEdit(this, QStringLiteral("EdNoPro"), 15, true);
    EdNoPro->setStyleSheet(QStringLiteral("background: #ffff80;"));
    EdNoPro->installEventFilter(this);
    Btnlook = chooserButton(this, QStringLiteral("Btnlook"), QStringLiteral("Chercher un client"),
                            QStyle::SP_FileDialogContentsView);
    EdIdCl = namedEdit(this, QStringLiteral("EdIdCl"), 10, true);
    EdIdCl->setFixedWidth(50);
    EdNom = namedEdit(this, QStringLiteral("EdNom"), 60, true);
    for (QLineEdit* e : {EdIdCl, EdNom})
        e->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
    PbTarif = namedNumber(this, QStringLiteral("PbTarif"), 2);
    PbJour = namedNumber(this, QStringLiteral("PbJour"), 0);
    PBTva = namedNumber(this, QStringLiteral("PBTva"), 2);
    // Rate, days and tax refuse negative values, and an edit to any of them recalculates the total
    // shown.
    for (NumEdit* e : {PbTarif, PbJour, PBTva}) {
        e->setNegativeAllowed(false);
        connect(e, &NumEdit::valueEdited, this, &FrmAjoutProforma::amountsChanged);
    }
    LMontant = new QLabel(QStringLiteral("00.00"), this);
    LMontant->setObjectName(QStringLiteral("LMontant"));
    LMontant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LMontant->setStyleSheet(
        QStringLiteral("background: black; color: lime; font-weight: bold; border-radius: 6px; padding: 4px;"));
    EdNote = namedEdit(this, QStringLiteral("EdNote"), 60);
    BitBtn2 = dialogButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);
    BitBtn3 = dialogButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Annuler"), QStyle::SP_DialogCancelButton);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("N° Proforma"), this), 0, 0);
    g->addWidget(EdNoPro, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Date"), this), 0, 2);
    g->addWidget(DtpPro, 0, 3);
    auto* customer = new QHBoxLayout;
    customer->addWidget(Btnlook);
    customer->addWidget(EdIdCl);
    customer->addWidget(EdNom, 1);
    g->addWidget(new QLabel(QStringLiteral("Client"), this), 1, 0);
    g->addLayout(customer, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Tarif/Jour"), this), 2, 0);
    g->addWidget(PbTarif, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Nbre Jour(s)"), this), 3, 0);
    g->addWidget(PbJour, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("TVA"), this), 4, 0);
    g->addWidget(PBTva, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("%"), this), 4, 2);
    g->addWidget(new QLabel(QStringLiteral("Montant TTC"), this), 5, 0);
    g->addWidget(LMontant, 5, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Note"), this), 6, 0);
    g->addWidget(EdNote, 6, 1, 1, 3);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 0);
    v->addWidget(strip);
    v->addLayout(g);
    v->addStretch(1);
    addDialogFoot(v, this, BitBtn3, BitBtn2);
    connect(Btnlook, &QToolButton::clicked, this, &FrmAjoutProforma::BtnlookClick);
    connect(BitBtn2, &QPushButton::clicked, this, &EditDialog::BtnSaveClick);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

// A double click on the number makes it editable. Returning true consumes the event, so the field
// does not also treat it as a word selection; all other events go on to the base class.
bool FrmAjoutProforma::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdNoPro && event->type() == QEvent::MouseButtonDblClick) {
        EdNoPro->setReadOnly(false); // the number typed by hand
        EdNoPro->setFocusPolicy(Qt::StrongFocus);
        EdNoPro->setFocus();
        return true;
    }
    return EditDialog::eventFilter(watched, event);
}

// m_pickerOffered makes this happen once, even if the dialog is hidden and shown again. The zero
// timer opens the list from the event loop, after this show event has returned, rather than
// starting a nested modal loop inside it.
void FrmAjoutProforma::showEvent(QShowEvent* event)
{
    EditDialog::showEvent(event);
    // A new pro-forma starts with its customer: the customer list comes up at once.
    if (!m_pickerOffered && m_ctx.EditMode == QLatin1String("I")) {
        m_pickerOffered = true;
        QTimer::singleShot(0, this, &FrmAjoutProforma::BtnlookClick);
    }
}

void FrmAjoutProforma::BtnlookClick()
{
    FrmClient list(m_ctx, this);
    list.T->setText(QStringLiteral("AjoutProforma"));
    list.exec();
}

// Works from the fields at each call and keeps nothing, so the label and the saved record follow
// the same calculation. A rate of 2500.00 for 4 days gives ht 10000.00; at 19 percent the tax is
// 1900.00 and ttc 11900.00.
FrmAjoutProforma::Amounts FrmAjoutProforma::amounts() const
{
    Amounts a;
    a.ht = PbTarif->value() * PbJour->value();
    a.tax = a.ht.percent(PBTva->value());
    a.ttc = a.ht + a.tax;
    return a;
}

// An amount too large for Money throws before setText is reached, so the label keeps the last
// total that could be computed while the message is shown.
void FrmAjoutProforma::amountsChanged()
{
    try {
        LMontant->setText(amounts().ttc.toDisplayString());
    } catch (const MoneyOverflow&) {
        messages::error(this, MoneyOverflow::text());
    }
}

// Empty because the one compulsory choice, the customer, is tested in validate, where a refusal
// can also open the customer list.
std::vector<EditDialog::Mandatory> FrmAjoutProforma::mandatoryFields() const
{
    return {};
}

// Checks the customer first, then the number, and stops at the first problem. An empty customer
// and the value -1 are both refused, with different messages, and the customer list opens at once.
// The method still returns false after that choice, so the user has to save again.
bool FrmAjoutProforma::validate()
{
    EdIdCl->setText(EdIdCl->text().trimmed());
    if (EdIdCl->text().isEmpty() || EdIdCl->text() == QLatin1String("-1")) {
        messages::information(this, EdIdCl->text().isEmpty() ? QStringLiteral("Choisir un Client SVP !")
                                                             : QStringLiteral("Choisir un autre client SVP !"));
        BtnlookClick();
        return false;
    }
    // The list of proposals stays empty if the database cannot be read, and the number is then
    // checked without one.
    QStringList proposed;
    try {
        proposed << proformas::nextNumber(m_ctx.Data);
    } catch (const fb::FbError&) {
        // Read again by the save, which then reports the failure.
    }
    // An empty answer means the number is acceptable. Otherwise the field is unlocked and focused,
    // as a double click would do, so the user can correct it straight away.
    if (const QString wrong = numbering::numberProblem(EdNoPro->text(), proposed); !wrong.isEmpty()) {
        messages::information(this, wrong);
        EdNoPro->setReadOnly(false);
        EdNoPro->setFocusPolicy(Qt::StrongFocus);
        EdNoPro->setFocus();
        return false;
    }
    // Padding to five characters turns 12 into 00012, so that numbers stored as text compare and
    // sort like numbers. It is done here because insertRecord reads the text straight from the
    // field.
    EdNoPro->setText(PadLeft(EdNoPro->text().trimmed(), QStringLiteral("0"), 5));
    return true;
}

// The amounts are computed once, before the save begins, so the three stored totals belong
// together. The rate goes to PRIX_HT and the days to QTE. The statement itself writes 0 to
// VERROUILLER, so a new pro-forma starts unlocked.
void FrmAjoutProforma::insertRecord()
{
    const Amounts a = amounts();
    const auto outcome = numbering::saveUnique(
        m_ctx.Data, QStringLiteral("PROFORMA"), QStringLiteral("NO_PROFORMA"), QStringLiteral("ID_PROFORMA"),
        EdNoPro->text(), 0, [&] {
            // The key is drawn inside the callback, together with the insertion that uses it, and
            // kept in m_key for afterSave.
            m_key = m_ctx.Data.nextValue(QStringLiteral("GENERATOR_ID_PROFORMA"));
            m_ctx.Data.execute(
                QStringLiteral("INSERT INTO PROFORMA(ID_PROFORMA, NO_PROFORMA,DATE_PRO,      HEURE_PRO, ID_CLIENT , "
                               "DATE_V, DATE_C, MONTBRUT, REMISE,     MONTHT, MONTTVA,  MONTTTC, NOTE, ID_USER, "
                               "VERROUILLER, OBJET, PRIX_HT, QTE)VALUES (:ID_PROFORMA,:NO_PROFORMA,:DATE_PRO,"
                               ":HEURE_PRO, :ID_CLIENT, :DATE_V, :DATE_C, 0, 0,:MONTHT, :MONTTVA,   :MONTTTC, :NOTE, "
                               ":ID_USER, 0, :OBJET, :PRIX_HT, :QTE)"),
                {{QStringLiteral("ID_PROFORMA"), m_key},
                 {QStringLiteral("NO_PROFORMA"), EdNoPro->text()},
                 {QStringLiteral("DATE_PRO"), DtpPro->date()},
                 {QStringLiteral("HEURE_PRO"), QTime::currentTime()},
                 {QStringLiteral("ID_CLIENT"), EdIdCl->text().toLongLong()},
                 {QStringLiteral("DATE_V"), fb::Value()},
                 {QStringLiteral("DATE_C"), QDate::currentDate()},
                 {QStringLiteral("MONTHT"), a.ht},
                 {QStringLiteral("MONTTVA"), a.tax},
                 {QStringLiteral("MONTTTC"), a.ttc},
                 {QStringLiteral("NOTE"), EdNote->text().trimmed()},
                 {QStringLiteral("ID_USER"), m_ctx.rt.CurrentUserId},
                 {QStringLiteral("OBJET"), fb::Value()},
                 {QStringLiteral("PRIX_HT"), PbTarif->value()},
                 {QStringLiteral("QTE"), PbJour->value()}});
        });
    // The number was taken in the meantime. A fresh one is put in the field before the exception
    // is thrown, so the user sees it and can simply save again; throwing keeps this attempt from
    // passing for a successful save.
    if (outcome == numbering::SaveOutcome::NumberTaken) {
        const QString fresh = proformas::nextNumber(m_ctx.Data);
        EdNoPro->setText(fresh);
        throw fb::FbError(QStringLiteral("Ce numéro est déja attribué ! Le numéro ") + fresh +
                          QStringLiteral(" est proposé."));
    }
}

// Hands the list the key of the new pro-forma, which insertRecord must have set before this runs.
// Without a list there is nothing to refresh.
void FrmAjoutProforma::afterSave()
{
    if (m_list) m_list->refresh(m_key);
}
