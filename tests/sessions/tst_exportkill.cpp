// A meeting's session file rewritten over and over by a child process that
// is killed (SIGKILL) at varying moments: after every kill the session file
// and its live copy are each a complete generation, the one before the
// interrupted write or the one it was writing, never a torn file.

#include "sessions/clssession.h"
#include "support/workingfolder.h"

#include <QDomDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

namespace {

constexpr int questions = 30;
constexpr int remotes = 400;

// The generation a complete session file holds, or -1 when the file is not
// a whole meeting.
int generationOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QDomDocument document;
    if (!document.setContent(file.readAll()))
        return -1;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("ssn"))
        return -1;
    int count = 0;
    for (QDomElement p = root.firstChildElement(QStringLiteral("p")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("p")), ++count) {
        if (p.elementsByTagName(QStringLiteral("v")).size() != remotes)
            return -1;
    }
    if (count != questions)
        return -1;
    bool ok = false;
    const int generation = root.attribute(QStringLiteral("part")).toInt(&ok);
    return ok ? generation : -1;
}

struct Child
{
    QProcess process;
    QByteArray output;
    int lastBegun = -1;
    int lastDone = -1;

    void readLines()
    {
        output += process.readAllStandardOutput();
        int end;
        while ((end = output.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = output.left(end).split(' ');
            output.remove(0, end + 1);
            if (words.size() != 2)
                continue;
            if (words.at(0) == "begin")
                lastBegun = words.at(1).toInt();
            else if (words.at(0) == "done")
                lastDone = words.at(1).toInt();
        }
    }

    // Reads until the predicate holds or the child ends.
    template <typename Pred> bool readUntil(Pred holds)
    {
        while (!holds()) {
            if (process.state() == QProcess::NotRunning)
                return false;
            if (!process.waitForReadyRead(60000) && process.state() != QProcess::NotRunning)
                return false;
            readLines();
        }
        return true;
    }
};

} // namespace

class TestExportKill : public QObject
{
    Q_OBJECT
private slots:
    void killedWritesLeaveACompleteFile()
    {
        WorkingFolder folder;
        const QString course = folder.path() + QStringLiteral("/Classes/Course");
        QVERIFY(QDir().mkpath(course + QStringLiteral("/SessionData")));
        const QString stem = QStringLiteral("L2402021000");
        const QString xmlPath = course + QStringLiteral("/SessionData/") + stem + QStringLiteral(".xml");
        const QString livePath = course + QStringLiteral("/SessionData/") + stem + QStringLiteral(".xraw");
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QRandomGenerator random(QRandomGenerator::global()->generate());

        int previousDone = -1;
        for (int round = 0; round < 6; ++round) {
            Child child;
            const int first = (round + 1) * 100000;
            child.process.start(QStringLiteral(EXPORT_CHILD), {course, stem, uuid, QString::number(first)});
            QVERIFY2(child.process.waitForStarted(30000), qPrintable(child.process.errorString()));

            // At least one whole generation of this run, then a kill somewhere
            // in a later write: at its start, inside it, or between writes.
            const int extra = int(random.bounded(3));
            QVERIFY2(child.readUntil([&] { return child.lastDone >= first + extra; }),
                     child.process.readAllStandardError().constData());
            QVERIFY(child.readUntil([&] { return child.lastBegun > child.lastDone; }));
            QSignalSpy killed(&child.process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
            QTimer::singleShot(int(random.bounded(60)), &child.process, [&child] { child.process.kill(); });
            QVERIFY(killed.wait(60000));
            child.readLines();
            QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);

            const QList<int> allowed{child.lastDone, child.lastBegun};
            const int inFile = generationOf(xmlPath);
            const int inCopy = generationOf(livePath);
            QVERIFY2(allowed.contains(inFile),
                     qPrintable(QStringLiteral("round %1: file holds %2, written %3/%4")
                                    .arg(round)
                                    .arg(inFile)
                                    .arg(child.lastDone)
                                    .arg(child.lastBegun)));
            QVERIFY2(allowed.contains(inCopy),
                     qPrintable(QStringLiteral("round %1: copy holds %2").arg(round)));
            // The copy is written after the file: never ahead of it.
            QVERIFY(inCopy <= inFile);
            QVERIFY(child.lastDone > previousDone);
            previousDone = child.lastDone;

            // The session document reads the file itself, not its copy.
            clsSession document(1, xmlPath, course, stem + QStringLiteral(".xml"));
            QVERIFY(document.isValid());
            QVERIFY(document.loadMessage().isEmpty());
        }
    }
};

QTEST_MAIN(TestExportKill)
#include "tst_exportkill.moc"
