// The lists of the class interface window: the objects of the shown class, the methods or
// properties of the selected object (inherited ones from the superclasses, built-in notation
// entries when asked), their row texts, and what selecting a row does. See ifmwindow.h.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "fields/field.h"
#include "ide/classinterface/ifmwindow.h"
#include "ide/inspector/inspectorinfo.h"
#include "ide/methodeditor/medshared.h"
#include "library/errnums.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/prefs.h"
#include "notation/names.h"
#include "rows/recdef.h"

namespace {

// Inherited rows come from at most this many superclass levels.
constexpr int maxLevels = 10;
constexpr char colourEscape = 27;
constexpr char colourCode = 1;
// The first notation name text; a name ends at ":".
constexpr int firstNotationText = 26000;
// The list separator of parameter names.
constexpr char listSeparator = ',';

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool listed(const std::vector<IFMrow>& rows, const std::string& name)
{
    return std::any_of(rows.begin(), rows.end(), [&](const IFMrow& r) { return sameName(r.name, name); });
}

std::string colourPrefix(int32_t colour)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%c%08X#", colourEscape, colourCode, unsigned(colour));
    return buf;
}

int classKind(const CLASSREF& cls) { return MEDhasClass(cls) ? cls.library->getClassKind(cls.number) : 0; }

// The class and its superclasses, nearest first (at most maxLevels above the class).
std::vector<CLASSREF> chainOf(const CLASSREF& cls)
{
    std::vector<CLASSREF> chain{cls};
    for (CLASSREF at = cls, up; chain.size() <= size_t(maxLevels) && MEDsuperclass(at, up); at = up) {
        if (std::any_of(chain.begin(), chain.end(), [&](const CLASSREF& c) { return MEDsameClass(c, up); }))
            break;
        chain.push_back(up);
    }
    return chain;
}

// The fields of one class (items 1 up of its line list) that have a name.
void addObjects(const CLASSREF& cls, bool inherited, std::vector<IFMrow>& rows)
{
    int error = 0;
    INSTFMT format(cls.library, cls.number, error);
    if (error || !format.hasRecord())
        return;
    const int32_t lines = format.lineCount(false);
    for (int32_t line = 1; line <= lines; ++line) {
        str255 name;
        format.getLineName(int(line), name);
        IFMrow row;
        row.name = MEDplain(name);
        if (row.name.empty() || listed(rows, row.name))
            continue;
        row.cls = cls;
        row.object = line;
        row.inherited = inherited;
        rows.push_back(row);
    }
}

// The methods of an object of one class level; an object of a superclass is found by its name.
void addMethods(const CLASSREF& cls, int32_t item, bool inherited, std::vector<IFMrow>& rows)
{
    MEDforEachMethod(cls, int(item), [&](int m, const std::string& name) {
        if (name.empty() || listed(rows, name))
            return;
        IFMrow row;
        row.name = name;
        row.cls = cls;
        row.object = item;
        row.id = m;
        row.inherited = inherited;
        rows.push_back(row);
    });
}

int32_t itemInClass(const CLASSREF& cls, const std::string& objectName)
{
    int error = 0;
    INSTFMT format(cls.library, cls.number, error);
    if (error || !format.hasRecord())
        return 0;
    return format.findLineByName(MEDstr(objectName), true, false);
}

// The notation name of an id (its text up to ":") and the parameter text of its description (the
// last part in round brackets).
void notationEntry(int id, std::string& name, std::string& params)
{
    const std::string text = MEDtext(firstNotationText + id);
    const size_t colon = text.find(':');
    name = text.substr(0, colon);
    params.clear();
    if (colon == std::string::npos || text.empty() || text.back() != ')')
        return;
    const size_t open = text.rfind('(');
    if (open != std::string::npos && open > colon)
        params = text.substr(open + 1, text.size() - open - 2);
}

bool isNotationMethod(int id)
{
    return NOTpropertyInfo(id).valueKind == PRPkindMethod || NOTmethodClassOfId(id) != 0;
}

// The built-in entries of the class row: the notation ids its kind answers, methods in methods
// mode and the others in properties mode, sorted by name after the class's own rows.
void addBuiltins(const IFMwindow& w, std::vector<IFMrow>& rows)
{
    if (w.selectedObject != 0)
        return;
    std::vector<IFMrow> builtins;
    for (int16_t id : PROPclassKindList(classKind(w.selectedClass))) {
        if (id <= 0 || isNotationMethod(id) == w.propertiesMode)
            continue;
        IFMrow row;
        notationEntry(id, row.name, row.builtinParams);
        if (row.name.empty() || listed(builtins, row.name))
            continue;
        row.id = IFMbuiltinId;
        row.notationId = id;
        if (w.propertiesMode)
            row.builtinParams.clear();
        builtins.push_back(row);
    }
    std::sort(builtins.begin(), builtins.end(), [](const IFMrow& a, const IFMrow& b) { return a.name < b.name; });
    for (IFMrow& r : builtins)
        if (!listed(rows, r.name))
            rows.push_back(std::move(r));
}

// The parameter names of a row for its texts: ", " between them (no blank in the call form).
std::string parameterNames(const IFMwindow& w, const IFMrow& row, bool callForm)
{
    std::vector<IFMparameter> params;
    recdef* definition = nullptr;
    fftdesc type;
    std::string description;
    const bool ok = IFMbuildParameterList(w, row, params, definition, type, description);
    RECDEFdelete(definition);
    if (!ok)
        return std::string();
    std::string out;
    for (const IFMparameter& p : params) {
        if (!out.empty())
            out += callForm ? std::string(1, listSeparator) : std::string(1, listSeparator) + " ";
        out += p.name;
    }
    return out;
}

