/*
 * Defines the interface's virtual destructor out of line, in one translation unit.
 */
#include "polling/iservicemanager.h"

IServiceManager::~IServiceManager() = default;
