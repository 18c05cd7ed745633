/*
 * Builds the course model in an empty working folder and checks what it lays out there: the
 * Classes and Resources/DeletedCourses folders, a default configuration, and copies of the guides
 * and the seed database. The files are looked up relative to the current directory, so init()
 * first moves the process into a new temporary folder. Further tests remove courses, which moves a
 * course folder from Classes into the trash under a free name. A refused removal returns false,
 * logs one entry and puts nothing into the trash.
 */
#include "core/coursemodel.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The layout in-process; the failing constructor (which ends the process) is
// covered by the start-up tests.
class TestCourseModel : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so no row sees files of another. reset()
    // also deletes the previous temporary folder.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }

    void firstRunLayout()
    {
        CourseModel model(qApp);
        const QDir work(m_dir->path());
        QVERIFY(work.exists(QStringLiteral("Classes")));
        QVERIFY(work.exists(QStringLiteral("Resources/DeletedCourses")));
        QCOMPARE(model.getClassesDir().absolutePath(), work.absoluteFilePath(QStringLiteral("Classes")));
        QCOMPARE(model.getTrashPath(), work.absoluteFilePath(QStringLiteral("Resources/DeletedCourses")));

        const QByteArray config = TestFiles::readAll(work.filePath(QStringLiteral("Resources/Config.xml")));
        QVERIFY(config.startsWith(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ConfigSettings ShowCourseID=\"True|:\""));
        QVERIFY(config.endsWith("\r\n"));
        // Equal counts mean that each line feed belongs to a CR LF pair; a single bare line feed
        // would make the first count larger.
        QCOMPARE(config.count("\n"), config.count("\r\n"));

        // The macro has to be a string literal, because the compiler joins it with the text that
        // follows.
        const QString source = QStringLiteral(BALLOTIX_SOURCE_DIR "/resources/Deployment/");
        QCOMPARE(TestFiles::readAll(work.filePath(QStringLiteral("Resources/seedDemographics.sqlite"))),
                 TestFiles::readAll(source + QStringLiteral("SqlFiles/seedDemographics.sqlite")));
        QCOMPARE(TestFiles::readAll(work.filePath(QStringLiteral("QuickStartGuide.pdf"))),
                 TestFiles::readAll(source + QStringLiteral("CommonFiles/QuickStartGuide.pdf")));
        QCOMPARE(TestFiles::readAll(work.filePath(QStringLiteral("UserGuide.pdf"))),
                 TestFiles::readAll(source + QStringLiteral("CommonFiles/UserGuide.pdf")));
        // Two empty byte arrays would compare equal as well, so this makes sure that a real
        // document arrived.
        QVERIFY(TestFiles::readAll(work.filePath(QStringLiteral("UserGuide.pdf"))).startsWith("%PDF-"));
    }

    // The copies are written on a thread; the model's end waits for them.
    void firstRunFilesAreWholeOnceTheModelGoes()
    {
        {
            CourseModel model(qApp);
        }
        const QString source = QStringLiteral(BALLOTIX_SOURCE_DIR "/resources/Deployment/");
        QCOMPARE(TestFiles::readAll(QStringLiteral("Resources/seedDemographics.sqlite")),
                 TestFiles::readAll(source + QStringLiteral("SqlFiles/seedDemographics.sqlite")));
        QCOMPARE(TestFiles::readAll(QStringLiteral("UserGuide.pdf")),
                 TestFiles::readAll(source + QStringLiteral("CommonFiles/UserGuide.pdf")));
        QVERIFY(TestFiles::readAll(QStringLiteral("Resources/Config.xml")).endsWith("\r\n"));
    }

    void existingFilesAreKept()
    {
        QVERIFY(QDir().mkpath(QStringLiteral("Resources")));
        const QStringList files = {QStringLiteral("Resources/Config.xml"),
                                   QStringLiteral("Resources/seedDemographics.sqlite"),
                                   QStringLiteral("QuickStartGuide.pdf"), QStringLiteral("UserGuide.pdf")};
        // The files are there before the model is built, so its constructor has to find them and
        // leave their content alone. A fresh copy over one of them would lose the user's changes.
        for (const QString &file : files)
            QVERIFY(TestFiles::makeFile(file, "edited by the user\n"));
        CourseModel model(qApp);
        for (const QString &file : files)
            QCOMPARE(TestFiles::readAll(file), QByteArray("edited by the user\n"));
    }

    // A regular file where a folder must go fails for root too.
    void folderCannotBeCreated_data() { TestFiles::addLayoutBlockerRows(); }

    void folderCannotBeCreated()
    {
        QFETCH(QString, blocker);
        QFETCH(QByteArray, entry);
        // The constructor ends the process on failure, so the model is built
        // on a good layout and the layout is then broken under it.
        CourseModel model(qApp);
        // The row names one folder of the layout. It is replaced by a plain file of the same name,
        // so creating the folder again cannot succeed.
        QVERIFY(QDir(blocker).removeRecursively());
        QVERIFY(TestFiles::makeFile(blocker));
        // The log is compared as a whole below, so entries from building the model must not remain
        // in it.
        QFile::remove(QStringLiteral("errorlog.txt"));

        QVERIFY(!model.createFolderStructure());
        QCOMPARE(TestFiles::readAll(QStringLiteral("errorlog.txt")), entry);
    }

    void trashNames_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QStringList>("inTrash");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << "Biology" << QStringList() << "Biology";
        QTest::newRow("second") << "Biology" << QStringList{"Biology"} << "Biology_1";
        QTest::newRow("third") << "Biology" << QStringList{"Biology", "Biology_1"} << "Biology_2";
        QTest::newRow("gap is not reused")
            << "Biology" << QStringList{"Biology", "Biology_1", "Biology_2"} << "Biology_3";
        // The suffix is added to the whole name: a second Lab_3 becomes Lab_3_1. Digits that
        // already belong to the course name are not counted up to Lab_4.
        QTest::newRow("name ending in digits") << "Lab_3" << QStringList{"Lab_3"} << "Lab_3_1";
        QTest::newRow("name ending in digits, twice")
            << "Lab_3" << QStringList{"Lab_3", "Lab_3_1"} << "Lab_3_2";
        QTest::newRow("a file holds the name") << "Math" << QStringList{"Math"} << "Math_1";
    }

    void trashNames()
    {
        QFETCH(QString, course);
        QFETCH(QStringList, inTrash);
        QFETCH(QString, expected);
        CourseModel model(qApp);
        const QDir trash(model.getTrashPath());
        // The name Math acts as a switch: it is made as a plain file, the other names as folders.
        // That row shows that a file in the trash takes up a name just as a folder does.
        for (const QString &name : inTrash)
            QVERIFY(name == QLatin1String("Math") ? TestFiles::makeFile(trash.filePath(name))
                                                  : trash.mkdir(name));
        // The course gets a subfolder with a file in it, so the check at the end shows that the
        // whole tree was moved and not just the top folder.
        QVERIFY(model.getClassesDir().mkpath(course + QStringLiteral("/SessionData")));
        QVERIFY(TestFiles::makeFile(
            model.getClassesDir().filePath(course + QStringLiteral("/SessionData/config.csv")), "x"));

        QString trashName;
        QVERIFY(model.eliminate(course, trashName));
        // eliminate() hands back the name used in the trash, which differs from the course name
        // when that was taken. For Biology with Biology and Biology_1 already there, it is
        // Biology_2.
        QCOMPARE(trashName, expected);
        QVERIFY(!model.getClassesDir().exists(course));
        QCOMPARE(TestFiles::readAll(trash.filePath(expected + QStringLiteral("/SessionData/config.csv"))),
                 QByteArray("x"));
    }

    void eliminateFailures_data()
    {
        QTest::addColumn<QString>("course");
        QTest::newRow("missing course") << "Nothing";
        // Joined to the path of Classes, this name and those in the rows after it lead to folders
        // that do exist: the working folder, Classes itself, and Resources. A test for existence
        // alone would let them through and move far more than a course.
        QTest::newRow("parent folder") << "..";
        QTest::newRow("the classes folder itself") << ".";
        QTest::newRow("path outside Classes") << "../Resources";
        QTest::newRow("empty") << QString();
    }

    void eliminateFailures()
    {
        QFETCH(QString, course);
        CourseModel model(qApp);
        // Starts the log afresh, since the whole file has to equal the one entry expected below.
        QFile::remove(QStringLiteral("errorlog.txt"));
        QString trashName;
        QVERIFY(!model.eliminate(course, trashName));
        // The entry repeats the name as it was passed in, so for the empty name two blanks stand
        // side by side.
        QCOMPARE(TestFiles::readAll(QStringLiteral("errorlog.txt")),
                 QStringLiteral("Fatal: CourseModel::eliminate(): Ops: Error moving %1 to trash\r\n\n")
                     .arg(course)
                     .toUtf8());
        // Matters most for the row ../Resources, where a move would have taken this folder away
        // together with the trash inside it.
        QVERIFY(QDir(m_dir->path()).exists(QStringLiteral("Resources")));
        QVERIFY(QDir(model.getTrashPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

private:
    // Replaced by init() for each run; destroying the object removes the folder from disk.
    QScopedPointer<QTemporaryDir> m_dir;
};

// The model takes the application object through qApp, so a QApplication must exist before the
// first test.
QTEST_MAIN(TestCourseModel)
#include "tst_coursemodel.moc"
