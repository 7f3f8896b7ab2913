// Method resolution of an instance: the line map built from the flattened class record, the
// table of dynamic method copies, resolving a line to its defining level, and calls that search
// along the inherited definitions.
#include <functional>
#include <set>
#include <vector>

#include "core/errors.h"
#include "library/classformat.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/services.h"

namespace {

// Dynamic method rows are stable slots: a freed slot is used again, and no other row moves, so
// an id names the same copy for as long as its owner lives.
struct dynamicRow {
    instlevel* owner = nullptr;
    int line = 0;
};
std::vector<dynamicRow> dynamicRows;  // index r - 1 holds row r
std::set<int> freeRows;

bool namedLine(int line) { return line > INSTfirstNamedLine && line < INSTfirstDynamicId; }

// The line of a name in a class: a named method first, then a field line; 0 when none.
int lineOfName(const CLASSREF& ref, const strxxx& name)
{
    if (!CLASSREF::exists(ref) || name.isEmpty())
        return 0;
    int error = 0;
    APPFMT format(ref.library, ref.number, error);
    if (error)
        return 0;
    if (int32_t r = format.findLineByName(name, true, true))
        return int(r);
    return int(format.findLineByName(name, true, false));
}

}  // namespace

// ---- the dynamic method table

int INSTaddDynamicMethod(instlevel* level, int line)
{
    int row;
    if (!freeRows.empty()) {
        row = *freeRows.begin();
        freeRows.erase(freeRows.begin());
    } else {
        row = int(dynamicRows.size()) + 1;
        if (INSTfirstDynamicId + row > INSTlastDynamicId) {
            ERRreportNoLocation(false, INSTerrDynamicIds);
            return 0;  // no id is free
        }
        dynamicRows.emplace_back();
    }
    int id = INSTfirstDynamicId + row;
    if (id > INSTlastSafeDynamicId)
        ERRreportNoLocation(false, INSTerrDynamicIds);
    dynamicRows[size_t(row - 1)] = dynamicRow{level, line};
    if (level)
        level->dynamicRows.push_back(id);
    return id;
}

bool INSTdynamicMethodRow(int id, instlevel*& level, int& line)
{
    int row = id - INSTfirstDynamicId;
    if (row < 1 || size_t(row) > dynamicRows.size() || !dynamicRows[size_t(row - 1)].owner)
        return false;
    level = dynamicRows[size_t(row - 1)].owner;
    line = dynamicRows[size_t(row - 1)].line;
    return true;
}

void INSTremoveDynamicMethod(int id)
{
    int row = id - INSTfirstDynamicId;
    if (row < 1 || size_t(row) > dynamicRows.size() || !dynamicRows[size_t(row - 1)].owner)
        return;
    dynamicRows[size_t(row - 1)] = dynamicRow{};
    freeRows.insert(row);
    while (!dynamicRows.empty() && !dynamicRows.back().owner) {
        freeRows.erase(int(dynamicRows.size()));
        dynamicRows.pop_back();
    }
}

void INSTfreeDynamicMethods()
{
    for (auto& r : dynamicRows)
        if (r.owner)
            r.owner->dynamicRows.clear();
    dynamicRows.clear();
    freeRows.clear();
}

int INSTdynamicMethodCount() { return int(dynamicRows.size() - freeRows.size()); }

// ---- the line map

void appinst::buildLineMap(bool build)
{
    if (!build) {
        classView.reset();
        flags &= uint8_t(~INSTownsRecord);
        lineMap.clear();
        namedMap.clear();
        hasLineMap = false;
        return;
    }
    if (hasLineMap || !CLASSREF::exists(cls))
        return;
    hasLineMap = true;
    int error = 0;
    APPFMT own(cls.library, cls.number, error);
    crb* flat = error ? nullptr : own.makeFlatClass();
    if (!flat)
        return;  // an instance of a class without record has no lines
    classView = std::make_unique<APPFMT>(flat, true, cls.library, error);
    flags |= INSTownsRecord;
    int32_t lines = classView->lineCount(false);
    for (int32_t r = 1; r <= lines; ++r) {
        int32_t origin = classView->getLineOrigin(r);
        if (origin == 0) {
            lineMap.push_back(classView->getLineSource(r) & 0x7FFF);
            continue;
        }
        int depth = (origin >> 16) & 0x7FFF;
        int32_t entry = origin;
        // A nearer level that has a line of the same name overrides the inherited one.
        str255 lineName;
        classView->getLineName(int(r), lineName);
        instlevel* level = this;
        for (int k = 0; k < depth && level && !lineName.isEmpty(); ++k, level = level->next.get()) {
            int error2 = 0;
            APPFMT at(level->cls.library, level->cls.number, error2);
            if (int32_t found = error2 ? 0 : at.findLineByName(lineName, true, true)) {
                entry = (k << 16) | (found & 0x7FFF);
                break;
            }
        }
        lineMap.push_back(entry);
    }
    int32_t named = classView->lineCount(true);
    for (int32_t n = 1; n <= named; ++n)
        namedMap.push_back(INSTfirstNamedLine + n);
}

