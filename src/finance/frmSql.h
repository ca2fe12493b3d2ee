#pragma once

#include "core/AppContext.h"
#include "platform/fb/ResultModel.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

// A failed statement of a script: its place among the script's statements.
struct ScriptError {
    int index, count;
    QString message;
    int committed = 0; // the statements before this one that stayed committed (a DDL, a COMMIT)
};
// What the user reads when a script failed: which statement, and what stayed.
QString scriptFailureText(const ScriptError& e);
// The statements of `sql` that destroy without a way back: DROP, and DELETE or UPDATE without
// WHERE.
QStringList destructiveStatements(const QStringList& statements);
// A script file's text: UTF-8, or Windows-1252 (a file saved by a French Windows editor).
QString scriptFileText(const QByteArray& bytes);
// Runs a script's statements one after the other, as typed ("SET TERM" honoured), committing
// after each statement that changes the database's structure (so a table created can be filled
// next) and at the end. At the first failure what is pending is rolled back and the failure
// returned; COMMIT and ROLLBACK lines act on the connection's transaction.
std::optional<ScriptError> runScript(fb::Database& db, const QString& script);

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
    // Asks first (default "Non") when the text holds statements that destroy.
    bool destructionConfirmed(bool script);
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

    AppContext& m_ctx;
    QLabel* m_panels[5];
    QStringList m_history;
    int m_cursor = 0;
    qint64 m_start = 0;
};
