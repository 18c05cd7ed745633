#pragma once

// A small course whose reports and exports once disagreed with the course's
// own numbers: a capped session, registered remotes that stayed silent while
// unregistered ones answered, a remote lent for one session, roster names
// with non-ASCII letters and an ID in mixed case, and a session name that no
// shared folder takes as a file name.

#include "datafixture.h"

namespace faultcourse {
// One remote registered to each of the eight students, in roster order.
inline QString registered(int n)
{
    return QStringLiteral("1000000%1").arg(n);
}
const QString strangerA = QStringLiteral("20000001");
const QString strangerB = QStringLiteral("20000002");
// Registered to nobody: lent to Di in "Loan", answering on its own in the
// last session.
const QString lent = QStringLiteral("30000003");
const QString laterName = QStringLiteral("Later <3> \"a\"|b");
} // namespace faultcourse

// The course lists its sessions newest first:
//   0 "Later <3> "a"|b" (3/16/24): the lent remote and Bob answer, 2.00 each;
//   1 "Loan" (3/15/24): Di answers with the lent remote, José wrongly;
//   2 "Capped" (3/14/24), performance capped at 2.5, participation 1: José
//     answers all three questions right (3 points, 2.50 after the cap, 3.50
//     in all), Bob one of three (2.00); on question 1 five registered and two
//     unregistered remotes answer, three registered ones stay silent.
class FaultCourse : public DataCourse
{
public:
    static QByteArray meeting(const QString &name, const QString &stamp, const QString &questions,
                              const QString &cap = QStringLiteral("0"))
    {
        return sessionXml(QStringLiteral("ssnn=\"%1\" cdts=\"%2\" perf=\"%3\" part=\"1\" minrep=\"1\" "
                                         "MinPart_S=\"at least one question\" spp=\"false\"")
                              .arg(name.toHtmlEscaped(), stamp, cap),
                          questions);
    }

    void writeFaultCourse()
    {
        using namespace faultcourse;
        writeFile(
            course + QStringLiteral("/roster.txt"),
            QStringLiteral("! Lastname, Firstname, StudentID\r\nNúñez, José, JN01\r\nBrown, Bob, BBrown\r\n"
                           "Carr, Cy, CC03\r\nDunn, Di, DD04\r\nEck, Ed, EE05\r\nFox, Fay, FF06\r\n"
                           "Gray, Gus, GG07\r\nHale, Hal, HH08\r\n")
                .toUtf8());
        const QStringList ids = {"JN01", "BBrown", "CC03", "DD04", "EE05", "FF06", "GG07", "HH08"};
        QByteArray registrations;
        for (int n = 1; n <= ids.size(); ++n)
            registrations += "\"#" + registered(n).toUtf8() + "\",\"" + ids.at(n - 1).toUtf8() + "\"\n";
        writeFile(course + QStringLiteral("/SessionData/RemoteID.csv"), registrations);

        writeSessionFile(
            course, QStringLiteral("L2403140900.xml"),
            meeting(QStringLiteral("Capped"), QStringLiteral("2403140900"),
                    questionXml(1, QStringLiteral("One"),
                                {{registered(1), "A"},
                                 {registered(2), "A"},
                                 {registered(3), "A"},
                                 {registered(4), "B"},
                                 {registered(5), "A"},
                                 {strangerA, "A"},
                                 {strangerB, "B"}}) +
                        questionXml(2, QStringLiteral("Two"), {{registered(1), "A"}, {registered(2), "B"}}) +
                        questionXml(3, QStringLiteral("Three"), {{registered(1), "A"}, {registered(2), "B"}}),
                    QStringLiteral("2.5")));
        writeSessionFile(
            course, QStringLiteral("L2403150900.xml"),
            meeting(QStringLiteral("Loan"), QStringLiteral("2403150900"),
                    questionXml(1, QStringLiteral("Lent"), {{lent, "A", "DD04"}, {registered(1), "B"}})));
        writeSessionFile(course, QStringLiteral("L2403160900.xml"),
                         meeting(laterName, QStringLiteral("2403160900"),
                                 questionXml(1, QStringLiteral("Own"), {{lent, "A"}, {registered(2), "A"}})));
    }
};
