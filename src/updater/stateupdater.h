#pragma once

#include "updater/updatelimits.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QState>
#include <QUrl>

#include <optional>

class BallotixVariables;
class MainWindow;
class QNetworkAccessManager;
class UpdaterGUI;

// The state of the application state machine that is active while the
// update dialog is in use. On entry it fetches the update description and
// then its signature ("<file>.xml.sig", Base64 Ed25519 of the exact bytes);
// only a description whose signature holds for the configured public key
// reaches the dialog, anything else reaches it as no description at all.
// Both reads are bounded (UpdateLimits): a reply announced or growing
// beyond its bound is aborted, and one that receives no byte for the stall
// time fails, as any network error does.
class StateUpdater : public QState
{
    Q_OBJECT
public:
    struct Server
    {
        // The update host ("name" or "name:port"); the server folder is added.
        QString host;
        // Base64 of the 32-byte Ed25519 public key; empty refuses every update.
        QString publicKey;
        // Unset: the default configuration, read when a request is sent (it
        // loads OpenSSL, which a start that never checks for updates skips).
        std::optional<QSslConfiguration> tls;
        int stallTimeoutMs = UpdateLimits::stallTimeoutMs;
    };

    StateUpdater(UpdaterGUI *gui, MainWindow *mainWindow, BallotixVariables *variables, const Server &server,
                 bool updatesSwitch, QState *parent = nullptr);

    QUrl descriptionUrl() const { return targetFile; }
    QUrl signatureUrl() const { return signatureFile; }
    // How long a request may receive nothing before it fails.
    void setStallTimeout(int ms) { server.stallTimeoutMs = ms; }
    // A request of the check is under way.
    bool isWaiting() const { return !reply.isNull(); }

protected:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private slots:
    void downloadFinished(QNetworkReply *reply);
    void signatureFinished(QNetworkReply *reply);
    void error(QNetworkReply::NetworkError code);

private:
    // A GET whose body collects in body, up to maxBytes.
    QNetworkReply *get(const QUrl &address, qint64 maxBytes);
    // Hands the description (empty when refused) to the dialog.
    void deliver(const QByteArray &data);
    void releasePending();
    // No error, a 2xx, within its bound; reads what is left of the body.
    bool succeeded(QNetworkReply *reply);

    UpdaterGUI *gui;
    MainWindow *mainWindow;
    BallotixVariables *variables;
    Server server;
    bool updatesSwitch;
    QNetworkAccessManager *network;
    QPointer<QNetworkReply> reply;
    QByteArray pendingDescription;
    // What the pending reply has delivered, and its bound.
    QByteArray body;
    qint64 maxBody = 0;
    bool overBound = false;
    QUrl targetFile;
    QUrl signatureFile;
};
