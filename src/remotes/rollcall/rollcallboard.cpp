/*
 * Builds the board's module object on the first call and returns that same object afterwards.
 */
#include "remotes/rollcall/rollcallboard.h"

#include "core/programmodule.h"

ProgramModule &rollCallBoardModule()
{
    static ProgramModule module(QStringLiteral("ballotix_rollcallview"),
                                QStringLiteral(BALLOTIX_ROLLCALL_MODULE));
    return module;
}
