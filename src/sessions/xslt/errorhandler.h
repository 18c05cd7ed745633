#pragma once

#include <QAbstractMessageHandler>
#include <QString>

// Collects the descriptions of a query's messages, one run at a time.
class ErrorHandler : public QAbstractMessageHandler
{
public:
    QString text() const { return messages; }

protected:
    void handleMessage(QtMsgType type, const QString &description, const QUrl &identifier,
                       const QSourceLocation &sourceLocation) override;

private:
    QString messages;
};
