/*
 * Carries out the session, question, answer and attachment requests: each method builds a URL and
 * usually a JSON body, hands them to an AsynchHttpRequest and reports failures through the
 * caller's ErrResp. setupNewSession stores the id that endSession and createQuestion send later,
 * so it has to come before them. Two transports share the work: the main one, made with the
 * object, and the answers one, which createVoteHttpRequest must make before getQuestionResults can
 * fetch anything. endQuestion chooses between them by the thread it is called on.
 */
#include "cloud/session.h"

#include "cloud/asynchhttprequest.h"
#include "cloud/attachment.h"
#include "cloud/cloudid.h"
#include "cloud/credentials.h"
#include "cloud/jsonobjecttostring.h"
#include "cloud/serverpath.h"
#include "core/logs.h"
#include "engine/qt/nimbquestion.h"
#include "shell/widgets/offsetfromutc.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

namespace {

QNetworkRequest requestTo(const QString &url)
{
    return QNetworkRequest(QUrl(url));
}

QString loggable(const QNetworkRequest &request)
{
    // Dropping the query keeps request parameters out of the log; a session creation, for example,
    // is logged without its courseId and utcOffset.
    return request.url().toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

// A reply is written to the log by its "id" only: answers carry students.
void logReply(const char *name, const QString &reply, const ErrResp &err)
{
    // Text that is not a JSON object parses to an empty one, so an empty or broken reply is logged
    // with an empty id instead of failing here.
    const QJsonValue id = QJsonDocument::fromJson(reply.toUtf8()).object().value(QStringLiteral("id"));
    BXDEBUG << "Session:" << name << "failed" << err.bErr << "status" << err.httpStatus << "error"
            << err.errCode << "id" << (id.isString() ? id.toString() : QString());
}

// {"error":{"code","desc"}} into the application error fields.
void readServiceError(const QJsonObject &reply, ErrResp &err)
{
    const QJsonValue error = reply.value(QStringLiteral("error"));
    // A reply without an error, or with a null one, leaves err exactly as the transport filled it.
    if (error.isNull() || error.isUndefined())
        return;
    // An error that is not an object becomes an empty object here, and then both application
    // fields stay unchanged.
    const QJsonObject details = error.toObject();
    const QJsonValue code = details.value(QStringLiteral("code"));
    // Code and description are taken independently, so either may be absent. A code that is not a
    // whole JSON number is stored as 0, which includes digits sent as text, such as "12".
    if (!code.isNull() && !code.isUndefined())
        err.appErrCode = code.toInt(0);
    const QJsonValue desc = details.value(QStringLiteral("desc"));
    if (!desc.isNull() && !desc.isUndefined())
        err.appErrDesc = desc.toString();
}

} // namespace

// The main transport is a child of this object and is destroyed with it, while the answers
// transport stays null until createVoteHttpRequest. The UTC offset is kept as a function, not a
// value, so that it is worked out at each session creation.
Session::Session(IProtocolNimbClicker *owner, QObject *parent)
    : QObject(parent), m_asynchHttpReq(new AsynchHttpRequest(owner, this)), m_owner(owner),
      requestWaitLimit(AsynchHttpRequest::defaultWaitLimit),
      utcOffset([] { return OffsetFromUtc::getHourMinuteStringOfOffsetFromUtc(); })
{
}

Session::~Session()
{
    // Lives on the vote-collecting thread; deleted there.
    if (AsynchHttpRequest *answers = m_voteAsynchHttpReq)
        answers->deleteLater();
}

// Of the two transports only the main one is changed here. The answers transport takes
// requestWaitLimit when it is made, so new limits reach it at the next createVoteHttpRequest. The
// delete limit is handed over with each delete request.
void Session::setWaitLimits(int requestMs, int deleteMs)
{
    requestWaitLimit = requestMs;
    deleteWaitLimit = deleteMs;
    m_asynchHttpReq->setWaitLimit(requestMs);
}

bool Session::createVoteHttpRequest()
{
    if (AsynchHttpRequest *previous = m_voteAsynchHttpReq)
        previous->deleteLater();
    // Made without a parent, because a QObject and its parent must live in the same thread and
    // this object may belong to another one. The destructor or the next call here therefore has to
    // release it.
    auto *transport = new AsynchHttpRequest(m_owner);
    // The limit is set before the pointer is stored, so another thread that loads the pointer
    // finds the transport already configured.
    transport->setWaitLimit(requestWaitLimit);
    m_voteAsynchHttpReq = transport;
    return true;
}

void Session::cutVoteRequestShort(bool refuseLater)
{
    // The atomic pointer is loaded once into a local, so the null test and the call see the same
    // transport even if createVoteHttpRequest stores a new one in between.
    if (AsynchHttpRequest *transport = m_voteAsynchHttpReq)
        transport->cutShort(refuseLater);
}

AsynchHttpRequest *Session::transportOfThisThread() const
{
    // Qt network objects may be used only from the thread they live in, so the answers transport
    // is chosen only when its thread is the current one.
    AsynchHttpRequest *answers = m_voteAsynchHttpReq;
    return answers && answers->thread() == QThread::currentThread() ? answers : m_asynchHttpReq;
}

QString Session::setupNewSession(Credentials *account, const QUuid &courseId, ErrResp &err)
{
    // A plain "+" in a query is commonly read as a space, so the offset is percent-encoded:
    // "+02:00" is sent as "%2B02%3A00".
    const QString offset = QString::fromLatin1(QUrl::toPercentEncoding(utcOffset()));
    const QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV2() + QStringLiteral("/session/course/create/") +
                  cloudIdText(QUuid::createUuid()) + QStringLiteral("?courseId=") + cloudIdText(courseId) +
                  QStringLiteral("&utcOffset=") + offset);
    BXDEBUG << "Session: session creation at" << loggable(request);
    QJsonObject body;
    const QString reply = m_asynchHttpReq->getRequest(request, account, &body, err);
    const QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
    const QJsonValue id = object.value(QStringLiteral("id"));
    // The random id sent in the path is not kept; the session id comes from the reply. Only text
    // that parses as a non-null UUID replaces the stored one, so a failed or malformed reply
    // leaves the earlier id in place.
    if (id.isString() && !QUuid(id.toString()).isNull())
        m_sessionId = QUuid(id.toString());
    // Runs after the request, so that an error the service describes in its reply is added to what
    // the transport reported.
    readServiceError(object, err);
    logReply("session creation", reply, err);
    return reply;
}

