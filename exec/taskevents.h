// Delivering a task event to the task's control method.
#pragma once

#include "core/strings.h"

class fldval;

// Event parameters of a task event: its text, and the two values of a page request (the
// request's values and the reply).
inline constexpr int TASKparamText = 30;
inline constexpr int TASKparamValue1 = 31;
inline constexpr int TASKparamValue2 = 32;

// Runs the task's control method for the event when the method handles its code (the control
// method set by command 72, or the class's), with the text as parameter 30 and the values, when
// given, as parameters 31 and 32 by reference; true when it ran to its end. A failure of the
// method leaves its text as the thread's error text.
bool TASKdeliverEvent(void* task, int code, const strxxx& text, fldval* value1, fldval* value2);
