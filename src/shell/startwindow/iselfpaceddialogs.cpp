/*
 * Holds the out-of-line virtual destructor of the dialogs' interface.
 */
#include "shell/startwindow/iselfpaceddialogs.h"

ISelfPacedDialogs::~ISelfPacedDialogs() = default;
