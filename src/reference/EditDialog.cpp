/*
 * Runs the save of an edit dialog as one fixed sequence, into which derived dialogs plug their
 * fields, queries and statements through virtual methods. The name is trimmed first, then come the
 * mandatory fields, validate(), the duplicate lookup, the write with its commit, and the
 * after-save hook. A refusal or a database error returns before accept(), so the dialog stays
 * open.
 */
#include "EditDialog.h"

#include "core/DbErrors.h"
#include "core/Helpers.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/TabOrder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

EditDialog::EditDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    taborder::arrangeWhenShown(this);
}

// The flag is read at each call, so its value at the moment of saving decides. A value other than
// "I" or "U" gives None, for which BtnSaveClick writes nothing and still closes.
EditDialog::Mode EditDialog::mode() const
{
    if (m_ctx.EditMode == QLatin1String("I")) return Mode::Insert;
    if (m_ctx.EditMode == QLatin1String("U")) return Mode::Update;
    return Mode::None;
}

void EditDialog::keyPressEvent(QKeyEvent* event)
{
    // Swallowed here because QDialog would otherwise click the default button on Enter.
    if (!m_enterSaves && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void EditDialog::updateExisting(const QString& sql, const fb::Params& params)
{
    // Zero means that no row was touched; the throw lands in BtnSaveClick's catch.
    if (m_ctx.Data.execute(sql, params) == 0)
        throw fb::FbError(QStringLiteral("Cet enregistrement n'existe plus : il a été supprimé sur un autre poste. "
                                         "Rien n'a été enregistré."));
}

void EditDialog::refuse(QWidget* field, int page)
{
    // The page comes first, since a field on a hidden page cannot show the focus; -1 leaves the
    // tabs alone.
    if (pages && page >= 0) pages->setCurrentIndex(page);
    if (field) field->setFocus();
}

void EditDialog::BtnSaveClick()
{
    if (QLineEdit* name = nameField()) name->setText(name->text().trimmed());

    for (const Mandatory& m : mandatoryFields()) {
        const auto* edit = qobject_cast<QLineEdit*>(m.field);
        // A field that is not a QLineEdit needs its own `missing` test, or it counts as filled.
        const bool missing = m.missing ? m.missing() : (edit && edit->text().trimmed().isEmpty());
        if (!missing) continue;
        messages::information(this, m.message);
        refuse(m.field, m.page);
        return;
    }
    if (!validate()) return;

    try {
        QLineEdit* name = nameField();
        // The record itself is never a duplicate: a name left as it was (even with another case or
        // accents) is not looked up, and a changed one is looked up among the other rows (by key).
        const bool byKey = mode() == Mode::Update && !ownKeyColumn().isEmpty();
        const bool ownName = name && (namesIgnoreCase() ? sameName(name->text(), loadedName())
                                                        : name->text() == loadedName());
        if (name && !uniquenessSql().isEmpty() && !ownName) {
            QString sql = uniquenessSql();
            fb::Params params{{uniquenessParam(), name->text()}};
            if (byKey) {
                // Appended as text, so uniquenessSql() must end inside its WHERE clause.
                sql += QStringLiteral(" AND %1 <> :OWN_KEY").arg(ownKeyColumn()); // a column named in code
                params.emplace_back(QStringLiteral("OWN_KEY"), ownKey());
            }
            const fb::ResultSet same = m_ctx.Data.select(sql, params);
            if (!same.isEmpty()) {
                // Without duplicateAsks() goOn stays false: the message is shown and the save
                // ends.
                const bool goOn = duplicateAsks() && messages::confirm(this, duplicateMessage());
                if (!duplicateAsks()) messages::information(this, duplicateMessage());
                if (!goOn) {
                    duplicateRefused();
                    refuse(name, 0);
                    return;
                }
            }
        }
        switch (mode()) {
        case Mode::Insert: {
            BusyCursor cursor;
            insertRecord();
            if (!m_ctx.CommitChanges(this)) return; // restored: the dialog stays open with what was typed
            afterInsert();
            break;
        }
        case Mode::Update: {
            BusyCursor cursor;
            updateRecord();
            if (!m_ctx.CommitChanges(this)) return;
            afterUpdate();
            break;
        }
        case Mode::None:
            break;
        }
    } catch (const fb::FbError& e) {
        // Nothing of a failed save stays: the dialog stays open with what was typed.
        m_ctx.WriteRefused(e, this);
        return;
    }
    accept();
}
