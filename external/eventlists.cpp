// The event lists of classes and fields: see eventlists.h.
//
// The standard lists below are the codes each field type number offers, in the order they are
// stored; the catalogue decides which of them are listed at all (a code without a named constant
// is skipped), so a text module that names fewer events gives shorter lists, never wrong ones.
#include "external/eventlists.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/texts.h"
#include "external/compfield.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "fields/fieldevent.h"
#include "library/classformat.h"
#include "library/errnums.h"
#include "menus/toolfmt.h"
#include "rows/keydesc.h"
#include "rows/recdef.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Turns a class kind or field type into event codes, looks each code up in the catalogue texts and
// writes one list row per named event. FLDbuildEventList chooses the codes; addCodes resolves them
// and passes them to FLDaddEventRow, which with details also nests a parameter list in the row. A
// component field gets the codes of its base kind first, then rows read from its library. The
// caller must have given the list its columns with FLDdefineEventList, using the same details
// flag, before anything is added. Sorting by name comes last, so the order of the code tables does
// not show in a built list.
constexpr int firstEventConstantText = 31900;  // + code
// The highest code is 1049 - 900 = 149, so the texts read for events run from 31900 to 32049.
constexpr int lastEventConstant = 1049;        // 900 to this are event constants
constexpr int eventConstantBase = 900;
constexpr int parameterText = 29100;      // + parameter id: "name: description"
constexpr int parameterTypeText = 29600;  // + parameter id
constexpr int lineParameterText = 16728;  // the line parameter's description without the field one
constexpr int32_t nameLength = 255;

// Parameters treated apart when the caller asks to leave the field out.
constexpr int16_t fieldParameter = 18;
constexpr int16_t lineParameter = 21;

// Code 26 must stay in this list exactly once: commonWith uses it as the place to insert extra
// codes.
const std::vector<int32_t> common = {4, 3, 5, 6, 58, 37, 85, 51, 13, 18, 12, 10, 8, 9, 11, 16, 14, 15, 50, 83, 21, 27, 26,
                                     38, 39, 40, 41};

// Copies the common list with afterTab placed directly behind code 26 and tail at the very end.
// With {19, 20} and {56, 57} the result ends 26, 19, 20, 38, 39, 40, 41, 56, 57. It can only add
// codes, so a type that lacks a common code needs its own full list.
std::vector<int32_t> commonWith(std::initializer_list<int32_t> afterTab, std::initializer_list<int32_t> tail = {})
{
    std::vector<int32_t> out;
    for (int32_t c : common) {
        out.push_back(c);
        if (c == 26)
            out.insert(out.end(), afterTab);
    }
    out.insert(out.end(), tail);
    return out;
}

std::vector<int32_t> listWithTwenty(std::initializer_list<int32_t> tail = {}) { return commonWith({19, 20}, tail); }

const std::vector<int32_t> windowClassEvents = {1, 5, 6, 23, 24, 25, 30, 31, 32, 33, 34, 35, 36,
                                                42, 51, 18, 8, 9, 11, 10, 12, 15, 14, 16, 7, 58};
const std::vector<int32_t> remoteFormEvents = {77};
const std::vector<int32_t> remoteComponentEvents = {4, 3};
// Also used for toolbar controls outside the drop list to font size range.
const std::vector<int32_t> menuLineEvents = {5};
const std::vector<int32_t> toolbarFieldEvents = {4, 3, 5};
const std::vector<int32_t> remoteTaskEvents = {75, 74, 76, 82};

// The parts of an event constant's text: its name (after any "group~") and its value and
// description; false when the constant has no name.
struct constantParts {
    std::string name, description;
    int32_t value = 0;
};

