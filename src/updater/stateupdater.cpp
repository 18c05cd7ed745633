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

StateUpdater::StateUpdater(UpdaterGUI *gui, MainWindow *mainWindow, BallotixVariables *variables,
                           const Server &server, bool updatesSwitch, QState *parent)
    : QState(parent), gui(gui), mainWindow(mainWindow), variables(variables), server(server),
      updatesSwitch(updatesSwitch), network(new QNetworkAccessManager(this))
{
    const QString hostAndFolder = server.host + QStringLiteral("/bx7files");
    const QString channelPath = QStringLiteral("/ballotix/") + variables->channel + QStringLiteral("/");
    const QString fileName = variables->updateFileStem + QStringLiteral(".xml");
    const QString query = QStringLiteral("?OS=") + variables->osId;
    targetFile = QUrl(QStringLiteral("https://") + hostAndFolder + channelPath + fileName + query);
    signatureFile = QUrl(QStringLiteral("https://") + hostAndFolder + channelPath + fileName +
                         QStringLiteral(".sig") + query);
    BXDEBUG << "targetFile=" << targetFile.toString();
}

QNetworkReply *StateUpdater::get(const QUrl &address)
{
    QNetworkRequest request(address);
    request.setSslConfiguration(server.tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("User-Agent",
                         (variables->shortName + QLatin1Char(' ') + variables->buildNumber).toUtf8());
    QNetworkReply *sent = network->get(request);
    connect(sent, &QNetworkReply::errorOccurred, this, &StateUpdater::error);
    return sent;
}

void StateUpdater::onEntry(QEvent *event)
{
    QState::onEntry(event);
    // The machine's own assignment shows the dialog; the silent first check
    // keeps it hidden until it has something to offer.
    if (gui)
        gui->setVisible(!(mainWindow && mainWindow->isSilentCheck()));
    if (!updatesSwitch)
        return;
    releasePending();
    QNetworkReply *sent = get(targetFile);
    reply = sent;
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
    reply = nullptr;
    // An aborted request's completion is not looked at.
    pending->disconnect(this);
    pending->abort();
    pending->deleteLater();
}

static bool succeeded(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

void StateUpdater::downloadFinished(QNetworkReply *finished)
{
    finished->deleteLater();
    if (finished != reply)
        return;
    reply = nullptr;
    BXDEBUG << "update data downloaded";
    if (!succeeded(finished)) {
        deliver(QByteArray());
        return;
    }
    pendingDescription = finished->readAll();
    QNetworkReply *sent = get(signatureFile);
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
    if (succeeded(finished) &&
        UpdateSignature::verify(description, finished->readAll(), server.publicKey, &why)) {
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

void StateUpdater::error(QNetworkReply::NetworkError code)
{
    BXDEBUG << "error in download:" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
}
