/*
 * Builds a course folder from arithmetic on the remote, question and session numbers, so equal
 * arguments give equal votes and only each session's suuid differs between calls. writeCourse
 * clears the folder, then writes the roster, the registrations and one session file for each text
 * that meeting returns. Registrations and votes both spell a remote through remoteId, which is
 * what ties a vote to its student.
 */
#pragma once

// Generated courses of the course benchmarks: a general roster, the
// registrations and session files as the exporter writes them.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTime>
#include <QUuid>

// Eight upper-case hex digits after a #: remote 0 is #001A0000, remote 10 is #001A000A.
inline QByteArray remoteId(int r)
{
    return QStringLiteral("#%1").arg(0x1A0000 + r, 8, 16, QLatin1Char('0')).toUpper().toLatin1();
}

// A meeting as the exporter writes it, choice and short-answer questions in
// turn; every 50th remote lent to a student of the roster.
inline QByteArray meeting(int seed, int questions, int remotes)
{
    static const QList<QByteArray> words = {"paris", "london", "rome", "berlin", "madrid"};
    QByteArray out;
    out += "<!--**************** Naming Convention **********-->\n<ssn ssnn=\"Session " +
           QByteArray::number(seed) + "\" cdts=\"\" suuid=\"";
    out += QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    out += "\" perf=\"-1\" part=\"2\" minrep=\"1\" MinPart_S=\"at least one question\" spp=\"false\">\n";
    for (int q = 1; q <= questions; ++q) {
        // Even numbers are choice questions with the answer B, odd ones short-answer questions
        // with the answer PARIS.
        const bool choice = q % 2 == 0;
        out += " <p qn=\"Question " + QByteArray::number(q) + "\" idx=\"" + QByteArray::number(q) +
               "\" qType=\"" + (choice ? "MC" : "AN") +
               "\" sig=\"16\" isspp=\"N\" isap=\"N\" isDel=\"N\" strt=\"10:00:00\" stp=\"10:01:00\" cans=\"" +
               (choice ? "B" : "PARIS") + "\" anspt=\"1\" anypt=\"0.5\"";
        if (choice) {
            // Only b, the option named in cans, carries 1.50.
            for (char c = 'a'; c <= 'e'; ++c)
                out += QByteArray(" resp_") + c + "=\"60||" + (c == 'b' ? "1.50" : "0.50") + '"';
        }
        out += ">\n";
        if (!choice) {
            out += "  <respLs>\n";
            for (const QByteArray &word : words)
                out += "   <respR respLS=\"" + word + "\" respS=\"" + word.toUpper() + "\" respCP=\"60||" +
                       (word == "paris" ? "1.50" : "0.50") + "\"/>\n";
            out += "  </respLs>\n";
        }
        for (int r = 0; r < remotes; ++r) {
            QByteArray a;
            // One remote in eleven stays silent: in session 0, question 1, that is remote 10, 21
            // and so on. Otherwise remote 3 answers question 2 with (21 + 2) % 5 = 3, a D.
            if ((r + q + seed) % 11 != 0)
                a = choice ? QByteArray(1, char('A' + (r * 7 + q) % 5)) : words.at((r + q) % words.size());
            // Ranges from 5.25 to 54.25 and is empty without an answer: remote 3 on question 2
            // gives 5 + 41, so 46.25.
            const QByteArray time =
                a.isEmpty() ? QByteArray() : QByteArray::number(5 + (r * 13 + q) % 50) + ".25";
            // Remotes 7, 57, 107 and so on are the lent ones, and the borrower moves on with the
            // session: remote 57 in session 2 goes to s59.
            out += "  <v id=\"" + remoteId(r) + "\" lto=\"" +
                   (r % 50 == 7 ? "s" + QByteArray::number((r + seed) % remotes) : QByteArray()) +
                   "\" tscr=\"12.5\" ans=\"" + a + "\" scr=\"" + (a.isEmpty() ? "" : "0.50") + "\" fanst=\"" +
                   time + "\" att=\"" + (a.isEmpty() ? "" : "1") + "\" fans=\"" + a + "\" tm=\"" + time +
                   "\"/>\n";
        }
        out += " </p>\n";
    }
    out += "</ssn>\n";
    return out;
}

// A partial write counts as a failure too, since the written length is compared with the full
// size.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The session files' bytes; the roster and registrations of 95 % of the
// remotes besides.
inline qint64 writeCourse(const QString &course, int sessions, int questions, int remotes)
{
    const QString folder = course + QStringLiteral("/SessionData");
    // Whatever stood at this path is deleted, so the caller must pass a folder it can lose.
    QDir(course).removeRecursively();
    QDir().mkpath(folder);
    // Integer division rounds down: 527 remotes give 500 registered, and the last 27 vote without
    // a registration.
    const int registered = remotes * 95 / 100;
    QByteArray roster;
    QByteArray registrations;
    for (int r = 0; r < registered; ++r) {
        // Remote 0 gives the roster line "Last0, First0, S0" and is registered to s0; the two
        // spellings differ in letter case.
        roster += "Last" + QByteArray::number(r) + ", First" + QByteArray::number(r) + ", S" +
                  QByteArray::number(r) + "\r\n";
        registrations += "\"" + remoteId(r) + "\",\"s" + QByteArray::number(r) + "\"\n";
    }
    if (!writeFile(course + QStringLiteral("/roster.txt"), roster) ||
        !writeFile(folder + QStringLiteral("/RemoteID.csv"), registrations))
        return -1;
    const QDateTime start(QDate(2024, 1, 1), QTime(10, 0));
    qint64 bytes = 0;
    for (int s = 0; s < sessions; ++s) {
        // One day per session keeps the names distinct: session 0 is L2401011000.xml, session 59
        // is L2402291000.xml.
        const QString name = QStringLiteral("L") + start.addDays(s).toString(QStringLiteral("yyMMddhhmm")) +
                             QStringLiteral(".xml");
        const QByteArray text = meeting(s, questions, remotes);
        if (!writeFile(folder + QLatin1Char('/') + name, text))
            return -1;
        bytes += text.size();
    }
    return bytes;
}
