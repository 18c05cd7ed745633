#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class ActionList;
class BallotixInterface;
class BallotixLite;
class BallotixSettings;
class IServiceManager;
class IVoteSessionStack;
class SessionsParameters;

// The hub over the vote sources: registers them, opens them when the
// application starts and fans the base display texts out to all of them.
class Controller : public QObject
{
    Q_OBJECT
public:
    Controller(BallotixSettings *settings, IVoteSessionStack *stack, SessionsParameters *parameters,
               IServiceManager *zuManager, IServiceManager *nimbManager, ActionList *actions,
               BallotixLite *toolbar, QObject *parent = nullptr);

    // Gives the source the next source ID and files it by ID and base type.
    void addBaseInterface(BallotixInterface *source);
    // To every registered source, in source-ID order.
    void printToScreenDevice(const QString &text, const int &line);

    QMap<int, BallotixInterface *> getSources() const { return sources; }

public slots:
    // Runs every registered source, in source-ID order.
    void openConnections();

signals:
    void sppDurationUpdatedSignal(int duration);

private:
    BallotixSettings *settings;
    IVoteSessionStack *stack;
    SessionsParameters *parameters;
    IServiceManager *zuManager;
    IServiceManager *nimbManager;
    ActionList *actions;
    BallotixLite *toolbar;
    QMap<int, BallotixInterface *> sources;
    QMultiMap<int, BallotixInterface *> sourcesByType;
    int nextSourceId = 0;
};
