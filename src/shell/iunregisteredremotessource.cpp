/*
 * Keeps the interface's destructor definition in one translation unit.
 */
#include "shell/iunregisteredremotessource.h"

IUnregisteredRemotesSource::~IUnregisteredRemotesSource() = default;
