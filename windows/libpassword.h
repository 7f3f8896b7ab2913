// windows/libpassword: the password prompt of a library. A library whose passwords were not given
// when it opened works at no access level: its start-up task does not start and it refuses every
// change. The prompt asks for a password (shown as "*", upper-cased as typed) and compares it with
// the library's passwords of levels 0 to 8; the first one equal grants its level. A wrong password
// keeps the prompt open; giving up (Cancel, or nobody there to answer: server mode, a display that
// takes no input) closes the library.
#pragma once

class libfile;
class qcmdevent;

// Asks for the library's password: 1 when the library is not open, else 0 once the prompt has
// closed (or when a prompt is open already).
int LIBPWDprompt(libfile* library);
// The library layer's request for access to a library whose level is negative.
void LIBPWDaskAccess(libfile& library);
// Application command 30 (a method's "Prompt for library password"); false for other commands.
bool LIBPWDrunCommand(qcmdevent& command);
