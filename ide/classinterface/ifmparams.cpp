// The parameters of the class interface window's current method: read from the method's variable
// definition (own and inherited methods) or from a notation entry's syntax text (built-in rows);
// their row texts, the type texts, the call text that Copy puts on the clipboard, and the saving
// of an edited description. See ifmwindow.h.
#include <algorithm>

#include "ide/classinterface/ifmwindow.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/filefmt.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "calc/evaluator.h"
#include "notation/item.h"
#include "values/fldval.h"

namespace {

// Descriptor types of component methods, and what they are shown as.
constexpr int32_t descText = 21, descDateTime = 23, descInteger = 26, descList = 36;
// Field types as fftdesc holds them, numbered apart from the descriptor types above: 36 is a list
// among the descriptors but a row here, so the two sets must not be mixed.
constexpr int32_t typeChar = 22, typeDate = 23, typeInteger = 26, typeList = 29, typeRow = 36;
constexpr int32_t typeObject = 37, typeFieldRef = 30, typeConstant = 35;
constexpr int32_t longText = 100000000;
constexpr int subtypeAny = 255, subtypeDateTime = 4, subtypeRow = 1;
constexpr int32_t kindLocals = 127;
constexpr char listSeparator = ',';

// Strips blanks only, not tabs or line ends; a text of nothing but blanks gives an empty string.
std::string trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return std::string();
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// The variable definition of a method (a copy the caller frees), its return type and description.
recdef* methodVariables(const IFMrow& row, fftdesc& returnType, std::string& description)
{
    int error = 0;
    INSTFMT format(row.cls.library, row.cls.number, error);
    // row.object picks the group and row.id the method in it, counted from 0: with three methods
    // only 0 to 2 pass. Both must be in order before setPosition, since the reads below work on
    // the place it sets.
    if (error || !format.hasRecord() || row.id < 0 || row.id >= format.getMethodCount(int(row.object)))
        return nullptr;
    format.setPosition(int(row.object), int(row.id));
    fldval value;
    format.getMethodDesc(value);
    CALCvalueText(value, description);
    INSTcode code;
    format.readCode(code, true);
    fftdesc type;
    if (format.getReturnType(type) == 0)
        returnType = type;
    // The definition is taken out of code before code goes out of scope, so that it belongs to the
    // caller alone. A method that has none gets a new one, so null does not mean "no parameters".
    recdef* variables = code.variables;
    code.variables = nullptr;
    if (!variables)
        variables = RECDEFinit(error);
    return variables;
}

}  // namespace

// True for a percent sign and exactly one digit: "%3" is hidden, "%12" and "%a" are not.
bool IFMisHiddenParameter(const std::string& name)
{
    return name.size() == 2 && name[0] == '%' && name[1] >= '0' && name[1] <= '9';
}

// Numbers the row by its place in the list, the first being 1. No column is set, as these rows
// carry their own texts and do not come from a variable definition.
void IFMaddParameterRow(std::vector<IFMparameter>& out, const std::string& name, const std::string& type,
                        const std::string& typeDescription)
{
    IFMparameter p;
    p.position = int32_t(out.size()) + 1;
    p.name = name;
    p.type = type;
    p.typeDescription = typeDescription;
    out.push_back(p);
}

