#pragma once

#include "updater/updatedownloadmanager.h"

// The variant for an installation that unpacks with a separate tool: it
// first saves the tool as "7za.exe" in the working folder, then downloads the
// package as its base does. Built and tested; the program unpacks in process
// and creates the base.
class WinUpdateDownloadManager : public UpdateDownloadManager
{
    Q_OBJECT
public:
    WinUpdateDownloadManager(IUpdater *updater, BallotixVariables *variables, QObject *parent = nullptr);

    void startDownload() override;
    void abortDownload() override;

    // The update host (the setting beside the description's).
    void setUpdateHost(const QString &host) { updateHost = host; }
    QUrl toolUrl() const;

protected slots:
    void winDownloadFinished(QNetworkReply *reply);

protected:
    void cleanUp(const QString &why, bool showBox) override;

private:
    QPointer<QNetworkReply> winReply;
    QString updateHost;
    const QString serverFolder = QStringLiteral("/bx7files");
    const QString toolFolder = QStringLiteral("/ballotix/winUtil/");
    const QString toolServerName = QStringLiteral("7z.exe");
    const QString toolFileName = QStringLiteral("7za.exe");
    bool toolDownloadLive = true;
};
