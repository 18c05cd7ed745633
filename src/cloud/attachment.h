#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

// One file attached to a cloud question: the polling road puts the question's
// screenshot here and the attachment upload sends the content. The setters
// store what they are given; none derives another field.
class Attachment : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUuid attachmentId READ attachmentId WRITE setAttachmentId)
    Q_PROPERTY(QString contentType READ contentType WRITE setContentType)
    Q_PROPERTY(int contentLength READ contentLength WRITE setContentLength)
    Q_PROPERTY(QByteArray content READ content WRITE setContent)
public:
    explicit Attachment(QObject *parent = nullptr);

    QUuid attachmentId() const { return m_attachmentId; }
    void setAttachmentId(const QUuid &id) { m_attachmentId = id; }
    QString contentType() const { return m_contentType; }
    void setContentType(const QString &type) { m_contentType = type; }
    int contentLength() const { return m_contentLength; }
    void setContentLength(int length) { m_contentLength = length; }
    QByteArray content() const { return m_content; }
    void setContent(QByteArray content) { m_content = std::move(content); }

private:
    QUuid m_attachmentId;
    QString m_contentType;
    int m_contentLength = 0;
    QByteArray m_content;
};
