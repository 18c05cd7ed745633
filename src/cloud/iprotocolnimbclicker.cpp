/*
 * Defines the protocol's destructor, which leaves the borrowed registration undeleted.
 */
#include "cloud/iprotocolnimbclicker.h"

IProtocolNimbClicker::~IProtocolNimbClicker() = default;
