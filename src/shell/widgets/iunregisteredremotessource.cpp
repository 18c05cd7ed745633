/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "shell/widgets/iunregisteredremotessource.h"

IUnregisteredRemotesSource::~IUnregisteredRemotesSource() = default;
