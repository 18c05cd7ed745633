/*
 * Checks when the language picker of the start window appears, what it preselects and what it
 * stores. A Rig holds the settings that outlive a picker, so several pickers made from one Rig act
 * like successive program starts. Setting the visible property makes the picker either show itself
 * or apply the stored language and emit closed at once. Confirming stores the language in
 * BallotixSettings and the build marker under the key "language" in the user's QSettings. Applying
 * a language changes the default locale of the process, so cleanup() puts English back.
 */
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "shell/startwindow/selectlanguage.h"
#include "shell/startwindow/splash.h"
#include "support/workingfolder.h"

#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Runs once per system locale (see CMakeLists.txt): LC_ALL chooses the
// system's locale, BALLOTIX_TEST_SYSTEM_LANGUAGE the language expected of it.
class TestSelectLanguage : public QObject
{
    Q_OBJECT

    struct Rig
    {
        // The two objects are made in the body, after all members exist: the settings take the
        // address of variables, and the QSettings file needs the path of userDir. An explicit ini
        // file keeps the test away from the real user settings.
        Rig()
        {
            settings = std::make_unique<BallotixSettings>(&variables);
            user = std::make_unique<QSettings>(userDir.filePath(QStringLiteral("user.ini")),
                                               QSettings::IniFormat);
        }
        // Makes a new window over the same stored state. The picker gets plain pointers into the
        // Rig, so it must be destroyed before the Rig; the cases ensure this by declaring it
        // later.
        std::unique_ptr<SelectLanguage> picker(Splash *splash = nullptr)
        {
            return std::make_unique<SelectLanguage>(qApp, user.get(), settings.get(), &variables, splash);
        }

        // Members are destroyed in reverse order. The settings objects therefore go before
        // variables and userDir, which they depend on, and the working folder goes last.
        WorkingFolder folder;
        QTemporaryDir userDir;
        BallotixVariables variables;
        std::unique_ptr<BallotixSettings> settings;
        std::unique_ptr<QSettings> user;
    };

