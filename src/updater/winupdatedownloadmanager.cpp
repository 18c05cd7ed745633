/*
 * Puts the download of a tool in front of the package download of the base class. startDownload
 * requests the tool, and winDownloadFinished writes it to disk before starting the base download,
 * so the package waits for the tool. Failures and aborts of the tool download go through cleanUp,
 * which deletes the tool file and then lets the base class clean up. winReply names the one reply
 * that counts, and toolDownloadLive tells whether its result is still wanted.
 */
#include "updater/winupdatedownloadmanager.h"

#include "core/logs.h"
#include "updater/iupdater.h"
#include "updater/updatergui.h"

#include <QFile>

WinUpdateDownloadManager::WinUpdateDownloadManager(IUpdater *updater, BallotixVariables *variables,
                                                   QObject *parent)
    : UpdateDownloadManager(updater, variables, parent)
{
}

QUrl WinUpdateDownloadManager::toolUrl() const
{
    // The pieces are joined as they are, so the folder strings must bring their own slashes.
    return QUrl(QStringLiteral("https://") + updateHost + serverFolder + toolFolder + toolServerName);
}

void WinUpdateDownloadManager::startDownload()
{
    toolDownloadLive = true;
    packageDownloadLive = true;
    if (updaterGUI)
        updaterGUI->showDownloading();
    QNetworkReply *pending = get(toolUrl());
    if (!pending) {
        cleanUp(QStringLiteral("the tool address is not an HTTPS address"), true);
        return;
    }
    winReply = pending;
    // The reply is captured so that the handler can tell it from a later one held in winReply.
    connect(pending, &QNetworkReply::finished, this, [this, pending] { winDownloadFinished(pending); });
    connect(pending, &QNetworkReply::downloadProgress, this, &UpdateDownloadManager::downloadProgress);
    connect(pending, &QNetworkReply::errorOccurred, this, &UpdateDownloadManager::error);
}

void WinUpdateDownloadManager::winDownloadFinished(QNetworkReply *finished)
{
    // Deletion waits for the event loop, so the reply can still be read below, and the early
    // returns release it too.
    finished->deleteLater();
    BXDEBUG << "win download finished" << toolDownloadLive;
    if (finished != winReply || !toolDownloadLive)
        return;
    winReply = nullptr;
    if (!succeeded(finished)) {
        cleanUp(QStringLiteral("the tool download failed"), true);
        return;
    }
    if (!writeFile(toolFileName, finished->readAll(), "tool")) {
        writeLogDump(
            QtDebugMsg,
            QStringLiteral("WinUpdateDownloadManager::winDownloadFinished()--error writing file, file=%1")
                .arg(toolFileName));
        cleanUp(QStringLiteral("the tool could not be written"), true);
        return;
    }
    writeLogDump(
        QtDebugMsg,
        QStringLiteral("WinUpdateDownloadManager::winDownloadFinished()--successfully wrote file, file=%1")
            .arg(toolFileName));
    BXDEBUG << "downloaded utility file";
    UpdateDownloadManager::startDownload();
}

void WinUpdateDownloadManager::abortDownload()
{
    toolDownloadLive = false;
    BXDEBUG << "abort installation win";
    if (winReply) {
        QNetworkReply *pending = winReply;
        winReply = nullptr;
        // abort() emits finished, which would otherwise run winDownloadFinished; with that cut
        // off, the reply must be released here.
        pending->disconnect(this);
        pending->abort();
        pending->deleteLater();
        cleanUp(QStringLiteral("aborted"), false);
    }
    // Also reached when no tool request is pending, as the package download may be running by
    // then.
    UpdateDownloadManager::abortDownload();
}

void WinUpdateDownloadManager::cleanUp(const QString &why, bool showBox)
{
    toolDownloadLive = false;
    if (updater)
        QFile::remove(updater->getWorkingDir().absoluteFilePath(toolFileName));
    UpdateDownloadManager::cleanUp(why, showBox);
}
