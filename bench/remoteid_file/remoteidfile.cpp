// Removal and replace-and-append on "RemoteID.csv" against reading and
// rewriting the file unchanged through the same writer, at two sizes.
#include "remotes/remoteidfilehandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Ids are eight upper-case hex digits counting up from 10000000, so index 10 gives 1000000A. The
// indexes used here stay below 10000, so none of them yields FFFFFFFF, the id that main passes
// when nothing must match.
QString remoteAt(int i)
{
    return QString::number(0x10000000 + i, 16).toUpper();
}

void writeCourse(const QString &course, int lines)
{
    // Opening a file for writing does not create its folders, so the path has to be there first.
    QDir().mkpath(course + QStringLiteral("/SessionData"));
    QFile file(RemoteIDFileHandler::filePath(course));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes +=
            RemoteIDFileHandler::registrationLine(remoteAt(i), QStringLiteral("student%1").arg(i)).toUtf8() +
            "\r\n";
    file.write(bytes);
}

constexpr int rounds = 60;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
    QTemporaryDir dir;
    RemoteIDFileHandler handler;

    for (const int lines : {1000, 10000}) {
        const QString course = dir.filePath(QStringLiteral("course%1").arg(lines));
        writeCourse(course, lines);

        // Interleaved, so a loaded machine slows both sides alike. Each
        // removal takes another line out; 60 of them barely change the size.
        qint64 unchangedNs = 0, removalNs = 0, replaceNs = 0;
        QElapsedTimer timer;
        for (int i = 0; i < rounds; ++i) {
            timer.start();
            // No written line carries this id, so the time is that of a rewrite that drops
            // nothing.
            handler.deleteExistingRemoteID(course, QStringLiteral("FFFFFFFF"), QString());
            unchangedNs += timer.nsecsElapsed();
            timer.start();
            // The index reaches 413 in the last round, below both sizes, so the modulo never wraps
            // and the 60 ids all differ.
            handler.deleteExistingRemoteID(course, remoteAt(i * 7 % lines), QString());
            removalNs += timer.nsecsElapsed();
            timer.start();
            // With 1000 lines this walks 500 to 559, clear of the 0 to 413 removed above, so the
            // old line is still there to replace. One line goes and one comes, which keeps the
            // count steady.
            handler.deleteExistingRemoteIDAndAppendNewRemoteID(course, remoteAt(lines / 2 + i % (lines / 4)),
                                                               QStringLiteral("new%1").arg(i));
            replaceNs += timer.nsecsElapsed();
        }
        const double unchanged = unchangedNs / 1000.0 / rounds;
        const double removalOnly = removalNs / 1000.0 / rounds;
        const double replace = replaceNs / 1000.0 / rounds;

        std::printf("lines_%d_unchanged_rewrite_us: %.1f\n", lines, unchanged);
        std::printf("lines_%d_removal_us: %.1f\n", lines, removalOnly);
        std::printf("lines_%d_replace_and_append_us: %.1f\n", lines, replace);
        // Scaled to 1000 lines, a cost that grows in step with the file gives the same figure at
        // both sizes.
        std::printf("lines_%d_removal_us_per_1000_lines: %.1f\n", lines, removalOnly * 1000.0 / lines);
        std::printf("lines_%d_replace_and_append_us_per_1000_lines: %.1f\n", lines, replace * 1000.0 / lines);
        std::printf("ratio: %.2f (removal over unchanged rewrite, %d lines, us per call)\n",
                    removalOnly / unchanged, lines);
        std::printf("ratio: %.2f (replace-and-append over unchanged rewrite, %d lines, us per call)\n",
                    replace / unchanged, lines);
    }
    return 0;
}
