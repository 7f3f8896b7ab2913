// ide/classbrowser/cbrmenus: the class browser's menus as menus on the screen. The menu bar (in the place of
// template field 1) holds the library, class and view menus (21000 to 21002) with their
// submenus: new class (21003), panes (21004) and sort (21005). The context menus are 21006 (a
// library line) and 21007 (a class line). Every menu is built afresh from its numbered texts
// before it opens and takes the states its builder in browsercommands.cpp gives (a line the
// builder removes is not shown); a chosen line reaches the browser as message 1031 with the
// line's command, queued on the main event queue, so the browser may close while it runs.
//
// Keys: F10 and Alt with a title's mnemonic open the bar; the lines' shortcut keys (Ctrl+N,
// Ctrl+O, F2, ...) run their commands, whichever view has the focus. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "menus/menu.h"
#include "os/message.h"

class qevent;
class tclassbrowser;
struct qkey;
struct qpoint;

// Replaces the template's stand-in of the menu bar with the browser's menu bar.
void CBRbuildMenuBar(tclassbrowser& b);
// Fills a browser menu afresh (its texts, and the lines its builder adds) and applies the
// states of its builder. menu is one of 21000 to 21007.
void CBRprepareMenu(tclassbrowser& b, qmenuref ref, int32_t menu);
// A key of the browser: true when it opened the menu bar or ran a line's command.
bool CBRmenuKey(tclassbrowser& b, const qkey& key);
// The context menu of a view line (0: no line), at a point of the window win.
void CBRcontextMenu(tclassbrowser& b, int32_t line, os::Win win, const qpoint& at);
// The command a chosen line queues: message 1031 to the browser, when it still exists.
qevent* CBRmakeMenuCommand(tclassbrowser& b, int32_t command);
// A recent library's path as its line in the library menu shows it: a path of 31 characters or
// more loses the folders between its first and its last folder, which become "..".
std::string CBRrecentPathText(const std::string& path);
