#pragma once

#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QState>
#include <QUrl>

class BallotixVariables;
class MainWindow;
class QNetworkAccessManager;
class UpdaterGUI;

// The state of the application state machine that is active while the
// update dialog is in use. On entry it fetches the update description and
// then its signature ("<file>.xml.sig", Base64 Ed25519 of the exact bytes);
// only a description whose signature holds for the configured public key
// reaches the dialog, anything else reaches it as no description at all.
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
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    };

    StateUpdater(UpdaterGUI *gui, MainWindow *mainWindow, BallotixVariables *variables, const Server &server,
                 bool updatesSwitch, QState *parent = nullptr);

    QUrl descriptionUrl() const { return targetFile; }
    QUrl signatureUrl() const { return signatureFile; }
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
    QNetworkReply *get(const QUrl &address);
    // Hands the description (empty when refused) to the dialog.
    void deliver(const QByteArray &data);
    void releasePending();

    UpdaterGUI *gui;
    MainWindow *mainWindow;
    BallotixVariables *variables;
    Server server;
    bool updatesSwitch;
    QNetworkAccessManager *network;
    QPointer<QNetworkReply> reply;
    QByteArray pendingDescription;
    QUrl targetFile;
    QUrl signatureFile;
};