// Converts to the internal character set before the bytes are copied, so the searches for
// separators and the later putText, which tags its bytes as internal, agree on the encoding.
std::string loadText(int n)
{
    str255 t;
    RESloadString(n, t);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// Splits "group~name:value:label:description". The text "g~evX:7:lab:a:b" gives name evX, value 7
// and description "a:b". The value comes from the text and may differ from the code asked for; the
// code itself is used only when the text has no colon. A code outside 0 to 149 answers false with
// out untouched.
bool eventConstant(int32_t code, constantParts& out)
{
    if (code < 0 || code > lastEventConstant - eventConstantBase)
        return false;
    std::string text = loadText(firstEventConstantText + code);
    if (size_t tilde = text.find('~'); tilde != std::string::npos)
        text.erase(0, tilde + 1);
    std::vector<std::string> parts;
    size_t from = 0;
    // Three cuts at most, so colons inside the description stay part of it.
    for (int i = 0; i < 3; ++i) {
        size_t colon = text.find(':', from);
        if (colon == std::string::npos)
            break;
        parts.push_back(text.substr(from, colon - from));
        from = colon + 1;
    }
    parts.push_back(text.substr(from));
    out.name = parts[0];
    if (out.name.empty())
        return false;
    out.value = parts.size() > 1 ? int32_t(std::strtol(parts[1].c_str(), nullptr, 10)) : code;
    out.description = parts.size() > 3 ? parts[3] : std::string();
    return true;
}

// Without a colon the whole text is the name and the description is empty, because substr accepts
// npos as a length. Leading blanks are dropped from the description only: "a:  b" gives "a" and
// "b".
void splitAtColon(const std::string& text, std::string& name, std::string& description)
{
    size_t colon = text.find(':');
    name = text.substr(0, colon);
    description.clear();
    if (colon != std::string::npos) {
        description = text.substr(colon + 1);
        while (!description.empty() && description.front() == ' ')
            description.erase(0, 1);
    }
}

void putText(qlist& list, int32_t row, int column, const std::string& text)
{
    str255 t;
    // Text beyond 255 bytes is cut here, the same length defineColumns gives character columns.
    t.set(text.data(), int(std::min<size_t>(text.size(), nameLength)), STRtagInternal);
    fldvalbuf v;
    v.setChar(t, 0);
    list.putColVal(row, column, v);
}

// The order of types fixes the column numbers, so it must match the FLDevl and FLDevp constants
// that putText and putColVal are called with.
void defineColumns(qlist& list, std::initializer_list<int32_t> types)
{
    for (int32_t type : types) {
        fftdesc d;
        d.type = type;
        d.length = type == fftChar ? nameLength : 0;
        int at = 0;
        list.defineColumn(at, nullptr, &d, nullptr, nullptr, false);
    }
}

void addParameter(qlist& params, const std::string& name, const std::string& type, const std::string& description)
{
    int32_t row = 0;
    // A row that cannot be added drops this parameter without telling the caller; the rest of the
    // list is still built.
    if (params.addRow(&row) != 0)
        return;
    putText(params, row, FLDevpName, name);
    putText(params, row, FLDevpType, type);
    putText(params, row, FLDevpDescription, description);
}

// A null ownDescription keeps the catalogue's description, while a pointer to an empty string
// blanks it. For id 18 the name and description come from text 29118 and the type from text 29618.
void addStandardParameter(qlist& params, int16_t id, const std::string* ownDescription)
{
    std::string name, description;
    splitAtColon(loadText(parameterText + id), name, description);
    addParameter(params, name, loadText(parameterTypeText + id), ownDescription ? *ownDescription : description);
}

// The parameters a component declares for its event row: each entry's text is "name:description".
void addComponentParameters(qlist& params, extcomplib& lib, int32_t row)
{
    const int count = EXTCOMPparamCount(lib, row, false);
    for (int n = 1; n <= count; ++n) {
        str80 text;
        int32_t number = 0;
        // Both conditions are needed to skip an entry: one without a value type but with text is
        // still listed.
        if (EXTCOMPreadDescriptorEntry(lib, row, n, &text, &number) == EXTnoValueType && text.isEmpty())
            continue;
        text.convertCharset(STRtagInternal);
        std::string name, description;
        splitAtColon(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), name,
                     description);
        // Component parameters are listed with an empty type column.
        addParameter(params, name, std::string(), description);
    }
}

