/*
 * Defines the virtual destructor of the self-paced results interface out of line.
 */
#include "engine/vote/isppprogress.h"

ISppProgress::~ISppProgress() = default;
