/*
 * Streams the package into a save file while counting and hashing it, then commits it and starts
 * the install engine once status, size and hash all hold. The address, hash, size and the engine's
 * package name must be set before startDownload. Bytes pass through takePackageBytes, on readyRead
 * and once more at the end; packageRefused carries a refusal from the signal handlers to
 * downloadFinished, which cleans up. An abort does its own clean-up and clears reply, so a late
 * completion is ignored.
 */
#include "updater/updatedownloadmanager.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "updater/iupdater.h"
#include "updater/updatelimits.h"
#include "updater/updatergui.h"
#include "updater/updatesignature.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>

UpdateDownloadManager::UpdateDownloadManager(IUpdater *updater, BallotixVariables *variables, QObject *parent)
    : QObject(parent), updater(updater), variables(variables), network(nullptr),
      stallTimeoutMs(UpdateLimits::stallTimeoutMs)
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
    if (tls)
        request.setSslConfiguration(*tls);
    // A redirect could lead off HTTPS; only the named address counts.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("User-Agent",
                         "ballotix " + (variables ? variables->versionFull.toUtf8() : QByteArray()));
    request.setTransferTimeout(stallTimeoutMs);
    // Made on the first request: the first manager of a process loads Qt's
    // network plug-ins, which every start would pay for an update check
    // that is mostly never made.
    if (!network)
        network = new QNetworkAccessManager(this);
    return network->get(request);
}

