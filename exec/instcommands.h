// The method commands that re-route the notation call a method is handling: 357 runs the
// built-in handling of the call (as if the class had no method of that number), 358 sends the
// call to another object, 472 runs the superclass's definition of the running method.
//
// A method started by a notation call carries that call in its parameter block (the item it was
// called on, its ids and, for a call by name, the name: notationparams' target fields). The
// commands find the innermost such method on the running context; outside one, or when that
// method runs on another instance than the running method, they do nothing. After the re-routed
// call a pending error of the thread ends the command with the executor's pending-error code;
// otherwise the result goes to the command's return field, the running method's return value
// and the variable that receives it.
#pragma once

class methodcall;
class qcontext;

inline constexpr int INSTCMDbuiltIn = 357;
inline constexpr int INSTCMDsend = 358;
inline constexpr int INSTCMDinherited = 472;

// Contributes the three handlers to the command table.
void INSTCMDcontribute();
// The innermost method of the context started by a notation call (null when none).
methodcall* INSTCMDnotationFrame(qcontext& context);
