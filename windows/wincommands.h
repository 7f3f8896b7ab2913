// The window commands of the method language (the command table's handlers): open a window
// instance (its name may end in position suffixes), close one by name or the top one, close all,
// and test whether one is open. Each sets the method's flag.
#pragma once

#include "windows/winnums.h"

#include <cstdint>
#include <string>

#include <string>
#include <vector>

class fldbasic;
class fldwininst;
class qcontext;
class seqnrec;
struct RECREF;

// The window commands of the command table: open, show, close and test windows, data entry, the
// top window's title, main file, flags and print, and the fields' tests, redraws and settings;
// the refreshes and the ranges of fields (220 to 223, 286, 287, 297, 298) are the second half's.
// 0 or an error; the outcome is in the method's flag.
int WINSTwindowCommand(seqnrec& line, RECREF& ctx, qcontext& context);
int WINSTwindowCommand2(seqnrec& line, RECREF& ctx, qcontext& context);
// Queues a window event: a close request (398) or an activation (408) of the window named.
int WINSTwindowEventCommand(seqnrec& line, RECREF& ctx, qcontext& context);

// The field a command parameter names: "window" + separator + "field" in that window instance
// (without such a window the whole name is a notation path, walked without calls); a field
// number (digits, not 0) or a field name in the calling method's window, else the top window.
// Null when there is none or the window is hidden from the running task.
fldbasic* WINSTfindField(const RECREF& ctx, const std::string& name);
// The global form: a field number as above; any other name is a variable or column, and the
// field is the first that shows it, in the calling method's window, then in the other window
// instances the running task may see (with firstOnly only the first of the window list). With
// preferEnabled a disabled field is taken only when no enabled one follows.
fldbasic* WINSTfindFieldGlobal(const RECREF& ctx, const std::string& name, bool firstOnly, bool preferEnabled);
// The names a name of a command's list of names stands for: a name that begins with "^" (and has
// more after it) names a list variable, and stands for the text of the first column of each of
// its lines; any other name, and one that reads as no list, for itself. 0.
int WINSTforEachListedName(const RECREF& ctx, const std::string& name, std::vector<std::string>& out);
// Whether a field shows a list (list box, drop list, table, icon array, headed list and their
// kin).
bool WINSTisListKind(const fldbasic* field);
// Brings a list field back in step with its list and shows it again (a refresh from its data).
void WINSTresyncListField(fldbasic* field);
// The window's own flag (the class's column 16, set again by command 397).
void WINSTsetWindowObjectFlag(fldwininst* window, bool flag);
// The window setting command 397 gives the window menu.
uint8_t& WINSTwindowSetting();
// Contributes the handlers to the command table.
void WINregisterCommands();
