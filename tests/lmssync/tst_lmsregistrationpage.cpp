// The settings dialog's Gradebook page: the roster-source list and the live
// roster it keeps in step, what it loads and stores, the roster-file alert,
// the chosen course's names, the automatic log-in at the Blackboard and
// Canvas peers (TLS, test CA), the institution check with a stand-in search,
// a language change and the production switches.
#include "core/buildswitches.h"
#include "core/iinstructorregistration.h"
#include "core/lmsmanagement.h"
#include "lms/bbintegrator.h"
#include "lmssync/iinstitutionsearch.h"
#include "lmssync/lmslogin.h"
#include "lmssync/lmsregistrationpage.h"
#include "lmssyncfixture.h"
#include "support/canvaspeer.h"
#include "support/messageboxanswerer.h"
#include "support/pluginpeer.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSslConfiguration>
#include <QStandardItemModel>
#include <QTranslator>
#include <QUuid>
#include <QtTest>

using namespace lmssynctest;

namespace {

// Kept with braces because sendAndSave() below records the id with QUuid::toString(), which writes
// them by default. The search hands the same id out without braces, so the expected entry
// "{6f1c...}|name" also shows that the page turned the JSON text into a QUuid.
const QString northfieldId = QStringLiteral("{6f1c2a9e-3b7d-4e5f-9a0b-1c2d3e4f5a6b}");

// The cloud manager's search as the page reaches it: answers from a list of
// institutions, or fails as the transport reports it.
class SearchStandIn : public IInstitutionSearch
{
public:
    // The return value is true on failure too; a failure shows in error.bErr, and result is then
    // left as it came. A match is a case-insensitive substring of the trimmed text: "northf" finds
    // "Northfield College", "Lakeside" gives an empty array, and blank text would match every
    // entry.
    bool searchInstitutions(QJsonObject &result, const QString &text, ErrResp &error) override
    {
        // Noted before the failure check and untrimmed, so a failing search counts as a search
        // too. An empty list therefore proves that the page did not search.
        searched << text;
        if (failure != 0) {
            error.bErr = true;
            // A network error has no reply and so no status.
            error.httpStatus = failure > 0 ? failure : -1;
            // A failure of 400 gives httpStatus 400 with errCode 299; a failure of -1 gives
            // httpStatus -1 with errCode 99.
            error.errCode = failure > 0 ? 299 : 99;
            return true;
        }
        // The answer has the shape of an object with an "institutions" array, in the key order of
        // the map. Each id goes through QUuid to lose its braces.
        QJsonArray institutions;
        for (auto it = known.cbegin(); it != known.cend(); ++it)
            if (it.key().contains(text.trimmed(), Qt::CaseInsensitive))
                institutions.append(QJsonObject{{"id", QUuid(it.value()).toString(QUuid::WithoutBraces)},
                                                {"name", it.key()},
                                                {"customPolicyRequired", false}});
        result = QJsonObject{{"institutions", institutions}};
        return true;
    }

    // Name to id. init() does not restore this map, so a test that changed it would have to put
    // the old entries back itself.
    QMap<QString, QString> known{{QStringLiteral("Northfield College"), northfieldId}};
    // 0 answers; an HTTP status fails with it; -1 is a network error.
    int failure = 0;
    QStringList searched;
};

// Just the institution name and sendAndSave() matter to these tests; the other getters return
// empty values and the two notifications do nothing. The page holds a pointer to this object, so a
// test can change name and accept while the page is open.
class RegistrationStandIn : public IInstructorRegistration
{
public:
    QString getId() const override { return QString(); }
    QString getApplicationId() const override { return QString(); }
    QString getInstitutionId() const override { return QString(); }
    QString getProduct() const override { return QString(); }
    QString getType() const override { return QString(); }
    QString getVersion() const override { return QString(); }
    QString getPlatform() const override { return QString(); }
    QString getPlatformVersion() const override { return QString(); }
    QStringList getLms() const override { return {}; }
    void onCourseListChanged(QString) override {}
    void updateCourseAndLmsLists(bool) override {}
    QString getInstitutionName() const override { return name; }
    // The call is recorded first and judged after, so a refused one still appears in sent. The
    // name changes on acceptance alone, which lets a test tell "was asked" from "took effect":
    // with accept false, sent grows by one entry and getInstitutionName() still gives the old
    // name.
    bool sendAndSave(const QUuid &id, const QString &institution) override
    {
        sent << id.toString() + QLatin1Char('|') + institution;
        if (accept)
            name = institution;
        return accept;
    }

    QString name;
    bool accept = true;
    QStringList sent;
};

// Every text of the page's own context marked, as a translation would change it.
class MarkingTranslator : public QTranslator
{
public:
    // A translator without a loaded file counts as empty, and installTranslator() turns an empty
    // one away. Without this override no language change would be announced.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string means "no translation here", so Qt falls back to the source text. Strings
        // of other contexts, such as those of Qt's own dialogs, thus stay unmarked.
        if (qstrcmp(context, "LMSRegistrationPage") != 0)
            return QString();
        return QStringLiteral("~") + QString::fromUtf8(source);
    }
};

// Finds a widget at any depth by its object name and type. A wrong name or a wrong type both give
// null, and qFatal() then ends the whole test program, so callers can use the result without a
// check.
template <typename T> T *child(QWidget &page, const char *name)
{
    T *found = page.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s on the page", name);
    return found;
}

} // namespace

// Each test sets up files and settings first, then makes a page, works its widgets and compares
// the stored settings, the live roster and the recorded calls. The order matters: a page loads its
// values in makePage(), so what is written later reaches it only through another load or an update
// call.
class TestLmsRegistrationPage : public QObject
{
    Q_OBJECT

    TestCertificateAuthority ca;
    // Made anew in init() and dropped in cleanup(). A page gets raw pointers to its settings and
    // variables, so the page must go first; the pages are locals of the test functions, which end
    // before cleanup() runs.
    std::unique_ptr<Course> course;
    SearchStandIn search;
    RegistrationStandIn registration;

