// ide/methodeditor/medshared: small helpers the method editor's files share (texts, class references, the
// class format of a row).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/strings.h"
#include "library/classref.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"

class methodeditor;

// A numbered text of the text module, in the internal character set.
std::string MEDtext(int number);
std::string MEDplain(const strxxx& text);
str255 MEDstr(const std::string& text);
// The text with its first "$" replaced by insert (appended when it has none).
std::string MEDfill(const std::string& text, const std::string& insert);
bool MEDsameClass(const CLASSREF& a, const CLASSREF& b);
bool MEDhasClass(const CLASSREF& ref);
// Whether ancestor is the class itself or one of its superclasses.
bool MEDinheritsFrom(const CLASSREF& cls, const CLASSREF& ancestor);
// The superclass of a class; false at the top of the chain.
bool MEDsuperclass(const CLASSREF& cls, CLASSREF& out);
// Calls fn with each method of an item of the class that holds a name or code (its index in the
// item and its name, in order); an unreadable class gives none.
void MEDforEachMethod(const CLASSREF& cls, int item, const std::function<void(int method, const std::string& name)>& fn);
// The class format's item of an editor group (item 0 for the class's own methods).
int MEDitemOfGroup(int16_t group);

// Draws a closed entry that shows a value with its icon: the icon (none for 0) at the box's left,
// centred on its height, and the text after it in the font and colour, cut at the box's right.
void MEDdrawIconEntry(os::Dc* dc, const qrect& box, int32_t icon, const std::string& text, const qfnt& font,
                      uint32_t colour);
