#include "sessions/resumesessionparser.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "sessions/clssession.h"
#include "sessions/sessionfilenames.h"
#include "sessions/votesessionstack.h"
#include "sessions/votesessionstackexporter.h"
#include "sessions/votesessionstackprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// Positions in clsSession::getQuestionProperties.
enum Property { StopTime = 5, StartTime = 6, SigDigits = 7, IsAnonymous = 8, Type = 10, Quuid = 11 };
// Positions of a vote's values in clsSession::questionVotes.
enum VoteValue { Ans = 0, Fans = 1, Scr = 3, Fanst = 4, Att = 5, Tm = 6 };

// The key the running meeting files a remote under: the ID's own length
// decides how much of it is kept, so the long form "#" and eight digits
// becomes the eight digits.
QString remoteKey(const QString &stored)
{
    const QString simplified = stored.simplified();
    if (stored.size() < 12)
        return simplified.right(8);
    if (stored.size() < 36)
        return simplified.right(12);
    return simplified.right(36);
}

float toSeconds(const QString &text)
{
    bool ok = false;
    const float value = sessionfile::fileLocale().toFloat(text.trimmed(), &ok);
    return ok ? value : 0;
}

} // namespace

ResumeSessionParser::ResumeSessionParser(BallotixSettings *settings, VoteSessionStackProcess *process,
                                         VoteSessionStack *stack, QObject *parent)
    : QObject(parent), process(process), stack(stack),
      sessionDataFolder(VoteSessionStackExporter::dataFolder), settings(settings)
{
}

bool ResumeSessionParser::checkForResumeFromXML(QString coursePath, QMap<QString, QString> &loanedRemotes,
                                                int &result)
{
    message.clear();
    resumedPath.clear();
    result = NothingToResume;
    const QString folder = coursePath + QLatin1Char('/') + sessionDataFolder + QLatin1Char('/');
    // "L" and the meeting's start as ten digits; deleted sessions ("x" in
    // front) and every other file are left out.
    QStringList names = QDir(folder).entryList(
        QStringList{QStringLiteral("L[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9].xml")}, QDir::Files,
        QDir::Time);
    if (names.isEmpty()) {
        BXDEBUG << "ResumeSessionParser: no session file to resume";
        return false;
    }
    // The name's digits are the meeting's start: the name decides, not the
    // file's modification time.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QString name = names.last();
    const QString path = folder + name;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        message = tr("The session file %1 cannot be opened, so the last class session cannot be resumed.")
                      .arg(QDir::toNativeSeparators(path));
        BXWARNING << "ResumeSessionParser: cannot open" << name;
        return false;
    }

    clsSession session(0, path, coursePath, name);
    // Appending to a file that does not read back would throw away what it
    // still holds; the gradebook shows what can be saved of it.
    if (!session.isValid() || session.isFromLiveCopy()) {
        message = tr("The session file %1 is damaged, so the last class session cannot be resumed.")
                      .arg(QDir::toNativeSeparators(path));
        const QString detail = session.loadMessage();
        if (!detail.isEmpty())
            message += QLatin1Char(' ') + detail;
        BXWARNING << "ResumeSessionParser: the newest session file" << name << "does not parse";
        return false;
    }
    if (session.isSelfPaced()) {
        result = SelfPacedSession;
        BXDEBUG << "ResumeSessionParser: the newest session was self-paced";
        return false;
    }

    if (settings)
        settings->setSessionName(QFileInfo(name).completeBaseName());
    parseAllParamsPerQ(session, loanedRemotes);
    const int count = process->questions.size();
    for (unsigned int k = 1; k <= unsigned(count); ++k) {
        if (process->remoteAnswers.value(k).isEmpty())
            process->remoteAnswers.insert(k, RemoteAnswerRecords());
    }

    // The file's own content stays as it is; later stores append to it.
    process->resumedFile = QFileInfo(path).absoluteFilePath();
    process->resumedDocument = session.parsedDocument();
    process->resumedQuestions = unsigned(count);
    // The meeting goes on under its own identity, for the vote sources and
    // for the file's owner check.
    const QUuid uuid = session.getSessionUuid();
    stack->stackUuid = uuid;
    process->stackUuid = uuid;

    process->updateStack();
    resumedPath = path;
    result = Resumed;
    BXDEBUG << "ResumeSessionParser: resumed" << name << "with" << count << "questions and"
            << stack->remoteAnswerCounts.size() << "remotes";
    return true;
}

