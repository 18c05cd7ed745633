/*
 * Defines the interface's destructor out of line, in a single translation unit.
 */
#include "shell/icourserenamer.h"

ICourseRenamer::~ICourseRenamer() = default;
