/*
 * Checks that the chosen course is stored as one quoted CSV row in Classes/Options.csv and that
 * the text export gives the same row. The test functions share one temporary folder, whose Classes
 * subfolder initTestCase() makes once, so a test that depends on earlier file content writes that
 * content first. Failure is provoked in two ways: by a folder that does not exist and by a size
 * limit that stops the write.
 */
#include "core/ballotixoptions.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestBallotixOptions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("Classes")));
    }

    void fileContent_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("course") << "Math" << QByteArray("\"SelectedClass\",\"Math\"\r\n");
        QTest::newRow("blanks and accents")
            << QStringLiteral("Física 101")
            << QStringLiteral("\"SelectedClass\",\"Física 101\"\r\n").toUtf8();
        QTest::newRow("empty name empties the file") << QString() << QByteArray();
    }

    void fileContent()
    {
        QFETCH(QString, course);
        QFETCH(QByteArray, expected);
        const QString path = m_dir.filePath(QStringLiteral("Classes/Options.csv"));
        {
            // Something longer is there before: the file is rewritten whole.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("\"SelectedClass\",\"A much longer course name\"\r\n");
        }
        BallotixOptions options;
        QVERIFY(options.setSelectedClass(m_dir.path() + QStringLiteral("/"), course));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);

        QString text;
        // The export ends its row with a bare line feed where the file has CR LF. An empty name
        // still gives a row here, with an empty second cell, although the file itself is left
        // empty.
        QCOMPARE(options.exportCSVText(text), QStringLiteral("\"SelectedClass\",\"%1\"\n").arg(course));
        QCOMPARE(text, QStringLiteral("\"SelectedClass\",\"%1\"\n").arg(course));
    }

    void missingFolderFails()
    {
        BallotixOptions options;
        QVERIFY(
            !options.setSelectedClass(m_dir.path() + QStringLiteral("/nowhere/"), QStringLiteral("Math")));
        // The map still holds the new course.
        QString text;
        QCOMPARE(options.exportCSVText(text), QStringLiteral("\"SelectedClass\",\"Math\"\n"));
    }

    // A write that fails half-way (here: a file size limit standing in for a
    // full disk) must leave the previous file whole, not truncated.
    void failedWriteKeepsThePreviousFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("Classes/Options.csv"));
        const QByteArray previous = "\"SelectedClass\",\"Math\"\r\n";
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(old.write(previous), qint64(previous.size()));
        }
        BallotixOptions options;
        {
            FileSizeLimit limit(16);
            QVERIFY(limit.isSet());
            // With the limit at 16 the new row, 45 bytes with its CR LF, cannot be written whole.
            // The result is only stored here and checked after lift(), so no check reports while
            // the limit holds.
            const bool written = options.setSelectedClass(m_dir.path() + QStringLiteral("/"),
                                                          QStringLiteral("A much longer course name"));
            limit.lift();
            QVERIFY(!written);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), previous);
        // The folder must hold Options.csv alone: a failed write may not leave a temporary file
        // beside it.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("Classes"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("Options.csv")});
    }

private:
    // Removes the folder and all that the tests wrote in it when the test object goes.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestBallotixOptions)
#include "tst_ballotixoptions.moc"