QString Session::endSession(Credentials *account, ErrResp &err)
{
    // No session has been opened yet. The id is not cleared after a successful end, so
    // getSessionId still returns it and a second call sends the request again.
    if (m_sessionId.isNull())
        return QString();
    const QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV1() + QStringLiteral("/session/end/") + cloudIdText(m_sessionId));
    QJsonObject body{{QStringLiteral("id"), cloudIdText(m_sessionId)}};
    BXDEBUG << "Session: session end at" << loggable(request) << jsonObjectToString(body);
    const QString reply = m_asynchHttpReq->putRequest(request, account, &body, err);
    logReply("session end", reply, err);
    return reply;
}

// Works on the id it is given and leaves m_sessionId alone, so a session other than the current
// one can be deleted. It waits for deleteWaitLimit, not for the limit of the other requests.
QString Session::deleteSession(Credentials *account, const QUuid &sessionId, ErrResp &err)
{
    if (sessionId.isNull())
        return QString();
    const QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV1() + QStringLiteral("/session/delete/") + cloudIdText(sessionId));
    BXDEBUG << "Session: session delete at" << loggable(request);
    QJsonObject body;
    const QString reply = m_asynchHttpReq->deleteRequest(request, account, &body, err, deleteWaitLimit);
    logReply("session delete", reply, err);
    return reply;
}

QString Session::createQuestion(Credentials *account, NimbQuestion *question, ErrResp &err)
{
    // The question must already carry its id, since the id is part of the URL and is not assigned
    // here.
    if (!question || question->getQuestionId().isNull())
        return QString();
    const QNetworkRequest request = requestTo(ServerPath::getRestUrlV7() + QStringLiteral("/question/") +
                                              cloudIdText(question->getQuestionId()));
    const int type = question->getQuestionType();
    // The question is created without correct answers or a number; updateQuestion sends those
    // later. The current time in milliseconds is far below 2^53, so the double holds it exactly.
    QJsonObject body{{QStringLiteral("sessionId"), cloudIdText(m_sessionId)},
                     {QStringLiteral("questionType"), type},
                     {QStringLiteral("correctAnswerOther"), false},
                     {QStringLiteral("correctAnswerData"), QJsonArray()},
                     {QStringLiteral("answerScoring"), QJsonArray()},
                     {QStringLiteral("attachments"), QJsonArray()},
                     {QStringLiteral("dateAdded"), double(QDateTime::currentMSecsSinceEpoch())},
                     {QStringLiteral("anonymous"), question->isAnonymous()}};
    // Only these two types send a length limit and the significant value: 8 for Numeric, 16 for
    // ShortAnswer. For other types both fields are left out of the body.
    if (type == NimbQuestion::Numeric || type == NimbQuestion::ShortAnswer) {
        body.insert(QStringLiteral("answerLengthLimit"), type == NimbQuestion::Numeric ? 8 : 16);
        body.insert(QStringLiteral("answerSignificant"), question->getSignificant());
    }
    BXDEBUG << "Session: question creation at" << loggable(request) << jsonObjectToString(body);
    const QString reply = m_asynchHttpReq->putRequest(request, account, &body, err);
    logReply("question creation", reply, err);
    return reply;
}

