#include "admin/FrmAjoutUtilisateur.h"
#include "admin/Register.h"
#include "core/FrmAccueil.h"
#include "core/Windows.h"
#include "finance/FrmAjoutDepense.h"
#include "finance/FrmAjoutFamilleDepense.h"
#include "finance/FrmAjoutTiers.h"
#include "finance/FrmCaisse.h"
#include "finance/FrmPeriode.h"
#include "finance/Register.h"
#include "reference/FormParts.h"
#include "reference/FrmAjoutChauffeur.h"
#include "reference/FrmAjoutClient.h"
#include "reference/FrmAjoutVehicule.h"
#include "finance/FrmEncaissement.h"
#include "reference/FrmAjoutWilaya.h"
#include "reference/FrmClient.h"
#include "reference/FrmHistorique.h"
#include "reference/Register.h"
#include "rentals/FrmAjoutLocation.h"
#include "rentals/FrmAjoutReservation.h"
#include "rentals/FrmEtatVehicule.h"
#include "rentals/FrmLocation.h"
#include "rentals/FrmReservation.h"
#include "rentals/Register.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

bool isField(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           (qobject_cast<QAbstractButton*>(w) && qobject_cast<QAbstractButton*>(w)->isCheckable());
}

// Hidden itself or with a panel around it; a tab page not shown still counts (its fields are a
// click away).
bool hiddenIn(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w; p && p != window; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<const QStackedWidget*>(p->parentWidget())) return true;
    return false;
}

// What a screen reader would say wrong of the window: a field that takes the focus without a
// name, two fields with one name, a button without a name. One line each.
QStringList unnamed(QWidget* window)
{
    QStringList faults;
    QHash<QString, QString> byName;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (hiddenIn(w, window) || w->focusPolicy() == Qt::NoFocus || !w->isEnabled()) continue;
        // A combo box's own line edit is read with the combo box.
        if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a) continue;
        // What a screen reader names it by: the label related to it, else its own name; a box with no
        // label related to it is read by its value ("Terme"), which names nothing.
        QString name;
        if (qobject_cast<QComboBox*>(w)) {
            for (const auto& [label, relation] : a->relations(QAccessible::Label))
                if (label && name.isEmpty()) name = label->text(QAccessible::Name).trimmed();
        } else {
            name = a->text(QAccessible::Name).trimmed();
        }
        const QString id =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (isField(w)) {
            if (name.isEmpty())
                faults << QStringLiteral("champ sans nom : %1").arg(id);
            else if (byName.contains(name))
                faults << QStringLiteral("nom « %1 » pour %2 et %3").arg(name, byName.value(name), id);
            else
                byName.insert(name, id);
        } else if (qobject_cast<QAbstractButton*>(w) && name.isEmpty()) {
            faults << QStringLiteral("bouton sans nom : %1").arg(id);
        }
    }
    return faults;
}

// The window's unnamed fields and buttons, and whether it shows whole on a 1024×768 screen under
// a title bar and above a task bar. One line each, after the window's title.
QStringList faultsOf(QWidget* w, const QString& title)
{
    QStringList faults;
    for (const QString& f : unnamed(w))
        faults << title + " : " + f;
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    if (least.width() > 1024 || least.height() > 768 - 30 - 40)
        faults << QStringLiteral("%1 : ne tient pas sur un écran de 1024×768 (%2×%3 au moins)")
                      .arg(title)
                      .arg(least.width())
                      .arg(least.height());
    return faults;
}

// The window shown as a clerk opens it, then faultsOf() it.
QStringList shownFaults(QWidget& w, const QString& title)
{
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return {title + QStringLiteral(" : ne s'est pas montrée")};
    QCoreApplication::processEvents();
    return faultsOf(&w, title);
}

} // namespace

