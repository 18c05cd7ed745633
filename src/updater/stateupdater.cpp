/*
 * Runs one update check as a state: entering it requests the description, a good description leads
 * to the request for its signature, and deliver hands the verified text to the dialog. Both
 * requests collect into the same body, maxBody and overBound, which get resets, so only one may be
 * under way at a time. A failed fetch or a bad signature ends in deliver with an empty array.
 * Leaving the state drops the pending request without acting on it.
 */
#include "updater/stateupdater.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "shell/startwindow/mainwindow.h"
#include "updater/updatergui.h"
#include "updater/updatesignature.h"

#include <QAction>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <algorithm>

StateUpdater::StateUpdater(UpdaterGUI *gui, MainWindow *mainWindow, BallotixVariables *variables,
                           const Server &server, bool updatesSwitch, QState *parent)
    : QState(parent), gui(gui), mainWindow(mainWindow), variables(variables), server(server),
      updatesSwitch(updatesSwitch), network(nullptr)
{
    const QString hostAndFolder = server.host + QStringLiteral("/bx7files");
    const QString channelPath = QStringLiteral("/ballotix/") + variables->channel + QStringLiteral("/");
    const QString fileName = variables->updateFileStem + QStringLiteral(".xml");
    const QString query = QStringLiteral("?OS=") + variables->osId;
    targetFile = QUrl(QStringLiteral("https://") + hostAndFolder + channelPath + fileName + query);
    // The suffix goes before the query: the path ends in ".xml.sig" and "?OS=" follows it, as for
    // the description.
    signatureFile = QUrl(QStringLiteral("https://") + hostAndFolder + channelPath + fileName +
                         QStringLiteral(".sig") + query);
    BXDEBUG << "targetFile=" << targetFile.toString();
}

