// The method editor's method table and group table, built from the class format, and the lookups
// from a row of the method table to the class format's item and method.
//
// The method table of a group holds the class's own methods of that item in their stored order and
// then, for the class's own group, the methods its superclasses define that the class does not
// (by name, without regard to case), nearest superclass first; such a row names its defining
// class. Group 32000 is the class's own method list alone.
#include <algorithm>
#include <cctype>
#include <string>

#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/instfmt.h"
#include "library/libfile.h"

namespace {

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool hasName(const std::vector<MEDmethodRow>& rows, const std::string& name)
{
    return std::any_of(rows.begin(), rows.end(), [&](const MEDmethodRow& r) { return sameName(r.name, name); });
}

// The methods of one item of a class: rows that hold neither a name nor code are free places.
void addMethods(const CLASSREF& cls, int item, int16_t group, bool inherited, std::vector<MEDmethodRow>& rows)
{
    MEDforEachMethod(cls, item, [&](int m, const std::string& name) {
        MEDmethodRow row;
        row.cls = cls;
        row.group = group;
        row.method = int16_t(m);
        row.name = name;
        row.inherited = inherited;
        if (!(inherited && hasName(rows, row.name)))
            rows.push_back(row);
    });
}

void buildGroupTable(methodeditor& e)
{
    e.groupTable.clear();
    if (!MEDhasClass(e.cls))
        return;
    MEDgroupRow own;
    own.cls = e.cls;
    own.group = MEDgroupNone;
    own.name = e.className;
    e.groupTable.push_back(own);
    int error = 0;
    INSTFMT format(e.cls.library, e.cls.number, error);
    if (error || !format.hasRecord())
        return;
    const int32_t lines = std::min<int32_t>(format.lineCount(false), MEDgroupLastField);
    // Every field of the class is a group, with methods or not yet: a developer adds a field's
    // first method under its row.
    for (int32_t line = 1; line <= lines; ++line) {
        str255 name;
        format.getLineName(line, name);
        MEDgroupRow row;
        row.cls = e.cls;
        row.group = int16_t(line);
        row.name = MEDplain(name);
        // A field without a name yet is shown by its number, as the editor's title names it.
        if (row.name.empty())
            row.name = std::to_string(line);
        e.groupTable.push_back(row);
    }
}

void buildMethodTable(methodeditor& e)
{
    e.methodTable.clear();
    if (!MEDhasClass(e.cls) || e.locked || MEDisInstanceGroup(e.group))
        return;
    const int item = MEDitemOfGroup(e.group);
    const int16_t rowGroup = e.group == MEDgroupOwn ? int16_t(0) : e.group;
    addMethods(e.cls, item, rowGroup, false, e.methodTable);
    if (e.group == MEDgroupOwn || item != 0)
        return;
    CLASSREF at = e.cls;
    for (int depth = 0; depth < 64; ++depth) {
        CLASSREF up;
        if (!MEDsuperclass(at, up) || MEDsameClass(up, e.cls))
            break;
        addMethods(up, 0, 0, true, e.methodTable);
        at = up;
    }
}

}  // namespace

void MEDloadMethodTable(methodeditor& e, int16_t method)
{
    buildGroupTable(e);
    buildMethodTable(e);
    MEDfillGroups(e);
    MEDfillMethods(e, e.group, true);
    if (method >= 0)
        if (const int row = MEDfindMethodRow(e, e.cls, e.group, method); row >= 1)
            MEDselectMethodRow(e, row);
}

bool MEDgroupLookup(const methodeditor& e, int row, int16_t& a, int16_t& b)
{
    if (row <= 0) {
        a = e.group == MEDgroupOwn ? int16_t(1) : e.group;
        b = -1;
        return true;
    }
    if (size_t(row) > e.methodTable.size())
        return false;
    const MEDmethodRow& r = e.methodTable[size_t(row - 1)];
    if (r.inherited)
        return false;
    if (e.group == MEDgroupOwn) {
        a = r.method;
        b = 0;
    } else {
        a = r.group;
        b = r.method;
    }
    return true;
}

bool MEDrowPosition(const methodeditor& e, int row, CLASSREF& cls, int16_t& group, int16_t& method)
{
    if (row <= 0 || size_t(row) > e.methodTable.size()) {
        cls = e.cls;
        group = e.group == MEDgroupOwn ? int16_t(1) : e.group;
        method = -1;
        return false;
    }
    const MEDmethodRow& r = e.methodTable[size_t(row - 1)];
    cls = r.cls;
    group = r.group;
    method = r.method;
    return true;
}

int32_t MEDgroupMethodCount(const methodeditor& e, INSTFMT& format)
{
    return format.getMethodCount(MEDitemOfGroup(e.group));
}

int MEDfirstEditableMethod(const methodeditor& e)
{
    for (size_t i = 0; i < e.methodTable.size(); ++i)
        if (!e.methodTable[i].inherited)
            return int(i) + 1;
    return 1;
}

int MEDfindMethodRow(const methodeditor& e, const CLASSREF& cls, int16_t group, int16_t method)
{
    for (size_t i = 0; i < e.methodTable.size(); ++i) {
        const MEDmethodRow& r = e.methodTable[i];
        if (!MEDsameClass(r.cls, cls) || r.method != method)
            continue;
        if (group == MEDgroupOwn || r.group == group)
            return int(i) + 1;
    }
    return 0;
}

bool MEDisInheritedMethod(const methodeditor& e, int row)
{
    if (row == 0)
        return e.currentMethod >= 1 && e.lineList.inheritedMode;
    return row >= 1 && size_t(row) <= e.methodTable.size() && e.methodTable[size_t(row - 1)].inherited;
}

void MEDcurrentPosition(const methodeditor& e, int16_t& group, int16_t& method, int32_t& ident)
{
    int16_t a = 0, b = 0;
    if (e.currentMethod >= 1 && MEDgroupLookup(e, e.currentMethod, a, b)) {
        group = a;
        method = b;
    } else {
        group = e.group == MEDgroupOwn ? int16_t(1) : e.group;
        method = -1;
    }
    ident = e.currentLine > 0 ? e.lines.lineStart(e.currentLine) : -1;
}
