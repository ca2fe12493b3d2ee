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
    int i = 0;
    try {
        for (; i < statements.size(); ++i) {
            const QString& s = statements[i];
            if (commit.match(s).hasMatch()) {
                db.commit();
                continue;
            }
            if (rollback.match(s).hasMatch()) {
                db.rollback();
                continue;
            }
            fb::ResultSet ignored;
            db.runTyped(s, fb::TypedSql::Any, &ignored);
            if (ddl.match(s).hasMatch()) db.commit();
        }
        db.commit();
    } catch (const fb::FbError& e) {
        try {
            db.rollback();
        } catch (const fb::FbError&) {
        }
        return ScriptError{i + 1, int(statements.size()), e.text()};
    }
    return std::nullopt;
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
            messages::error(this, databaseErrorMessage(e));
            return;
        }
    }
    finished(result);
}

void frmSql::btnExecClick()
{
    if (Memo1->toPlainText().trimmed().isEmpty()) return;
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

void frmSql::btnSqlProcClick()
{
    if (Memo1->toPlainText().trimmed().isEmpty()) return;
    started();
    std::optional<ScriptError> failed;
    {
        BusyCursor busy;
        failed = runScript(m_ctx.Data, Memo1->toPlainText());
    }
    finished(QString());
    if (failed)
        messages::error(this, QStringLiteral("Instruction %1 sur %2 : le script a été annulé, rien n'a été "
                                             "enregistré depuis la dernière validation.\n\n")
                                      .arg(failed->index)
                                      .arg(failed->count) +
                                  failed->message);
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
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text;
        bool ok = f.size() <= 16 * 1024 * 1024 && f.open(QIODevice::ReadOnly);
        if (ok) {
            text = utf8.decode(f.readAll());
            ok = !utf8.hasError();
        }
        if (ok)
            Memo1->setPlainText(text);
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