bool UpdateDownloadManager::succeeded(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Redirects are not followed, so a 302 counts as a failure; without an HTTP response the
    // status is 0 and fails too.
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

// Opens the file before sending the request, so a name that is refused or a folder that cannot be
// written ends the attempt without network traffic.
void UpdateDownloadManager::startDownload()
{
    packageDownloadLive = true;
    if (updaterGUI)
        updaterGUI->showDownloading();
    // Clears the hash, the byte count and the refusal of an earlier attempt; leftovers would spoil
    // this one's checks.
    dropPackageFile();
    const QString name = updater ? updater->getPackageFileName() : QString();
    const QString path = pathInW(name, "package");
    if (!path.isEmpty()) {
        // A save file writes under a temporary name, so a file already at path stays as it is
        // until the commit.
        packageFile = std::make_unique<QSaveFile>(path);
        if (!packageFile->open(QIODevice::WriteOnly)) {
            BXDEBUG << "error writing file package";
            packageFile.reset();
        }
    }
    if (!packageFile) {
        writeLogDump(
            QtDebugMsg,
            QStringLiteral("UpdateDownloadManager::startDownload()--error writing file, file=%1").arg(name));
        cleanUp(QStringLiteral("the package could not be written"), true);
        return;
    }
    QNetworkReply *pending = get(QUrl(url));
    if (!pending) {
        cleanUp(QStringLiteral("the package address is not an HTTPS address"), true);
        return;
    }
    reply = pending;
    // Qt keeps no more than this unread; the rest waits in the socket.
    pending->setReadBufferSize(256 * 1024);
    connect(pending, &QNetworkReply::finished, this, [this, pending] { downloadFinished(pending); });
    connect(pending, &QNetworkReply::downloadProgress, this, &UpdateDownloadManager::downloadProgress);
    connect(pending, &QNetworkReply::errorOccurred, this, &UpdateDownloadManager::error);
    connect(pending, &QNetworkReply::metaDataChanged, this, [this, pending] {
        const QVariant length = pending->header(QNetworkRequest::ContentLengthHeader);
        // The described size is in whole kB, so the rounding allowance is added: 5000 kB gives
        // 5,000,000 bytes plus packageSizeRounding.
        const qint64 bound = packageSizekB * 1000 + UpdateLimits::packageSizeRounding;
        if (!packageRefused && length.isValid() && length.toLongLong() > bound) {
            BXDEBUG << "package announced over its described size:" << length.toLongLong();
            packageRefused = true;
            // Queued, since this runs inside a signal of the reply. The abort makes it finish, and
            // downloadFinished then sees packageRefused and cleans up once.
            QMetaObject::invokeMethod(pending, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });
    connect(pending, &QNetworkReply::readyRead, this, [this, pending] {
        // After a refusal the queued abort is already on its way, so further bytes are left
        // unread.
        if (!packageRefused && !takePackageBytes(pending))
            QMetaObject::invokeMethod(pending, &QNetworkReply::abort, Qt::QueuedConnection);
    });
}

// Takes what has arrived in pieces of up to 64 KiB. The count is checked before hashing and
// writing, so the piece that crosses the bound reaches neither the hash nor the file.
bool UpdateDownloadManager::takePackageBytes(QNetworkReply *from)
{
    const qint64 bound = packageSizekB * 1000 + UpdateLimits::packageSizeRounding;
    while (packageFile && from->bytesAvailable() > 0) {
        const QByteArray bytes = from->read(64 * 1024);
        packageBytes += bytes.size();
        if (packageBytes > bound) {
            BXDEBUG << "package over its described size";
            packageRefused = true;
            return false;
        }
        // Hashes the same bytes in the same order as they are written, so the finished file need
        // not be read again.
        packageHash.addData(bytes);
        // A short write, as on a full disk, refuses the package.
        if (packageFile->write(bytes) != bytes.size()) {
            BXDEBUG << "error writing file package";
            packageRefused = true;
            return false;
        }
    }
    // True means that packageFile exists, even when nothing was waiting; downloadFinished relies
    // on this when it commits.
    return packageFile != nullptr;
}

void UpdateDownloadManager::dropPackageFile()
{
    // Without a commit the temporary file is discarded and nothing appears under the package's
    // name.
    if (packageFile)
        packageFile->cancelWriting();
    packageFile.reset();
    packageHash.reset();
    packageBytes = 0;
    packageRefused = false;
}

// Qt gives a total of -1 when the length is unknown; it is passed on unchanged.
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

// The argument what only names the file in the log. Without an engine the current folder stands in
// for W.
QString UpdateDownloadManager::pathInW(const QString &name, const char *what) const
{
    const QDir w = updater ? updater->getWorkingDir() : QDir::current();
    const QString canonicalW = QFileInfo(w.absolutePath()).canonicalFilePath();
    // A plain file name in W: no folder part, no "." or "..".
    const bool plain = !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
                       !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
                       name != QLatin1String("..");
    const QString path = w.absoluteFilePath(name);
    // Comparing canonical paths resolves links, so the file's real parent folder must be W itself.
    // "a.zip" passes, "../a.zip" fails for its slash, and a W that does not exist has an empty
    // canonical path and is refused.
    if (!plain || canonicalW.isEmpty() ||
        QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() != canonicalW) {
        BXDEBUG << "refused file name of the" << what;
        return QString();
    }
    return path;
}

bool UpdateDownloadManager::writeFile(const QString &name, const QByteArray &bytes, const char *what)
{
    const QString path = pathInW(name, what);
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    // The commit is reached only after a complete write, so an existing file of that name is not
    // replaced by a partial one.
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
    // Skips a reply that was replaced or aborted; it is still deleted above.
    if (finished != reply || !packageDownloadLive)
        return;
    reply = nullptr;
    const QString name = updater ? updater->getPackageFileName() : QString();
    // The order matters: the remaining buffered bytes are taken only from a good, unrefused reply.
    // That last read can itself pass the bound or fail to write.
    if (!succeeded(finished) || packageRefused || !takePackageBytes(finished)) {
        dropPackageFile();
        cleanUp(QStringLiteral("the package download failed or was refused"), true);
        return;
    }
    const QString actual = QString::fromLatin1(packageHash.result().toHex());
    // Both sides are lower-case hex, as toHex yields it and setSha256 lowers its input, so a plain
    // comparison is enough. An empty expected hash refuses the package.
    if (sha256.isEmpty() || actual != sha256) {
        dropPackageFile();
        writeLogDump(
            QtWarningMsg,
            QStringLiteral("UpdateDownloadManager::downloadFinished()--package hash mismatch, removed, "
                           "file=%1")
                .arg(name));
        cleanUp(QStringLiteral("the package's SHA-256 is not the one of the update description"), true);
        return;
    }
    // The package gets its real name here, after the hash check, and must have it before run is
    // called.
    const bool committed = packageFile->commit();
    packageFile.reset();
    if (!committed) {
        writeLogDump(QtDebugMsg,
                     QStringLiteral("UpdateDownloadManager::downloadFinished()--error writing file, file=%1")
                         .arg(name));
        // The file object is already gone; this resets the hash and the counters.
        dropPackageFile();
        cleanUp(QStringLiteral("the package could not be written"), true);
        return;
    }
    writeLogDump(
        QtDebugMsg,
        QStringLiteral("UpdateDownloadManager::downloadFinished()--verified package, file=%1").arg(name));
    if (updaterGUI)
        updaterGUI->showInstalling();
    updater->run();
}

// Once the download has finished reply is null, so an abort during installation only clears the
// live flag and leaves the package alone.
void UpdateDownloadManager::abortDownload()
{
    packageDownloadLive = false;
    if (!reply)
        return;
    BXDEBUG << "Abort download, reply exists";
    QNetworkReply *pending = reply;
    reply = nullptr;
    // Disconnected first because abort emits finished at once; otherwise downloadFinished would be
    // called for the dropped reply.
    pending->disconnect(this);
    pending->abort();
    pending->deleteLater();
    dropPackageFile();
    cleanUp(QStringLiteral("aborted"), false);
}

// The engine's clean-up runs before the error box is shown, so the folder is tidied by the time
// the user is told.
void UpdateDownloadManager::cleanUp(const QString &why, bool showBox)
{
    packageDownloadLive = false;
    BXDEBUG << "update download stopped:" << why;
    if (updater)
        updater->postInstallation();
    if (showBox && updaterGUI)
        updaterGUI->downloadFailed();
}
