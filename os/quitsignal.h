// os/quitsignal: the signals that ask the program to end (SIGTERM, SIGINT, SIGHUP) as calls on
// the thread that runs the message loop, from inside its message wait, never in a signal
// handler.
//
// The handler only records the signal, wakes the message wait through a pipe and gives the
// three signals their default action back, so a second signal ends the process at once, even
// while the program is busy and does not come back to its wait. Code that runs long without
// waiting (the method executor) asks quitSignalTaken between its steps and stops its work.
#pragma once

#include <functional>

namespace os {

// Watches the quit signals on the calling thread's message wait; fn gets the signal number.
// False when the watch cannot be made (the signals then keep their default action).
bool quitSignalWatch(std::function<void(int signal)> fn);
// Stops watching: the signals take their default action again.
void quitSignalRelease();
// Whether a quit signal came that no one has taken yet; true once per signal. The message
// wait's call leaves it for work that runs before the quit begins; the quit takes it then.
bool quitSignalTaken();

}  // namespace os