// From "find(text, [start=1], ...)" the first "(" and the last ")" cut out "text, [start=1], ...",
// which gives two rows: text at 1 and start at 2. A text without parentheses is taken whole; with
// only one of them, or with the two reversed, inner stays empty and no row is made.
void IFMbuiltinParameters(const std::string& syntax, std::vector<IFMparameter>& out)
{
    out.clear();
    const size_t open = syntax.find('(');
    const size_t close = syntax.rfind(')');
    std::string inner;
    if (open != std::string::npos && close != std::string::npos && close > open)
        inner = syntax.substr(open + 1, close - open - 1);
    else if (open == std::string::npos && close == std::string::npos)
        inner = syntax;  // a parameter text as the list shows it
    size_t at = 0;
    // After a trailing comma at equals the size of inner; substr then still gives an empty string,
    // which is skipped, and the search for a further comma ends the loop.
    while (at <= inner.size() && !trimmed(inner).empty()) {
        size_t comma = inner.find(listSeparator, at);
        std::string name = trimmed(inner.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        // The default value goes first and takes a closing bracket with it: "[start=1]" becomes
        // "[start", and the bracket loops then leave "start".
        if (const size_t eq = name.find('='); eq != std::string::npos)
            name = trimmed(name.substr(0, eq));
        while (!name.empty() && name.front() == '[')
            name.erase(0, 1);
        while (!name.empty() && name.back() == ']')
            name.pop_back();
        name = trimmed(name);
        if (!name.empty() && name != "...")
            IFMaddParameterRow(out, name, std::string(), std::string());
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
}

// A descriptor type that is not listed is taken as the field type itself, with any subtype and
// length 0; so 37 stays the object type.
fftdesc IFMmapParameterType(int32_t descriptorType)
{
    fftdesc t;
    switch (descriptorType) {
    case descText: t.type = typeChar; t.subtype = subtypeAny; t.length = longText; break;
    case descDateTime: t.type = typeDate; t.subtype = subtypeDateTime; break;
    case descInteger: t.type = typeInteger; t.subtype = 0; break;
    case descList: t.type = typeList; t.subtype = subtypeRow; break;
    default: t.type = descriptorType; t.subtype = subtypeAny; t.length = 0; break;
    }
    return t;
}

// Constants and field references have fixed texts and return before the formatter is called; the
// other types depend on the library passed in.
std::string IFMtypeText(const fftdesc& type, tqappfile* library)
{
    if (type.type == typeConstant)
        return MEDtext(IFMtextConstantType);
    if (type.type == typeFieldRef)
        return MEDtext(IFMtextFieldReference);
    FILEFMTtype t;
    t.type = type;
    str255 out;
    FILEFMTtypeText(t, library, out, true, false, false, nullptr);
    std::string text = MEDplain(out);
    // The name alone: the part behind three blanks is the description.
    if (const size_t gap = text.find("   "); gap != std::string::npos)
        text.resize(gap);
    return text;
}

// For objects, lists and rows the class name stands in for a description, and it is empty when the
// column has no class name.
std::string IFMtypeDescription(const fftdesc& type, tqappfile* library, const std::string& className)
{
    if (type.type == typeObject || type.type == typeList || type.type == typeRow)
        return className;
    FILEFMTtype t;
    t.type = type;
    str255 out;
    FILEFMTtypeText(t, library, out, false, true, true, nullptr);
    return MEDplain(out);
}

// When a real method is read, definition passes to the caller, who must release it with
// RECDEFdelete. For a built-in row it stays null, and returnType keeps what the caller put there,
// so callers set it beforehand. On false both the list and definition are empty.
bool IFMbuildParameterList(const IFMwindow& w, const IFMrow& row, std::vector<IFMparameter>& out,
                           recdef*& definition, fftdesc& returnType, std::string& description)
{
    out.clear();
    definition = nullptr;
    description.clear();
    if (row.id == IFMbuiltinId) {
        IFMbuiltinParameters(row.builtinParams, out);
        return true;
    }
    (void)w;
    if (!MEDhasClass(row.cls))
        return false;
    recdef* variables = methodVariables(row, returnType, description);
    if (!variables)
        return false;
    const int count = RECDEFcolumnCount(variables);
    for (int column = 1; column <= count; ++column) {
        int flags = 0;
        const int position = RECDEFgetColumnAttr(*variables, column, flags);
        if (position == 0)
            continue;
        str255 name;
        RECDEFgetColumnName(*variables, column, name);
        IFMparameter p;
        p.name = MEDplain(name);
        if (IFMisHiddenParameter(p.name))
            continue;
        // Sorting parts the row's place from its column, so both are kept: columns 1, 2 and 3 at
        // positions 2, 0 and 1 give rows for columns 3 and 1, and the types are later looked up by
        // column.
        p.position = position;
        p.column = column;
        out.push_back(p);
    }
    // Parameters that share a position stay in the order of the definition.
    std::stable_sort(out.begin(), out.end(),
                     [](const IFMparameter& a, const IFMparameter& b) { return a.position < b.position; });
    definition = variables;
    return true;
}

// Rows count from 1, and a row outside the list gives an empty text. Tabs part the cells: three
// when the row's own texts are used, four with the parameter's description when a definition is
// there.
std::string IFMparameterRowText(const IFMwindow& w, int row)
{
    if (row < 1 || size_t(row) > w.parameters.size())
        return std::string();
    const IFMparameter& p = w.parameters[size_t(row - 1)];
    if (!w.parameterDefinition || p.column < 1)
        return p.name + "\t" + p.type + "\t" + p.typeDescription;
    recdef& def = *w.parameterDefinition;
    fftdesc type;
    RECDEFgetColumnType(&def, p.column, type);
    str255 className, text;
    RECDEFgetColumnClass(def, p.column, className, false);
    RECDEFgetColumnDesc(def, p.column, text);
    // The library is that of the class the current method comes from, which for an inherited
    // method need not be the class shown.
    tqappfile* library = w.currentMethod >= 1 ? w.methods[size_t(w.currentMethod - 1)].cls.library : nullptr;
    return p.name + "\t" + IFMtypeText(type, library) + "\t" + IFMtypeDescription(type, library, MEDplain(className)) +
           "\t" + MEDplain(text);
}

std::string IFMmethodCallText(const IFMwindow& w, bool shift)
{
    if (w.currentMethod < 1)
        return std::string();
    const std::string call = std::string(1, char(NOTseparatorChar())) + IFMmethodRowText(w, w.currentMethod, true);
    if (!shift)
        return w.pathText + call;
    // With Shift: the current instance, and for an object its name in the instance's fields.
    std::string prefix = MEDtext(26000 + IFMnotationCurrentInstance);
    // Cuts the text at its first colon. Without one, find gives npos, the minimum is the full size
    // and the text stays as it is.
    prefix.resize(std::min(prefix.size(), prefix.find(':')));
    if (w.selectedObject != 0 && w.currentObject >= 1) {
        std::string group = MEDtext(26000 + IFMnotationFields);
        group.resize(std::min(group.size(), group.find(':')));
        prefix += std::string(1, char(NOTseparatorChar())) + group + std::string(1, char(NOTseparatorChar())) +
                  w.objects[size_t(w.currentObject - 1)].name;
    }
    return prefix + call;
}

// Gives 0 when the text is saved, 1 when the row or the window's settings do not allow it, and
// otherwise the error of the step that failed.
int IFMsaveDescription(IFMwindow& w, const std::string& text)
{
    if (w.currentMethod < 1 || !w.editDescriptions || !w.descriptionEditable)
        return 1;
    const IFMrow& r = w.methods[size_t(w.currentMethod - 1)];
    if (r.id == IFMbuiltinId || !MEDhasClass(r.cls))
        return 1;
    int error = 0;
    INSTFMT format(r.cls.library, r.cls.number, error);
    if (error || !format.hasRecord())
        return error ? error : 1;
    if (r.id < 0 || r.id >= format.getMethodCount(int(r.object)))
        return 1;
    format.setPosition(int(r.object), int(r.id));
    fldval value;
    value.setChar(MEDstr(text), 0);
    if (int failed = format.setMethodDesc(value))
        return failed;
    if (int failed = format.saveClass(true))
        return failed;
    // Only a saved text becomes the window's description, so after a failure IFMcommitDescription
    // can still put the old one back.
    w.description = text;
    MEDbroadcastClassChange(r.cls, 0, 0);
    return 0;
}