    QString expectedSystemLanguage() const
    {
        return QString::fromLocal8Bit(qgetenv("BALLOTIX_TEST_SYSTEM_LANGUAGE"));
    }

private slots:
    void initTestCase()
    {
        WorkingFolder::quietDebugLog();
        // Without the variable the expectation would be an empty string. Failing here stops the
        // whole run before the cases compare against it.
        QVERIFY(!expectedSystemLanguage().isEmpty());
    }
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Must run first: only the run's first show request dismisses the splash.
    void firstRunPreselectsTheSystemLanguage()
    {
        Rig rig;
        const QString expected = expectedSystemLanguage();
        Splash splash(&rig.variables, QPixmap(QStringLiteral(":/resources/Icons/splash_screen.png")), 'T');
        splash.displaySplash();
        QVERIFY(splash.isVisible());
        // The picker is given the splash so that its first appearance can hide it; the other cases
        // pass none.
        auto picker = rig.picker(&splash);
        QCOMPARE(picker->windowTitle(), rig.variables.productName + QStringLiteral(" 7.28.0"));
        QCOMPARE(picker->buildMarker(), QStringLiteral("build133"));
        QCOMPARE(picker->languageBox()->count(), 2);
        QSignalSpy closed(picker.get(), &SelectLanguage::closed);
        // Written through the meta-object property and not by calling show(). The request is
        // handled before the call returns, so its outcome can be checked on the next lines.
        picker->setProperty("visible", true);
        QVERIFY(picker->isVisible());
        QVERIFY(!splash.isVisible());
        // Only the start of the message is compared, as the time that follows differs from run to
        // run.
        QVERIFY(readFile(QStringLiteral("errorlog.txt"))
                    .contains("Debug: SelectLanguage::showEvent(): first time entered at "));
        // The user settings and the language setting are both still empty, so the selection can
        // come only from the system's locale.
        QCOMPARE(picker->languageBox()->currentText(), expected);

        picker->okButton()->click();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!picker->isVisible());
        // Despite its name, the key "language" holds the build marker. The chosen language is kept
        // by BallotixSettings, checked on the next line.
        QCOMPARE(rig.user->value(QStringLiteral("language")).toString(), QStringLiteral("build133"));
        QCOMPARE(rig.settings->getLanguage(), expected);
        // Confirming the first choice turns the selection at every start off.
        QVERIFY(!rig.settings->getShowLanguageSelection());
        const bool portuguese = expected == QLatin1String("Portuguese");
        QCOMPARE(QLocale().name(), portuguese ? QStringLiteral("pt_BR") : QStringLiteral("en_US"));
        // Looks up a text from one of Qt's own dialogs, which shows that the translation of the Qt
        // library was installed along with the locale change.
        QCOMPARE(QCoreApplication::translate("QProgressDialog", "Cancel"),
                 portuguese ? QStringLiteral("Cancelar") : QStringLiteral("Cancel"));
    }

    void sameBuildAppliesWithoutShowing()
    {
        Rig rig;
        // The stored marker equals the picker's own buildMarker(), so no new question is due.
        rig.user->setValue(QStringLiteral("language"), QStringLiteral("build133"));
        rig.settings->setLanguage(QStringLiteral("Portuguese"));
        auto picker = rig.picker();
        QSignalSpy closed(picker.get(), &SelectLanguage::closed);
        picker->setProperty("visible", true);
        QVERIFY(!picker->isVisible());
        // The signal is emitted although the window was not shown, so whoever waits for closed can
        // go on in both cases.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
        QCOMPARE(QCoreApplication::translate("QProgressDialog", "Cancel"), QStringLiteral("Cancelar"));
    }

    void shownAgainWhenItMustBe_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("everyStart");
        QTest::newRow("new build") << "build132" << false;
        QTest::newRow("every start") << "build133" << true;
    }
    void shownAgainWhenItMustBe()
    {
        QFETCH(QString, marker);
        QFETCH(bool, everyStart);
        Rig rig;
        rig.user->setValue(QStringLiteral("language"), marker);
        rig.settings->setLanguage(QStringLiteral("Portuguese"));
        rig.settings->setShowLanguageSelection(everyStart);
        // Two starts over the same stored state. For a new build the first round sees build132,
        // shows the picker and stores build133; the second round then finds a match and stays
        // hidden. With the every-start setting on, both rounds show it.
        for (int start = 0; start < 2; ++start) {
            // Created inside the loop, so each round has a new picker and the previous one is
            // already gone.
            auto picker = rig.picker();
            QSignalSpy closed(picker.get(), &SelectLanguage::closed);
            picker->setProperty("visible", true);
            if (start == 1 && !everyStart) {
                // Confirmed once: the new build's marker is stored.
                QVERIFY(!picker->isVisible());
                QCOMPARE(closed.count(), 1);
                continue;
            }
            QVERIFY(picker->isVisible());
            // A language that was stored earlier wins over the system's language as the
            // preselected entry.
            QCOMPARE(picker->languageBox()->currentText(), QStringLiteral("Portuguese"));
            QVERIFY(picker->clickOkButton());
            QCOMPARE(closed.count(), 1);
            QCOMPARE(rig.user->value(QStringLiteral("language")).toString(), QStringLiteral("build133"));
            // Not a first choice: the every-start setting stays as it was.
            QCOMPARE(rig.settings->getShowLanguageSelection(), everyStart);
        }
    }

    void returnPressesOk_data()
    {
        // Key and modifiers travel as plain ints and are cast back at the key click.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // The Enter key of the keypad is another key code and carries KeypadModifier, so a check
        // for Return without modifiers would miss it.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    // On a first start the focus is in the language box; the key reaches
    // the window from there and confirms the choice shown.
    void returnPressesOk()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Rig rig;
        auto picker = rig.picker();
        QSignalSpy closed(picker.get(), &SelectLanguage::closed);
        picker->setProperty("visible", true);
        QVERIFY(picker->isVisible());
        // Chosen in the box without confirming. Should the name be missing, findText() gives -1,
        // which clears the selection, and the language check below fails.
        picker->languageBox()->setCurrentIndex(picker->languageBox()->findText(QStringLiteral("Portuguese")));
        QTest::keyClick(picker->languageBox(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Exactly one signal: the key must not be handled once by the box and a second time by the
        // window.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!picker->isVisible());
        QCOMPARE(rig.settings->getLanguage(), QStringLiteral("Portuguese"));
        QCOMPARE(rig.user->value(QStringLiteral("language")).toString(), QStringLiteral("build133"));
    }

    void closingByTheTitleBarStoresNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("title bar") << false;
        QTest::newRow("Escape in the language box") << true;
    }
    // Escape closes the picker as its title bar does: start-up goes on with
    // nothing chosen.
    void closingByTheTitleBarStoresNothing()
    {
        QFETCH(bool, escape);
        Rig rig;
        auto picker = rig.picker();
        QSignalSpy closed(picker.get(), &SelectLanguage::closed);
        picker->setProperty("visible", true);
        QVERIFY(picker->isVisible());
        if (escape)
            QTest::keyClick(picker->languageBox(), Qt::Key_Escape);
        else
            QVERIFY(picker->close());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!picker->isVisible());
        // Tests for the key itself and not for an empty value. With no marker and no language
        // stored, the next start is again a first start.
        QVERIFY(!rig.user->contains(QStringLiteral("language")));
        QVERIFY(rig.settings->getLanguage().isEmpty());
    }

    void systemLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::newRow("en_US") << "en_US"
                               << "English";
        QTest::newRow("pt_BR") << "pt_BR"
                               << "Portuguese";
        // European Portuguese gets English: the match is on pt_BR, not on the language part alone.
        QTest::newRow("pt_PT") << "pt_PT"
                               << "English";
        QTest::newRow("de_DE") << "de_DE"
                               << "English";
    }
    void systemLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        // A static function of the locale name, so all four rows can run whatever locale the
        // process was started with.
        QCOMPARE(SelectLanguage::systemLanguageFor(locale), language);
    }

    void emptySettingFollowsTheSystem()
    {
        Rig rig;
        auto picker = rig.picker();
        QCOMPARE(picker->systemLanguage(), expectedSystemLanguage());
        // Applies the language without showing the picker, falling back to systemLanguage()
        // because the setting is empty.
        QVERIFY(picker->setupLocaleFromSettings());
        QCOMPARE(QLocale().name(), expectedSystemLanguage() == QLatin1String("Portuguese")
                                       ? QStringLiteral("pt_BR")
                                       : QStringLiteral("en_US"));
        // Nothing is stored by applying.
        QVERIFY(rig.settings->getLanguage().isEmpty());
        QVERIFY(!rig.user->contains(QStringLiteral("language")));
    }

    void translationResources()
    {
        for (const char *name : {"BallotixLite_en.qm", "BallotixLite_pt_BR.qm", "qt_pt.qm",
                                 "translations/BallotixLite_en_US.qm", "translations/BallotixLite_es.qm",
                                 "translations/BallotixLite_fr.qm", "translations/BallotixLite_fr_CA.qm"})
            QVERIFY2(QFile::exists(SelectLanguage::translationFolder + QLatin1String(name)), name);
        QTranslator english;
        // QTranslator::load() also tries shortened names when the full one is absent, so
        // BallotixLite_en_US can be served by BallotixLite_en.qm.
        QVERIFY(english.load(QStringLiteral("BallotixLite_en_US"), SelectLanguage::translationFolder));
        // The file loads but holds no messages, so the English source texts remain in use.
        QVERIFY(english.isEmpty());
    }
};

// The application object created here is the qApp that the pickers receive.
QTEST_MAIN(TestSelectLanguage)
#include "tst_selectlanguage.moc"
