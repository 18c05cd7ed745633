#include "updater/updatedownloadmanager.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "updater/iupdater.h"
#include "updater/updatergui.h"
#include "updater/updatesignature.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>

UpdateDownloadManager::UpdateDownloadManager(IUpdater *updater, BallotixVariables *variables, QObject *parent)
    : QObject(parent), updater(updater), variables(variables), network(new QNetworkAccessManager(this))
{
}

void UpdateDownloadManager::setUrl(const QString &address)
{
    url = address;
}

void UpdateDownloadManager::setUpdaterGUI(UpdaterGUI *gui)
{
    updaterGUI = gui;
}

QNetworkReply *UpdateDownloadManager::get(const QUrl &address)
{
    if (address.scheme() != QLatin1String("https") || address.host().isEmpty())
        return nullptr;
    QNetworkRequest request(address);
    request.setSslConfiguration(tls);
    // A redirect could lead off HTTPS; only the named address counts.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("User-Agent",
                         "ballotix " + (variables ? variables->versionFull.toUtf8() : QByteArray()));
    return network->get(request);
}

bool UpdateDownloadManager::succeeded(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

void UpdateDownloadManager::startDownload()
{
    packageDownloadLive = true;
    if (updaterGUI)
        updaterGUI->showDownloading();
    QNetworkReply *pending = get(QUrl(url));
    if (!pending) {
        cleanUp(QStringLiteral("the package address is not an HTTPS address"), true);
        return;
    }
    reply = pending;
    connect(pending, &QNetworkReply::finished, this, [this, pending] { downloadFinished(pending); });
    connect(pending, &QNetworkReply::downloadProgress, this, &UpdateDownloadManager::downloadProgress);
    connect(pending, &QNetworkReply::errorOccurred, this, &UpdateDownloadManager::error);
}

void UpdateDownloadManager::downloadProgress(qint64 received, qint64 total)
{
    if (updaterGUI)
        updaterGUI->updateProgress(received, total);
}

void UpdateDownloadManager::error(QNetworkReply::NetworkError code)
{
    BXDEBUG << "error in download:" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    // The finished handler sees the error on the reply itself and cleans up
    // once; an abort has done its clean-up already.
}

bool UpdateDownloadManager::writeFile(const QString &name, const QByteArray &bytes, const char *what)
{
    const QDir w = updater ? updater->getWorkingDir() : QDir::current();
    const QString canonicalW = QFileInfo(w.absolutePath()).canonicalFilePath();
    // A plain file name in W: no folder part, no "." or "..".
    const bool plain = !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
                       !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
                       name != QLatin1String("..");
    const QString path = w.absoluteFilePath(name);
    if (!plain || canonicalW.isEmpty() ||
        QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() != canonicalW) {
        BXDEBUG << "refused file name of the" << what;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        BXDEBUG << "error writing file" << what;
        file.cancelWriting();
        return false;
    }
    return true;
}

void UpdateDownloadManager::downloadFinished(QNetworkReply *finished)
{
    finished->deleteLater();
    if (finished != reply || !packageDownloadLive)
        return;
    reply = nullptr;
    if (!succeeded(finished)) {
        cleanUp(QStringLiteral("the package download failed"), true);
        return;
    }
    const QString name = updater ? updater->getPackageFileName() : QString();
    const QByteArray bytes = finished->readAll();
    if (!writeFile(name, bytes, "package")) {
        writeLogDump(QtDebugMsg,
                     QStringLiteral("UpdateDownloadManager::downloadFinished()--error writing file, file=%1")
                         .arg(name));
        cleanUp(QStringLiteral("the package could not be written"), true);
        return;
    }
    const QString path = updater->getWorkingDir().absoluteFilePath(name);
    const QString actual = UpdateSignature::fileSha256(path);
    if (sha256.isEmpty() || actual != sha256) {
        QFile::remove(path);
        writeLogDump(
            QtWarningMsg,
            QStringLiteral("UpdateDownloadManager::downloadFinished()--package hash mismatch, removed, "
                           "file=%1")
                .arg(name));
        cleanUp(QStringLiteral("the package's SHA-256 is not the one of the update description"), true);
        return;
    }
    writeLogDump(
        QtDebugMsg,
        QStringLiteral("UpdateDownloadManager::downloadFinished()--verified package, file=%1").arg(name));
    if (updaterGUI)
        updaterGUI->showInstalling();
    updater->run();
}

void UpdateDownloadManager::abortDownload()
{
    packageDownloadLive = false;
    if (!reply)
        return;
    BXDEBUG << "Abort download, reply exists";
    QNetworkReply *pending = reply;
    reply = nullptr;
    pending->disconnect(this);
    pending->abort();
    pending->deleteLater();
    cleanUp(QStringLiteral("aborted"), false);
}

void UpdateDownloadManager::cleanUp(const QString &why, bool showBox)
{
    packageDownloadLive = false;
    BXDEBUG << "update download stopped:" << why;
    if (updater)
        updater->postInstallation();
    if (showBox && updaterGUI)
        updaterGUI->downloadFailed();
}
