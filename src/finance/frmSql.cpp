#include "frmSql.h"

#include "core/DbErrors.h"
#include "platform/fb/SqlText.h"
#include "platform/report/FrmPreview.h"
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

std::optional<ScriptError> runScript(fb::Database& db, const QString& script)
{
    const QStringList statements = fb::splitScript(script);
    // Statements that change the structure: committed at once, so what follows can use it.
    static const QRegularExpression ddl(
        QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE|DECLARE|GRANT|REVOKE|COMMENT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression commit(QStringLiteral("^\\s*COMMIT(\\s+WORK)?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral("^\\s*ROLLBACK(\\s+WORK)?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    int i = 0, committed = 0;
    try {
        for (; i < statements.size(); ++i) {
            const QString& s = statements[i];
            if (commit.match(s).hasMatch()) {
                db.commit();
                committed = i + 1;
                continue;
            }
            if (rollback.match(s).hasMatch()) {
                db.rollback();
                continue;
            }
            fb::ResultSet ignored;
            db.runTyped(s, fb::TypedSql::Any, &ignored);
            if (ddl.match(s).hasMatch()) {
                db.commit();
                committed = i + 1;
            }
        }
        db.commit();
    } catch (const fb::FbError& e) {
        try {
            db.rollback();
        } catch (const fb::FbError&) {
        }
        return ScriptError{i + 1, int(statements.size()), e.text(), committed};
    }
    return std::nullopt;
}

QString scriptFailureText(const ScriptError& e)
{
    const QString head = QStringLiteral("Instruction %1 sur %2 : ").arg(e.index).arg(e.count);
    if (e.committed == 0)
        return head + QStringLiteral("le script a été annulé, rien n'a été enregistré.\n\n") + e.message;
    return head + QStringLiteral("les instructions 1 à %1 restent enregistrées (validées avant l'erreur), les "
                                 "suivantes ont été annulées.\n\n")
                      .arg(e.committed) +
           e.message;
}

QStringList destructiveStatements(const QStringList& statements)
{
    static const QRegularExpression quoted(QStringLiteral("'[^']*'|\"[^\"]*\""));
    static const QRegularExpression drop(QStringLiteral("^\\s*DROP\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression wide(QStringLiteral("^\\s*(DELETE|UPDATE)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& s : statements) {
        const QString bare = QString(s).replace(quoted, QStringLiteral("''"));
        if (drop.match(bare).hasMatch() || (wide.match(bare).hasMatch() && !where.match(bare).hasMatch()))
            out << s.trimmed();
    }
    return out;
}

QString scriptFileText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    // Windows-1252: Latin-1 but for 0x80-0x9F, which hold the euro sign, curly quotes, œ...
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

frmSql::frmSql(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmSql"));
    setWindowTitle(QStringLiteral("SQL"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(611, 480);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->viewport()->installEventFilter(this);
    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setFixedSize(75, 25);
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
    myQuery = new fb::ResultModel(this);
    grdSQL->setModel(myQuery);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(top);
    splitter->addWidget(grdSQL);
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
    connect(Memo1, &QPlainTextEdit::textChanged, this, &frmSql::updateButtons);
    updateButtons();
    Memo1->setFocus();
}

QString frmSql::accountText() const
{
    if (m_ctx.rt.isLocal() && !m_ctx.rt.LocalThroughServer)
        return QStringLiteral("Base locale (moteur embarqué)");
    return QStringLiteral("Compte du serveur : %1").arg(m_ctx.rt.DbUser.isEmpty() ? QStringLiteral("?") : m_ctx.rt.DbUser);
}

QString frmSql::panelText(int panel) const
{
    return panel >= 0 && panel < 5 ? m_panels[panel]->text() : QString();
}

void frmSql::updateButtons()
{
    const bool text = !Memo1->toPlainText().trimmed().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{btnOpen, btnExec, btnSqlProc})
        w->setEnabled(text);
    for (QAction* a : {Ouvrir1, Executer1, Processor1})
        a->setEnabled(text);
    btnPrior->setEnabled(!m_history.isEmpty() && m_cursor > 0);
    btnNext->setEnabled(!m_history.isEmpty() && m_cursor < m_history.size() - 1);
    const bool rows = myQuery->rowCount() > 0;
    Excel1->setEnabled(rows);
    mnUpdateTitrePerc->setEnabled(rows);
}

void frmSql::started()
{
    m_start = QDateTime::currentMSecsSinceEpoch();
    m_panels[1]->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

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
            myQuery->setResult(std::move(rows));
            result = QString::number(myQuery->rowCount()) + QStringLiteral(" Records");
        } catch (const fb::FbError& e) {
            finished(QString());
            showDatabaseError(this, e);
            return;
        }
    }
    finished(result);
}

void frmSql::btnExecClick()
{
    if (Memo1->toPlainText().trimmed().isEmpty()) return;
    if (!destructionConfirmed(false)) return;
    started();
    remember();
    myQuery->setResult(fb::ResultSet());
    try {
        BusyCursor busy;
        fb::ResultSet ignored;
        m_ctx.Data.runTyped(Memo1->toPlainText(), fb::TypedSql::Any, &ignored);
    } catch (const fb::FbError& e) {
        finished(QString());
        m_ctx.WriteRefused(e, this);
        return;
    }
    m_ctx.CommitChanges(this);
    finished(QString());
}

bool frmSql::destructionConfirmed(bool script)
{
    // Exec runs the text as one statement (a PSQL block included); a script, statement by statement.
    const QString text = Memo1->toPlainText();
    const QStringList risky = destructiveStatements(script ? fb::splitScript(text) : QStringList{text});
    if (risky.isEmpty()) return true;
    return messages::confirm(this, QStringLiteral("Ces instructions détruisent des données ou leur structure, sans "
                                                  "retour possible :\n\n") +
                                       risky.join(QLatin1Char('\n')) + QStringLiteral("\n\nLes exécuter quand même ?"));
}

void frmSql::btnSqlProcClick()
{
    if (Memo1->toPlainText().trimmed().isEmpty()) return;
    if (!destructionConfirmed(true)) return;
    started();
    std::optional<ScriptError> failed;
    {
        BusyCursor busy;
        failed = runScript(m_ctx.Data, Memo1->toPlainText());
    }
    finished(QString());
    if (failed) messages::error(this, scriptFailureText(*failed));
}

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

void frmSql::Memo1DblClick()
{
    const QString path = choosers::openFile(this, QStringLiteral("Charger un fichier"), m_ctx.rt.AppDir,
                                            QStringLiteral("Text files (*.txt);;All files (*.*)"));
    if (!path.isEmpty()) {
        QFile f(path);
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
    const fb::ResultSet rows = myQuery->result();
    std::unique_ptr<report::Report> listing = report::tableListing(QStringLiteral("Requête SQL"), rows);
    previewReport(*listing, m_ctx.settings(), this);
}

bool frmSql::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Memo1DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSql::contextMenuEvent(QContextMenuEvent* event)
{
    updateButtons();
    PopMenu->popup(event->globalPos());
}
