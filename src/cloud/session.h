#pragma once

#include "engine/qt/errresp.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <functional>

class AsynchHttpRequest;
class Attachment;
class Credentials;
class IProtocolNimbClicker;
class NimbQuestion;

// The cloud service's session, question, answer and attachment resources. It
// keeps the id of the session it opened last. An operation whose id is null
// sends nothing and returns an empty text. The answers are fetched through a
// transport of their own, made on the vote-collecting thread
// (createVoteHttpRequest), so that its network objects belong to it; a
// question's end made on that thread goes through it too.
class Session : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultDeleteWaitLimit = 6000;

    explicit Session(IProtocolNimbClicker *owner, QObject *parent = nullptr);
    ~Session() override;

    QUuid getSessionId() const { return m_sessionId; }

    // Releases the previous answers transport and makes one on the calling
    // thread.
    bool createVoteHttpRequest();

    // A reply's "id" becomes the session id; its "error" fills appErrCode and
    // appErrDesc.
    QString setupNewSession(Credentials *account, const QUuid &courseId, ErrResp &err);
    QString endSession(Credentials *account, ErrResp &err);
    QString deleteSession(Credentials *account, const QUuid &sessionId, ErrResp &err);
    QString createQuestion(Credentials *account, NimbQuestion *question, ErrResp &err);
    // A null sessionChoice sends this session's id, any other the question's own.
    QString updateQuestion(Credentials *account, const QUuid &sessionChoice, NimbQuestion *question,
                           ErrResp &err);
    QString endQuestion(Credentials *account, NimbQuestion *question, ErrResp &err);
    QString deleteQuestion(Credentials *account, NimbQuestion *question, ErrResp &err);
    // On the answers transport; the reply is returned unchanged.
    QString getQuestionResults(Credentials *account, NimbQuestion *question, ErrResp &err);
    // Asynchronous: returns an empty text at once.
    QString uploadAttachment(Credentials *account, NimbQuestion *question, Attachment *attachment,
                             ErrResp &err);

    AsynchHttpRequest *getHttpRequest() const { return m_asynchHttpReq; }
    AsynchHttpRequest *getVoteHttpRequest() const { return m_voteAsynchHttpReq; }
    // From any thread, without the protocol's lock: AsynchHttpRequest::
    // cutShort on the answers transport.
    void cutVoteRequestShort(bool refuseLater);
    // Bounds of the waits: 10 s, and 6 s for the deletes.
    void setWaitLimits(int requestMs, int deleteMs);
    // The local offset from UTC as "+hh:mm"; OffsetFromUtc's by default.
    void setUtcOffsetSource(std::function<QString()> source) { utcOffset = std::move(source); }

private:
    // The answers transport on its own thread, the main one elsewhere.
    AsynchHttpRequest *transportOfThisThread() const;

    AsynchHttpRequest *m_asynchHttpReq;
    // Read by cutVoteRequestShort on another thread. A replaced transport
    // is left to its finished thread, never deleted under a reader.
    std::atomic<AsynchHttpRequest *> m_voteAsynchHttpReq{nullptr};
    QUuid m_sessionId;
    IProtocolNimbClicker *m_owner; // not owned
    int requestWaitLimit;
    int deleteWaitLimit = defaultDeleteWaitLimit;
    std::function<QString()> utcOffset;
};