bool ResumeSessionParser::parseAllParamsPerQ(clsSession &session, QMap<QString, QString> &loanedRemotes)
{
    const QHash<QString, QString> loans = session.getLoanedClickers();
    for (auto it = loans.cbegin(); it != loans.cend(); ++it)
        loanedRemotes.insert(it.key().simplified().right(8), it.value());

    const int count = session.questionInfo.size();
    for (int i = 1; i <= count; ++i) {
        const unsigned int key = unsigned(i);
        QStringList values;
        QStringList correct;
        session.getQuestionProperties(key, &values, &correct);
        QuestionRecord record = process->questions.value(key);
        record.startTime = values.value(StartTime);
        record.stopTime = values.value(StopTime);
        record.correctAnswers = correct.join(QLatin1Char('|'));
        record.anonymous = values.value(IsAnonymous) == sessionfile::flagYes;
        bool isNumber = false;
        record.precision = values.value(SigDigits).toUInt(&isNumber, 10);
        if (!isNumber)
            record.precision = 0;
        record.type = values.value(Type);
        record.uuid = QUuid(values.value(Quuid));
        record.demographics = false;
        record.questionNumber = key;
        process->questions.insert(key, record);

        // Votes are filed under the question's idx, which a question number
        // maps to.
        const int idx = session.findQuestion(i);
        if (!session.questionVotes.contains(idx))
            continue;
        const QMap<QString, QStringList> votes = session.questionVotes.value(idx);
        if (votes.isEmpty())
            continue;
        const bool numeric = record.type.compare(QLatin1String("NU"), Qt::CaseInsensitive) == 0;
        QMap<QString, unsigned int> local;
        QMap<QString, unsigned int> &counts = process->answerCounts[key];
        for (auto it = votes.cbegin(); it != votes.cend(); ++it) {
            const QStringList &vote = it.value();
            const QString remote = remoteKey(it.key());
            const QString answer = vote.value(Ans);
            const unsigned int n = ++local[answer];
            if (vote.value(Scr).isEmpty())
                stack->responseTotals.insert(answer, 0);
            else
                stack->answerTotals.insert(answer, 0);

            // Counted in place: a copy of the question's map per vote is
            // quadratic in its distinct answers.
            counts.insert(answer, n);
            ++stack->responseTotals[answer];

            stack->remoteAnswerCounts.insert(remote, 0);
            if (answer.isEmpty())
                continue;
            ++stack->remoteAnswerCounts[remote];

            RemoteAnswerRecord answerRecord;
            answerRecord.remoteId = remote;
            answerRecord.finalAnswer = answer;
            answerRecord.firstResponse = vote.value(Fans);
            if (record.anonymous) {
                const QString hidden = numeric ? QStringLiteral("0") : QStringLiteral("A");
                answerRecord.finalAnswer = hidden;
                answerRecord.firstResponse = hidden;
            }
            answerRecord.finalAnswerTime = toSeconds(vote.value(Fanst));
            answerRecord.firstResponseTime = toSeconds(vote.value(Tm));
            answerRecord.attempts = vote.value(Att).trimmed().toUInt(&isNumber, 10);
            if (!isNumber)
                answerRecord.attempts = 0;
            process->remoteAnswers[key].insert(remote, answerRecord);
        }
        process->answerDistributions.insert(key, counts);
    }
    return true;
}
