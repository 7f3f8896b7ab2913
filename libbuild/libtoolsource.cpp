// The toolbar classes of library sources: their title, settings and controls (libsource.md), read
// from the class file and stored through the toolbar class format.
#include <map>
#include <string>

#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "menus/toolfmt.h"
#include "values/fldval.h"

namespace {

// The control kinds by name (their numbers are accepted too).
const char* const controlKinds[] = {"separator", "button",   "check",    "radio",  "menu",   "list",   "droplist",
                                    "combo",     "fontlist", "fontsize", "colour", "line",   "pattern"};

// Gives the kind number, or -1. A name's place in controlKinds is its number, so the table must
// stay in the order of the kinds and reach TOOLkindPattern: "radio" and "3" both give 3. Names are
// compared with their case.
int controlKindOf(const std::string& word)
{
    for (int k = 0; k <= TOOLkindPattern; ++k)
        if (word == controlKinds[k])
            return k;
    // At most two digits reach std::stoi, so it cannot throw; a number past the last kind gives
    // -1.
    if (!word.empty() && word.size() <= 2 && word.find_first_not_of("0123456789") == std::string::npos) {
        int k = std::stoi(word);
        return k <= TOOLkindPattern ? k : -1;
    }
    return -1;
}

bool failAt(LSerror& error, const LSclass& c, int line, const std::string& message)
{
    error.file = c.file;
    error.line = line;
    error.column = 0;
    error.message = message;
    return false;
}

// Chooses how a property's value is passed: a named constant first, then a whole number, else
// text. "-5" becomes the number -5, while "-", "1.5" and an empty value stay text.
void valueOf(const LSproperty& p, fldval& value)
{
    if (p.constant > 0) {
        value.setConst(int16_t(p.constant));
        return;
    }
    const std::string& text = p.value;
    // Fewer than ten characters always fit an int, so std::stoi cannot overflow. A longer row of
    // digits is passed as text.
    bool number = !text.empty() && text.size() < 10 &&
                  text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) == std::string::npos && text != "-";
    if (number)
        value.setLong(std::stoi(text));
    else
        value.setCharData(1, text.data(), int32_t(text.size()), 0);
}

bool answeredTrue(fldval& result)
{
    bool ok = false;
    return result.getLongConv(ok) != 0;
}

}  // namespace

bool LSreadToolbarDirective(const std::string& word, const std::string& rest, int line, LSclass& out,
                            std::string& message, bool& handled)
{
    handled = false;
    if (out.kind != TOOLclassKind)
        return true;
    if (word != "title" && word != "control" && word != "text" && word != "tooltip" && word != "icon" &&
        word != "property")
        return true;
    handled = true;
    // Points into out.fields, so it is good only until the next push_back; the "control" branch,
    // which adds a field, does not use it afterwards.
    LSfield* current = out.fields.empty() ? nullptr : &out.fields.back();
    if (word == "title") {
        out.title = rest;
        out.titleLine = line;
        return true;
    }
    if (word == "control") {
        // Without a space the kind is the whole rest and the name is empty, which the name check
        // then refuses.
        size_t space = rest.find(' ');
        LSfield f;
        f.kind = controlKindOf(rest.substr(0, space));
        f.name = space == std::string::npos ? std::string() : rest.substr(space + 1);
        f.line = line;
        if (f.kind < 0) {
            message = "\"" + rest.substr(0, space) + "\" is no kind of toolbar control";
            return false;
        }
        if (f.name.empty() || f.name.find_first_of(" \t") != std::string::npos) {
            message = "a control needs a name without spaces";
            return false;
        }
        out.fields.push_back(f);
        return true;
    }
    LSproperty p;
    p.line = line;
    if (word == "property") {
        if (!LSreadProperty(rest, line, p, message))
            return false;
        (current ? current->properties : out.properties).push_back(p);
        return true;
    }
    if (!current) {
        message = word + " belongs to a control: put it after \"control\"";
        return false;
    }
    // These three words are short forms of a property and are stored in the same list, so
    // LSstoreToolbar applies them in source order with the others.
    p.id = word == "text" ? TOOLpropText : word == "tooltip" ? TOOLpropTooltip : TOOLpropIcon;
    p.value = rest;
    p.written = rest;
    current->properties.push_back(p);
    return true;
}

// lineNumbers is keyed by the address of each control inside c.fields, so c must not be copied,
// moved or resized while the map is in use. Nothing is saved until every property has been
// accepted.
bool LSstoreToolbar(tqappfile& lib, const LSclass& c, int32_t number, std::map<const LSfield*, int>& lineNumbers,
                    LSerror& error)
{
    if (c.kind != TOOLclassKind)
        return true;
    int e = 0;
    toolfmt f(&lib, number, &e);
    if (e)
        return failAt(error, c, c.line, "the class cannot be read (error " + std::to_string(e) + ")");
    // The line number tells whether a title was given; an empty title that was written is still
    // set.
    if (c.titleLine) {
        TOOLtokens title;
        if (!f.tokenize(c.title, 0, title))
            return failAt(error, c, c.titleLine, "the title does not read");
        f.setTitle(title);
    }
    for (const LSproperty& p : c.properties) {
        fldvalbuf value, result;
        valueOf(p, value);
        // Both answers count: the call must know the property and its result must be true,
        // otherwise the error names the property's line.
        if (!f.classProperty(&value, p.id, 9, 0, nullptr, result) || !answeredTrue(result))
            return failAt(error, c, p.line,
                          "property " + LSpropertyShown(p) + " cannot be set to \"" + p.written + "\"");
    }
    for (const LSfield& control : c.fields) {
        int line = f.addLine(f.lineCount() + 1);
        if (!line)
            return failAt(error, c, control.line, "the toolbar holds no more controls");
        lineNumbers[&control] = line;
        f.setKind(line, control.kind);
        f.setControlLong(line, TOOLctlActive, 1);
        // Relies on the kinds from drop list to font size having consecutive numbers. The width is
        // set before the properties are applied, so that what the source writes comes last.
        if (control.kind >= TOOLkindDropList && control.kind <= TOOLkindFontSize)
            f.setControlLong(line, TOOLctlWidth, TOOLdefaultFieldWidth);
        f.setLineText(line, str255(control.name.c_str(), STRtagInternal));
        for (const LSproperty& p : control.properties) {
            fldvalbuf value, result;
            valueOf(p, value);
            // Text and tooltip stay character data even when they look like a number: "text 42"
            // must show 42, where valueOf would have made it a long.
            if (p.id == TOOLpropText || p.id == TOOLpropTooltip)
                value.setCharData(1, p.value.data(), int32_t(p.value.size()), 0);
            if (!f.lineProperty(&value, line, p.id, 9, 0, nullptr, result) || !answeredTrue(result))
                return failAt(error, c, p.line,
                              "property " + LSpropertyShown(p) + " cannot be set to \"" + p.written + "\"");
        }
    }
    if ((e = f.saveClass(true)) != 0)
        return failAt(error, c, c.line, "the toolbar cannot be stored (error " + std::to_string(e) + ")");
    return true;
}