// The parameters, description and status text of the current row.
void fillSelection(IFMwindow& w, const IFMrow& r)
{
    fftdesc type;
    type.type = 0;
    if (!IFMbuildParameterList(w, r, w.parameters, w.parameterDefinition, type, w.description))
        return;
    w.descriptionEditable = MEDhasClass(r.cls) && r.id != IFMbuiltinId;
    w.descriptionReadOnly = !(w.descriptionEditable && w.editDescriptions);
    if (type.type != 0 && type.type != 255) {
        const std::string text = MEDtext(w.propertiesMode ? IFMtextPropertyType : IFMtextReturns);
        w.statusText = MEDfill(MEDfill(text, IFMtypeText(type, r.cls.library)),
                               IFMtypeDescription(type, r.cls.library, std::string()));
    }
}


}  // namespace

bool IFMkindHasObjects(int kind)
{
    return kind == LIBkindWindow || kind == LIBkindReport || kind == LIBkindMenu || kind == LIBkindToolbar ||
           kind == LIBkindRemoteForm;
}

int32_t IFMcolourInherited() { return PREFS().value1011; }
int32_t IFMcolourBuiltin() { return PREFS().value1012; }

std::vector<IFMrow> IFMbuildObjectList(const CLASSREF& cls)
{
    std::vector<IFMrow> rows;
    if (!CLASSREF::exists(cls))
        return rows;
    IFMrow classRow;
    classRow.name = MEDtext(IFMtextClassRow);
    classRow.cls = cls;
    rows.push_back(classRow);
    const std::vector<CLASSREF> chain = chainOf(cls);
    for (size_t level = 0; level < chain.size(); ++level)
        addObjects(chain[level], level > 0, rows);
    return rows;
}

std::vector<IFMrow> IFMbuildInterfaceList(const CLASSREF& cls, int32_t object, bool properties)
{
    std::vector<IFMrow> rows;
    // A class's own methods are what its interface offers; its properties are the notation's.
    if (properties || !CLASSREF::exists(cls))
        return rows;
    std::string objectName;
    if (object != 0) {
        int error = 0;
        INSTFMT format(cls.library, cls.number, error);
        if (error || !format.hasRecord())
            return rows;
        str255 name;
        format.getLineName(int(object), name);
        objectName = MEDplain(name);
    }
    const std::vector<CLASSREF> chain = chainOf(cls);
    for (size_t level = 0; level < chain.size(); ++level) {
        const int32_t item = level == 0 || object == 0 ? object : itemInClass(chain[level], objectName);
        if (object == 0 || item > 0)
            addMethods(chain[level], item, level > 0, rows);
    }
    return rows;
}

void IFMbuildMethodList(IFMwindow& w)
{
    IFMcommitDescription(w);
    w.methods = IFMbuildInterfaceList(w.selectedClass, w.selectedObject, w.propertiesMode);
    if (w.showBuiltins && MEDhasClass(w.selectedClass))
        addBuiltins(w, w.methods);
    w.currentMethod = 0;
    IFMfillMethodList(w);
    if (!w.methods.empty()) {
        IFMselectMethod(w, 1);
        return;
    }
    RECDEFdelete(w.parameterDefinition);
    w.parameterDefinition = nullptr;
    w.parameters.clear();
    w.description.clear();
    w.descriptionEditable = false;
    w.descriptionReadOnly = true;
    w.statusText.clear();
    IFMshowSelection(w);
}

void IFMselectTab(IFMwindow& w, int tab)
{
    w.propertiesMode = tab == 2;
    w.lowerTab = w.propertiesMode ? 2 : 1;
    IFMbuildMethodList(w);
}

void IFMselectObject(IFMwindow& w, int row)
{
    if (row < 1 || size_t(row) > w.objects.size())
        return;
    w.currentObject = row;
    const IFMrow& r = w.objects[size_t(row - 1)];
    w.selectedClass = r.cls;
    w.selectedObject = r.object;
    IFMbuildMethodList(w);
}

void IFMselectMethod(IFMwindow& w, int row)
{
    IFMcommitDescription(w);
    RECDEFdelete(w.parameterDefinition);
    w.parameterDefinition = nullptr;
    w.parameters.clear();
    w.statusText.clear();
    w.description.clear();
    w.descriptionEditable = false;
    w.descriptionReadOnly = true;
    w.currentMethod = row >= 1 && size_t(row) <= w.methods.size() ? row : 0;
    if (w.currentMethod)
        fillSelection(w, w.methods[size_t(row - 1)]);
    IFMshowSelection(w);
}

std::string IFMobjectRowText(const IFMwindow& w, int row)
{
    if (row < 1 || size_t(row) > w.objects.size())
        return std::string();
    const IFMrow& r = w.objects[size_t(row - 1)];
    return (r.inherited ? colourPrefix(IFMcolourInherited()) : std::string()) + r.name;
}

std::string IFMmethodRowText(const IFMwindow& w, int row, bool callForm)
{
    if (row < 1 || size_t(row) > w.methods.size())
        return std::string();
    const IFMrow& r = w.methods[size_t(row - 1)];
    std::string name = r.name;
    // A component class's names carry their origin after "{".
    if (const size_t brace = name.find('{'); brace != std::string::npos && !callForm)
        name.resize(brace);
    const bool builtin = r.id == IFMbuiltinId;
    std::string params = builtin ? r.builtinParams : parameterNames(w, r, callForm);
    if (callForm) {
        if (builtin && w.propertiesMode)
            return name;
        return name + "(" + params + ")";
    }
    std::string text;
    if (builtin)
        text = colourPrefix(IFMcolourBuiltin());
    else if (r.inherited)
        text = colourPrefix(IFMcolourInherited());
    text += name;
    if (!w.propertiesMode)
        text += "\t" + params;
    return text;
}
