// The LMS set-up files on real folders: "Config.xml" options, the set-up
// records of "LMS_Wizard.xml", their positions, and saved credentials in the
// credential store. Run under LC_ALL=C, so that nothing goes through the
// local 8-bit encoding unnoticed.
#include "core/base64.h"
#include "core/encryption.h"
#include "core/lmsconfig.h"
#include "core/schoolcryptkey.h"
#include "support/memorycredentialstore.h"
#include "support/readonlyfolder.h"
#include "support/testfiles.h"
#include "support/workingfolder.h"

#include <QDir>
#include <QDomDocument>
#include <QtTest>

namespace {

// Drives LMSConfig through real files: a test enters a WorkingFolder, writes "Config.xml" or
// "LMS_Wizard.xml" with the helpers here, builds LMSConfig on "./" and compares its getters, or
// the attributes then found on disk. The files have to be written before the object is built,
// because construction itself may rewrite "Config.xml". A MemoryCredentialStore is never handed to
// LMSConfig; declaring one is enough for credentials to reach it. The last tests need no files and
// pin down the base64 functions that the saved texts rely on.
const QString wizardFile = QStringLiteral("Resources/LMS_Wizard.xml");
const QString configFile = QStringLiteral("Resources/Config.xml");

// The body goes in unescaped between the Wizard tags, so callers pass well-formed XML, with
// anything beyond ASCII already in UTF-8.
void writeWizard(const QByteArray &body)
{
    QDir().mkpath(QStringLiteral("Resources"));
    QVERIFY(TestFiles::makeFile(wizardFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Wizard>" + body +
                                                "</Wizard>\n"));
}

// The attributes are the raw text inside the single ConfigSettings element. Lines end in CR LF
// here, unlike in the wizard file.
void writeConfig(const QByteArray &attributes)
{
    QDir().mkpath(QStringLiteral("Resources"));
    QVERIFY(TestFiles::makeFile(configFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ConfigSettings " +
                                                attributes + "/>\r\n"));
}

// The attribute of the index-th element of that name in the file on disk.
QString attributeOnDisk(const QString &path, const QString &tag, int index, const QString &name)
{
    // The file is parsed afresh without LMSConfig, so the answer is what was really saved. An
    // emptied attribute gives "", while an absent one, or an index past the last element, gives
    // "<missing>"; tests depend on that difference.
    QDomDocument document;
    if (!document.setContent(TestFiles::readAll(path)))
        return QStringLiteral("<unparsed>");
    return document.elementsByTagName(tag).at(index).toElement().attribute(name, QStringLiteral("<missing>"));
}

// Turns one field into text, flags into "true" or "false", so that a single string column can
// check them. A name not listed gives a marker instead of an empty string, so a misspelt row
// fails; a row for another field needs its entry here first.
QString field(const AdminWizardConfig &c, const QString &name)
{
    const QMap<QString, QString> fields = {
        {"Type", c.Type},
        {"URL", c.URL},
        {"UserName", c.UserName},
        {"Pwd", c.Pwd},
        {"ShowSetupWarning", c.ShowSetupWarning ? "true" : "false"},
        {"BB_CustomFolderName", c.BB_CustomFolderName},
        {"Canvas_LoginPropertyName", c.Canvas_LoginPropertyName},
        {"D2LApplicationID", c.D2LApplicationID},
        {"D2LDisplayNameFirstIndex", c.D2LDisplayNameFirstIndex},
        {"UploadUnAvailableScoresAsZero", c.UploadUnAvailableScoresAsZero ? "true" : "false"},
    };
    return fields.value(name, QStringLiteral("<no such field>"));
}

// The path is relative, so this reads the log of the working folder the calling test is in.
QString errorLog()
{
    return QString::fromUtf8(TestFiles::readAll(QStringLiteral("errorlog.txt")));
}

} // namespace

