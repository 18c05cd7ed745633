/*
 * Links the two paging actions to the key layer. Each trigger passes through sessionOpen() before
 * a key is sent, so the decision is made at the moment of the press and not when the connections
 * are made.
 */
#include "polling/wiring/presentationpaging.h"

#include "core/logs.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/wiring/isendkeys.h"

#include <QAction>

PresentationPaging::PresentationPaging(ActionList *actions, ISendKeys *keys, Controller *controller,
                                       QObject *parent)
    : QObject(parent), keys(keys), controller(controller)
{
    // An id with no action gives null, and that direction is then left unconnected.
    if (QAction *left = actions->actions.value(6))
        connect(left, &QAction::triggered, this, &PresentationPaging::pageUp);
    if (QAction *right = actions->actions.value(5))
        connect(right, &QAction::triggered, this, &PresentationPaging::pageDown);
}

bool PresentationPaging::sessionOpen() const
{
    // A missing controller counts as no open session, so no key is sent.
    if (controller && controller->isClassSessionOpen())
        return true;
    BXDEBUG << "PresentationPaging: no class session open, key not sent";
    return false;
}

void PresentationPaging::pageUp()
{
    // keys is tested first, so without a key layer the session is not queried and nothing is
    // logged.
    if (keys && sessionOpen())
        keys->sendPageUp();
}

void PresentationPaging::pageDown()
{
    if (keys && sessionOpen())
        keys->sendPageDown();
}
