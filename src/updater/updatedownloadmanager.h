#pragma once

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QString>

#include <memory>
#include <optional>

class BallotixVariables;
class IUpdater;
class QNetworkAccessManager;
class QNetworkRequest;
class UpdaterGUI;

// Downloads the update package into the working folder and hands it to the
// install engine, but only once its SHA-256 is the one the verified update
// description named. Every request goes over HTTPS with the certificate
// checked. The package is written to disk as it arrives, under its name
// only once it is complete and verified, and refused as soon as it is
// announced or grows beyond the size the description gives; a request that
// receives no byte for the stall time fails. A failure cleans up and shows
// the dialog's error box; an abort shows nothing.
class UpdateDownloadManager : public QObject
{
    Q_OBJECT
public:
    UpdateDownloadManager(IUpdater *updater, BallotixVariables *variables, QObject *parent = nullptr);

    virtual void setUrl(const QString &url);
    virtual void startDownload();
    virtual void abortDownload();
    virtual void setUpdaterGUI(UpdaterGUI *gui);

    // The package's SHA-256 from the verified description (hex).
    void setSha256(const QString &hash) { sha256 = hash.toLower(); }
    // The package size the verified description gives, in kB of 1000 bytes.
    void setPackageSizekB(qint64 kB) { packageSizekB = kB; }
    // How long a request may receive nothing before it fails.
    void setStallTimeout(int ms) { stallTimeoutMs = ms; }
    // Trusted certificate authorities and other TLS settings of the requests.
    void setSslConfiguration(const QSslConfiguration &configuration) { tls = configuration; }
    IUpdater *getUpdater() const { return updater; }

public slots:
    void downloadFinished(QNetworkReply *reply);
    void downloadProgress(qint64 received, qint64 total);
    void error(QNetworkReply::NetworkError code);

protected:
    // A GET of address with the "User-Agent" header; none when the address
    // is not HTTPS.
    QNetworkReply *get(const QUrl &address);
    // Logs, lets the engine clean up and tells the dialog; an abort passes
    // showBox false.
    virtual void cleanUp(const QString &why, bool showBox);
    // Whether a finished reply may be taken as content: no error, a 2xx.
    static bool succeeded(QNetworkReply *reply);
    // Writes bytes to name in the working folder with a save file; false
    // (and nothing left behind) when any step fails.
    bool writeFile(const QString &name, const QByteArray &bytes, const char *what);
    // The path of name in the working folder when it is a plain file name
    // there; empty otherwise.
    QString pathInW(const QString &name, const char *what) const;

    IUpdater *updater;
    BallotixVariables *variables;
    QNetworkAccessManager *network;
    QPointer<QNetworkReply> reply;
    UpdaterGUI *updaterGUI = nullptr;
    QString url;
    QString sha256;
    // Unset: the default configuration, read when a request is sent (it
    // loads OpenSSL, which a start that never updates skips).
    std::optional<QSslConfiguration> tls;
    bool packageDownloadLive = true;
    qint64 packageSizekB = 0;
    int stallTimeoutMs;

private:
    // Streams what has arrived of the package into its file; false once it
    // is over its bound or cannot be written.
    bool takePackageBytes(QNetworkReply *from);
    void dropPackageFile();

    std::unique_ptr<QSaveFile> packageFile;
    QCryptographicHash packageHash{QCryptographicHash::Sha256};
    qint64 packageBytes = 0;
    bool packageRefused = false;
};
