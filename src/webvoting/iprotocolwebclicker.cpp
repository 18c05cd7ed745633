/*
 * Gives the protocol interface's virtual destructor its one definition.
 */
#include "webvoting/iprotocolwebclicker.h"

IProtocolWebClicker::~IProtocolWebClicker() = default;