class TstAccessible : public QObject {
    Q_OBJECT

private slots:
    void everyFieldAndButtonHasItsOwnName()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        MessageSpy spy;
        QStringList faults;
        auto look = [&](QWidget& w, const QString& title) { faults << shownFaults(w, title); };
        {
            FrmAccueil main(home.home());
            look(main, "fenêtre principale (identification)");
            QVERIFY(logInAsManager(main));
            for (const QString& f : unnamed(&main))
                faults << "fenêtre principale : " + f;
        }
        home.ctx.EditMode = "I";
        {
            FrmAjoutClient d(home.ctx);
            look(d, "client");
        }
        {
            FrmAjoutVehicule d(home.ctx);
            look(d, "véhicule");
        }
        {
            FrmAjoutReservation d(home.ctx);
            d.prepareAdd(1, QDate::currentDate().addDays(10));
            look(d, "réservation");
        }
        {
            FrmAjoutLocation d(home.ctx);
            d.prepareAdd();
            look(d, "location");
        }
        {
            FrmAjoutDepense d(home.ctx, nullptr);
            look(d, "dépense");
        }
        {
            FrmEtatVehicule d(home.ctx, 1, condition::Moment::Return);
            look(d, "état");
        }
        {
            FrmClient list(home.ctx);
            look(list, "clients");
        }
        {
            FrmLocation list(home.ctx);
            look(list, "locations");
        }
        {
            FrmCaisse list(home.ctx);
            look(list, "bilan");
        }
        {
            FrmReservation planning(home.ctx);
            look(planning, "planning");
            // Opened at its own width on a small screen: made to fit, its last day reached by scrolling.
            fitInto(&planning, QRect(0, 0, 1024, 728));
            if (planning.frameGeometry().right() > 1023 || planning.frameGeometry().bottom() > 727)
                faults << QStringLiteral("planning : hors de l'écran (%1×%2)")
                              .arg(planning.frameGeometry().width())
                              .arg(planning.frameGeometry().height());
            planning.StGrid->scrollTo(planning.StGrid->model()->index(0, 14));
            QCoreApplication::processEvents();
            const QRect lastDay = planning.StGrid->visualRect(planning.StGrid->model()->index(0, 14));
            if (!planning.StGrid->viewport()->rect().contains(lastDay))
                faults << QStringLiteral("planning : le dernier jour ne se montre pas");
        }
        for (const QString& f : faults)
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), "fields or buttons a screen reader cannot name (listed above)");
    }

    // Every window the menus open, as the menus open it (modal, over the main window), and the
    // dialogs opened from the lists: named throughout and fitting a small screen.
    void everyWindowOfTheMenusIsNamedAndFits()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        MessageSpy spy;
        registerReferenceWindows();
        registerRentalWindows();
        registerFinanceWindows();
        registerAdminWindows();
        QStringList faults;
        const QStringList names = windows::names();
        QVERIFY(names.size() >= 18);
        home.ctx.rt.CurrentUser = QStringLiteral("MANAGER"); // the windows only the manager opens too
        for (const QString& name : names) {
            if (name == QLatin1String("Sauvegarder")) continue; // an action: a folder chooser, then the backup
            if (name == QLatin1String("VerifierJournal")) continue; // an action: its outcome in a message
            bool seen = false;
            int shownFor = 0;
            QTimer poll;
            poll.setInterval(20);
            connect(&poll, &QTimer::timeout, [&] {
                QWidget* w = QApplication::activeModalWidget();
                if (!w || !w->isVisible()) return;
                if (++shownFor < 5) return; // its first show's work (names, reading behind) done
                poll.stop();
                seen = true;
                faults << faultsOf(w, name);
                w->close();
            });
            poll.start();
            QTimer giveUp;
            giveUp.setSingleShot(true);
            connect(&giveUp, &QTimer::timeout, [&] {
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
            });
            giveUp.start(10000);
            QVERIFY(windows::open(name, home.ctx, nullptr));
            if (!seen) faults << name + " : ne s'est pas ouverte";
        }
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

        home.ctx.EditMode = "I";
        auto look = [&](QWidget& w, const QString& title) { faults << shownFaults(w, title); };
        {
            FrmAjoutWilaya d(home.ctx);
            look(d, "ville");
        }
        {
            FrmAjoutTiers d(home.ctx, nullptr);
            look(d, "tiers");
        }
        {
            FrmAjoutFamilleDepense d(home.ctx, nullptr);
            look(d, "famille de dépenses");
        }
        {
            FrmAjoutUtilisateur d(home.ctx, nullptr);
            look(d, "utilisateur");
        }
        {
            FrmAjoutChauffeur d(home.ctx, 1, [](qint64) {});
            look(d, "chauffeur");
        }
        {
            FrmHistorique d(home.ctx, 1);
            look(d, "historique");
        }
        {
            FrmPeriode d(home.ctx);
            look(d, "période");
        }
        {
            FrmEtatVehicule d(home.ctx, 2, condition::Moment::Departure);
            look(d, "état de départ");
        }
        {
            FrmEncaissement d(home.ctx, 2);
            look(d, "encaissement");
        }
        for (const QString& f : faults)
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), "windows a screen reader cannot read or a small screen cannot show (listed above)");
    }
};

QTEST_MAIN(TstAccessible)
#include "tst_accessible.moc"
