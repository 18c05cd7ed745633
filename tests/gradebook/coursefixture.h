#pragma once

// A course for the gradebook tests: a general roster, registrations, removed
// IDs and session files, with the settings model; a course gradebook over
// it, and in GradebookFixture a gradebook window.

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "gradebook/model/coursegradebook.h"
#include "sessions/sessionfiles.h"
#include "support/workingfolder.h"

#include <QtTest>

#include <memory>

struct Vote
{
    Vote(QString id, QString answer, QString loanedTo = QString())
        : id(std::move(id)), answer(std::move(answer)), loanedTo(std::move(loanedTo))
    {
    }
    QString id;
    QString answer;
    QString loanedTo;
};

// One choice question, "A" correct worth 1 point; answering earns the
// session's participation points.
inline QByteArray meetingXml(const QString &name, const QList<Vote> &votes, double participation = 1,
                             bool selfPaced = false)
{
    QString body;
    for (const Vote &vote : votes)
        body += QStringLiteral("  <v id=\"#%1\" lto=\"%2\" ans=\"%3\" tm=\"1\"/>\n")
                    .arg(vote.id, vote.loanedTo, vote.answer);
    const QString question =
        QStringLiteral(" <p qn=\"Question 1\" idx=\"1\" qType=\"MC\" isDel=\"N\" cans=\"A\" "
                       "anspt=\"1\" anypt=\"0\" resp_a=\"1||1.00\" resp_b=\"1||0.00\">\n") +
        body + QStringLiteral(" </p>\n");
    return sessionXml(QStringLiteral("ssnn=\"%1\" perf=\"0\" part=\"%2\" minrep=\"1\" "
                                     "MinPart_S=\"at least one question\" spp=\"%3\"")
                          .arg(name)
                          .arg(participation)
                          .arg(selfPaced ? QStringLiteral("true") : QStringLiteral("false")),
                      question);
}

namespace ids {
const QString appRegistered = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
const QString appUnknown = QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
// 36 characters with its "#": an app ID by length.
const QString app35 = QStringLiteral("ABCDEF0123456789ABCDEF0123456789ABC");
// 35 with its "#": a remote ID.
const QString remote34 = QStringLiteral("ABCDEF0123456789ABCDEF0123456789AB");
} // namespace ids

class CourseFixture
{
public:
    CourseFixture()
    {
        clsGlobalSettingsXml::resetFirstRead();
        course = QDir::current().absoluteFilePath(QStringLiteral("Classes/Chem"));
        QDir().mkpath(course + QStringLiteral("/SessionData"));
        settings = std::make_unique<BallotixSettings>(&variables);
        settings->setCurrentCoursePath(course);
        settings->setCms(1);
    }

    // Four students in mixed case: Bob with two remotes (and a loan in week
    // 1), Di with an app ID and a remote, Cy with one (and a loan in week 2),
    // Ann with none; two app IDs and three remotes nobody registered; a
    // removed ID; three sessions, the last self-paced; a deleted session.
    void writeCourse()
    {
        writeFile(
            course + QStringLiteral("/roster.txt"),
            "! Lastname, Firstname, StudentID\r\nZeta, Ann, ZA01\r\nalpha, Bob, AB02\r\nMid, Cy, MC03\r\n"
            "beta, Di, BD04\r\n");
        writeFile(course + QStringLiteral("/SessionData/RemoteID.csv"),
                  ("\"#1A2B3C4D\",\"AB02\"\n\"#11111115\",\"ab02\"\n\"#22222222\",\"MC03\"\n\"#" +
                   ids::appRegistered + "\",\"bd04\"\n\"#88888888\",\"BD04\"\n")
                      .toUtf8());
        writeFile(course + QStringLiteral("/SessionData/GradebookRemovedID.csv"), "\"#44444444\"\n");
        writeSessionFile(course, QStringLiteral("L2401151000.xml"),
                         meetingXml(QStringLiteral("Week 1"), {{"1A2B3C4D", "A"},
                                                               {"11111115", "B"},
                                                               {"22222222", "A"},
                                                               {ids::appRegistered, "A"},
                                                               {"88888888", "B"},
                                                               {"33333333", "A"},
                                                               {ids::appUnknown, "A"},
                                                               {ids::app35, "B"},
                                                               {ids::remote34, "A"},
                                                               {"44444444", "A"},
                                                               {"77777777", "B", "Ab02"}}));
        writeSessionFile(course, QStringLiteral("L2401221000.xml"),
                         meetingXml(QStringLiteral("Week 2"), {{"1A2B3C4D", "B"},
                                                               {"11111115", "A"},
                                                               {"66666666", "A", "MC03"},
                                                               {ids::appRegistered, "B"},
                                                               {"88888888", "A"},
                                                               {"77777777", "B"}}));
        writeSessionFile(
            course, QStringLiteral("L2401291000.xml"),
            meetingXml(QStringLiteral("Quiz"), {{"22222222", "A"}, {"1A2B3C4D", "A"}}, 12.5, true));
        writeSessionFile(course, QStringLiteral("xL2401301000.xml"),
                         meetingXml(QStringLiteral("Gone"), {{"99999999", "A"}}));
    }

    std::unique_ptr<CourseGradebook> makeGradebook()
    {
        return std::make_unique<CourseGradebook>(settings.get(), &variables, nullptr);
    }

    WorkingFolder folder;
    BallotixVariables variables;
    std::unique_ptr<BallotixSettings> settings;
    QString course;
};
