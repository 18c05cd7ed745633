/*
 * Keeps the base type and source ID common to the vote sources and supplies the fallback account
 * forms.
 */
#include "engine/qt/ballotixinterface.h"

BallotixInterface::BallotixInterface(int baseType, BaseManagementEventsQt *bridge, QObject *parent)
    : QObject(parent), baseType(baseType), baseManagementEventsQt(bridge)
{
}

BallotixInterface::~BallotixInterface() = default;

int BallotixInterface::getBaseType()
{
    return baseType;
}

int BallotixInterface::getSourceId()
{
    return sourceId;
}

void BallotixInterface::setSourceId(const int &id)
{
    sourceId = id;
}

QJsonArray BallotixInterface::getCourseDisciplines(ErrResp &)
{
    return getCourseDisciplines();
}

// Both reference parameters stay as the caller passed them, so an empty role ID array remains
// empty.
QJsonArray BallotixInterface::getPrimaryRoles(QJsonArray &, ErrResp &)
{
    return getPrimaryRoles();
}
