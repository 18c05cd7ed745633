#pragma once

#include "sessions/clsxml.h"
#include "sessions/ivotesessionstackexporter.h"
#include "sessions/sessionfilewriter.h"

#include <QDomDocument>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class BallotixSettings;
class DemographicsRun;
class ISessionDemographics;
class SessionLoans;
class VoteSessionStack;
class VoteSessionStackProcess;

// Scores the running meeting and rewrites the course's session file (and its
// ".xraw" copy) after every stopped question and when the toolbar closes.
// A write that fails never ends the program: the meeting stays in memory,
// the user is told and may retry, and the caller gets the failed path.
class VoteSessionStackExporter : public QObject, public IVoteSessionStackExporter
{
    Q_OBJECT
public:
    // Asked when the session file cannot be written; true to try again.
    using WriteFailureHandler = std::function<bool(const QString &path)>;

    VoteSessionStackExporter(VoteSessionStack *stack, VoteSessionStackProcess *process,
                             BallotixSettings *settings, ISessionDemographics *demographics = nullptr,
                             const SessionLoans *loans = nullptr, const DemographicsRun *run = nullptr,
                             QObject *parent = nullptr);

    // Empty when written (or nothing was to be written); else the path of
    // the file that could not be written.
    QString exportData(extensions ext = csv, bool onExitFromToolbar = false,
                       QString baseFilename = QString()) override;
    bool exportDataToXML(const QString &path, bool onExitFromToolbar) const;
    QString exportDataToCSV() const;

    // Fixes the meeting's file stem when the class session opens: the
    // settings' session name, made unique in the course's "SessionData"
    // folder against files of other meetings.
    QString openClassSession();
    QString sessionStem();

    void setWriteFailureHandler(WriteFailureHandler handler) { failureHandler = std::move(handler); }
    // The meeting's loans and demographic run, which the file is written from.
    void setLoans(const SessionLoans *value) { loans = value; }
    void setDemographicsRun(const DemographicsRun *value) { demographicsRun = value; }
    void setDemographics(ISessionDemographics *value) { demographics = value; }

    // The cells of the meeting's session log, scored, as the XML writer takes
    // them; the scoring cells and the requirement text come along.
    struct Log
    {
        QStringList scoringCells;
        QString requirement;
        ClsXml::LogTable table;
        // Cells of the demographic question of the newest stored question,
        // when it is one: one row per remote.
        QList<QStringList> newestRows;
        unsigned newestKey = 0;
        bool newestDemographic = false;
    };
    Log buildLog() const;
    // One stored question scored as the log has it; position is its place
    // in the meeting (1 for the first). Without answers, only its cell and
    // its responses with their counts and points.
    SessionFileWriter::ScoredQuestion scoreQuestion(const QuestionRecord &q,
                                                    const RemoteAnswerRecords &records, int position,
                                                    bool withAnswers = true) const;
    // The session file's text for that path as the next export writes it.
    QByteArray fileText(const QString &path);
    const SessionFileWriter &fileWriter() const { return writer; }

    static const QString dataFolder;
    static const QString rawExtension;

private:
    void refreshScoring();
    QString courseDataFolder() const;
    bool writeXml(const QString &path, bool onExitFromToolbar, QString *failedPath);
    bool isResumedFile(const QString &path) const;
    QList<unsigned> storedKeys() const;
    QString requirementText() const;
    SessionFileWriter::Meeting writerMeeting(const QString &path) const;
    // The self-paced session's answer key; empty without one or when it
    // cannot be read.
    SessionFileWriter::AnswerKey answerKey() const;

    VoteSessionStack *stack;
    VoteSessionStackProcess *process;
    BallotixSettings *settings;
    ISessionDemographics *demographics;
    const SessionLoans *loans;
    const DemographicsRun *demographicsRun;
    WriteFailureHandler failureHandler;

    QString sessionName;
    QString stem;
    QString stemSource;
    float performanceMaxPoints = -1;
    float participationPoints = 0;
    float correctAnswerPoints = 0;
    float anyChoicePoints = 0;
    int minimumCorrect = 0;
    unsigned requirementSetting = 1;
    QSet<unsigned> savedDemographics;
    SessionFileWriter writer;
    bool nextTextQueued = false;
    // A file kept open until an idle turn lets it go.
    class RetiredFile
    {
    public:
        RetiredFile() = default;
        RetiredFile(const RetiredFile &) = delete;
        RetiredFile &operator=(const RetiredFile &) = delete;
        ~RetiredFile();
        // Lets the one held go and holds the file at path, if any.
        void reset(const QString &path = QString());

    private:
        int descriptor = -1;
    };
    RetiredFile retired;
};
