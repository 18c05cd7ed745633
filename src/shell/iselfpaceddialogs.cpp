/*
 * Defines the interface's destructor once, outside its header.
 */
#include "shell/iselfpaceddialogs.h"

ISelfPacedDialogs::~ISelfPacedDialogs() = default;