void addCodes(qlist& out, bool details, const std::vector<int32_t>& codes)
{
    for (int32_t code : codes) {
        constantParts c;
        if (eventConstant(code, c))
            FLDaddEventRow(out, c.name, details ? c.value : FLDnoEventCode, nullptr, 0, false, std::string());
    }
}

void addEveryEvent(qlist& out, bool details)
{
    std::vector<int32_t> all;
    for (int32_t code = 0; code <= lastEventConstant - eventConstantBase; ++code)
        all.push_back(code);
    addCodes(out, details, all);
}

// The standard type a component's base kind stands for (14, the component field itself, when none).
int standardTypeOfBase(int base)
{
    switch (base) {
    case 2: return 6;
    case 3: return 5;
    case 4: return 3;
    case 5: return 1;
    case 6: return 2;
    case 7: return 8;
    case 8: return 25;
    default: return WRkindComponent;
    }
}

std::string textOfColumn(wrfmt& format, int column)
{
    std::string bytes = format.fieldColumnBytes(column);
    // The column's bytes may run on past a terminating zero; without one the whole column is
    // taken.
    return bytes.substr(0, bytes.find('\0'));
}

// A component field: its standard part by its base kind, then every event its component declares.
void addComponentEvents(qlist& out, bool details, wrfmt& format)
{
    str80 libraryName, componentName;
    std::string l = textOfColumn(format, WRfldComponentLibrary), c = textOfColumn(format, WRfldComponentName);
    libraryName.set(l.data(), int(l.size()), STRtagOs);
    componentName.set(c.data(), int(c.size()), STRtagOs);
    extcomplib* lib = EXTCOMPfindLibrary(libraryName, true, false, false);
    extcompentry* entry = nullptr;
    int32_t id = 0;
    // The order matters: library, loaded flag and item list are tested before the name is looked
    // up in them. If any step fails, or the component cannot be fetched, entry stays null and the
    // field gets just the standard component events.
    if (lib && (lib->flags & ECOflagLoaded) && lib->items && EXTCOMPfindComponentByName(*lib, componentName, id))
        entry = EXTCOMPgetComponent(*lib, id, false, true);
    if (!entry) {
        addCodes(out, details, FLDstandardEventCodes(WRkindComponent));
        return;
    }
    // The low six bits of the flags hold the base kind.
    addCodes(out, details, FLDstandardEventCodes(standardTypeOfBase(entry->flags & 0x3F)));
    int32_t first = 0, last = 0;
    EXTCOMPgetMemberRange(*entry, EXTmemberEvents, first, last);
    // The range starts as 0 to 0, so a component without events gives no pass. The row count also
    // bounds the loop, in case the range reaches beyond the item list.
    for (int32_t row = first; row >= 1 && row <= last && row <= lib->items->rowCount(); ++row) {
        const int32_t eventId = EXTCOMPgetItemLong(*lib, row);
        if (eventId < 0) {
            // A standard event the component raises: named by the catalogue.
            constantParts k;
            // An id of -4 stands for standard code 4, text 31904. The library and row are still
            // passed, so the parameters come from the component; the empty description makes
            // FLDaddEventRow use the catalogue's.
            if (eventConstant(-eventId, k))
                FLDaddEventRow(out, k.name, details ? k.value : FLDnoEventCode, lib, row, false, std::string());
            continue;
        }
        str255 text;
        EXTCOMPgetItemText(*lib, row, text, false, false);
        text.convertCharset(STRtagInternal);
        std::string name, description;
        splitAtColon(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), name,
                     description);
        if (!name.empty())
            FLDaddEventRow(out, name, details ? eventId : FLDnoEventCode, lib, row, false, description);
    }
}

