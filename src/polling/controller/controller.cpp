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

bool Controller::printToScreenDevice(const QString &text, const int &line)
{
    bool shown = true;
    for (BallotixInterface *source : qAsConst(sources))
        shown = source->printToScreenDevice(text, line) && shown;
    return shown;
}

void Controller::openConnections()
{
    for (BallotixInterface *source : qAsConst(sources))
        source->run();
}
