/*
 * Defines the destructor out of line, giving the interface one home.
 */
#include "shell/startwindow/icourserenamer.h"

ICourseRenamer::~ICourseRenamer() = default;
