/*
 * Defines the capture interface's destructor out of line, in one translation unit.
 */
#include "polling/screenshot/iscreenshot.h"

IScreenshot::~IScreenshot() = default;
