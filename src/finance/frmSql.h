#pragma once

#include "core/AppContext.h"
#include "platform/fb/ResultModel.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

// A statement of a script that failed or was refused: its place among the script's statements.
struct ScriptError {
    int index, count;
    QString message;
    int committed = 0;      // the statements before this one that stayed committed
    bool cancelled = false; // the user answered "Non": nothing after the last commit was kept
    long gdsCode = 0;       // the engine's code, for the log (its text may echo a password)
};
// What the user reads when a script failed or was cancelled: which statement, and what stayed.
QString scriptFailureText(const ScriptError& e);
// The questions asked before a statement changes the structure, and before rows changed are
// committed ("12 lignes seront supprimées. Valider ?"); true goes on. Unset: no question.
struct ConsoleQuestions {
    std::function<bool(const QString& statement)> schema;
    std::function<bool(const fb::Database::Changes&)> changes;
};
QString changesQuestion(const fb::Database::Changes& changes);
QString schemaQuestion(const QString& statement);
// A script file's text: UTF-8, or Windows-1252 (a file saved by a French Windows editor).
QString scriptFileText(const QByteArray& bytes);
// Runs statements one after the other, each as the engine prepares it: a change of structure is
// asked for first and committed at once (so a table created can be filled next); rows changed
// are committed, after the question, at a COMMIT, before a change of structure and at the end.
// At the first failure or "Non" what is pending is rolled back.
std::optional<ScriptError> runStatements(fb::Database& db, const QStringList& statements, const ConsoleQuestions& ask);
// A script's statements ("SET TERM" honoured), run as above.
std::optional<ScriptError> runScript(fb::Database& db, const QString& script, const ConsoleQuestions& ask = {});

// Free SQL on the year's database: a query shown in the grid ("Open"), one statement executed
// and committed ("Exec"), or a script ("SqlProc"), with the history of what was run, the times,
// and the grid saved to a spreadsheet or printed.
class frmSql : public QDialog {
    Q_OBJECT
public:
    explicit frmSql(AppContext& ctx, QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton *btnOpen, *btnExec, *btnSqlProc;
    QToolButton *btnPrior, *btnNext;
    QTableView* grdSQL;
    fb::ResultModel* myQuery;
    QMenu* PopMenu;
    QAction *Ouvrir1, *Executer1, *Processor1, *Charger1, *Sauvegarder1, *Excel1, *mnUpdateTitrePerc;

    QLabel* LCompte; // the account the statements run as

    QString panelText(int panel) const; // 0-based
    QString accountText() const;
    const QStringList& history() const { return m_history; }
    int historyCursor() const { return m_cursor; }

    void btnOpenClick();
    void btnExecClick();
    void btnSqlProcClick();
    void btnPriorClick();
    void btnNextClick();
    void Memo1DblClick();          // a text file into the editor
    void saveText();               // the editor's text into a file
    void toExcel();                // the grid's rows into a workbook
    void mnUpdateTitrePercClick(); // the grid printed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void updateButtons();
    void started();
    void finished(const QString& result);
    void remember();
    ConsoleQuestions questions();
    void run(const QStringList& statements);

    AppContext& m_ctx;
    QLabel* m_panels[5];
    QStringList m_history;
    int m_cursor = 0;
    qint64 m_start = 0;
};
