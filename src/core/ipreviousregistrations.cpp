/*
 * Defines the interface's virtual destructor out of line, in one translation unit.
 */
#include "core/ipreviousregistrations.h"

IPreviousRegistrations::~IPreviousRegistrations() = default;