QString Session::updateQuestion(Credentials *account, const QUuid &sessionChoice, NimbQuestion *question,
                                ErrResp &err)
{
    if (!question || question->getQuestionId().isNull())
        return QString();
    const QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV7() + QStringLiteral("/question/update/") +
                  cloudIdText(question->getQuestionId()));
    // sessionChoice acts only as a switch and its value is never sent: if it is not null, the id
    // comes from the question, even where the two differ.
    const QUuid session = sessionChoice.isNull() ? m_sessionId : question->getSessionId();
    QJsonObject body{
        {QStringLiteral("sessionId"), cloudIdText(session)},
        {QStringLiteral("questionNumber"), question->getQuestionNumber()},
        {QStringLiteral("questionType"), question->getQuestionType()},
        {QStringLiteral("correctAnswerOther"), question->isCorrectAnswerOther()},
        {QStringLiteral("correctAnswerData"), QJsonArray::fromStringList(question->getCorrectAnswers())},
        {QStringLiteral("answerScoring"), QJsonArray()}};
    BXDEBUG << "Session: question update at" << loggable(request) << jsonObjectToString(body);
    const QString reply = m_asynchHttpReq->postRequest(request, account, &body, err);
    logReply("question update", reply, err);
    return reply;
}

QString Session::endQuestion(Credentials *account, NimbQuestion *question, ErrResp &err)
{
    if (!question || question->getQuestionId().isNull())
        return QString();
    QString url = ServerPath::getRestUrlV7() + QStringLiteral("/question/end/") +
                  cloudIdText(question->getQuestionId());
    // Only an anonymous question sends its delay; with a delay of 5 the URL ends in
    // "?scrubDelay=5".
    if (question->isAnonymous())
        url += QStringLiteral("?scrubDelay=") + QString::number(question->getScrubDelay());
    const QNetworkRequest request = requestTo(url);
    QJsonObject body{{QStringLiteral("id"), cloudIdText(question->getQuestionId())}};
    BXDEBUG << "Session: question end at" << loggable(request) << jsonObjectToString(body);
    // A question may be ended from the vote-collecting thread as well as elsewhere, so the
    // transport is picked for the calling thread.
    const QString reply = transportOfThisThread()->putRequest(request, account, &body, err);
    logReply("question end", reply, err);
    return reply;
}

QString Session::deleteQuestion(Credentials *account, NimbQuestion *question, ErrResp &err)
{
    if (!question || question->getQuestionId().isNull())
        return QString();
    const QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV7() + QStringLiteral("/question/delete/") +
                  cloudIdText(question->getQuestionId()));
    BXDEBUG << "Session: question delete at" << loggable(request);
    QJsonObject body;
    const QString reply = m_asynchHttpReq->deleteRequest(request, account, &body, err, deleteWaitLimit);
    // Unlike deleteSession, this also copies the service's error object into err, so the caller
    // can tell why a delete was refused.
    readServiceError(QJsonDocument::fromJson(reply.toUtf8()).object(), err);
    logReply("question delete", reply, err);
    return reply;
}

QString Session::getQuestionResults(Credentials *account, NimbQuestion *question, ErrResp &err)
{
    if (!question || question->getQuestionId().isNull())
        return QString();
    AsynchHttpRequest *answers = m_voteAsynchHttpReq;
    // There is no fallback to the main transport: until createVoteHttpRequest has run, the result
    // is an empty text and err stays unchanged.
    if (!answers) {
        BXDEBUG << "Session: answers asked before their transport was made";
        return QString();
    }
    const QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV1() + QStringLiteral("/question/answer?questionId=") +
                  cloudIdText(question->getQuestionId()));
    QJsonObject body;
    const QString reply = answers->getRequest(request, account, &body, err);
    // Logged by size rather than through logReply, which would parse the whole answer list just to
    // find an id.
    BXDEBUG << "Session: answers failed" << err.bErr << "status" << err.httpStatus << "bytes" << reply.size();
    return reply;
}

QString Session::uploadAttachment(Credentials *account, NimbQuestion *question, Attachment *attachment,
                                  ErrResp &err)
{
    if (!question || question->getQuestionId().isNull() || !attachment)
        return QString();
    // Each call makes a new attachment id, so sending the same picture twice creates two resources
    // under the question.
    QNetworkRequest request = requestTo(ServerPath::getRestUrlV1() + QStringLiteral("/attachment/") +
                                        cloudIdText(QUuid::createUuid()) + QStringLiteral("?questionId=") +
                                        cloudIdText(question->getQuestionId()));
    // The type is set here for whatever content() returns, so the attachment has to supply JPEG
    // data.
    request.setRawHeader("Content-Type", "image/jpeg");
    QByteArray bytes = attachment->content();
    BXDEBUG << "Session: attachment upload at" << loggable(request) << "bytes" << bytes.size();
    QJsonObject body;
    m_asynchHttpReq->putRequest(request, account, &body, err, true, &bytes);
    return QString();
}
