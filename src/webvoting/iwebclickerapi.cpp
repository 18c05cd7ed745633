/*
 * Gives the service interface's virtual destructor its one definition.
 */
#include "webvoting/iwebclickerapi.h"

IWebClickerAPI::~IWebClickerAPI() = default;
