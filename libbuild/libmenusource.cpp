// The menu classes of library sources: their title and lines (libsource.md), read from the class
// file and stored through the menu class format.
#include <map>
#include <string>

#include "libbuild/libsource.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "menus/menuclass.h"
#include "values/fldval.h"

bool LSreadMenuDirective(const std::string& word, const std::string& rest, int line, LSclass& out,
                         std::string& message, bool& handled)
{
    handled = false;
    if (out.kind != INSTkindMenu)
        return true;
    if (word != "title" && word != "line" && word != "text" && word != "key" && word != "property")
        return true;
    handled = true;
    LSfield* current = out.fields.empty() ? nullptr : &out.fields.back();
    if (word == "title") {
        out.title = rest;
        out.titleLine = line;
    } else if (word == "line") {
        LSfield f;
        f.name = rest;
        f.line = line;
        if (f.name.empty() || f.name.find_first_of(" \t") != std::string::npos) {
            message = "a menu line needs a name without spaces";
            return false;
        }
        out.fields.push_back(f);
    } else if (word == "property") {
        LSproperty p;
        if (!LSreadProperty(rest, line, p, message))
            return false;
        (current ? current->properties : out.properties).push_back(p);
    } else if (!current) {
        message = word + " belongs to a menu line: put it after \"line\"";
        return false;
    } else if (word == "text") {
        current->text = rest;
        current->hasText = true;
        current->textLine = line;
    } else {
        current->data = rest;  // the shortcut key, as "Ctrl+N"
        current->dataLine = line;
    }
    return true;
}

namespace {

bool failAt(LSerror& error, const LSclass& c, int line, const std::string& message)
{
    error.file = c.file;
    error.line = line;
    error.column = 0;
    error.message = message;
    return false;
}

bool setProperty(menufmt& f, int32_t line, const LSproperty& p)
{
    fldvalbuf value, result;
    LSpropertyValue(p, value);
    bool handled = line ? f.lineAttribute(line, p.id, 9, &value, result) : f.classAttribute(p.id, 9, &value, result);
    return handled && result.getLong() == 1;
}

}  // namespace

bool LSstoreMenu(tqappfile& lib, const LSclass& c, int32_t number, std::map<const LSfield*, int>& lineNumbers,
                 LSerror& error)
{
    if (c.kind != INSTkindMenu)
        return true;
    int e = 0;
    menufmt f(&lib, number, &e);
    if (e)
        return failAt(error, c, c.line, "the class cannot be read (error " + std::to_string(e) + ")");
    if (c.titleLine && !f.setTextFromText(0, c.title, false))
        return failAt(error, c, c.titleLine, "the title does not read");
    for (const LSproperty& p : c.properties)
        if (!setProperty(f, 0, p))
            return failAt(error, c, p.line, "property " + LSpropertyShown(p) + " cannot be set to \"" + p.written + "\"");
    for (const LSfield& l : c.fields) {
        int32_t line = f.addLine(0);
        if (!line)
            return failAt(error, c, l.line, "the menu holds no more lines");
        lineNumbers[&l] = line;
        f.setLineText(line, str255(l.name.c_str(), STRtagInternal));
        if (l.hasText && !f.setTextFromText(line, l.text, false))
            return failAt(error, c, l.textLine, "the line's text does not read");
        if (!l.data.empty() && !f.setKeyText(line, 1, l.data))
            return failAt(error, c, l.dataLine, "the key \"" + l.data + "\" cannot be a menu line's shortcut");
        for (const LSproperty& p : l.properties)
            if (!setProperty(f, line, p))
                return failAt(error, c, p.line,
                              "property " + LSpropertyShown(p) + " cannot be set to \"" + p.written + "\"");
    }
    if ((e = f.saveClass(true)) != 0)
        return failAt(error, c, c.line, "the menu cannot be stored (error " + std::to_string(e) + ")");
    return true;
}
