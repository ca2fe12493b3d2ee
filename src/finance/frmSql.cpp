/*
 * Lets the user run typed SQL on the open database, with the script logic in free functions that
 * need no window. Open passes the text straight to runTyped and fills the grid's model. Exec and
 * SqlProc hand a list of statements to runStatements, which commits or rolls back, asks through
 * callbacks and returns a ScriptError on failure or refusal, which run turns into a message. A run
 * calls started first and finished last, because finished measures from m_start. The history and
 * its cursor feed the two arrows, and updateButtons recomputes what is enabled from the text, the
 * cursor and the grid's rows.
 */
#include "frmSql.h"

#include "core/DbErrors.h"
#include "platform/fb/SqlText.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/Messages.h"
#include "reference/DocumentParts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Joins the non-zero counts into one sentence: 1 deleted, 0 updated and 12 inserted give "1 ligne
// sera supprimée, 12 lignes seront ajoutées. Valider ?". With all counts at zero only ". Valider
// ?" would be left, so runStatements asks only when the total is above 0.
QString changesQuestion(const fb::Database::Changes& c)
{
    QStringList parts;
    // A zero count adds nothing, and the singular text holds no %1, so it must not go through
    // arg().
    auto part = [&parts](qint64 n, const char* one, const char* many) {
        if (n == 1)
            parts << QString::fromUtf8(one);
        else if (n > 1)
            parts << QString::fromUtf8(many).arg(n);
    };
    part(c.deleted, "1 ligne sera supprimée", "%1 lignes seront supprimées");
    part(c.updated, "1 ligne sera modifiée", "%1 lignes seront modifiées");
    part(c.inserted, "1 ligne sera ajoutée", "%1 lignes seront ajoutées");
    return parts.join(QStringLiteral(", ")) + QStringLiteral(". Valider ?");
}

// The warning has no way back to offer, because runStatements commits a change of structure right
// after running it.
QString schemaQuestion(const QString& statement)
{
    return QStringLiteral("Cette instruction change la structure de la base de données (tables, index, droits...), "
                          "sans retour possible :\n\n") +
           statement.trimmed() + QStringLiteral("\n\nL'exécuter ?");
}

// Works through the list in one try block, so an engine error from kindOf, a statement or a commit
// ends in the same rollback. The result is empty on success. Otherwise it carries the 1-based
// place and how far the commits reached, since rows committed earlier in the script stay whatever
// happens later.
std::optional<ScriptError> runStatements(fb::Database& db, const QStringList& statements, const ConsoleQuestions& ask)
{
    // i is declared outside the loop because the cancelled lambda and the catch block read it to
    // tell which statement stopped the script.
    int i = 0, committed = 0;
    // What is pending is committed only once the user has seen how many rows it changes.
    auto commitPending = [&](int upTo) {
        // With no transaction open there is nothing to ask or commit, which is the case right
        // after a COMMIT or a change of structure.
        if (!db.inTransaction()) return true;
        // The counts must be read before the commit, as they describe the transaction still open.
        fb::Database::Changes changes = db.pendingChanges();
        // The journal's own rows (its triggers write one for each row changed) are not what the
        // statements changed. Read in the same picture of the monitoring tables.
        changes.inserted -=
            db.select(QStringLiteral("SELECT COALESCE(SUM(R.MON$RECORD_INSERTS), 0) FROM MON$TRANSACTIONS T JOIN "
                                     "MON$TABLE_STATS S ON S.MON$STAT_ID = T.MON$STAT_ID JOIN MON$RECORD_STATS R "
                                     "ON R.MON$STAT_ID = S.MON$RECORD_STAT_ID WHERE T.MON$TRANSACTION_ID = "
                                     "CURRENT_TRANSACTION AND S.MON$TABLE_NAME = 'JOURNAL_ATTENTE'"))
                .rows.at(0)
                .at(0)
                .toInt();
        // Returning false leaves the transaction open: the caller must go through cancelled(),
        // which rolls it back.
        if (changes.total() > 0 && ask.changes && !ask.changes(changes)) return false;
        // The commit is made even when no row changed, to end the transaction. committed moves
        // only when rows changed, so a script of queries alone does not claim that something was
        // saved.
        db.commit();
        if (changes.total() > 0) committed = upTo;
        return true;
    };
    // Builds the result of a "Non". A failing rollback is swallowed here, otherwise the outer
    // catch would report the user's refusal as an engine error.
    auto cancelled = [&] {
        try {
            db.rollback();
        } catch (const fb::FbError&) {
        }
        return ScriptError{i + 1, int(statements.size()), QString(), committed, true};
    };
    try {
        for (; i < statements.size(); ++i) {
            const QString& s = statements[i];
            // The engine says what the statement is: no reading of the text.
            const fb::Database::StatementKind kind = db.kindOf(s);
            // COMMIT is not sent to the engine as typed: it goes through commitPending so that the
            // question comes first. The COMMIT itself counts among the committed statements, hence
            // i + 1: INSERT, INSERT, COMMIT gives 3.
            if (kind == fb::Database::StatementKind::Commit) {
                if (!commitPending(i + 1)) return cancelled();
                continue;
            }
            // A ROLLBACK in the script drops the pending rows without a question and the script
            // goes on.
            if (kind == fb::Database::StatementKind::Rollback) {
                db.rollback();
                continue;
            }
            if (kind == fb::Database::StatementKind::Schema) {
                // The rows changed before it are told first; the change of structure is asked for
                // before it runs, and committed at once so what follows can use it.
                if (!commitPending(i)) return cancelled();
                if (ask.schema && !ask.schema(s)) return cancelled();
                fb::ResultSet ignored;
                db.runTyped(s, fb::TypedSql::Any, &ignored);
                db.commit();
                committed = i + 1;
                continue;
            }
            // Rows returned by a statement in a script are dropped; only Open shows a result.
            fb::ResultSet ignored;
            db.runTyped(s, fb::TypedSql::Any, &ignored);
        }
        // Covers a script that does not end with COMMIT. Without it, the last changes would stay
        // pending after the run.
        if (!commitPending(int(statements.size()))) return cancelled();
    } catch (const fb::FbError& e) {
        // The rollback has its own catch so that the first error, which explains the failure, is
        // the one returned.
        try {
            db.rollback();
        } catch (const fb::FbError&) {
        }
        return ScriptError{i + 1, int(statements.size()), e.text(), committed, false, e.gdsCode()};
    }
    return std::nullopt;
}

