#include "polling/controller/controller.h"

#include "engine/qt/ballotixinterface.h"

Controller::Controller(BallotixSettings *settings, IVoteSessionStack *stack, SessionsParameters *parameters,
                       IServiceManager *zuManager, IServiceManager *nimbManager, ActionList *actions,
                       BallotixLite *toolbar, QObject *parent)
    : QObject(parent), settings(settings), stack(stack), parameters(parameters), zuManager(zuManager),
      nimbManager(nimbManager), actions(actions), toolbar(toolbar)
{
}

void Controller::addBaseInterface(BallotixInterface *source)
{
    if (!source)
        return;
    const int id = nextSourceId++;
    source->setSourceId(id);
    sources.insert(id, source);
    sourcesByType.insert(source->getBaseType(), source);
}

void Controller::printToScreenDevice(const QString &text, const int &line)
{
    for (BallotixInterface *source : qAsConst(sources))
        source->printToScreenDevice(text, line);
}

void Controller::openConnections()
{
    for (BallotixInterface *source : qAsConst(sources))
        source->run();
}