// Class kinds 2 and 33 with a format: the events of one field; false when it has none of that number.
bool addFieldEvents(qlist& out, bool details, bool remoteForm, wrfmt& format, int32_t number)
{
    if (!format.fieldExists(number))
        return false;
    // Must precede fieldKind and the column reads in addComponentEvents, which work on the current
    // field. The earlier current field is not put back.
    WRFMTsetCurrentField(format, number);
    const int type = format.fieldKind();
    if (type == WRkindComponent && remoteForm)
        addCodes(out, details, remoteComponentEvents);
    else if (type == WRkindComponent)
        addComponentEvents(out, details, format);
    else
        addCodes(out, details, FLDstandardEventCodes(type, remoteForm));
    // True even when the type offers no events, so the caller leaves the list empty instead of
    // falling back to every event.
    return true;
}

// Sorts the whole list, including rows that were in it before the build.
void sortByName(qlist& list)
{
    if (list.rowCount() < 2)
        return;
    DMkeyDesc key(DMkeyListMaximum);
    key.addColumn(list, FLDevlName, 0, 0, true, false, false);
    list.sort(key, false);
}

}  // namespace

// Without details only the name column exists, which is why such rows are added with
// FLDnoEventCode and stop after the name.
void FLDdefineEventList(qlist& list, bool details)
{
    if (details)
        defineColumns(list, {fftChar, fftInteger, fftChar, fftList});
    else
        defineColumns(list, {fftChar});
}

// An empty result means the type has no events, or is unknown; callers do not tell the two apart.
std::vector<int32_t> FLDstandardEventCodes(int type, bool remoteForm)
{
    if (remoteForm && (type == 27 || type == 13))
        return {};
    switch (type) {
    case 0: return commonWith({19});
    case 1: case 2: case 3: case 4: case 7: case 9: case 19: case 24: case 32: return common;
    case 5: case 6: case 8: case 11: case 15: case 16: case 17: case 22: return listWithTwenty();
    case 12: return listWithTwenty({56, 57});
    // Written out because it lacks common codes such as 4, 3 and 37, which commonWith cannot
    // remove.
    case 13: return {5, 6, 58, 51, 13, 18, 12, 10, 8, 9, 11, 16, 14, 15, 50, 83, 38, 39, 40, 41};
    case 14: return {4, 3, 58, 37, 51, 13, 18, 12, 10, 8, 9, 11, 16, 14, 15, 50, 83, 21, 27, 26, 38, 39, 40, 41};
    case 18: case 23: case 27: return commonWith({}, {43});
    case 20: return listWithTwenty({55, 54, 59, 60, 61, 62, 78, 79, 80});
    case 21:
        return {4, 3, 58, 37, 85, 51, 13, 18, 12, 10, 8, 9, 11, 16, 14, 15, 50,
                83, 21, 27, 26, 19, 20, 38, 39, 40, 41, 81, 53, 52, 73, 56, 84};
    case 25: return listWithTwenty({63, 64, 65, 66, 67});
    case 26:
        return {4, 3, 58, 37, 85, 5, 51, 13, 18, 12, 10, 8, 9, 11, 16, 14, 15, 50,
                83, 21, 27, 26, 19, 20, 38, 39, 40, 41, 81, 53, 52, 73, 56, 84};
    case 28: return {4, 3, 58, 37, 51, 18, 50, 83, 38, 39, 40, 41, 72, 87};
    case 29: return {4, 3, 58, 37, 51, 18, 50, 83, 38, 39, 40, 41};
    case 30: return listWithTwenty({68, 69, 70, 71, 86});
    default: return {};  // 10, 31 and kinds without events
    }
}

