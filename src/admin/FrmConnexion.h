#pragma once

#include <QDialog>

class AppContext;
namespace fb {
class Database;
}
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// Where the year's database is: on this workstation ("Local") or on another machine ("Distant",
// by its IPv4 address), in which folder, for which year. "Tester" checks the address and makes a
// trial connection; OK connects to the new database first and puts it in place only when that
// worked, then writes the settings.
class FrmConnexion : public QDialog {
    Q_OBJECT
public:
    FrmConnexion(AppContext& ctx, QWidget* parent = nullptr);

    QComboBox *cmbServer, *CmbAnnee;
    QLineEdit *edAdrIP, *edPath;
    QToolButton* btnPath;
    QPushButton *btnConnect, *btnOk, *btCancel;

    void btnConnectClick();
    void btnOkClick();

    // "192.168.1.10" or "192.168.1.10/3051": the address and the port (`defaultPort` when none is
    // given); false for anything else (host names included).
    static bool parseAddress(const QString& text, quint32* address, int* port, int defaultPort = 3050);
    // The year file as this workstation reaches it, spelt "Base_<année>.FDB" (or `prefix`).
    QString connectionString(const QString& prefix = QStringLiteral("Base_")) const;
    // The year to open: the one typed for MANAGER, else the open year.
    QString year() const;
    // Attaches `db` to the chosen year file, and tells which connection string reached it (a
    // Distant workstation also tries the "BASE_" spelling of older files). Gives whether it went
    // through this machine's server; throws the first refusal.
    bool attachYear(fb::Database& db, QString* connection);

private:
    void cmbServerCloseUp();
    void btnPathClick();
    QString folder() const;
    bool distant() const;

    AppContext& m_ctx;
};
