// os/quitsignal: the signals that ask the program to end (SIGTERM, SIGINT, SIGHUP) as calls on
// the thread that runs the message loop, from inside its message wait, never in a signal
// handler.
//
// Watching blocks the three signals in the calling thread, and so in every thread it starts
// afterwards: call it before other threads exist, or one of them takes the default action.
#pragma once

#include <functional>

namespace os {

// Watches the quit signals on the calling thread's message wait; fn gets the signal number.
// False when the watch cannot be made (the signals then keep their default action).
bool quitSignalWatch(std::function<void(int signal)> fn);
// Stops watching: the signals take their default action again (a signal that came meanwhile
// and was not taken is delivered now).
void quitSignalRelease();

}  // namespace os
