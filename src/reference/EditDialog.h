#pragma once

#include "core/AppContext.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLineEdit;
class QTabWidget;

// The edit dialog of one kind of record: Save runs the checks, then the insert or the update
// and the commit, then closes; Cancel closes without writing. A refusal keeps the dialog open
// with what was typed.
class EditDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Insert, Update, None };

    EditDialog(AppContext& ctx, QWidget* parent = nullptr);

    // The save of the dialog's OK button.
    void BtnSaveClick();

    QTabWidget* pages = nullptr; // the dialog's tab pages, when it has some

protected:
    struct Mandatory {
        QWidget* field;
        QString message;
        int page = -1;                      // tab page holding the field
        std::function<bool()> missing = {}; // default: the edit's trimmed text is empty
    };
    // Which write the save does: by the dialog's caption or by the shared edit-mode flag.
    virtual Mode mode() const;
    // The name field, trimmed before the checks (may be null).
    virtual QLineEdit* nameField() const { return nullptr; }
    virtual std::vector<Mandatory> mandatoryFields() const { return {}; }
    // The name as it was loaded (empty when adding); the uniqueness query with its parameter
    // named after the field, and its message. No query: no check.
    virtual QString loadedName() const { return {}; }
    // Whether two names that differ only by case or accents are one (names of people and things);
    // false where the database compares exactly (user identifiers).
    virtual bool namesIgnoreCase() const { return true; }
    virtual QString uniquenessSql() const { return {}; }
    virtual QString uniquenessParam() const { return {}; }
    virtual QString duplicateMessage() const { return {}; }
    // The row's own key (column and value): a modified row whose name changed is never a duplicate
    // of itself by the database's comparison of names (which may hold "Œ" equal to "OE").
    virtual QString ownKeyColumn() const { return {}; }
    virtual qint64 ownKey() const { return 0; }
    // Checks of the dialog's own, after the mandatory fields: false refuses (the check has said
    // why and put the focus, with `refuse`).
    virtual bool validate() { return true; }
    // A duplicate name: refused (towns), or a question whether to go on (customers).
    virtual bool duplicateAsks() const { return false; }
    // After a duplicate name was refused (a dialog may put the former name back).
    virtual void duplicateRefused() {}
    // Runs the statements (they may throw fb::FbError); the base commits.
    virtual void insertRecord() = 0;
    virtual void updateRecord() = 0;
    // After a committed write (the list window refreshes and finds the record); by default
    // both kinds of write end in afterSave.
    virtual void afterUpdate() { afterSave(); }
    virtual void afterInsert() { afterSave(); }
    virtual void afterSave() {}
    // Runs the UPDATE of the record being changed; when it touches no row (the record was
    // deleted on another workstation meanwhile) it throws, so nothing is claimed saved.
    void updateExisting(const QString& sql, const fb::Params& params);
    // Ends a refused save: the field's page comes to the front and the field takes the focus.
    void refuse(QWidget* field, int page = -1);
    // Escape cancels every dialog; Enter saves only where the dialog says so (towns).
    void keyPressEvent(QKeyEvent* event) override;
    bool m_enterSaves = false;

    AppContext& m_ctx;
};