// The tests share no members. Where files are used, the WorkingFolder is declared first, so that
// the relative paths below it resolve there and it is the last to be destroyed.
class TestLmsConfig : public QObject
{
    Q_OBJECT

private slots:
    // ShowCourseID holds a flag and, after "|", a separator, each trimmed: " false | - " gives
    // false and "-". Without "|" the separator is empty, and without the attribute the flag is
    // false. A caption of blanks counts as none and gives the default.
    void configOptions_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<bool>("showCourseId");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("caption");
        QTest::newRow("default") << QByteArray("ShowCourseID=\"True|:\"") << true << ":"
                                 << "Course Offering";
        QTest::newRow("no separator") << QByteArray("ShowCourseID=\"True\"") << true << ""
                                      << "Course Offering";
        QTest::newRow("off with hyphen") << QByteArray("ShowCourseID=\" false | - \"") << false << "-"
                                         << "Course Offering";
        QTest::newRow("blank caption") << QByteArray("CourseOfferingCaption=\"   \"") << false << ""
                                       << "Course Offering";
        QTest::newRow("caption") << QByteArray("CourseOfferingCaption=\" Section \"") << false << ""
                                 << "Section";
    }
    void configOptions()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(bool, showCourseId);
        QFETCH(QString, separator);
        QFETCH(QString, caption);
        WorkingFolder folder;
        writeConfig(attributes);
        LMSConfig config(QStringLiteral("./"));
        QCOMPARE(config.isShowCourseID(), showCourseId);
        QCOMPARE(config.getCourseIDSeparator(), separator);
        QCOMPARE(config.getCourseOfferingCaption(), caption);
    }

    // One object parses "Config.xml" once and follows every change: its own
    // writes, another object's, a rewritten or removed file.
    void configFollowsTheFile()
    {
        WorkingFolder folder;
        writeConfig("CourseOfferingCaption=\"A\" ShowSavePasswordOption=\"True\"");
        // With no CmsInfo in the wizard file, construction sets the save-password option to
        // "True", the value it already has here.
        writeWizard("<CMS Type=\"BB\"/>");
        LMSConfig config(QStringLiteral("./"));
        QCOMPARE(config.getCourseOfferingCaption(), QStringLiteral("A"));
        QVERIFY(config.isShowSavePasswordOption());
        QVERIFY(config.setShowSavePasswordOption(QStringLiteral("False")));
        QVERIFY(!config.isShowSavePasswordOption());
        QCOMPARE(config.getCourseOfferingCaption(), QStringLiteral("A"));

        // Building this object already writes the option back to "True", and the setter then
        // writes it again; the first object has to notice a change it did not make.
        LMSConfig other(QStringLiteral("./"));
        QVERIFY(other.setShowSavePasswordOption(QStringLiteral("True")));
        QVERIFY(config.isShowSavePasswordOption());
        // The new text has no ShowSavePasswordOption, so the false expected below shows that the
        // earlier "True" is not remembered.
        writeConfig("CourseOfferingCaption=\"Section B\" ShowCourseID=\"True|-\"");
        QCOMPARE(config.getCourseOfferingCaption(), QStringLiteral("Section B"));
        QCOMPARE(config.getCourseIDSeparator(), QStringLiteral("-"));
        QVERIFY(!config.isShowSavePasswordOption());
        // Rewritten in place at once, at the same size: its stamp may be the
        // same, the new text is still read.
        {
            // ReadWrite does not truncate the file, and "Section C" is as long as "Section B", so
            // the size stays the same. The block closes the file, which flushes the bytes before
            // the getter reads them.
            QFile file(configFile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray bytes = file.readAll();
            QVERIFY(file.seek(0));
            QVERIFY(file.write(QByteArray(bytes).replace("Section B", "Section C")) == bytes.size());
        }
        QCOMPARE(config.getCourseOfferingCaption(), QStringLiteral("Section C"));
        QVERIFY(QFile::remove(configFile));
        QCOMPARE(config.getCourseOfferingCaption(), QStringLiteral("Course Offering"));
        // A setter changes a file that exists but does not create one: it returns false and the
        // file stays absent.
        QVERIFY(!config.setShowSavePasswordOption(QStringLiteral("True")));
        QVERIFY(!QFile::exists(configFile));
    }

    void missingFiles()
    {
        WorkingFolder folder;
        LMSConfig config(QStringLiteral("./"));
        QVERIFY(!config.isShowCourseID());
        QVERIFY(!config.isShowPublishedCoursesOnly());
        QVERIFY(!config.isShowSavePasswordOption());
        QCOMPARE(config.getCourseOfferingCaption(), QStringLiteral("Course Offering"));
        QVERIFY(!config.isAutoLogin());
        // The list starts with one record, so finding it empty proves that the call clears what
        // the caller passed in, even with no file to read.
        QList<AdminWizardConfig> list{AdminWizardConfig()};
        config.getAdminWizardConfig(list);
        QVERIFY(list.isEmpty());
        QVERIFY(!config.setShowSetupWarning(false, 0));
        QVERIFY(!config.setAutoLogin(true));
        QVERIFY(!QFile::exists(wizardFile));
    }

    // Every construction with a wizard file rewrites the save-password option,
    // in UTF-8 with CR LF, keeping the other attributes.
    void savePasswordOption_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("option");
        QTest::newRow("hidden") << QByteArray("<CmsInfo HideShowSavePasswordOption=\" true \"/>") << "False";
        QTest::newRow("shown") << QByteArray("<CmsInfo HideShowSavePasswordOption=\"False\"/>") << "True";
        QTest::newRow("no CmsInfo") << QByteArray() << "True";
    }
    void savePasswordOption()
    {
        QFETCH(QByteArray, info);
        QFETCH(QString, option);
        WorkingFolder folder;
        // The literal is split before the last "e" because a hex escape takes every hex digit that
        // follows, so "\xa9e" would be read as one character. "Unset" matches neither expected
        // value, so a construction that wrote nothing would fail.
        writeConfig("ShowCourseID=\"True|:\" CourseOfferingCaption=\"D\xc3\xa9sir\xc3\xa9"
                    "e\" "
                    "ShowSavePasswordOption=\"Unset\"");
        writeWizard(info + "<CMS Type=\"BB\"/>");
        LMSConfig config(QStringLiteral("./"));
        QCOMPARE(attributeOnDisk(configFile, QStringLiteral("ConfigSettings"), 0,
                                 QStringLiteral("ShowSavePasswordOption")),
                 option);
        QCOMPARE(config.isShowSavePasswordOption(), option == QLatin1String("True"));
        QCOMPARE(config.getCourseOfferingCaption(), QString::fromUtf8("D\xc3\xa9sir\xc3\xa9"
                                                                      "e"));
        // Equal counts mean that every line feed has a carriage return before it.
        const QByteArray bytes = TestFiles::readAll(configFile);
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
    }

    // Each row holds the attributes of one CMS element, a field name known to field() and the text
    // expected. Missing attributes are covered along with the odd ones, since several fields have
    // a default.
    void setupFields_data()
    {
        QTest::addColumn<QByteArray>("cms");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("canvas with blanks") << QByteArray("Type=\" canvas \"") << "Type"
                                            << "CANVAS";
        QTest::newRow("angel") << QByteArray("Type=\"Angel\"") << "Type"
                               << "ANGEL";
        QTest::newRow("url trimmed, one slash")
            << QByteArray("Type=\"BB\" URL=\" https://lms.example.edu/a// \"") << "URL"
            << "https://lms.example.edu/a/";
        QTest::newRow("url gets its slash")
            << QByteArray("Type=\"BB\" URL=\"https://lms.example.edu\"") << "URL"
            << "https://lms.example.edu/";
        QTest::newRow("setup warning missing") << QByteArray("Type=\"BB\"") << "ShowSetupWarning"
                                               << "true";
        QTest::newRow("setup warning false")
            << QByteArray("Type=\"BB\" ShowSetupWarning=\"false\"") << "ShowSetupWarning"
            << "false";
        QTest::newRow("folder default") << QByteArray("Type=\"BB\"") << "BB_CustomFolderName"
                                        << "zor-ballotix-bblearn";
        QTest::newRow("login default") << QByteArray("Type=\"CANVAS\"") << "Canvas_LoginPropertyName"
                                       << "login_id";
        QTest::newRow("login lowered")
            << QByteArray("Type=\"CANVAS\" Canvas_LoginPropertyName=\" Login_ID \"")
            << "Canvas_LoginPropertyName"
            << "login_id";
        // "YXBwLWlk" is base64 for "app-id"; the blanks around it have to be trimmed first, as
        // decoding stops at a character outside the alphabet.
        QTest::newRow("D2L application id")
            << QByteArray("Type=\"D2L\" D2LApplicationID=\" YXBwLWlk \"") << "D2LApplicationID"
            << "app-id";
        QTest::newRow("first index default") << QByteArray("Type=\"D2L\"") << "D2LDisplayNameFirstIndex"
                                             << "0";
        QTest::newRow("flag") << QByteArray("Type=\"D2L\" UploadUnAvailableScoresAsZero=\" True \"")
                              << "UploadUnAvailableScoresAsZero"
                              << "true";
        // The text is base64 of the UTF-8 bytes of the name, nine bytes in twelve characters. The
        // store is empty in this test, so the name can only come from the attribute.
        QTest::newRow("old base64 user name") << QByteArray("Type=\"BB\" UserName=\"RMOpc2lyw6ll\"")
                                              << "UserName" << QString::fromUtf8("Désirée");
    }
    void setupFields()
    {
        QFETCH(QByteArray, cms);
        QFETCH(QString, name);
        QFETCH(QString, value);
        WorkingFolder folder;
        MemoryCredentialStore store;
        // The Group around the element shows that a CMS is found below the top level too.
        writeWizard("<Group><CMS " + cms + "/></Group>");
        LMSConfig config(QStringLiteral("./"));
        QList<AdminWizardConfig> list;
        config.getAdminWizardConfig(list);
        // QCOMPARE leaves the test on a mismatch, so list[0] is not reached when the list is
        // empty.
        QCOMPARE(list.size(), 1);
        QCOMPARE(field(list[0], name), value);
    }

    // The type of the first CMS is returned. " canvas " comes back trimmed and in capitals, but
    // "Angel" as written, although the record in setupFields gives "ANGEL".
    void lmsType()
    {
        WorkingFolder folder;
        writeWizard("<CMS Type=\" canvas \"/><CMS Type=\"Angel\"/>");
        QCOMPARE(LMSConfig(QStringLiteral("./")).getLMSType(), QStringLiteral("CANVAS"));
        writeWizard("<CMS Type=\"Angel\"/>");
        QCOMPARE(LMSConfig(QStringLiteral("./")).getLMSType(), QStringLiteral("Angel"));
    }

    // An untyped CMS is no set-up: the list and the setters both skip it.
    void untypedElementIsSkipped()
    {
        WorkingFolder folder;
        MemoryCredentialStore store;
        // Positions count typed elements only, so set-up 0 is the second CMS element on disk and
        // set-up 1 the third. The indexes passed to attributeOnDisk count all three.
        writeWizard("<CMS Desc=\"draft\"/><CMS Type=\"MOODLE\" Desc=\"Moodle\"/><CMS Type=\"SAKAI\"/>");
        LMSConfig config(QStringLiteral("./"));
        QList<AdminWizardConfig> list;
        config.getAdminWizardConfig(list);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].Type, QStringLiteral("MOODLE"));
        QCOMPARE(config.getLMSType(), QStringLiteral("MOODLE"));
        // One entry for two set-ups: the untyped element's text is left out, and a set-up without
        // Desc adds no empty entry.
        QCOMPARE(config.getDescList(), QStringList{QStringLiteral("Moodle")});
        QVERIFY(config.setShowSetupWarning(false, 0));
        QCOMPARE(attributeOnDisk(wizardFile, QStringLiteral("CMS"), 0, QStringLiteral("ShowSetupWarning")),
                 QStringLiteral("<missing>"));
        QCOMPARE(attributeOnDisk(wizardFile, QStringLiteral("CMS"), 1, QStringLiteral("ShowSetupWarning")),
                 QStringLiteral("False"));
        // Both the attribute name and the value are trimmed before they are saved.
        QVERIFY(config.setCMSAttribute(QStringLiteral(" Desc "), QStringLiteral(" Sakai "), 1));
        QCOMPARE(attributeOnDisk(wizardFile, QStringLiteral("CMS"), 2, QStringLiteral("Desc")),
                 QStringLiteral("Sakai"));
        const QByteArray before = TestFiles::readAll(wizardFile);
        // Position 2 is out of range although the file has three CMS elements, because only two
        // are set-ups. Neither this nor a negative position may change a byte of the file.
        QVERIFY(!config.setCMSAttribute(QStringLiteral("Desc"), QStringLiteral("x"), 2));
        QVERIFY(!config.setCMSAttribute(QStringLiteral("Desc"), QStringLiteral("x"), -1));
        QCOMPARE(TestFiles::readAll(wizardFile), before);
    }

    // A credential goes to the store, the attribute is emptied, the record
    // reads it back; an empty value removes the entry.
    void credentialSetters()
    {
        WorkingFolder folder;
        MemoryCredentialStore store;
        // "b2xk" is base64 for "old", a user name kept in the file in the former way; the setter
        // below has to replace it and empty the attribute.
        writeWizard("<CMS Type=\"BB\" URL=\"https://lms.example.edu/\" UserName=\"b2xk\" "
                    "Desc=\"D\xc3\xa9sir\xc3\xa9"
                    "e\"/>");
        LMSConfig config(QStringLiteral("./"));
        const QString name = QString::fromUtf8("Désirée");
        QVERIFY(config.setUserName(name, 0));
        QVERIFY(config.setPwd(QStringLiteral("p&ss"), 0));
        QCOMPARE(store.entries.size(), 2);
        // The look-up is by value, so this test does not depend on how the keys are built.
        QVERIFY(store.entries.values().contains(name));
        QVERIFY(!TestFiles::readAll(wizardFile).contains("p&ss"));
        // The attribute has to stay, with an empty value; had it been dropped, the helper would
        // give "<missing>".
        QCOMPARE(attributeOnDisk(wizardFile, QStringLiteral("CMS"), 0, QStringLiteral("UserName")),
                 QString());
        QCOMPARE(attributeOnDisk(wizardFile, QStringLiteral("CMS"), 0, QStringLiteral("Desc")), name);
        QList<AdminWizardConfig> list;
        // A new object has no values left over from the setters, so both must come back from the
        // store.
        LMSConfig(QStringLiteral("./")).getAdminWizardConfig(list);
        QCOMPARE(list.value(0).UserName, name);
        QCOMPARE(list.value(0).Pwd, QStringLiteral("p&ss"));

        // The empty password removes its own entry only; the one left is the user name.
        QVERIFY(config.setPwd(QString(), 0));
        QCOMPARE(store.entries.size(), 1);
        config.getAdminWizardConfig(list);
        QCOMPARE(list.value(0).Pwd, QString());
        QVERIFY(!config.setPwd(QStringLiteral("x"), 1));
    }

    // A file that declared another encoding is written back as UTF-8 and
    // says so.
    void declaredEncodingRewritten()
    {
        WorkingFolder folder;
        QDir().mkpath(QStringLiteral("Resources"));
        // In ISO-8859-1 the single byte \xe9 is the accented letter, but it is not valid UTF-8
        // here, so the text survives only if the declaration is followed on reading. Written back,
        // the same letter takes the two bytes \xc3\xa9.
        QVERIFY(TestFiles::makeFile(wizardFile, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                                "<Wizard><CMS Type=\"BB\" Desc=\"D\xe9sir\xe9"
                                                "e\"/></Wizard>\n"));
        LMSConfig config(QStringLiteral("./"));
        QVERIFY(config.setShowSetupWarning(false, 0));
        const QByteArray bytes = TestFiles::readAll(wizardFile);
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(bytes.contains("D\xc3\xa9sir\xc3\xa9"
                               "e"));
        QCOMPARE(config.getDescList(), QStringList{QString::fromUtf8("Désirée")});
    }

    // The Canvas developer values are decrypted with the key text of their
    // enKeyId; an unknown id or a damaged text gives an empty field.
    void canvasDeveloperValues_data()
    {
        QTest::addColumn<QString>("keyId");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known id") << "7" << false << "developer-key";
        QTest::newRow("unknown id") << "21" << false << "";
        QTest::newRow("damaged text") << "7" << true << "";
    }
    void canvasDeveloperValues()
    {
        QFETCH(QString, keyId);
        QFETCH(bool, damaged);
        QFETCH(QString, expected);
        WorkingFolder folder;
        QString error;
        // The key table has to be loaded before getKey is asked for id 7, and before LMSConfig
        // decrypts with it.
        QVERIFY2(SchoolCryptKey::loadKeyTable(SchoolCryptKey::defaultKeyTablePath(), &error),
                 qPrintable(error));
        // The text is encrypted with the key of id 7 in every row. The row with id 21 therefore
        // holds an intact text whose key cannot be found.
        QString cipher = Encryption().aes256CBCEncode(SchoolCryptKey().getKey(QStringLiteral("7")),
                                                      QStringLiteral("developer-key"));
        // Two characters fewer leave an incomplete cipher text, which has to give an empty field
        // and not part of the value.
        if (damaged)
            cipher.chop(2);
        writeWizard("<CMS Type=\"CANVAS\" enKeyId=\"" + keyId.toLatin1() + "\" DeveloperKey_Canvas=\"" +
                    cipher.toLatin1() + "\"/>");
        QList<AdminWizardConfig> list;
        LMSConfig(QStringLiteral("./")).getAdminWizardConfig(list);
        QCOMPARE(list.value(0).DeveloperKey_Canvas, expected);
        // The file has no secret attribute, so that field is empty; the key id is reported as
        // written, even when decryption gave nothing.
        QCOMPARE(list.value(0).DeveloperSecret_Canvas, QString());
        QCOMPARE(list.value(0).enKeyId, keyId);
    }

    // A store that refuses keeps nothing and the file as it was.
    void failedStoreWrite()
    {
        WorkingFolder folder;
        MemoryCredentialStore store;
        store.failing = true;
        writeWizard("<CMS Type=\"BB\" UserName=\"b2xk\"/>");
        const QByteArray before = TestFiles::readAll(wizardFile);
        LMSConfig config(QStringLiteral("./"));
        QVERIFY(!config.setUserName(QStringLiteral("new"), 0));
        QCOMPARE(TestFiles::readAll(wizardFile), before);
        QVERIFY(!TestFiles::readAll(wizardFile).contains("new"));
        // Having no store at all must end like a store that refuses: false, with the old attribute
        // untouched.
        setCredentialStore(nullptr);
        QVERIFY(!config.setUserName(QStringLiteral("new"), 0));
        QCOMPARE(TestFiles::readAll(wizardFile), before);
        QVERIFY(errorLog().contains(QStringLiteral("Warning")));
    }

    // Each change starts from the file on disk, so another object's survives.
    void changesOfTwoObjects()
    {
        WorkingFolder folder;
        writeWizard("<CmsInfo AutoLogin=\"False\"/><CMS Type=\"BB\"/>");
        LMSConfig first(QStringLiteral("./"));
        LMSConfig second(QStringLiteral("./"));
        QVERIFY(first.setAutoLogin(true));
        // This object was built before the other one saved AutoLogin. Had it written back what it
        // knew at construction, AutoLogin would be "False" again.
        QVERIFY(second.setShowSetupWarning(false, 0));
        QVERIFY(first.isAutoLogin());
        QVERIFY(second.isAutoLogin());
        QCOMPARE(attributeOnDisk(wizardFile, QStringLiteral("CMS"), 0, QStringLiteral("ShowSetupWarning")),
                 QStringLiteral("False"));
    }

    void readOnlyFolder()
    {
        WorkingFolder folder;
        MemoryCredentialStore store;
        writeConfig("ShowSavePasswordOption=\"True\"");
        writeWizard("<CmsInfo/><CMS Type=\"BB\" UserName=\"b2xk\"/>");
        const QByteArray before = TestFiles::readAll(wizardFile);
        // Built before the folder is locked, because construction writes "Config.xml" when there
        // is a wizard file.
        LMSConfig config(QStringLiteral("./"));
        {
            // The lock lasts for this block only. Each setter in it has to report the failed save,
            // setUserName too, although the store itself accepts values.
            ReadOnlyFolder locked(QDir(QStringLiteral("Resources")).absolutePath(), {folder.path()});
            QVERIFY(!config.setShowSetupWarning(false, 0));
            QVERIFY(!config.setAutoLogin(true));
            QVERIFY(!config.setShowSavePasswordOption(QStringLiteral("False")));
            QVERIFY(!config.setUserName(QStringLiteral("new"), 0));
        }
        QCOMPARE(TestFiles::readAll(wizardFile), before);
        // The refused "False" must not linger in the object: the getter still gives what the file
        // says.
        QVERIFY(config.isShowSavePasswordOption());
    }

    void base64_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("one byte") << QByteArray("a") << QByteArray("YQ==");
        QTest::newRow("two bytes") << QByteArray("ab") << QByteArray("YWI=");
        QTest::newRow("three bytes") << QByteArray("abc") << QByteArray("YWJj");
        // The bits 11111011 11111111 split into 62, 63 and, filled up with two zero bits, 60,
        // which are "+", "/" and "8"; one "=" completes the group of four.
        QTest::newRow("plus and slash") << QByteArray("\xfb\xff") << QByteArray("+/8=");
        // The length is given because a QByteArray made from a plain literal ends at the first
        // zero byte.
        QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QByteArray("YQBi");
        QTest::newRow("zero bytes only") << QByteArray(4, '\0') << QByteArray("AAAAAA==");
        QTest::newRow("bytes above 0x7f") << QByteArray("\x80\xc3\xa9\xff") << QByteArray("gMOp/w==");
        QTest::newRow("a trailing zero byte") << QByteArray("\xfe\0", 2) << QByteArray("/gA=");
    }
    void base64()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, encoded);
        // std::string carries its length, so zero bytes pass through both directions uncut.
        QCOMPARE(QByteArray::fromStdString(base64Encode(bytes.toStdString())), encoded);
        QCOMPARE(QByteArray::fromStdString(base64Decode(encoded.toStdString())), bytes);
        // The buffer form reads the given length, not up to a zero byte.
        const std::string fromBuffer = base64EncodeBytes(
            reinterpret_cast<const unsigned char *>(bytes.constData()), uint32_t(bytes.size()));
        QCOMPARE(QByteArray::fromStdString(fromBuffer), encoded);
    }

    void base64AlphabetText()
    {
        // A character's position in this text is its six-bit value, so the order matters as much
        // as the set.
        QCOMPARE(QByteArray(base64Alphabet),
                 QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"));
    }

    // Decoding stops at "=" or at the first character outside the alphabet,
    // and needs no fill characters.
    void base64Decoding_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Three characters hold 18 bits: two whole bytes, and two spare bits that are dropped. Two
        // characters give one byte, and a single one, with only six bits, gives none.
        QTest::newRow("three characters without fill") << QByteArray("YWI") << QByteArray("ab");
        QTest::newRow("two characters without fill") << QByteArray("YQ") << QByteArray("a");
        QTest::newRow("one character") << QByteArray("Y") << QByteArray();
        // The fifth character starts a group that never fills a byte, so only the first four
        // count.
        QTest::newRow("five characters") << QByteArray("YWJjZ") << QByteArray("abc");
        QTest::newRow("a line break after four") << QByteArray("YWJj\nZGVm") << QByteArray("abc");
        // The "=" ends the text for good; a second encoded piece after it is not joined on.
        QTest::newRow("text after the fill") << QByteArray("YQ==YWJj") << QByteArray("a");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void base64Decoding()
    {
        QFETCH(QByteArray, text);
        // QTEST compares the result with the "bytes" column of the current row, so that column
        // needs no QFETCH.
        QTEST(QByteArray::fromStdString(base64Decode(text.toStdString())), "bytes");
    }

    void base64Texts()
    {
        const QString name = QString::fromUtf8("Désirée");
        // The text is encoded from its UTF-8 bytes, in which each accented letter takes two;
        // another 8-bit encoding would give a different result.
        QCOMPARE(LMSConfig::encodeBase64(name), QStringLiteral("RMOpc2lyw6ll"));
        QCOMPARE(LMSConfig::decodeBase64(QStringLiteral("RMOpc2lyw6ll")), name);
        // Decoding stops at the first character outside the alphabet.
        QCOMPARE(LMSConfig::decodeBase64(QStringLiteral("YWJj*YWJj")), QStringLiteral("abc"));
        // A blank ends decoding just as "*" does; it is not skipped, so text with blanks around it
        // has to be trimmed before it gets here.
        QCOMPARE(LMSConfig::decodeBase64(QStringLiteral("YWJj YWJj")), QStringLiteral("abc"));
    }
};

QTEST_GUILESS_MAIN(TestLmsConfig)
#include "tst_lmsconfig.moc"
