#pragma once

// The web engine's sandbox, decided once for every module of the program
// that brings the engine (the chart pages, the Canvas log-in): call it before
// such a module is loaded, since the engine reads its switch when it starts
// in this process. The super-user gets no sandbox, which the engine refuses
// to start with as root (ending the whole program); every other user keeps
// it. An environment that already sets the switch is left alone.
void decideWebEngineSandbox();