int32_t appinst::lineMapEntry(int line) const
{
    if (line >= 1 && size_t(line) <= lineMap.size())
        return lineMap[size_t(line - 1)];
    if (namedLine(line) && size_t(line - INSTfirstNamedLine) <= namedMap.size())
        return namedMap[size_t(line - INSTfirstNamedLine - 1)];
    return -1;
}

const RECREF& appinst::variablesOfLine(int line)
{
    if (line <= 0)
        return levelContext;
    if (hasClass() && !hasLineMap)
        buildLineMap(true);
    const int32_t entry = lineMapEntry(line);
    if (entry < 0)
        return levelContext;
    instlevel* level = INSTnthAncestor(this, (entry >> 16) & 0x7FFF);
    return level ? level->levelContext : levelContext;
}

int appinst::lineOfClassWord(int32_t word)
{
    const int line = int(word & 0x7FFF);
    const int32_t depth = (word >> 16) & 0x7FFF;
    if (line == 0 || line >= INSTfirstDynamicId)
        return line;
    if (hasClass() && !hasLineMap)
        buildLineMap(true);
    if (!classView)
        return line;
    const int32_t lines = classView->lineCount(false);
    for (int32_t r = 1; r <= lines; ++r) {
        const int32_t origin = classView->getLineOrigin(r);
        const bool same = depth == 0 ? origin == 0 && (classView->getLineSource(r) & 0x7FFF) == line
                                     : ((origin >> 16) & 0x7FFF) == depth && (origin & 0x7FFF) == line;
        if (same)
            return int(r);
    }
    return line;
}

void appinst::setLineMapEntry(int line, int32_t entry)
{
    if (line >= 1 && size_t(line) <= lineMap.size())
        lineMap[size_t(line - 1)] = entry;
    else if (namedLine(line) && size_t(line - INSTfirstNamedLine) <= namedMap.size())
        namedMap[size_t(line - INSTfirstNamedLine - 1)] = entry;
}

bool appinst::holdLineMethods(int line)
{
    if (hasClass() && !hasLineMap)
        buildLineMap(true);
    if (!(flags & INSTownsRecord) || !classView || line < 1 || size_t(line) > lineMap.size())
        return false;
    int owned = 0;
    if (INSTownRecordLine(*this, lineMapEntry(line), owned) && owned == line)
        return true;  // held already: a second copy runs from the same place
    const int id = INSTaddDynamicMethod(this, line);
    if (!id)
        return false;
    setLineMapEntry(line, id);
    return true;
}

bool INSTownRecordLine(const instlevel& level, int id, int& line)
{
    instlevel* owner = nullptr;
    int at = 0;
    if (id < INSTfirstDynamicId || !INSTdynamicMethodRow(id, owner, at) || owner != &level || at < 1 ||
        !level.isInstance())
        return false;
    const appinst* instance = level.instance;
    if (!(instance->flags & INSTownsRecord) || !instance->classView || instance->lineMapEntry(at) != id)
        return false;
    line = at;
    return true;
}

// ---- resolving

void instlevel::resolveMethod(int line, instlevel*& levelOut, int& lineOut, bool create)
{
    levelOut = this;
    lineOut = line;
    if (!hasClass())
        return;
    const auto& s = LIBserviceTable();
    // A row owned by a level outside the instance's chain (made for a field that came from a
    // class the instance is not of) runs that level's class line.
    if (line >= INSTfirstDynamicId) {
        instlevel* owner = nullptr;
        int at = 0;
        if (INSTdynamicMethodRow(line, owner, at) && owner->instance == instance && at > 0 &&
            at < INSTfirstDynamicId) {
            bool inChain = false;
            for (instlevel* l = instance; l && !inChain; l = l->next.get())
                inChain = l == owner;
            if (!inChain) {
                levelOut = owner;
                lineOut = at;
            }
        }
        return;
    }
    if (line == 0) {
        if (create && !classMethodId) {
            int id = INSTaddDynamicMethod(this, 0);
            if (id && s.copyLineMethods)
                s.copyLineMethods(*this, 0, id);
            classMethodId = uint16_t(id);
        }
        lineOut = classMethodId;
        return;
    }
    int32_t entry = isInstance() && instance->hasLineMap ? instance->lineMapEntry(line) : -1;
    if (entry < 0)
        return;
    lineOut = int(entry & 0x7FFF);
    if (int steps = int((entry >> 16) & 0x7FFF)) {
        instlevel* defining = INSTnthAncestor(this, steps);
        if (!defining) {
            lineOut = line;  // the map names a level the instance does not have
            return;
        }
        levelOut = defining;
    }
    if (create && lineOut < INSTfirstDynamicId) {
        int id = INSTaddDynamicMethod(this, line);
        if (!id)
            return;
        instance->setLineMapEntry(line, id);
        if (s.copyLineMethods)
            s.copyLineMethods(*levelOut, lineOut, id);
        levelOut = this;
        lineOut = id;
    }
}