void FLDaddEventRow(qlist& list, const std::string& name, int32_t code, extcomplib* library, int32_t row,
                    bool noSelectionParameter, const std::string& description)
{
    int32_t line = 0;
    if (list.addRow(&line) != 0)
        return;
    putText(list, line, FLDevlName, name);
    // Everything below writes to columns that only a detailed list has.
    if (code == FLDnoEventCode)
        return;
    fldvalbuf v;
    v.setLong(code);
    list.putColVal(line, FLDevlCode, v);
    std::string about = description;
    constantParts c;
    // The fallback applies to component events too, when their own description is empty and their
    // code lies in the constant range.
    if (about.empty() && eventConstant(code, c))
        about = c.description;
    putText(list, line, FLDevlDescription, about);

    // The list belongs to this function until setList hands it to p; a return added in between
    // would leak it.
    auto* params = new qlist;
    defineColumns(*params, {fftChar, fftChar, fftChar});
    // The event code is the first parameter of every event, declared by a component or not.
    addStandardParameter(*params, FLDparCode, nullptr);
    if (library && row > 0) {
        addComponentParameters(*params, *library, row);
    } else if (code >= 0) {
        const std::string lineDescription = loadText(lineParameterText), none;
        // The id list ends with a zero.
        for (const int16_t* id = EVeventParameterIds(code); *id; ++id) {
            if (noSelectionParameter && *id == fieldParameter)
                continue;
            // In this mode the field parameter is already skipped, the line parameter takes text
            // 16728, and the remaining ones are listed with a blank description.
            if (noSelectionParameter)
                addStandardParameter(*params, *id, *id == lineParameter ? &lineDescription : &none);
            else
                addStandardParameter(*params, *id, nullptr);
        }
    }
    fldvalbuf p;
    p.setList(params, true, false);
    list.putColVal(line, FLDevlParameters, p, true);
}

// The chosen flag records that the class, field or line was recognised, even if it added no rows.
// When it stays false, as for an unknown field number or a format of another type, the list gets
// every named event; a report class stays empty. Window and remote form class events are reached
// only with a null format, since the first branch takes any other.
void FLDbuildEventList(qlist& out, bool details, int classKind, APPFMT* format, int32_t number)
{
    bool chosen = false;
    const bool remoteForm = classKind == LIBkindRemoteForm;
    if ((classKind == LIBkindWindow || remoteForm) && format) {
        if (auto* w = dynamic_cast<wrfmt*>(format))
            chosen = addFieldEvents(out, details, remoteForm, *w, number);
    } else if (classKind == LIBkindMenu && format) {
        if (format->lineExists(number)) {
            addCodes(out, details, menuLineEvents);
            chosen = true;
        }
    } else if (classKind == LIBkindToolbar && format) {
        // The number is a control's id here, not its line, and is translated before the kind is
        // read.
        if (auto* t = dynamic_cast<toolfmt*>(format); t && t->lineOfId(number) > 0) {
            // A separator and a menu control raise no events of their own.
            const int kind = t->kind(t->lineOfId(number));
            // Relies on the kinds from drop list to font size being numbered consecutively.
            if (kind >= TOOLkindDropList && kind <= TOOLkindFontSize)
                addCodes(out, details, toolbarFieldEvents);
            else if (kind != TOOLkindSeparator && kind != TOOLkindMenu)
                addCodes(out, details, menuLineEvents);
            // Set for separators and menu controls as well, which keeps their list empty.
            chosen = true;
        }
    } else if (classKind == LIBkindRemoteTask) {
        addCodes(out, details, remoteTaskEvents);
        chosen = true;
    } else if (remoteForm) {
        addCodes(out, details, remoteFormEvents);
        chosen = true;
    } else if (classKind == LIBkindWindow && details) {
        // Only with details; a window class listed by name alone falls through to every event.
        addCodes(out, details, windowClassEvents);
        chosen = true;
    }
    if (!chosen && classKind != LIBkindReport)
        addEveryEvent(out, details);
    sortByName(out);
}