    // Gives a loaded page that is not shown. That is enough to read and set values, but
    // isVisible() is false for every child of a hidden window, so tests of visibility or focus
    // need shownPage() instead.
    std::unique_ptr<LMSRegistrationPage> makePage(bool courseSelection = false,
                                                  bool registrationOptions = false)
    {
        auto page =
            std::make_unique<LMSRegistrationPage>(&search, course->settings.get(), &course->variables,
                                                  &registration, courseSelection, registrationOptions);
        page->loadSettings();
        return page;
    }
    std::unique_ptr<LMSRegistrationPage> shownPage(bool courseSelection = false,
                                                   bool registrationOptions = false)
    {
        auto page = makePage(courseSelection, registrationOptions);
        // Shown before it is measured and activated. A widget reports hasFocus() only while its
        // window is active, so the focus checks depend on the wait below; if the window system
        // does not activate the page, the test goes on with a warning.
        page->show();
        // As the dialog fits its current tab (adjustSize would stop at a
        // part of the screen).
        page->resize(page->sizeHint().expandedTo(page->minimumSizeHint()));
        page->activateWindow();
        if (!QTest::qWaitForWindowActive(page.get()))
            qWarning("page not active: focus checks may fail");
        return page;
    }
    // Writes an empty file, since a type's roster file has to be there, not filled, for Save to
    // stay quiet. A failing QVERIFY here returns from this helper only; the test is marked as
    // failed but its remaining lines still run.
    void writeRosterFile(unsigned type)
    {
        QVERIFY(TestFiles::makeFile(course->path + QLatin1Char('/') + LMSManagement::getFileName(type), ""));
    }
    // Replaces the whole global configuration with this one switch. Call it before the page is
    // made, as missingRosterFile() does.
    static void writeAlert(bool on)
    {
        clsGlobalSettingsXml::resetFirstRead();
        WorkingFolder::writeGlobalConfig(QByteArray("<MessageAlerts>\n<showSettingsRosterNotFoundAlert>") +
                                         (on ? "true" : "false") +
                                         "</showSettingsRosterNotFoundAlert>\n</MessageAlerts>\n");
    }
    // Two descriptions make the page show a list of set-ups.
    static void writeTwoSetups()
    {
        // The path is relative, so the folder and the file land in the current directory. The
        // order of the CMS elements is the order of the set-ups: index 0 is the Blackboard one and
        // index 1 the Canvas one.
        QDir().mkpath(QStringLiteral("Resources"));
        QVERIFY(TestFiles::makeFile(
            QStringLiteral("Resources/LMS_Wizard.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Wizard><CmsInfo AutoLogin=\"False\"/>"
            "<CMS Type=\"BB\" URL=\"https://bb.example/\" Desc=\"Campus Blackboard\"/>"
            "<CMS Type=\"CANVAS\" URL=\"https://canvas.example/\" Desc=\"Campus Canvas\"/>"
            "</Wizard>\n"));
    }

private slots:
    // Runs once, before the first test. The certificate authority must exist by then because the
    // Blackboard and Canvas peers take it in start().
    void initTestCase()
    {
        keepScreenshotsBesideTest();
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
        ca.trustByDefault();
    }
    // Runs before every data row, not just every test function, so the counts of searches and sent
    // registrations belong to one row alone.
    void init()
    {
        course = std::make_unique<Course>();
        // The set-ups here are mostly Blackboard's: its roster is there.
        writeRosterFile(2);
        search.searched.clear();
        search.failure = 0;
        registration.name.clear();
        registration.accept = true;
        registration.sent.clear();
    }
    void cleanup()
    {
        // The live roster is one instance shared by the whole process, so a type left over from
        // one row would reach the next. It goes while the course folder it belongs to is still set
        // up. Qt Test calls cleanup() after a failed row too.
        delete LMSManagement::getInstance();
        course.reset();
    }

    // Index 0 is General (1), the separator is never a type, 2 to 6 are theirs.
    void listShowsAndStoresTheType_data()
    {
        QTest::addColumn<unsigned>("cms");
        QTest::addColumn<int>("index");
        QTest::newRow("General") << 1u << 0;
        QTest::newRow("Blackboard") << 2u << 2;
        QTest::newRow("Brightspace") << 3u << 3;
        QTest::newRow("Canvas") << 4u << 4;
        QTest::newRow("Moodle") << 5u << 5;
        QTest::newRow("Sakai") << 6u << 6;
    }
    void listShowsAndStoresTheType()
    {
        QFETCH(unsigned, cms);
        QFETCH(int, index);
        writeRosterFile(cms);
        course->settings->setCms(cms);
        auto page = makePage();
        auto *list = child<QComboBox>(*page, "LMS");
        // General, the separator and the five systems make seven entries. A stored type without an
        // entry of its own would add an eighth, as the next test shows.
        QCOMPARE(list->count(), 7);
        // QComboBox marks a separator with this text in the accessible description role; the item
        // has no other sign that can be read back.
        QCOMPARE(list->itemData(1, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
        QCOMPARE(list->currentIndex(), index);
        QCOMPARE(LMSManagement::getInstance()->getType(), cms);
        // Seven is the type of no row, so the value found after Save must have been written from
        // the list and cannot be the one set at the start.
        course->settings->setCms(7);
        MessageBoxAnswerer answerer;
        QVERIFY(page->saveSettings(false));
        QCOMPARE(course->settings->getCms(), cms);
        QCOMPARE(answerer.seen, QStringList());
    }

    // A stored source the list has no entry for shows as a greyed entry of
    // its name and is saved unchanged, until another one is picked.
    void storedSourceWithoutEntryIsKept_data()
    {
        QTest::addColumn<unsigned>("cms");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Angel") << 7u << "Angel";
        QTest::newRow("unknown number") << 11u << "LMS type 11";
    }
    // The extra entry goes to the end, at index 7, after the seven regular ones. A number with no
    // known name is shown as itself: 11 becomes "LMS type 11".
    void storedSourceWithoutEntryIsKept()
    {
        QFETCH(unsigned, cms);
        QFETCH(QString, shown);
        course->settings->setCms(cms);
        auto page = shownPage();
        auto *list = child<QComboBox>(*page, "LMS");
        QCOMPARE(list->count(), 8);
        QCOMPARE(list->currentIndex(), 7);
        QCOMPARE(list->currentText(), shown);
        // Whether an entry is greyed can be read from the item, not from the combo box. The cast
        // holds as long as the list keeps the QStandardItemModel that a QComboBox has by default.
        auto *model = qobject_cast<QStandardItemModel *>(list->model());
        QVERIFY(model);
        QVERIFY(!model->item(7)->isEnabled());
        if (cms == 7u)
            saveScreenshot(*page, QStringLiteral("lmsregistrationpage-stored-angel"));
        MessageBoxAnswerer answerer;
        QVERIFY(page->saveSettings(false));
        QCOMPARE(course->settings->getCms(), cms);
        QVERIFY(!course->settings->cmsChanged);

        // Loaded again it is still there; another course's source clears it.
        page->loadSettings();
        // A second load must settle on the same index 7. Type 2 is picked next because init()
        // wrote its roster file, so this Save has no missing file to report; the load after it
        // brings the count back to 7.
        QCOMPARE(list->currentIndex(), 7);
        list->setCurrentIndex(2);
        QVERIFY(page->saveSettings(false));
        QCOMPARE(course->settings->getCms(), 2u);
        page->loadSettings();
        QCOMPARE(list->count(), 7);
        QCOMPARE(list->currentIndex(), 2);
    }

    // With both LMS switches on and a set-up file, the page leaves the
    // settings dialog room for its tabs, buttons and frame on a 1024 x 768
    // screen.
    void bothSwitchesFitASmallScreen()
    {
        writeTwoSetups();
        course->settings->setSelectedCourseMapForLms(QStringLiteral("101|Biology 1"));
        auto page = shownPage(true, true);
        QVERIFY(child<QGroupBox>(*page, "lmsConfigFileBox")->isVisible());
        QVERIFY(child<QGroupBox>(*page, "syncingRegisteredRemotesBox")->isVisible());
        // The larger of the hint and the minimum in each direction, the same size shownPage()
        // gives the window. The limits below come to 548 pixels in height and 964 in width, and a
        // failure prints the size measured.
        const QSize wanted = page->sizeHint().expandedTo(page->minimumSizeHint());
        saveScreenshot(*page, QStringLiteral("lmsregistrationpage-both-switches"));
        // The dialog around the page: title bar, tab bar, Save and Cancel,
        // margins, and a panel of the desktop.
        QVERIFY2(wanted.height() <= 768 - 220, qPrintable(QString::number(wanted.height())));
        QVERIFY2(wanted.width() <= 1024 - 60, qPrintable(QString::number(wanted.width())));
    }

    // General's roster gets one student and the Canvas file stays empty. The count falling from 1
    // to 0 therefore shows that the roster's content was exchanged and not just its type number.
    void listChangeReplacesTheRosterAtOnce()
    {
        writeRosterFile(4);
        QVERIFY(TestFiles::makeFile(course->path + QStringLiteral("/roster.txt"), "Doe,Jane,jd1\r\n"));
        auto page = makePage();
        QCOMPARE(LMSManagement::getInstance()->getType(), 1u);
        QCOMPARE(LMSManagement::getInstance()->getStudentList().size(), 1);
        child<QComboBox>(*page, "LMS")->setCurrentIndex(4);
        QCOMPARE(LMSManagement::getInstance()->getType(), 4u);
        QCOMPARE(LMSManagement::getInstance()->getStudentList().size(), 0);
        // Nothing is stored before Save.
        QCOMPARE(course->settings->getCms(), 1u);
        // Back to General: the list's index 0.
        page->cleanPointersType(0);
        // cleanPointersType() takes an index of the list, not a type number, so 0 leads to type 1.
        // The test does not move the list for this, which shows that the call alone changes the
        // live roster.
        QCOMPARE(LMSManagement::getInstance()->getType(), 1u);
    }

    // The setting is changed behind the page's back. updateLMSModel() has to read it again and
    // bring both the list and the live roster to type 5; no roster file of that type is needed for
    // it.
    void updateFollowsAChangeElsewhere()
    {
        auto page = makePage();
        course->settings->setCms(5);
        page->updateLMSModel();
        QCOMPARE(child<QComboBox>(*page, "LMS")->currentIndex(), 5);
        QCOMPARE(LMSManagement::getInstance()->getType(), 5u);
    }

    void groupsRoundTrip_data()
    {
        QTest::addColumn<bool>("zero");
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("clearPrevious");
        QTest::addColumn<QString>("webCode");
        QTest::newRow("zero, top, clear") << true << true << true << "https://reg.campus.example";
        QTest::newRow("blank, bottom, keep") << false << false << false << "";
        QTest::newRow("zero, bottom, clear") << true << false << true << "reg-2";
    }
    // The settings start as the opposite of what the row wants, so each value has to change to
    // pass. The load is checked against the opposite, the widgets are then set to the row's
    // values, and Save is checked against those.
    void groupsRoundTrip()
    {
        QFETCH(bool, zero);
        QFETCH(bool, top);
        QFETCH(bool, clearPrevious);
        QFETCH(QString, webCode);
        // The page is made once without and once with the registration options. In the first pass
        // the two extra fields are edited as well, and Save must ignore them: in the first row
        // clearPrevious is true, so the stored value has to remain false and the web code
        // "before".
        for (const bool options : {false, true}) {
            course->settings->setUploadAbsentAsZero(!zero);
            course->settings->setUnregisteredShow(!top);
            course->settings->setClearPreviousRegistrationsOnSync(!clearPrevious);
            course->settings->setWebCode(QStringLiteral("before"));
            auto page = makePage(false, options);
            QCOMPARE(child<QRadioButton>(*page, "exportAbsentScoresAsZero")->isChecked(), !zero);
            QCOMPARE(child<QRadioButton>(*page, "topOfGradebook")->isChecked(), !top);
            if (options) {
                QCOMPARE(child<QCheckBox>(*page, "clearPreviousRegistrationsOnSync")->isChecked(),
                         !clearPrevious);
                QCOMPARE(child<QLineEdit>(*page, "webAddress")->text(), QStringLiteral("before"));
            }
            // A radio button of an exclusive group cannot be switched off by itself, so the wanted
            // state is reached by checking its partner.
            child<QRadioButton>(*page, zero ? "exportAbsentScoresAsZero" : "exportAbsentScoresAsBlank")
                ->setChecked(true);
            child<QRadioButton>(*page, top ? "topOfGradebook" : "bottomOfGradebook")->setChecked(true);
            child<QCheckBox>(*page, "clearPreviousRegistrationsOnSync")->setChecked(clearPrevious);
            child<QLineEdit>(*page, "webAddress")->setText(webCode);
            QVERIFY(page->saveSettings(false));
            QCOMPARE(course->settings->getUploadAbsentAsZero(), zero);
            QCOMPARE(course->settings->getUnregisteredShow(), top);
            // Without the registration options their values stay as stored.
            QCOMPARE(course->settings->getClearPreviousRegistrationsOnSync(),
                     options ? clearPrevious : !clearPrevious);
            QCOMPARE(course->settings->getWebCode(), options ? webCode : QStringLiteral("before"));
        }
    }

    void cmsChangedOnlyOnAChange_data()
    {
        QTest::addColumn<unsigned>("stored");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("changed");
        QTest::newRow("General kept") << 1u << 0 << false;
        QTest::newRow("Moodle kept") << 5u << 5 << false;
        QTest::newRow("General to Canvas") << 1u << 4 << true;
        QTest::newRow("Sakai to General") << 6u << 0 << true;
    }
    void cmsChangedOnlyOnAChange()
    {
        QFETCH(unsigned, stored);
        QFETCH(int, chosen);
        QFETCH(bool, changed);
        // Every type gets its roster file. Otherwise Save could open the missing-file message, and
        // this test has nothing in place to answer it.
        for (unsigned type = 2; type <= 6; ++type)
            writeRosterFile(type);
        course->settings->setCms(stored);
        auto page = makePage();
        child<QComboBox>(*page, "LMS")->setCurrentIndex(chosen);
        // Cleared after setCms() and after the list change, so the flag seen at the end comes from
        // Save alone. Type 1 with index 0 must leave it false; type 1 with index 4 must set it.
        course->settings->cmsChanged = false;
        QVERIFY(page->saveSettings(false));
        QCOMPARE(course->settings->cmsChanged, changed);
    }

    // A type whose roster file is missing keeps the roster the list chose;
    // one Save tells it once, with the course selection too.
    void missingRosterFile_data()
    {
        QTest::addColumn<bool>("alert");
        QTest::addColumn<bool>("courseSelection");
        QTest::addColumn<int>("shown");
        QTest::newRow("alert on") << true << false << 1;
        QTest::newRow("alert on, course selection") << true << true << 1;
        QTest::newRow("alert off") << false << false << 0;
    }
    // init() writes the file of type 2 only, so choosing Canvas leaves its file missing. The type
    // is stored and cmsChanged set all the same: the message informs the user and does not stop
    // the Save.
    void missingRosterFile()
    {
        QFETCH(bool, alert);
        QFETCH(bool, courseSelection);
        QFETCH(int, shown);
        // Where the roster can be synced the box says so; elsewhere it says
        // where the file goes.
        const QString hint =
            courseSelection
                ? QLatin1String(LMSManagement::rosterNotFoundHint)
                : QStringLiteral(
                      "Your course roster will not appear in the gradebook until the file "
                      "roster_canvas.csv is in your course folder, %1. Copy it there, or use Import "
                      "in the gradebook.")
                      .arg(QDir::toNativeSeparators(course->settings->getCurrentCoursePath()));
        // The recorded entry has three parts split by bars, and here the middle one is empty.
        // Comparing the whole list also catches a message shown twice.
        const QStringList boxes =
            shown ? QStringList{QStringLiteral("Roster File Not Found||") + hint} : QStringList();
        writeAlert(alert);
        auto page = makePage(courseSelection);
        child<QComboBox>(*page, "LMS")->setCurrentIndex(4);
        // Held to compare addresses after Save. An equal type number would not reveal that Save
        // had thrown the roster away and built a new one.
        LMSManagement *chosen = LMSManagement::getInstance();
        QCOMPARE(chosen->getType(), 4u);
        MessageBoxAnswerer answerer;
        QVERIFY(page->saveSettings(false));
        QCOMPARE(answerer.seen, boxes);
        QCOMPARE(LMSManagement::getInstance(), chosen);
        QCOMPARE(course->settings->getCms(), 4u);
        QVERIFY(course->settings->cmsChanged);
    }

    // Entries are split by two bars, an id and its name by one: "101|Biology 1||102|Chemistry"
    // gives two names. An entry without a bar has an empty name but keeps its place, so
    // "101||102|Chemistry" reads ", Chemistry". Blank text counts as no selection.
    void courseNames_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << "[No Course Selected]"
                              << "[No Course Selected]";
        QTest::newRow("empty") << "  "
                               << "[No Course Selected]";
        QTest::newRow("one") << "101|Biology 1"
                             << "Biology 1";
        QTest::newRow("two") << "101|Biology 1||102|Chemistry"
                             << "Biology 1, Chemistry";
        QTest::newRow("entry without a bar") << "101||102|Chemistry"
                                             << ", Chemistry";
        QTest::newRow("last without a bar") << "101|Biology 1||102"
                                            << "Biology 1, ";
        QTest::newRow("markup stays text") << "7|<b>x</b>"
                                           << "<b>x</b>";
    }
    void courseNames()
    {
        QFETCH(QString, map);
        QFETCH(QString, shown);
        auto page = makePage(true);
        page->setCourseNameOnUI(map, QString());
        auto *label = child<QLabel>(*page, "lblCourseSelected");
        QCOMPARE(label->text(), shown);
        // The names come from the LMS, so the label must show "<b>x</b>" as those characters and
        // not as bold text.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // With the course selection the set-up's choice is stored, and then the
    // list's type over it.
    void courseSelectionStoresTheChoice()
    {
        // One set-up of type BB at index 0, while the list will be moved to Canvas. If the list's
        // type were not stored last, the final value would be 2 instead of 4.
        Course::writeWizard("AutoLogin=\"False\"",
                            "Type=\"BB\" URL=\"https://bb.example/\" Desc=\"Campus LMS\"");
        writeRosterFile(4);
        course->settings->setCms(2);
        course->settings->setLmsAdminWizardIndex(0);
        course->settings->setSelectedCourseMapForLms(QStringLiteral("101|Biology 1||102|Chemistry"));
        course->settings->setSelectedSectionMapForLms(QStringLiteral("s1"));
        // Both switches on: every group of the page.
        auto page = shownPage(true, true);
        QVERIFY(child<QGroupBox>(*page, "groupBox_3")->isVisible());
        QVERIFY(child<QGroupBox>(*page, "syncingRegisteredRemotesBox")->isVisible());
        QVERIFY(child<QGroupBox>(*page, "lmsConfigFileBox")->isVisible());
        QVERIFY(!child<QGroupBox>(*page, "lmsNoConfigFileBox")->isVisible());
        // One set-up: its description as a label.
        QVERIFY(!child<QComboBox>(*page, "lmsAdminWizardDescription")->isVisible());
        QCOMPARE(child<QLabel>(*page, "lmsAdminWizardDescLabel")->text(), QStringLiteral("Campus LMS"));
        QCOMPARE(child<QLabel>(*page, "lblCourseSelected")->text(), QStringLiteral("Biology 1, Chemistry"));
        saveScreenshot(*page, QStringLiteral("lmsregistrationpage-courseselection"));

        child<QComboBox>(*page, "LMS")->setCurrentIndex(4);
        course->settings->cmsChanged = false;
        QVERIFY(page->saveSettings(false));
        QCOMPARE(course->settings->getCms(), 4u);
        QVERIFY(course->settings->cmsChanged);
        QCOMPARE(course->settings->getSelectedCourseMapForLms(),
                 QStringLiteral("101|Biology 1||102|Chemistry"));
        QCOMPARE(course->settings->getSelectedSectionMapForLms(), QStringLiteral("s1"));

        // The placeholder is for display: Save must turn it into an empty course map and not store
        // its text. The handler for the description is called directly because the list of set-ups
        // is hidden when there is just one.
        page->setCourseNameOnUI(LMSRegistrationPage::noCourseSelected, QString());
        page->lmsAdminWizardDescriptionChanged(QString());
        QVERIFY(page->saveSettings(false));
        QCOMPARE(course->settings->getSelectedCourseMapForLms(), QString());
    }

    void severalSetupsInAList()
    {
        writeTwoSetups();
        // Index 1 is the Canvas set-up from writeTwoSetups(). The page must start there and not at
        // the first entry, or the change to index 0 further down would be no change and send no
        // signal.
        course->settings->setLmsAdminWizardIndex(1);
        course->settings->setSelectedCourseMapForLms(QStringLiteral("101|Biology 1"));
        auto page = shownPage(true);
        auto *setups = child<QComboBox>(*page, "lmsAdminWizardDescription");
        QVERIFY(setups->isVisible());
        QVERIFY(!child<QLabel>(*page, "lmsAdminWizardDescLabel")->isVisible());
        QCOMPARE(setups->count(), 2);
        QCOMPARE(setups->currentIndex(), 1);
        QCOMPARE(child<QLabel>(*page, "lblCourseSelected")->text(), QStringLiteral("Biology 1"));
        // Another set-up: its course is still to be chosen.
        setups->setCurrentIndex(0);
        // A course map belongs to the set-up it was chosen from, so the label is reset as soon as
        // the set-up changes. Save then stores both the new index 0 and the empty map.
        QCOMPARE(child<QLabel>(*page, "lblCourseSelected")->text(), QStringLiteral("[No Course Selected]"));
        QVERIFY(page->saveSettings(false));
        QCOMPARE(course->settings->getLmsAdminWizardIndex(), 0u);
        QCOMPARE(course->settings->getSelectedCourseMapForLms(), QString());
    }

    // Saved credentials log in at the peer before any log-in dialog.
    void automaticLogInAtBlackboard_data()
    {
        QTest::addColumn<QString>("savedPassword");
        QTest::addColumn<QString>("peerPassword");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QByteArray>("courses");
        QTest::addColumn<QString>("listAction");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("checkFails");
        QTest::addColumn<int>("logInDialogs");
        // The second name is escaped in the XML and reads "<b>Chem</b>" once parsed, so the row
        // that picks course 102 also shows that markup in a name reaches the label as text.
        const QByteArray two = "<coursemembership><course id=\"101\" name=\"Biology 1\"/>"
                               "<course id=\"102\" name=\"&lt;b&gt;Chem&lt;/b&gt;\"/></coursemembership>";
        QTest::newRow("course chosen") << "pw"
                                       << "pw" << true << two << "102"
                                       << "<b>Chem</b>" << false << 0;
        // An empty password is not tried at all: no message appears and the log-in dialog opens
        // straight away. A refused or unreachable log-in shows a message first and then the same
        // dialog.
        QTest::newRow("incomplete credentials") << ""
                                                << "pw" << true << two << ""
                                                << "Kept" << false << 1;
        QTest::newRow("refused") << "wrong"
                                 << "pw" << true << two << ""
                                 << "Kept" << true << 1;
        QTest::newRow("unverifiable") << "pw"
                                      << "pw" << false << two << ""
                                      << "Kept" << true << 1;
        QTest::newRow("empty list") << "pw"
                                    << "pw" << true << QByteArray("<coursemembership/>") << ""
                                    << "Kept" << false << 1;
        // Logging out in the course list leads to the log-in dialog, while cancelling the list
        // ends the selection with no further dialog. Both keep the old course.
        QTest::newRow("log out") << "pw"
                                 << "pw" << true << two << "logout"
                                 << "Kept" << false << 1;
        QTest::newRow("cancel") << "pw"
                                << "pw" << true << two << "cancel"
                                << "Kept" << false << 0;
    }
    // Follows one click on the course button through the saved log-in, the course list, and the
    // log-in dialog as the fallback. The drivers close whatever opens, and the counts and recorded
    // messages tell which way the page took.
    void automaticLogInAtBlackboard()
    {
        QFETCH(QString, savedPassword);
        QFETCH(QString, peerPassword);
        QFETCH(bool, serverUp);
        QFETCH(QByteArray, courses);
        QFETCH(QString, listAction);
        QFETCH(QString, shown);
        QFETCH(bool, checkFails);
        QFETCH(int, logInDialogs);
        PluginPeer peer(PluginPeer::Site::Blackboard);
        // Started before the set-up file is written, since that file holds the peer's address.
        QVERIFY(peer.start(ca));
        peer.login = QStringLiteral("teacher");
        peer.password = peerPassword;
        peer.coursesXml = courses;
        Course::writeWizard("AutoLogin=\"True\"",
                            "Type=\"BB\" URL=\"" + peer.lmsUrl().toUtf8() + "/\" Desc=\"BB\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        {
            // The inner block ends this object's life before a page is made. Index 0 is the single
            // set-up written above.
            LMSConfig config(QStringLiteral("./"), static_cast<BallotixSettings *>(nullptr));
            QVERIFY(config.setUserName(QStringLiteral("teacher"), 0));
            QVERIFY(config.setPwd(savedPassword, 0));
        }
        // The message the check gives, from a client of its own.
        QString expected;
        // The wording comes from the LMS or the network layer, so it is fetched with the same
        // credentials instead of being spelled out here. For the unreachable case the server is
        // closed first, so that this client and the page meet the same failure.
        if (checkFails) {
            if (!serverUp)
                peer.server().close();
            BBIntegrator client(nullptr, Course::setup(), 0, nullptr);
            client.setLmsUrl(Course::setup().URL);
            client.setUserName(QStringLiteral("teacher"));
            client.setPassword(savedPassword);
            expected = client.verifyCredentials().trimmed();
            // An empty text would mean that the check had succeeded, and the comparison below
            // would then expect a message without a reason.
            QVERIFY(!expected.isEmpty());
        }
        // Course 9 is not in the peer's list, so finding "Kept" at the end can only mean that the
        // old choice was left alone.
        course->settings->setSelectedCourseMapForLms(QStringLiteral("9|Kept"));
        auto page = shownPage(true);
        QCOMPARE(child<QLabel>(*page, "lblCourseSelected")->text(), QStringLiteral("Kept"));

        // The drivers and the answerer must exist before the click. The dialogs open and close
        // while click() is still running, and the checks after it look at the finished result.
        DialogDriver<LMSSelectCourse> list([&](LMSSelectCourse *dialog) {
            saveScreenshot(*dialog, QStringLiteral("lmsregistrationpage-autologin-list"));
            if (listAction == QLatin1String("logout"))
                dialog->findChild<QPushButton *>(QStringLiteral("logOut"))->click();
            else if (listAction == QLatin1String("cancel"))
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
            else
                chooseKey(listAction)(dialog);
        });
        DialogDriver<LMSLogin> login([](LMSLogin *dialog) {
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        MessageBoxAnswerer answerer;
        child<QPushButton>(*page, "selectCourse")->click();
        // With a chosen course or a cancelled list the count is 0; the other rows end in exactly
        // one log-in dialog, which the driver cancels.
        QCOMPARE(login.count, logInDialogs);
        // The LMS's words, and what to do next.
        QCOMPARE(answerer.seen,
                 checkFails
                     ? QStringList{QStringLiteral("Learning Management System|") + expected +
                                   QStringLiteral("|Check your LMS log-in and the internet connection, "
                                                  "then select the course again.")}
                     : QStringList());
        QCOMPARE(child<QLabel>(*page, "lblCourseSelected")->text(), shown);
        QVERIFY(child<QPushButton>(*page, "selectCourse")->isEnabled());
        if (listAction == QLatin1String("102"))
            saveScreenshot(*page, QStringLiteral("lmsregistrationpage-coursechosen"));
    }

    // Here a saved access token takes the place of user name and password. The peer gives the
    // course id as the number 4101; the list's key and the stored map use it as text,
    // "4101|Biology 1".
    void automaticLogInAtCanvas()
    {
        CanvasPeer peer;
        QVERIFY(peer.start(ca));
        peer.courses = QJsonArray{QJsonObject{
            {"id", 4101},
            {"name", "Biology 1"},
            {"enrollments", QJsonArray{QJsonObject{{"role", "TeacherEnrollment"}, {"type", "teacher"}}}}}};
        Course::writeWizard("AutoLogin=\"True\"",
                            "Type=\"CANVAS\" URL=\"" + peer.lmsUrl().toUtf8() + "\" Desc=\"C\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        {
            LMSConfig config(QStringLiteral("./"), static_cast<BallotixSettings *>(nullptr));
            QVERIFY(config.setSsoKey(peer.accessToken, 0));
        }
        auto page = shownPage(true);
        DialogDriver<LMSSelectCourse> list(chooseKey(QStringLiteral("4101")));
        MessageBoxAnswerer answerer;
        child<QPushButton>(*page, "selectCourse")->click();
        QCOMPARE(list.count, 1);
        QCOMPARE(answerer.seen, QStringList());
        QCOMPARE(child<QLabel>(*page, "lblCourseSelected")->text(), QStringLiteral("Biology 1"));
        // Checked first because the loop below would also pass with no request at all, which would
        // say nothing about the token.
        QVERIFY(!peer.requests.isEmpty());
        for (const CanvasPeerRequest &request : peer.requests)
            QVERIFY(request.authorized);
        QVERIFY(page->saveSettings(true));
        QCOMPARE(course->settings->getSelectedCourseMapForLms(), QStringLiteral("4101|Biology 1"));
    }

    void institutionCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("warning");
        QTest::newRow("valid") << "northfield college" << 0 << true << "";
        // Trimmed, this is "No", which the search would find inside "Northfield". The refusal must
        // therefore come from the length of the text and not from an empty result.
        QTest::newRow("under three characters") << " No " << 0 << true << "Please enter a valid institution.";
        QTest::newRow("not found") << "Lakeside" << 0 << true << "Please enter a valid institution.";
        // A status of 400 is treated like an unknown name, so the user is told to correct the
        // entry. With 500, a network error or a registration that fails, the entry may be right,
        // so the user is told to try again.
        QTest::newRow("search refused with 400")
            << "Northfield College" << 400 << true << "Please enter a valid institution.";
        QTest::newRow("search failed with 500")
            << "Northfield College" << 500 << true << "Could not connect to Ballotix. Please try again.";
        QTest::newRow("network error")
            << "Northfield College" << -1 << true << "Could not connect to Ballotix. Please try again.";
        QTest::newRow("registration not sent")
            << "Northfield College" << 0 << false << "Could not connect to Ballotix. Please try again.";
    }
    // The institution is checked before anything is stored: a failure makes saveSettings() return
    // false and leaves every setting as it was. To show this the list is moved to type 5, and the
    // stored type must still be 1 after a refused Save.
    void institutionCheck()
    {
        QFETCH(QString, typed);
        QFETCH(int, failure);
        QFETCH(bool, accepted);
        QFETCH(QString, warning);
        Course::writeWizard("AutoLogin=\"False\"",
                            "Type=\"BB\" URL=\"https://bb.example/\" Desc=\"Campus LMS\"");
        writeRosterFile(5);
        registration.name = QStringLiteral("Old College");
        registration.accept = accepted;
        search.failure = failure;
        auto page = shownPage(true);
        auto *field = child<QLineEdit>(*page, "institutionLineEdit2");
        QCOMPARE(field->text(), QStringLiteral("Old College"));
        // Loading the page fills the field, and that must not start a search.
        QVERIFY(search.searched.isEmpty());
        field->setFocus();
        field->setText(typed);
        child<QComboBox>(*page, "LMS")->setCurrentIndex(5);
        // The focus is moved away on purpose. Finding it in the field after a refused Save then
        // shows that the page put it back there.
        child<QPushButton>(*page, "selectCourse")->setFocus();

        const bool valid = warning.isEmpty();
        QCOMPARE(page->saveSettings(false), valid);
        auto *shownWarning = child<QLabel>(*page, "warningLabel");
        if (valid) {
            // The id comes from the search but the name is the text as typed, without outer
            // blanks: "northfield college" stays in lower case.
            QCOMPARE(registration.sent, QStringList{northfieldId + QLatin1Char('|') + typed.trimmed()});
            QCOMPARE(course->settings->getCms(), 5u);
            QVERIFY(!shownWarning->isVisible());
            QCOMPARE(field->styleSheet(), QStringLiteral("QLineEdit {}"));
            return;
        }
        // The warning line makes the page taller, as the dialog follows it.
        page->resize(page->sizeHint().expandedTo(page->minimumSizeHint()));
        saveScreenshot(*page,
                       QStringLiteral("lmsregistrationpage-institution-") +
                           QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '-'));
        // The border marks the field until a check succeeds; the valid row expects the empty rule
        // "QLineEdit {}" instead.
        QCOMPARE(field->styleSheet(),
                 QStringLiteral("QLineEdit { padding-left: 3px; border: 2px solid red; }"));
        QVERIFY(field->hasFocus());
        QVERIFY(shownWarning->isVisible());
        QCOMPARE(shownWarning->text(),
                 QStringLiteral("<img src=\":/resources/images/nimb_warning.png\"> ") + warning);
        // A missing picture would not change the label's text, so the comparison above could not
        // notice it.
        QVERIFY(QFile::exists(QStringLiteral(":/resources/images/nimb_warning.png")));
        // The row with accepted false is the one that gets as far as sendAndSave(), once. The
        // other failing rows stop at the length or the search and send nothing.
        QCOMPARE(registration.sent.size(), accepted ? 0 : 1);
        QCOMPARE(registration.name, QStringLiteral("Old College"));
        // Nothing of the page was stored.
        QCOMPARE(course->settings->getCms(), 1u);
    }

    // The name stored is the search result's when the user picked it from
    // the completer, else the text as typed (the registration screens' rule).
    void institutionSpelling_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("stored");
        QTest::newRow("typed") << "NORTHFIELD college " << false << "NORTHFIELD college";
        QTest::newRow("picked") << "northf" << true << "Northfield College";
    }
    void institutionSpelling()
    {
        QFETCH(QString, typed);
        QFETCH(bool, picked);
        Course::writeWizard("AutoLogin=\"False\"",
                            "Type=\"BB\" URL=\"https://bb.example/\" Desc=\"Campus LMS\"");
        writeRosterFile(5);
        registration.name = QStringLiteral("Old College");
        auto page = shownPage(true);
        auto *field = child<QLineEdit>(*page, "institutionLineEdit2");
        field->setFocus();
        // Selected so that the first key replaces "Old College" instead of adding to it. Real key
        // presses are needed, because setText() would not open the completer's popup.
        field->selectAll();
        QTest::keyClicks(field, typed);
        if (picked) {
            QAbstractItemView *popup = field->completer()->popup();
            // The popup does not have to be there at once, so this waits for it and fails after
            // the time limit. Down then moves to the first suggestion and Return takes it, which
            // turns "northf" into "Northfield College".
            QTRY_VERIFY(popup->isVisible());
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        }
        child<QComboBox>(*page, "LMS")->setCurrentIndex(5);
        QVERIFY(page->saveSettings(false));
        QFETCH(QString, stored);
        // Comparing the whole list also shows that one Save sends one registration, with the same
        // id for both spellings.
        QCOMPARE(registration.sent, QStringList{northfieldId + QLatin1Char('|') + stored});
    }

    void unchangedInstitutionIsNotChecked()
    {
        Course::writeWizard("AutoLogin=\"False\"",
                            "Type=\"BB\" URL=\"https://bb.example/\" Desc=\"Campus LMS\"");
        registration.name = QStringLiteral("Old College");
        // A search would fail with this status and make Save return false, so the Save below can
        // succeed only if the page skips the check for an unchanged name.
        search.failure = 500;
        auto page = makePage(true);
        QVERIFY(page->saveSettings(false));
        QVERIFY(search.searched.isEmpty());
        QVERIFY(registration.sent.isEmpty());
        // The dialog's flag skips the check of a changed name too.
        child<QLineEdit>(*page, "institutionLineEdit2")->setText(QStringLiteral("Elsewhere"));
        QVERIFY(page->saveSettings(true));
        QVERIFY(registration.sent.isEmpty());
    }

    // The setting changes after the page was loaded, so the button is out of date on purpose. It
    // can become checked only if the language change also loads the settings again.
    void languageChangeRetranslatesAndReloads()
    {
        course->settings->setUploadAbsentAsZero(false);
        auto page = makePage();
        auto *zero = child<QRadioButton>(*page, "exportAbsentScoresAsZero");
        QVERIFY(!zero->isChecked());
        course->settings->setUploadAbsentAsZero(true);
        MarkingTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // The change reaches the widgets as a posted event.
        QTRY_COMPARE(zero->text(), QStringLiteral("~Export absent (Ab) null scores as zero"));
        QCOMPARE(child<QComboBox>(*page, "LMS")->itemText(4), QStringLiteral("~Canvas"));
        QCOMPARE(child<QComboBox>(*page, "LMS")->itemText(0), QStringLiteral("~General (No LMS)"));
        // Read after the wait for the new text, since before that the event may not have reached
        // the page.
        QVERIFY(zero->isChecked());
        QCoreApplication::removeTranslator(&translator);
        QTRY_COMPARE(zero->text(), QStringLiteral("Export absent (Ab) null scores as zero"));
    }

    void productionSwitchesShowThreeGroups()
    {
        // A set-up file and a changed institution change nothing here.
        Course::writeWizard("AutoLogin=\"True\"",
                            "Type=\"BB\" URL=\"https://bb.example/\" Desc=\"Campus LMS\"");
        // The real build constants are passed instead of plain values, so switching one of them on
        // changes the visible groups and makes this test fail until its expectations are updated.
        auto page = shownPage(BuildSwitches::lmsSettingsExtras, BuildSwitches::toolbarGradebookSync);
        QStringList shown;
        for (QGroupBox *box : page->findChildren<QGroupBox *>())
            if (box->isVisible())
                shown << box->objectName();
        // The order counts as well as the names: findChildren() returns the boxes in the order of
        // the widget tree. The extra parentheses keep the macro from splitting the list at its
        // commas.
        QCOMPARE(shown, (QStringList{"lmsNoConfigFileBox", "exportUploadOptions", "unregisteredOptions"}));
        QVERIFY(!child<QLineEdit>(*page, "institutionLineEdit")->isVisible());
        saveScreenshot(*page, QStringLiteral("lmsregistrationpage-production"));
        // Both institution fields exist although they are hidden. Text in them must cause neither
        // a search nor a registration.
        child<QLineEdit>(*page, "institutionLineEdit")->setText(QStringLiteral("x"));
        child<QLineEdit>(*page, "institutionLineEdit2")->setText(QStringLiteral("y"));
        QVERIFY(page->saveSettings(false));
        QVERIFY(search.searched.isEmpty());
        QVERIFY(registration.sent.isEmpty());
    }

    void linkAddressIsEscaped()
    {
        clsGlobalSettingsXml::resetFirstRead();
        // Once the XML is parsed, the host reads ask.campus.example"><b>x. Put into the link
        // unchanged, the quote would end the href attribute and the rest would become markup of
        // the label.
        WorkingFolder::writeGlobalConfig("<NIMB>\n<institutionRequestHost>ask.campus.example\"&gt;&lt;b&gt;x<"
                                         "/institutionRequestHost>\n</NIMB>\n");
        auto page = makePage(true);
        const QString link = child<QLabel>(*page, "institutionHyperlinkLabel2")->text();
        QVERIFY2(!link.contains(QLatin1String("<b>")), qPrintable(link));
        // The ending shows that the anchor is still closed in the right place and its caption is
        // whole, whatever the host contains.
        QVERIFY2(link.endsWith(QLatin1String("\">Can't find your institution?</a>")), qPrintable(link));
        clsGlobalSettingsXml::resetFirstRead();
        WorkingFolder::writeGlobalConfig(
            "<NIMB>\n<institutionRequestHost>ask.campus.example</institutionRequestHost>\n</NIMB>\n");
        auto plain = makePage(true);
        QCOMPARE(child<QLabel>(*plain, "institutionHyperlinkLabel")->text(),
                 QStringLiteral("<a href=\"https://ask.campus.example/institution-request\">Can't find your "
                                "institution?</a>"));
    }
};

// Supplies main() with the application object that widgets need and runs the private slots as
// tests. The .moc file has to be included after the class because a Q_OBJECT class defined in a
// .cpp file gets its meta-object code that way.
QTEST_MAIN(TestLmsRegistrationPage)
#include "tst_lmsregistrationpage.moc"