// With ask left at its default, rows and changes of structure are committed without any question.
std::optional<ScriptError> runScript(fb::Database& db, const QString& script, const ConsoleQuestions& ask)
{
    return runStatements(db, fb::splitScript(script), ask);
}

// Picks the text from two facts: refused or failed, and whether anything was committed. A failure
// at statement 3 of 5 with 2 committed reads "Instruction 3 sur 5 : les instructions 1 à 2 restent
// enregistrées...", followed by the engine's message. A refusal shows neither place nor engine
// message.
QString scriptFailureText(const ScriptError& e)
{
    if (e.cancelled)
        return e.committed == 0 ? QStringLiteral("Rien n'a été enregistré.")
                                : QStringLiteral("Les instructions 1 à %1 restent enregistrées ; les suivantes n'ont "
                                                 "pas été enregistrées.")
                                      .arg(e.committed);
    // A single statement, as Exec runs, gets no "Instruction 1 sur 1" in front.
    const QString head = e.count > 1 ? QStringLiteral("Instruction %1 sur %2 : ").arg(e.index).arg(e.count) : QString();
    if (e.committed == 0)
        return head + QStringLiteral("le script a été annulé, rien n'a été enregistré.\n\n") + e.message;
    return head + QStringLiteral("les instructions 1 à %1 restent enregistrées (validées avant l'erreur), les "
                                 "suivantes ont été annulées.\n\n")
                      .arg(e.committed) +
           e.message;
}

// Tries UTF-8 first, because accented text in Windows-1252 is rarely valid UTF-8, while the
// fallback accepts any byte and so could not detect a wrong guess.
QString scriptFileText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // hasError tells about decoding already done, so it must be read after the text is converted.
    if (!utf8.hasError()) return text;
    // Windows-1252: Latin-1 but for 0x80-0x9F, which hold the euro sign, curly quotes, œ...
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // char may be signed: without the cast, bytes from 0x80 up could be negative and miss the
        // range test.
        const auto b = static_cast<unsigned char>(c);
        // Only 0x80 to 0x9F go through the table, 0x80 at index 0 and 0x9F at index 31. Other
        // bytes equal their Unicode code.
        out += b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

