/*
 * Defines the interface's virtual destructor out of line, anchoring its vtable here.
 */
#include "polling/warning/iunregisteredremotessource.h"

IUnregisteredRemotesSource::~IUnregisteredRemotesSource() = default;
