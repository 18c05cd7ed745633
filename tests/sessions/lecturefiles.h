#pragma once

// Course folders of small one-question session files for the course list,
// the duplicate-remote warning and their benchmarks.

#include "sessionfiles.h"

#include <QList>
#include <QString>

struct LectureVote
{
    QString id;
    QString answer;
    QString loanedTo;
};

// One choice question, correct answer "A" worth 1, "B" worth 0; remotes that
// answer earn the session's participation points.
inline QByteArray lectureXml(const QList<LectureVote> &votes, double participation = 1,
                             const QString &name = QString())
{
    int a = 0;
    int b = 0;
    QString body;
    for (const LectureVote &vote : votes) {
        a += vote.answer == QLatin1String("A");
        b += vote.answer == QLatin1String("B");
        body += QStringLiteral("  <v id=\"%1\" lto=\"%2\" ans=\"%3\" tm=\"1\"/>\n")
                    .arg(vote.id, vote.loanedTo, vote.answer);
    }
    const QString question =
        QStringLiteral(" <p qn=\"Question 1\" idx=\"1\" qType=\"MC\" isDel=\"N\" cans=\"A\" "
                       "anspt=\"1\" anypt=\"0\" resp_a=\"%1||1.00\" resp_b=\"%2||0.00\">\n")
            .arg(a)
            .arg(b) +
        body + QStringLiteral(" </p>\n");
    return sessionXml(QStringLiteral("ssnn=\"%1\" perf=\"0\" part=\"%2\" minrep=\"1\" "
                                     "MinPart_S=\"at least one question\"")
                          .arg(name)
                          .arg(participation),
                      question);
}
