#include "remotes/rollcall/rollcallboard.h"

#include "core/programmodule.h"

ProgramModule &rollCallBoardModule()
{
#ifdef BALLOTIX_ROLLCALL_MODULE
    static ProgramModule module(QStringLiteral("ballotix_rollcallview"),
                                QStringLiteral(BALLOTIX_ROLLCALL_MODULE));
#else
    static ProgramModule module(QStringLiteral("ballotix_rollcallview"), QString());
#endif
    return module;
}
