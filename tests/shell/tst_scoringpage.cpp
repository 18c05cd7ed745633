/*
 * Checks how the Scoring page of the settings dialog shows, accepts and stores points,
 * requirements and the session maximum. The cases build a SettingsRig, most of them from course
 * configuration lines, look widgets up by object name and change them. After saveClicked() the
 * result is read from the settings object, from the written configuration, or from both. The _data
 * functions supply the rows for the function of the same name. The default locale is state shared
 * by the whole process, so it is reset around each row.
 */
#include "settingsfixture.h"
#include "shell/settings/resultspage.h"
#include "shell/settings/scoringpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// Locale-dependent: each case sets the default locale it needs and the
// cleanup puts English back.
class TestScoringPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }
    // Qt Test calls init() before and cleanup() after each data row. Resetting here as well means
    // that the first case does not start with the locale of the machine.
    void init() { cleanup(); }
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void numbersFollowTheDefaultLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        // The column is a float, so the rows need the f suffix: QFETCH demands the exact type of
        // the column. 3.75 has an exact float form, which lets the saved value be compared
        // directly.
        QTest::addColumn<float>("saved");
        QTest::addColumn<QString>("large");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "2.50"
                               << "3.75" << 3.75f << "1,000.00";
        QTest::newRow("pt_BR") << QLocale(QLocale::Portuguese, QLocale::Brazil) << "2,50"
                               << "3,75" << 3.75f << "1.000,00";
    }
    void numbersFollowTheDefaultLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(float, saved);
        QFETCH(QString, large);
        // Set before the rig is built, because a widget takes the default locale at construction.
        // Changed later, the fields could still format numbers the English way.
        QLocale::setDefault(locale);
        // The configuration is written with a decimal point in both rows; only the display follows
        // the locale. Under pt_BR the stored 2.5 appears as 2,50 and 1000 as 1.000,00.
        SettingsRig rig("\"ParticipationPoints\",\"2.5\"\n\"PerformanceCorrectChoice\",\"1000\"\n");
        rig.dialog->displaySettingsWindow();
        auto *points = rig.find<QLineEdit>(QStringLiteral("ParticipationPoints"));
        QCOMPARE(points->text(), shown);
        QCOMPARE(rig.find<QLineEdit>(QStringLiteral("PerformanceScore"))->text(), large);
        // Emptied first, so that the keys make up the whole text. Key clicks pass through the
        // field's input checks one character at a time, which setText() would bypass.
        points->clear();
        QTest::keyClicks(points, typed);
        QCOMPARE(points->text(), typed);
        rig.dialog->saveClicked();
        QCOMPARE(rig.settings->getParticipationPoints(), saved);
        // This field was not edited, yet Save reads it back from its text. The group separator has
        // to be understood: 1.000,00 must give 1000 and not 1.
        QCOMPARE(rig.settings->getPerformanceCorrectChoice(), 1000.0f);
    }

    void noThirdDecimal_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("participation") << "ParticipationPoints";
        QTest::newRow("responding") << "PerformanceParticipation";
        QTest::newRow("correct") << "PerformanceScore";
        QTest::newRow("maximum") << "MaxPoints";
    }
    void noThirdDecimal()
    {
        QFETCH(QString, field);
        // The Max mode enables the MaxPoints field, which the last row types into. A disabled
        // field would take no keys.
        SettingsRig rig("\"SessionPoints\",\"Max\"\n");
        rig.dialog->displaySettingsWindow();
        auto *edit = rig.find<QLineEdit>(field);
        QVERIFY(edit->isEnabled());
        edit->clear();
        // The characters arrive one by one: 12.34 is accepted and the final 5 is refused, so the
        // text is cut and not rounded.
        QTest::keyClicks(edit, QStringLiteral("12.345"));
        QCOMPARE(edit->text(), QStringLiteral("12.34"));
    }

    void requirementMapping_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // An index into the combo box, while the columns stored and written hold the number kept
        // in the configuration. The two orders differ: indexes 0, 1, 2, 3 and 4 are written as 3,
        // 0, 1, 2 and 4.
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("3 shows 100%, all but one writes 0") << "3"
                                                            << "100% of questions" << 1 << "0";
        QTest::newRow("0 shows all but one") << "0"
                                             << "all but one question" << 2 << "1";
        QTest::newRow("1 shows 75%") << "1"
                                     << "at least 75% of the questions" << 3 << "2";
        QTest::newRow("2 shows 50%") << "2"
                                     << "at least 50% of the questions" << 4 << "4";
        QTest::newRow("4 shows one question") << "4"
                                              << "at least one question" << 0 << "3";
        // 7 matches no entry, so the first one is shown. Choosing index 0 changes nothing on
        // screen, but Save still replaces the 7 with 3.
        QTest::newRow("7 shows 100%") << "7"
                                      << "100% of questions" << 0 << "3";
    }
    void requirementMapping()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(int, chosen);
        QFETCH(QString, written);
        SettingsRig rig(QByteArray("\"ParticipationRequirement\",\"") + stored.toLatin1() + "\"\n");
        rig.dialog->displaySettingsWindow();
        auto *requirement = rig.find<QComboBox>(QStringLiteral("MinAnswer"));
        QCOMPARE(requirement->currentText(), shown);
        requirement->setCurrentIndex(chosen);
        rig.dialog->saveClicked();
        // The closing quote is part of the search, so a longer number that merely begins with the
        // expected digit does not match.
        QVERIFY(
            rig.config().contains(QByteArray("\"ParticipationRequirement\",\"") + written.toLatin1() + '"'));
    }

    void emptyPointsAreZero()
    {
        SettingsRig rig("\"ParticipationPoints\",\"2\"\n\"PerformanceAnyChoice\",\"1\"\n");
        rig.dialog->displaySettingsWindow();
        // Both fields start with nonzero values, so a Save that skipped empty text would leave 2
        // and 1 behind and fail below.
        rig.find<QLineEdit>(QStringLiteral("ParticipationPoints"))->clear();
        rig.find<QLineEdit>(QStringLiteral("PerformanceParticipation"))->clear();
        rig.dialog->saveClicked();
        QCOMPARE(rig.settings->getParticipationPoints(), 0.0f);
        QCOMPARE(rig.settings->getPerformanceAnyChoice(), 0.0f);
    }

    // With the cap on, a maximum below one point would take every
    // performance point of a session away.
    void maximumRule_data()
    {
        QTest::addColumn<bool>("limit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("saved");
        QTest::addColumn<QString>("mode");
        QTest::newRow("on, 7.5") << true << "7.5" << 7.5f << "Max";
        // An empty or too small maximum is not stored while the cap is on: the 12 from the
        // configuration survives and Save still completes.
        QTest::newRow("on, emptied keeps 12") << true << "" << 12.0f << "Max";
        QTest::newRow("on, 0.5 keeps 12") << true << "0.5" << 12.0f << "Max";
        QTest::newRow("off, 7.5 still stored") << false << "7.5" << 7.5f << "Sum";
        QTest::newRow("off, untouched keeps 12") << false << "12.00" << 12.0f << "Sum";
    }
    void maximumRule()
    {
        QFETCH(bool, limit);
        QFETCH(QString, typed);
        QFETCH(float, saved);
        QFETCH(QString, mode);
        SettingsRig rig("\"SessionPoints\",\"Max\"\n\"PerformanceMaxPoints\",\"12\"\n");
        rig.dialog->displaySettingsWindow();
        auto *limitBox = rig.find<QCheckBox>(QStringLiteral("SessionPoints"));
        auto *maximum = rig.find<QLineEdit>(QStringLiteral("MaxPoints"));
        QVERIFY(limitBox->isChecked());
        QVERIFY(maximum->isEnabled());
        QCOMPARE(maximum->text(), QStringLiteral("12.00"));
        // Set directly, without key events, and before the box is changed. With the cap then
        // switched off, the field is disabled but its 7.5 must still be saved.
        maximum->setText(typed);
        limitBox->setChecked(limit);
        QCOMPARE(maximum->isEnabled(), limit);
        QCOMPARE(maximum->styleSheet(),
                 limit ? QStringLiteral("color: black") : QStringLiteral("color: grey"));
        rig.dialog->saveClicked();
        QCOMPARE(rig.settings->getPerformanceMaxPoints(), saved);
        QCOMPARE(rig.settings->getSessionPoints(), limit);
        // The settings object exposes the mode as a bool, while the configuration holds a word:
        // true is written as Max and false as Sum.
        QVERIFY(rig.config().contains(QByteArray("\"SessionPoints\",\"") + mode.toLatin1() + '"'));
    }

    void texts()
    {
        SettingsRig rig;
        // Searched from the page and not from the dialog, since the Scoring and Results pages both
        // have a label named infoLabel.
        QCOMPARE(
            rig.dialog->scoringPage()->findChild<QLabel *>(QStringLiteral("infoLabel"))->text(),
            QString::fromUtf8("Changes to Scoring settings do not apply to sessions you\u2019ve held in the "
                              "past. You can make scoring adjustments to past sessions in the Gradebook."));
        QCOMPARE(rig.find<QComboBox>(QStringLiteral("MinAnswer"))->count(), 5);
        QCOMPARE(rig.dialog->resultsPage()->findChild<QLabel *>(QStringLiteral("infoLabel"))->text(),
                 QString::fromUtf8(
                     "Changes to Results settings do not apply to sessions you\u2019ve held in the past."));
    }
};

// Supplies main() with an application object for the widgets. The moc include below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestScoringPage)
#include "tst_scoringpage.moc"
