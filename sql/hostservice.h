// The host's external-code services as a data access module reaches them: the procedure the
// set-callback message hands over (DAMsetCallbackRecord.hostValueProc). A module calls it with a
// service code and five pointer-wide arguments, on the host's thread and inside its own sqlmain
// call; the services then act for the method on whose behalf the module works (the SQL command's
// or the statement object's), as they do for an external routine that method called. Called at
// any other time, or without the external layer, it answers 0. Nothing is thrown out of it.
#pragma once

#include <cstdint>

extern "C" int16_t SQLhostService(int32_t code, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                                  intptr_t p5) noexcept;