// Builds the whole window in code; the widgets are children of the dialog, which deletes them.
frmSql::frmSql(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmSql"));
    setWindowTitle(QStringLiteral("SQL"));
    accessible::nameWhenShown(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(611, 480);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setAccessibleName(QStringLiteral("Requête SQL"));
    // Mouse events of a text edit arrive at its viewport, so the filter must be set there and not
    // on Memo1 itself.
    Memo1->viewport()->installEventFilter(this);
    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setFixedSize(75, 25);
        // In a dialog, an auto-default button can be pressed by Enter; turned off so that Enter
        // does not run SQL by accident.
        b->setAutoDefault(false);
        return b;
    };
    btnOpen = button(QStringLiteral("btnOpen"), QStringLiteral("Open"));
    btnExec = button(QStringLiteral("btnExec"), QStringLiteral("Exec"));
    btnSqlProc = button(QStringLiteral("btnSqlProc"), QStringLiteral("SqlProc"));
    auto arrow = [this](const QString& name, const QString& hint, Qt::ArrowType type) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setArrowType(type);
        return b;
    };
    btnPrior = arrow(QStringLiteral("btnPrior"), QStringLiteral("Localiser la PPO précédente"), Qt::LeftArrow);
    btnNext = arrow(QStringLiteral("btnNext"), QStringLiteral("Localiser la PPO suivante"), Qt::RightArrow);
    auto* side = new QVBoxLayout;
    side->addWidget(btnOpen);
    side->addWidget(btnExec);
    side->addWidget(btnSqlProc);
    auto* moves = new QHBoxLayout;
    moves->addWidget(btnPrior);
    moves->addWidget(btnNext);
    side->addLayout(moves);
    side->addStretch(1);
    auto* top = new QWidget(this);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(Memo1, 1);
    topRow->addLayout(side);
    top->setMinimumHeight(110);

    grdSQL = new QTableView(this);
    grdSQL->setObjectName(QStringLiteral("grdSQL"));
    grdSQL->setTabKeyNavigation(false); // Tab leaves the grid; the arrows move in it
    myQuery = new fb::ResultModel(this);
    grdSQL->setModel(myQuery);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(top);
    splitter->addWidget(grdSQL);
    // Only the grid has a stretch factor, so it takes the extra height when the window grows.
    splitter->setStretchFactor(1, 1);

    auto* stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    const int widths[5] = {150, 100, 100, 100, 50};
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel(stBar);
        m_panels[i]->setObjectName(QStringLiteral("stBarPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        stBar->addWidget(m_panels[i]);
    }
    // Which account the statements run as: the administrator's rights reach the whole server.
    LCompte = new QLabel(accountText(), stBar);
    LCompte->setObjectName(QStringLiteral("LCompte"));
    stBar->addPermanentWidget(LCompte);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 0);
    v->addWidget(splitter, 1);
    v->addWidget(stBar);

    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    auto item = [this](const QString& name, const QString& text) {
        QAction* a = PopMenu->addAction(text);
        a->setObjectName(name);
        return a;
    };
    Ouvrir1 = item(QStringLiteral("Ouvrir1"), QStringLiteral("Ouvrir"));
    Executer1 = item(QStringLiteral("Executer1"), QStringLiteral("Exécuter"));
    PopMenu->addSeparator();
    Processor1 = item(QStringLiteral("Processor1"), QStringLiteral("Processor"));
    PopMenu->addSeparator();
    Charger1 = item(QStringLiteral("Chargerunfichier1"), QStringLiteral("Charger un fichier"));
    Sauvegarder1 = item(QStringLiteral("Sauvegarder1"), QStringLiteral("Sauvegarder"));
    PopMenu->addSeparator();
    Excel1 = item(QStringLiteral("VersMSExcel1"), QStringLiteral("Vers MS Excel"));
    mnUpdateTitrePerc = item(QStringLiteral("mnUpdateTitrePerc"), QStringLiteral("Imprimer"));

    connect(btnOpen, &QPushButton::clicked, this, &frmSql::btnOpenClick);
    connect(btnExec, &QPushButton::clicked, this, &frmSql::btnExecClick);
    connect(btnSqlProc, &QPushButton::clicked, this, &frmSql::btnSqlProcClick);
    connect(btnPrior, &QToolButton::clicked, this, &frmSql::btnPriorClick);
    connect(btnNext, &QToolButton::clicked, this, &frmSql::btnNextClick);
    connect(Ouvrir1, &QAction::triggered, this, &frmSql::btnOpenClick);
    connect(Executer1, &QAction::triggered, this, &frmSql::btnExecClick);
    connect(Processor1, &QAction::triggered, this, &frmSql::btnSqlProcClick);
    connect(Charger1, &QAction::triggered, this, &frmSql::Memo1DblClick);
    connect(Sauvegarder1, &QAction::triggered, this, &frmSql::saveText);
    connect(Excel1, &QAction::triggered, this, &frmSql::toExcel);
    connect(mnUpdateTitrePerc, &QAction::triggered, this, &frmSql::mnUpdateTitrePercClick);
    // Connected once the model and the menu actions exist, as updateButtons reads them all.
    connect(Memo1, &QPlainTextEdit::textChanged, this, &frmSql::updateButtons);
    updateButtons();
    Memo1->setFocus();
}

