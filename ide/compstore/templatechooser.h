// ide/compstore/templatechooser: the template chooser (window 1531, `tcstchooser`): the templates
// of one class kind or of one named group of the component store in up to three tabs (the
// component library's first and second tab, the open libraries' classes), the description of the
// selected one and the new class's name. OK or a double click on a template hands the template
// and the name to the class browser that opened it, which makes the class in its library; an
// empty name, a name in use or a kind the browser does not show is refused with a message and
// the window stays open. The new-class menu (1530) lists what the chooser is opened for.
#pragma once

#include <cstdint>

#include "menus/menu.h"

class tclassbrowser;

// Opens a chooser for the browser and the command value (24000 + kind, 24500 - named group);
// nothing happens when the store has no template library or no templates for the value.
void CSTopenTemplateChooser(tclassbrowser* browser, int32_t value);
// Fills the new-class menu: one line per kind with more than one template and per named group,
// command value 24000 + kind or 24500 - group; empty without the template library.
void CSTbuildNewClassMenu(qmenuref menu);
// The open chooser (null when none): for tests and the screen.
class fldbasic;
fldbasic* CSTopenChooser();
