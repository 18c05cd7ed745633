/*
 * Keeps the interface's virtual destructor in a single source file.
 */
#include "shell/startwindow/icourseservicemanager.h"

ICourseServiceManager::~ICourseServiceManager() = default;
