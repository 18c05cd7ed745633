// A course's session list over S sessions of 300 remotes and 40 questions:
// loading it and removing one remote from every file, against reading and
// parsing each of the same files once into a DOM document.

#include "sessions/clslectures.h"
#include "sessions/clssession.h"
#include "support/besttime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace {

// With 40 questions this gives 300 * 40 = 12000 v elements in each file, so the work per file
// stays constant and the course sizes differ only in the number of files.
constexpr int remotes = 300;
constexpr int questions = 40;
// Used for the read and load timings; the removal is timed once, because it uses up the votes it
// removes.
constexpr int runs = 3;

// Eight upper-case hex digits, zero-filled, behind a '#': r = 7 gives #001A0007 and r = 10 gives
// #001A000A. main builds the id to remove with the same function, so it matches the files.
QString remoteId(int r)
{
    return QStringLiteral("#%1").arg(0x1A0000 + r, 8, 16, QLatin1Char('0')).toUpper();
}

// A meeting as the exporter writes it: every remote listed on every question.
QByteArray meeting(int seed)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("ssn"));
    root.setAttribute(QStringLiteral("suuid"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    root.setAttribute(QStringLiteral("perf"), QStringLiteral("-1"));
    root.setAttribute(QStringLiteral("part"), QStringLiteral("2"));
    root.setAttribute(QStringLiteral("minrep"), QStringLiteral("30"));
    root.setAttribute(QStringLiteral("MinPart_S"), QStringLiteral("at least 75% of the questions"));
    document.appendChild(root);
    const QStringList words = {"paris", "london", "rome", "berlin", "madrid"};
    for (int q = 1; q <= questions; ++q) {
        QDomElement p = document.createElement(QStringLiteral("p"));
        // Even questions are multiple choice and odd ones take a word, 20 of each; the answers and
        // the totals below both branch on this.
        const bool choice = q % 2 == 0;
        p.setAttribute(QStringLiteral("qn"), QStringLiteral("Question %1").arg(q));
        p.setAttribute(QStringLiteral("idx"), q);
        p.setAttribute(QStringLiteral("qType"), choice ? "MC" : "AN");
        p.setAttribute(QStringLiteral("sig"), QStringLiteral("16"));
        p.setAttribute(QStringLiteral("isDel"), QStringLiteral("N"));
        p.setAttribute(QStringLiteral("anspt"), QStringLiteral("1"));
        p.setAttribute(QStringLiteral("anypt"), QStringLiteral("0.5"));
        p.setAttribute(QStringLiteral("cans"), choice ? QStringLiteral("B") : QStringLiteral("PARIS"));
        // The answer follows from r, q and seed alone, so the mix repeats from run to run. A sum
        // divisible by 11 leaves a blank: with seed 0, remote 10 has no answer to question 1.
        // Remote 1 gives (7 + 2) % 5 = 4, an E, on question 2 and words[2], rome, on question 1.
        // The seed moves the blanks to other remotes in the next file.
        auto answerOf = [&](int r) -> QString {
            if ((r + q + seed) % 11 == 0)
                return QString();
            return choice ? QString(QLatin1Char(char('A' + (r * 7 + q) % 5)))
                          : words.at((r + q) % words.size());
        };
        // The totals sit in different places by type: resp_a to resp_e attributes on the question
        // for choices, respR children of a respLs element for words. The 60 is 300 remotes over
        // five answers; the correct one, index 1 or paris, gets 1.50, the sum of anspt and anypt.
        if (choice) {
            for (int c = 0; c < 5; ++c)
                p.setAttribute(QStringLiteral("resp_") + QLatin1Char(char('a' + c)),
                               QStringLiteral("60||%1").arg(c == 1 ? "1.50" : "0.50"));
        } else {
            QDomElement list = document.createElement(QStringLiteral("respLs"));
            for (const QString &word : words) {
                QDomElement item = document.createElement(QStringLiteral("respR"));
                item.setAttribute(QStringLiteral("respLS"), word);
                item.setAttribute(QStringLiteral("respS"), word.toUpper());
                item.setAttribute(
                    QStringLiteral("respCP"),
                    QStringLiteral("60||%1").arg(word == QLatin1String("paris") ? "1.50" : "0.50"));
                list.appendChild(item);
            }
            p.appendChild(list);
        }
        for (int r = 0; r < remotes; ++r) {
            QDomElement v = document.createElement(QStringLiteral("v"));
            const QString a = answerOf(r);
            v.setAttribute(QStringLiteral("id"), remoteId(r));
            // Remotes 0, 50, 100 and so on up to 250 carry a name, six per question; the others
            // have an empty lto.
            v.setAttribute(QStringLiteral("lto"),
                           r % 50 == 0 ? QStringLiteral("Student %1").arg(r) : QString());
            v.setAttribute(QStringLiteral("tscr"), QStringLiteral("12.5"));
            v.setAttribute(QStringLiteral("ans"), a);
            // A blank answer still gets its v element with id and tscr; scr, fanst, att and tm
            // stay empty along with ans.
            v.setAttribute(QStringLiteral("scr"), a.isEmpty() ? QString() : QStringLiteral("0.50"));
            v.setAttribute(QStringLiteral("fanst"), a.isEmpty() ? QString() : QStringLiteral("12.25"));
            v.setAttribute(QStringLiteral("att"), a.isEmpty() ? QString() : QStringLiteral("1"));
            v.setAttribute(QStringLiteral("fans"), a);
            v.setAttribute(QStringLiteral("tm"), a.isEmpty() ? QString() : QStringLiteral("12.25"));
            p.appendChild(v);
        }
        root.appendChild(p);
    }
    return document.toString(1).toUtf8();
}

bool writeCourse(const QString &course, int sessions)
{
    const QString folder = course + QStringLiteral("/SessionData");
    // The course sizes share one temporary folder, so the previous size's files, already stripped
    // of a remote, must go before the new ones are written.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QDateTime start(QDate(2024, 1, 1), QTime(10, 0));
    for (int s = 0; s < sessions; ++s) {
        // One day per session keeps the names distinct: session 0 is L2401011000.xml and session
        // 31 is L2402011000.xml. main's file filter relies on the leading L and the extension.
        const QString name = QStringLiteral("L") + start.addDays(s).toString(QStringLiteral("yyMMddhhmm")) +
                             QStringLiteral(".xml");
        QFile file(folder + QLatin1Char('/') + name);
        const QByteArray bytes = meeting(s);
        // A short write counts as a failure too; files finished before it stay in the folder.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        // As the gradebook meets them: files of meetings that are over.
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Figures show as each course size finishes; the larger ones take minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    QTemporaryDir course;
    std::printf("remotes: %d\nquestions: %d\n", remotes, questions);
    // Takes a result from each timed body and is printed at the end, so the work cannot be dropped
    // as unused.
    long long checksum = 0;
    double firstLoadPer = 0;
    double firstRemovePer = 0;
    // 10 has to come first: its per-session times are the divisors for the larger sizes.
    for (const int sessions : {10, 50, 150}) {
        if (!writeCourse(course.path(), sessions)) {
            std::printf("error: cannot write the course\n");
            return 1;
        }
        const QDir folder(course.path() + QStringLiteral("/SessionData"));
        // Listed once, outside the timing, so the baseline covers opening, reading and parsing but
        // no directory scan.
        const QStringList files = folder.entryList({QStringLiteral("L*.xml")}, QDir::Files);

        const double readMs = bestMillisOf(runs, [&] {
            for (const QString &name : files) {
                QFile file(folder.filePath(name));
                file.open(QIODevice::ReadOnly);
                QDomDocument document;
                document.setContent(file.readAll());
                checksum += document.documentElement().childNodes().size();
            }
        });
        // A fresh object for each run, so no run finds sessions loaded by an earlier one; its
        // construction and destruction count in the time.
        const double loadMs = bestMillisOf(runs, [&] {
            clsLectures lectures(course.path());
            lectures.loadSessions(nullptr);
            checksum += lectures.sessions.size();
        });

        // Loaded before the timer starts, so that removeMs covers the removal alone.
        clsLectures lectures(course.path());
        lectures.loadSessions(nullptr);
        QElapsedTimer timer;
        timer.start();
        const bool removed = lectures.removeClickerVotes(remoteId(7));
        const double removeMs = double(timer.nsecsElapsed()) / 1e6;
        // A removal that skipped files would look fast, so the remote's total score must now be 0;
        // a failure is printed and the benchmark goes on.
        if (!removed || lectures.getTotalScores(remoteId(7)) != 0)
            std::printf("error: the remote was not removed everywhere\n");
        checksum += qRound64(lectures.getTotalScores(QString()));

        std::printf("S%d_read_ms: %.1f\n", sessions, readMs);
        std::printf("S%d_load_ms: %.1f\n", sessions, loadMs);
        std::printf("S%d_remove_ms: %.1f\n", sessions, removeMs);
        std::printf("ratio: %.2f (S=%d load ms over read-and-parse ms)\n", loadMs / readMs, sessions);
        std::printf("ratio: %.2f (S=%d remote removal ms over read-and-parse ms)\n", removeMs / readMs,
                    sessions);
        if (sessions == 10) {
            firstLoadPer = loadMs / sessions;
            firstRemovePer = removeMs / sessions;
        } else {
            // Near 1 means the cost grows in step with the number of sessions: 50 ms for 10 and
            // 300 ms for 50 would give 6 / 5 = 1.20.
            std::printf("ratio: %.2f (load ms per session at S=%d over at S=10)\n",
                        loadMs / sessions / firstLoadPer, sessions);
            std::printf("ratio: %.2f (removal ms per session at S=%d over at S=10)\n",
                        removeMs / sessions / firstRemovePer, sessions);
        }
    }
    std::printf("checksum: %lld\n", checksum);
    return 0;
}