// The embedded engine has no server account to show, hence the separate text. A server account
// with an empty name shows as "?".
QString frmSql::accountText() const
{
    if (m_ctx.rt.isLocal() && !m_ctx.rt.LocalThroughServer)
        return QStringLiteral("Base locale (moteur embarqué)");
    return QStringLiteral("Compte du serveur : %1").arg(m_ctx.rt.DbUser.isEmpty() ? QStringLiteral("?") : m_ctx.rt.DbUser);
}

// An index outside 0 to 4 gives an empty string instead of reading past the array.
QString frmSql::panelText(int panel) const
{
    return panel >= 0 && panel < 5 ? m_panels[panel]->text() : QString();
}

// Must be called after any change to the history, the cursor or the grid's rows; only changes of
// the text trigger it by signal.
void frmSql::updateButtons()
{
    const bool text = !Memo1->toPlainText().trimmed().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{btnOpen, btnExec, btnSqlProc})
        w->setEnabled(text);
    for (QAction* a : {Ouvrir1, Executer1, Processor1})
        a->setEnabled(text);
    // The cursor may stand one past the last entry, as after a first run (1 entry, cursor 1):
    // Prior is enabled and Next is not.
    btnPrior->setEnabled(!m_history.isEmpty() && m_cursor > 0);
    btnNext->setEnabled(!m_history.isEmpty() && m_cursor < m_history.size() - 1);
    const bool rows = myQuery->rowCount() > 0;
    Excel1->setEnabled(rows);
    mnUpdateTitrePerc->setEnabled(rows);
}

