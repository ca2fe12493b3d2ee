#include "platform/widgets/DropDowns.h"
#include "platform/widgets/NumEdit.h"
#include "platform/widgets/OneStop.h"
#include "platform/Formats.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

// Amounts typed or pasted the French way read as what was meant; anything else is refused aloud.
class TstNumEdit : public QObject {
    Q_OBJECT

    static Money money(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

private slots:
    void initTestCase() { dropdowns::keepKeyedChoices(); }

    void typedAndPasted_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("value"); // the edit's value afterwards
        QTest::addColumn<QString>("shown");
        for (bool paste : {false, true}) {
            const char* how = paste ? "pasted" : "typed";
            auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s %s", how, name); };
            row("thousands and comma") << QString("1 234,56") << paste << true << QString("1234.56")
                                       << QString("1234.56");
            row("comma") << QString("0,5") << paste << true << QString("0.5") << QString("0.50");
            row("point") << QString("1234.5") << paste << true << QString("1234.5") << QString("1234.50");
            row("negative") << QString("-12") << paste << true << QString("-12") << QString("-12.00");
            if (paste) // a keyboard has no such keys
                row("no-break blanks") << QString::fromUtf8("12\u00a0345\u202f678") << paste << true
                                       << QString("12345678") << QString("12345678.00");
            row("exponent") << QString("1e5") << paste << false << QString("7") << QString("7.00");
            row("letter") << QString("12a") << paste << false << QString("7") << QString("7.00");
            row("two separators") << QString("1.234,56") << paste << false << QString("7") << QString("7.00");
            row("three decimals") << QString("0,125") << paste << false << QString("7") << QString("7.00");
            row("fourteen digits") << QString("12345678901234") << paste << false << QString("7") << QString("7.00");
        }
    }
    void typedAndPasted()
    {
        QFETCH(QString, input);
        QFETCH(bool, paste);
        QFETCH(bool, accepted);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new NumEdit(&window, 2);
        auto* other = new NumEdit(&window, 2);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setValue(money("7"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
        edit->selectAll();
        if (paste) {
            QApplication::clipboard()->setText(input);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(edit, input);
        }
        MessageSpy spy;
        QTest::keyClick(edit, Qt::Key_Tab); // leaving the edit reads it
        QCOMPARE(edit->value(), money(qPrintable(value)));
        QCOMPARE(edit->text(), shown);
        QCOMPARE(spy.shown.size(), size_t(accepted ? 0 : 1));
        if (!accepted) {
            QCOMPARE(spy.shown[0].kind, messages::Kind::Error);
            QVERIFY2(spy.texts()[0].startsWith(QString::fromUtf8("« ") + input +
                                               QString::fromUtf8(" » n'est pas un nombre")),
                     qPrintable(spy.texts()[0]));
        }
    }

    void wholeNumbersHaveNoDecimals()
    {
        QCOMPARE(parseTypedNumber("1 500", 0), Money::fromInt(1500));
        QVERIFY(!parseTypedNumber("1,5", 0));
        QCOMPARE(parseTypedNumber("", 0), Money());
    }

    // A date or time box is one Tab stop: typed in whole ("15031985" moves through its parts by
    // itself), and one Tab goes on to the next field.
    void dateAndTimeBoxesAreOneStop()
    {
        QWidget form;
        auto* date = new DateBox(&form);
        date->setDisplayFormat("dd/MM/yyyy");
        auto* time = new TimeBox(&form);
        time->setDisplayFormat("HH:mm");
        auto* next = new QLineEdit(&form);
        auto* v = new QVBoxLayout(&form);
        v->addWidget(date);
        v->addWidget(time);
        v->addWidget(next);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        date->setFocus(Qt::TabFocusReason); // as Tab brings the clerk there
        QTest::keyClicks(date, "15031985");
        QCOMPARE(date->date(), QDate(1985, 3, 15));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(time));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(next));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(time));

        // "7/9/24": the separators move on, the two-digit year is read when the box is left.
        date->setDate(QDate(2000, 1, 1));
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(date, "7/9/24");
        QTest::keyClick(date, Qt::Key_Tab);
        QCOMPARE(date->date(), QDate(2024, 9, 7));
        QCOMPARE(date->text(), QStringLiteral("07/09/2024"));

        // A typed text that is no date: the previous date comes back, with the form to type.
        MessageSpy spy;
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(date, "31/02/2024");
        QTest::keyClick(date, Qt::Key_Tab);
        QCOMPARE(date->date(), QDate(2024, 9, 7));
        QCOMPARE(spy.texts().size(), 1);
        QVERIFY(spy.texts().first().contains("« 31/02/2024 » n'est pas une date"));
        QVERIFY(spy.texts().first().contains(formats::typedDateHint()));
    }

    // An entry picked with the keys in an open list is the choice when the list is closed by a
    // click on "Enregistrer" or by Tab (which moves on); Escape and a click with no key pressed
    // leave the choice as it was.
    void dropDownKeepsTheKeyedEntry_data()
    {
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("downs");
        QTest::addColumn<int>("chosen");
        QTest::newRow("keys then click on the button") << "click" << 2 << 2;
        QTest::newRow("keys then Tab") << "tab" << 2 << 2;
        QTest::newRow("keys then Enter") << "enter" << 1 << 1;
        QTest::newRow("keys then Escape") << "escape" << 2 << 0;
        QTest::newRow("no key, click on the button") << "click" << 0 << 0;
    }
    void dropDownKeepsTheKeyedEntry()
    {
        QFETCH(QString, close);
        QFETCH(int, downs);
        QFETCH(int, chosen);
        QWidget form;
        auto* box = new QComboBox(&form);
        box->addItems({"ALGER", "ORAN", "BLIDA", "SETIF", "BATNA", "TIPAZA"});
        auto* next = new QLineEdit(&form);
        auto* save = new QPushButton(QStringLiteral("Enregistrer"), &form);
        auto* v = new QVBoxLayout(&form);
        v->addWidget(box);
        v->addWidget(next);
        v->addSpacing(400); // the open list does not reach the button
        v->addWidget(save);
        int activated = 0;
        connect(box, &QComboBox::activated, this, [&] { ++activated; });
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        box->setFocus();
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(box->view(), Qt::Key_Down);
        QCoreApplication::processEvents();
        // A click elsewhere goes first to the open list, which closes.
        if (close == "click")
            QTest::mouseClick(box->view()->window(), Qt::LeftButton, {},
                              box->view()->window()->mapFromGlobal(save->mapToGlobal(save->rect().center())));
        else if (close == "tab") QTest::keyClick(box->view(), Qt::Key_Tab);
        else if (close == "enter") QTest::keyClick(box->view(), Qt::Key_Return);
        else QTest::keyClick(box->view(), Qt::Key_Escape);
        QTRY_VERIFY(!box->view()->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(box->currentIndex(), chosen);
        QCOMPARE(activated, chosen == 0 ? 0 : 1);
        if (close == "tab") QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(next));
    }

    // Qt's own file dialog speaks French, its type column included.
    void qtDialogsInFrench()
    {
        formats::applyToApplication();
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Voir dans :"));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Sauvegardes"));
        QFileSystemModel model;
        QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
        model.setRootPath(dir.path());
        QVERIFY(loaded.wait());
        QCOMPARE(model.type(model.index(dir.filePath("Sauvegardes"))), QStringLiteral("Dossier"));
    }
};

QTEST_MAIN(TstNumEdit)
#include "tst_numedit.moc"