QNetworkReply *StateUpdater::get(const QUrl &address, qint64 maxBytes)
{
    QNetworkRequest request(address);
    if (server.tls)
        request.setSslConfiguration(*server.tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("User-Agent",
                         (variables->shortName + QLatin1Char(' ') + variables->buildNumber).toUtf8());
    request.setTransferTimeout(server.stallTimeoutMs);
    // Callers must have copied what they still need of the previous reply's body before this
    // point.
    body.clear();
    maxBody = maxBytes;
    // Made on the first request: the first manager of a process loads Qt's
    // network plug-ins, which every start would pay for an update check
    // that is mostly never made.
    if (!network)
        network = new QNetworkAccessManager(this);
    QNetworkReply *sent = network->get(request);
    // Qt keeps no more than this unread; the rest waits in the socket.
    sent->setReadBufferSize(64 * 1024);
    connect(sent, &QNetworkReply::errorOccurred, this, &StateUpdater::error);
    // Over its bound, the reply is aborted from the event loop and ends as
    // a failed one.
    overBound = false;
    // The abort is queued because this runs inside a signal of the same reply. Disconnecting first
    // stops body from growing meanwhile; finished stays connected, so the abort still reaches the
    // handler, where overBound makes succeeded return false.
    const auto refuse = [this, sent](const char *why) {
        BXDEBUG << "update check refused: a reply" << why;
        writeLogDump(QtWarningMsg, QStringLiteral("StateUpdater--reply refused: %1").arg(QLatin1String(why)));
        overBound = true;
        disconnect(sent, &QNetworkReply::readyRead, this, nullptr);
        disconnect(sent, &QNetworkReply::metaDataChanged, this, nullptr);
        QMetaObject::invokeMethod(sent, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    connect(sent, &QNetworkReply::metaDataChanged, this, [sent, maxBytes, refuse] {
        const QVariant length = sent->header(QNetworkRequest::ContentLengthHeader);
        // A reply may come without a length, so the bytes are counted on arrival as well.
        if (length.isValid() && length.toLongLong() > maxBytes)
            refuse("announced over its bound");
    });
    connect(sent, &QNetworkReply::readyRead, this, [this, sent, maxBytes, refuse] {
        // Asks for one byte more than the bound allows, enough to tell "full" from "too long".
        // With a bound of 4096 and 4000 bytes held, at most 97 are read; 4097 then exceeds the
        // bound.
        body += sent->read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes)
            refuse("over its bound");
    });
    return sent;
}

void StateUpdater::onEntry(QEvent *event)
{
    QState::onEntry(event);
    // The machine's own assignment shows the dialog; the silent first check
    // keeps it hidden until it has something to offer.
    if (gui)
        gui->setVisible(!(mainWindow && mainWindow->isSilentCheck()));
    // With the switch off the dialog's visibility is still set above, but no request is sent.
    if (!updatesSwitch)
        return;
    releasePending();
    pendingDescription.clear();
    QNetworkReply *sent = get(targetFile, UpdateLimits::descriptionMaxBytes);
    reply = sent;
    // The lambda passes the reply it belongs to, so the handler can tell it from a newer one.
    connect(sent, &QNetworkReply::finished, this, [this, sent] { downloadFinished(sent); });
}

void StateUpdater::onExit(QEvent *event)
{
    releasePending();
    QState::onExit(event);
}

void StateUpdater::releasePending()
{
    if (!reply)
        return;
    QNetworkReply *pending = reply;
    // Cleared and disconnected before the abort, since abort emits finished at once and would
    // otherwise run the completion handler for a dropped request.
    reply = nullptr;
    // An aborted request's completion is not looked at.
    pending->disconnect(this);
    pending->abort();
    pending->deleteLater();
}

// Must run before the next get, which empties body and sets a new bound.
bool StateUpdater::succeeded(QNetworkReply *reply)
{
    // The reply can finish with data still in its read buffer; without this read the end of the
    // body would be missing.
    if (!overBound)
        body += reply->read(std::max<qint64>(0, maxBody + 1 - body.size()));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Redirects are not followed, so a 3xx fails here, as does a reply without an HTTP status,
    // whose value converts to 0.
    return !overBound && body.size() <= maxBody && reply->error() == QNetworkReply::NoError &&
           status >= 200 && status < 300;
}

void StateUpdater::downloadFinished(QNetworkReply *finished)
{
    finished->deleteLater();
    // Only the request held in reply counts; another one is just deleted.
    if (finished != reply)
        return;
    reply = nullptr;
    BXDEBUG << "update data downloaded";
    if (!succeeded(finished)) {
        deliver(QByteArray());
        return;
    }
    // Kept apart because the signature request reuses body.
    pendingDescription = body;
    QNetworkReply *sent = get(signatureFile, UpdateLimits::signatureMaxBytes);
    reply = sent;
    connect(sent, &QNetworkReply::finished, this, [this, sent] { signatureFinished(sent); });
}

void StateUpdater::signatureFinished(QNetworkReply *finished)
{
    finished->deleteLater();
    if (finished != reply)
        return;
    reply = nullptr;
    const QByteArray description = pendingDescription;
    pendingDescription.clear();
    QString why = QStringLiteral("the signature could not be fetched");
    // body now holds the signature. When the fetch failed, verify is not called and why keeps its
    // first text.
    if (succeeded(finished) && UpdateSignature::verify(description, body, server.publicKey, &why)) {
        deliver(description);
        return;
    }
    BXDEBUG << "update description refused:" << why;
    writeLogDump(QtWarningMsg, QStringLiteral("StateUpdater--update description refused: %1").arg(why));
    deliver(QByteArray());
}

void StateUpdater::deliver(const QByteArray &data)
{
    if (!gui)
        return;
    // A silent check shows the dialog only when setReadyForInfo returns true; otherwise the cancel
    // action is triggered with the dialog still hidden.
    if (mainWindow && mainWindow->isSilentCheck()) {
        mainWindow->clearSilentCheck();
        if (gui->setReadyForInfo(data, true))
            gui->setVisible(true);
        else
            gui->getAction(UpdaterGUI::cancelUpdate)->trigger();
        return;
    }
    gui->setReadyForInfo(data, false);
}

// Only logs. The finished signal that follows an error leads to succeeded, which rejects the
// reply.
void StateUpdater::error(QNetworkReply::NetworkError code)
{
    BXDEBUG << "error in download:" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
}