bool appinst::nextInheritedMethod(int line, instlevel*& level, int& lineOut)
{
    if (!level)
        return false;
    if (line == 0) {
        level = level->next.get();
        lineOut = 0;
        return level != nullptr;
    }
    if (line < INSTfirstNamedLine)
        return false;  // lines of the field list never fall back
    str255 lineName;
    getLineName(line, lineName);
    if (lineName.isEmpty())
        return false;
    for (instlevel* l = level->next.get(); l; l = l->next.get()) {
        if (l->externalObject)
            continue;
        if (int found = lineOfName(l->cls, lineName)) {
            level = l;
            lineOut = found;
            return true;
        }
    }
    return false;
}

int appinst::translateMethodId(appinst& other, int line)
{
    if (line == 0)
        return 0;
    if (&other == this && line < INSTfirstNamedLine)
        return line;
    if (line > INSTfirstDynamicId) {
        instlevel* owner = nullptr;
        int copied = 0;
        return INSTdynamicMethodRow(line, owner, copied) ? copied : -1;
    }
    str255 lineName;
    if (!other.hasLineMap)
        other.buildLineMap(true);
    other.getLineName(line, lineName);
    if (!hasLineMap)
        buildLineMap(true);
    if (lineName.isEmpty() || !classView)
        return -1;
    if (int32_t r = classView->findLineByName(lineName, true, true))
        return int(r);
    int32_t r = classView->findLineByName(lineName, true, false);
    return r > 0 ? int(r) : -1;
}

// ---- calling

bool instlevel::callMethod(void* item, int line, const strxxx* name, int number, void* vars, fldval* values, int count,
                           fldval* result)
{
    if (isInstance() && !instance->readyForUse())
        return true;
    INSTcall call;
    call.variables = vars ? vars : variables;
    call.values = values;
    call.count = !values && count == 0 ? INSTnoParameters : count;
    if (isInstance())
        call.item = item ? item : (line ? instance->lineItem(line) : instance->rootItem);
    else
        call.item = item;
    call.line = line;
    call.name = name;
    call.number = number;
    call.result = result;
    return callMethodDirect(call);
}

bool instlevel::callMethodDirect(INSTcall& call)
{
    if (!call.name && call.number < 60)
        return false;
    appinst* owner = instance;
    if (owner->hasClass() && !owner->hasLineMap)
        owner->buildLineMap(true);
    const int line = call.line;
    const int start = INSTlevelIndex(this);
    instlevel* level = nullptr;
    int at = 0;
    owner->resolveMethod(line, level, at, false);
    const auto& s = LIBserviceTable();
    INSTwatcher watch(owner);
    while (level && watch.alive()) {
        if (INSTlevelIndex(level) >= start) {
            call.line = at;
            bool handled = false;
            if (level->externalObject)
                handled = s.runExternalMethod && s.runExternalMethod(*level, call);
            else if (level->hasClass())
                handled = s.runInstanceMethod && s.runInstanceMethod(*level, call);
            if (handled || !watch.alive()) {
                call.line = line;
                return true;
            }
        }
        if (!owner->nextInheritedMethod(line, level, at))
            break;
    }
    call.line = line;
    return false;
}

bool instlevel::callMethodById(int number)
{
    return callMethod(nullptr, 0, nullptr, number, nullptr, nullptr, INSTnoParameters, nullptr);
}

namespace {

// Visits the class levels that may define a line's method, nearest first, until visit says stop.
void forEachDefinition(appinst& instance, int line, const std::function<bool(instlevel&, int)>& visit)
{
    if (instance.hasClass() && !instance.hasLineMap)
        instance.buildLineMap(true);
    instlevel* level = nullptr;
    int at = 0;
    instance.resolveMethod(line, level, at, false);
    while (level) {
        if (!level->externalObject && level->hasClass() && visit(*level, at))
            return;
        if (!instance.nextInheritedMethod(line, level, at))
            return;
    }
}

}  // namespace

std::vector<appinst::methodHit> appinst::findMethod(int line, int number, bool all)
{
    std::vector<methodHit> hits;
    const auto& s = LIBserviceTable();
    if (s.levelHasMethod)
        forEachDefinition(*this, line, [&](instlevel& level, int at) {
            if (!s.levelHasMethod(level, at, number, false))
                return false;
            hits.push_back(methodHit{&level, level.cls, at});
            return !all;
        });
    return hits;
}

bool appinst::hasMethod(int line, int number, bool skipEmpty)
{
    bool found = false;
    const auto& s = LIBserviceTable();
    if (s.levelHasMethod)
        forEachDefinition(*this, line, [&](instlevel& level, int at) {
            return found = s.levelHasMethod(level, at, number, skipEmpty);
        });
    return found;
}
