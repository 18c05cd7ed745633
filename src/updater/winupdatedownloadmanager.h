#pragma once

#include <QObject>

class BallotixVariables;
class IUpdater;

// Downloads the unpacking tool and the update package for the install engine.
class WinUpdateDownloadManager : public QObject
{
    Q_OBJECT
public:
    WinUpdateDownloadManager(IUpdater *updater, BallotixVariables *variables, QObject *parent = nullptr);

    IUpdater *getUpdater() const { return updater; }

private:
    IUpdater *updater;
    BallotixVariables *variables;
};
