#include "admin/FrmAjoutUtilisateur.h"
#include "admin/FrmUtilisateur.h"
#include "core/Login.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Types into the next user dialog and saves; a refused save leaves it, cancelled.
void saveUser(const QString& ident, const QString& name, const QString& password, bool clearIdent = true)
{
    onNextModal<FrmAjoutUtilisateur>([=](FrmAjoutUtilisateur* d) {
        if (clearIdent && !d->Edident->isReadOnly()) d->Edident->clear();
        QTest::keyClicks(d->Edident, ident);
        d->Ednom->clear();
        QTest::keyClicks(d->Ednom, name);
        QTest::keyClicks(d->Edpw, password);
        d->BitBtn2->click();
        if (d->isVisible()) d->reject();
    });
}

} // namespace

class TstUsers : public QObject {
    Q_OBJECT
private slots:
    void accountsAreAddedChangedAndRetired()
    {
        FreshHome home;
        MessageSpy spy;
        FrmUtilisateur w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.panelText(0), QStringLiteral("1 Utilisateur(s)"));

        // A 25-character password with blanks at both ends: kept exactly as typed.
        const QString password = QStringLiteral("  mot de passe de 25 car ");
        QCOMPARE(password.size(), 25);
        saveUser("ALI", "BENALI", password);
        w.addButton->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(w.current("ID_USER").toInt(), 2); // the first account added
        QVERIFY(checkLogin(home.ctx, "ALI", password).accepted);
        QVERIFY(!checkLogin(home.ctx, "ALI", password.trimmed()).accepted);

        // Identifiers are compared exactly: "ali" is another one, "ALI" again is refused.
        saveUser("ali", "", "x");
        w.addButton->click();
        QVERIFY(spy.shown.empty());
        saveUser("ALI", "", "y");
        w.addButton->click();
        QCOMPARE(spy.texts(), QStringList{"Cet identifiant existe déja !"});
        spy.clear();
        QCOMPARE(w.panelText(0), QStringLiteral("3 Utilisateur(s)"));
        saveUser("   ", "", "");
        w.addButton->click();
        QCOMPARE(spy.texts(), QStringList{"Saisir l'identifiant SVP!"});
        spy.clear();

        // A change of names without a password keeps the password.
        w.grid->selectRow(columnTexts(w, 1).indexOf("ALI"));
        onNextModal<FrmAjoutUtilisateur>([](FrmAjoutUtilisateur* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Modification"));
            QVERIFY(d->Edpw->text().isEmpty());
            d->Ednom->setText("BEN ALI");
            d->BitBtn2->click();
        });
        w.updateButton->click();
        QCOMPARE(columnTexts(w, 2).at(w.currentRow()), QStringLiteral("BEN ALI"));
        QVERIFY(checkLogin(home.ctx, "ALI", password).accepted);

        // MANAGER: no menu, its identifier read-only; its names and password may change.
        w.grid->selectRow(0);
        QVERIFY(!w.PopupMenu1Popup());
        onNextModal<FrmAjoutUtilisateur>([](FrmAjoutUtilisateur* d) {
            QVERIFY(d->Edident->isReadOnly());
            d->Ednom->setText("GERANT");
            d->BitBtn2->click();
        });
        w.updateButton->click();
        QCOMPARE(columnTexts(w, 1).first(), QStringLiteral("MANAGER"));
        QCOMPARE(columnTexts(w, 2).first(), QStringLiteral("GERANT"));
        w.Activer1Click(); // never on user 1
        QCOMPARE(columnTexts(w, 4).first(), QStringLiteral("Actif"));

        // Deactivated: red, out of the login list, refused at login; and back.
        w.grid->selectRow(columnTexts(w, 1).indexOf("ALI"));
        QVERIFY(w.PopupMenu1Popup());
        QCOMPARE(w.Activer1->text(), QStringLiteral("Désactiver"));
        w.Activer1->trigger();
        QCOMPARE(w.current("ETAT").toString(), QStringLiteral("Inactif"));
        {
            // Its row is written in red (the selection moved off it, so its own colours show).
            const int row = w.currentRow();
            w.grid->selectRow(0);
            const QImage shot = w.grid->viewport()->grab().toImage();
            const QRect r = w.grid->visualRect(w.model->index(row, 1));
            bool red = false;
            for (int x = r.left(); x < r.right() && !red; ++x)
                for (int y = r.top(); y < r.bottom() && !red; ++y) {
                    const QColor c = shot.pixelColor(x, y);
                    red = c.red() > 180 && c.green() < 90 && c.blue() < 90;
                }
            QVERIFY(red);
            w.grid->selectRow(row);
        }
        QVERIFY(!activeUsers(home.ctx).contains("ALI"));
        QVERIFY(!checkLogin(home.ctx, "ALI", password).accepted);
        QVERIFY(w.PopupMenu1Popup());
        QCOMPARE(w.Activer1->text(), QStringLiteral("Activer"));
        w.Activer1->trigger();
        QVERIFY(checkLogin(home.ctx, "ALI", password).accepted);

        // Accounts are never deleted.
        w.deleteButton->click();
        QCOMPARE(spy.shown.size(), size_t(1));
        QCOMPARE(w.panelText(0), QStringLiteral("3 Utilisateur(s)"));
    }
};

QTEST_MAIN(TstUsers)
#include "tst_users.moc"