// Notes the start for finished and shows it in panel 1.
void frmSql::started()
{
    m_start = QDateTime::currentMSecsSinceEpoch();
    m_panels[1]->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    // The statement will block this thread, so the panel is repainted now. User input is left out
    // so that a second click cannot start another run inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Fills panel 0 with the result, 2 with the end time and 3 with the duration: 1500 ms reads
// "00:00:01.500". The time spent answering questions during a run is included.
void frmSql::finished(const QString& result)
{
    m_panels[0]->setText(result);
    m_panels[2]->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    m_panels[3]->setText(QTime(0, 0)
                             .addMSecs(int(QDateTime::currentMSecsSinceEpoch() - m_start))
                             .toString(QStringLiteral("HH:mm:ss.zzz")));
    updateButtons();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Called before the statement runs, so a text the engine refuses can still be recalled and
// corrected.
void frmSql::remember()
{
    m_history << Memo1->toPlainText();
    ++m_cursor;
    updateButtons();
}

void frmSql::btnOpenClick()
{
    if (Memo1->toPlainText().trimmed().isEmpty()) return;
    started();
    remember();
    QString result;
    {
        BusyCursor busy;
        fb::ResultSet rows;
        try {
            // Only a statement that returns rows runs here; any other is refused before it runs.
            m_ctx.Data.runTyped(Memo1->toPlainText(), fb::TypedSql::RowsOnly, &rows);
            // Reached only on success: after a refused query the grid keeps its previous rows.
            myQuery->setResult(std::move(rows));
            result = QString::number(myQuery->rowCount()) + QStringLiteral(" Records");
        } catch (const fb::FbError& e) {
            finished(QString());
            // Only the engine's code goes to the log, as in run.
            qWarning("Console SQL : requête refusée (code %ld)", e.gdsCode());
            const messages::Unlogged quiet;
            showDatabaseError(this, e);
            return;
        }
    }
    finished(result);
}

void frmSql::btnExecClick()
{
    // Exec runs the text as one statement (a PSQL block included).
    if (Memo1->toPlainText().trimmed().isEmpty()) return;
    started();
    remember();
    // Empties the grid first, so that rows of an earlier query are not taken for the result of
    // this statement. Export and print are then disabled when finished calls updateButtons.
    myQuery->setResult(fb::ResultSet());
    // The text is passed whole, without splitScript, so the semicolons inside a PSQL block do not
    // cut it.
    run({Memo1->toPlainText()});
}

void frmSql::btnSqlProcClick()
{
    if (Memo1->toPlainText().trimmed().isEmpty()) return;
    started();
    run(fb::splitScript(Memo1->toPlainText()));
}

// Both callbacks capture this and open message boxes on the dialog, so the result must not outlive
// it.
ConsoleQuestions frmSql::questions()
{
    ConsoleQuestions ask;
    ask.schema = [this](const QString& statement) { return messages::confirm(this, schemaQuestion(statement)); };
    ask.changes = [this](const fb::Database::Changes& c) { return messages::confirm(this, changesQuestion(c)); };
    return ask;
}

// Common end of Exec and SqlProc; the caller must have called started.
void frmSql::run(const QStringList& statements)
{
    std::optional<ScriptError> failed;
    {
        // The inner block puts the normal cursor back before any failure message is shown.
        BusyCursor busy;
        failed = runStatements(m_ctx.Data, statements, questions());
    }
    finished(QString());
    if (!failed) return;
    if (failed->cancelled) {
        messages::information(this, scriptFailureText(*failed));
        return;
    }
    // What is typed here, and the engine's echo of it, may hold a password: the log keeps the
    // statement's place and the engine's code only.
    qWarning("Console SQL : instruction %d sur %d refusée (code %ld)", failed->index, failed->count, failed->gdsCode);
    const messages::Unlogged quiet;
    // The error is rebuilt from its text and code, because ScriptError does not keep the FbError.
    // A lost connection gets the database message instead of the script's.
    if (isConnectionLost(fb::FbError(failed->message, failed->gdsCode)))
        showDatabaseError(this, fb::FbError(failed->message, failed->gdsCode));
    else
        messages::error(this, scriptFailureText(*failed));
}

// Replaces the editor's text with the entry before the cursor. What was being typed is not stored
// first.
void frmSql::btnPriorClick()
{
    if (m_cursor > 0) {
        --m_cursor;
        Memo1->setPlainText(m_history.value(m_cursor));
    }
    updateButtons();
}

void frmSql::btnNextClick()
{
    if (m_cursor < m_history.size() - 1) {
        ++m_cursor;
        Memo1->setPlainText(m_history.value(m_cursor));
    }
    updateButtons();
}

// Serves both the double click on the editor and the menu item. An empty path leaves the text as
// it was.
void frmSql::Memo1DblClick()
{
    const QString path = choosers::openFile(this, QStringLiteral("Charger un fichier"), m_ctx.rt.AppDir,
                                            QStringLiteral("Text files (*.txt);;All files (*.*)"));
    if (!path.isEmpty()) {
        QFile f(path);
        // The size is tested before opening, so a file over 16 MiB is refused without being read
        // into memory.
        const bool ok = f.size() <= 16 * 1024 * 1024 && f.open(QIODevice::ReadOnly);
        if (ok)
            Memo1->setPlainText(scriptFileText(f.readAll()));
        else
            messages::information(this, QStringLiteral("Mauvais format de fichier !"));
    }
    updateButtons();
}

void frmSql::saveText()
{
    QString path = choosers::saveFile(this, QStringLiteral("Sauvegarder"), m_ctx.rt.AppDir,
                                      QStringLiteral("Text files (*.txt);;All files (*.*)"));
    if (path.isEmpty()) return;
    QFile f(path);
    // Written as UTF-8, which scriptFileText tries first on loading. An existing file is replaced.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Memo1->toPlainText().toUtf8()) < 0)
        messages::error(this, QStringLiteral("Le fichier ne peut pas être écrit : ") + path);
}

void frmSql::toExcel()
{
    if (myQuery->rowCount() == 0) return;
    documents::exportToSpreadsheet(this, m_ctx, myQuery->result(), QStringLiteral("SQL"),
                                   QStringLiteral("Requête SQL"));
}

void frmSql::mnUpdateTitrePercClick()
{
    if (myQuery->rowCount() == 0) return;
    // Declared before the listing, so the rows outlive the report made from them while the preview
    // runs.
    const fb::ResultSet rows = myQuery->result();
    std::unique_ptr<report::Report> listing = report::tableListing(QStringLiteral("Requête SQL"), rows);
    previewReport(*listing, m_ctx.settings(), this);
}

bool frmSql::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Memo1DblClick();
        // Stops the event here, so the editor does not also select the word under the mouse.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Receives a right click only when the child widget under the mouse left the event unhandled. The
// actions' states are refreshed just before the menu shows.
void frmSql::contextMenuEvent(QContextMenuEvent* event)
{
    updateButtons();
    PopMenu->popup(event->globalPos());
}
