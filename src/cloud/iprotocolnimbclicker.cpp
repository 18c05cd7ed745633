#include "cloud/iprotocolnimbclicker.h"

IProtocolNimbClicker::IProtocolNimbClicker() = default;

IProtocolNimbClicker::~IProtocolNimbClicker() = default;
