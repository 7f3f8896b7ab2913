// The stored form of instances and the helpers around class names and variables: see
// instbinary.h.
#include "library/instbinary.h"

#include <cstring>
#include <map>
#include <memory>

#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "library/classformat.h"
#include "library/classrecords.h"
#include "library/errnums.h"
#include "library/instance.h"
#include "library/instancevars.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "rows/crb.h"
#include "rows/packedrow.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr char tempTableName[] = "#TEMPTABLE";

crb* newRow()
{
    int error = 0;
    crb* row = new crb(error);
    if (error) {
        delete row;
        ERRoutOfMemory("INSTBIN", __LINE__);
    }
    return row;
}

// Column c of a row without definition, made to exist; null when it cannot.
fldval* cell(crb& row, int c, bool forWriting)
{
    if (!row.growColumns(c))
        return nullptr;
    return row.getFieldVal(c, forWriting);
}

// Whether the row's bytes hold an entry for column c (not only its initial value).
bool holdsColumn(const crb& row, int c)
{
    const unsigned char* image = row.rowBytes();
    const int32_t length = row.packedLength();
    if (!image || length < 2)
        return false;
    int32_t pos = image[0] + 1;
    int col = 1;
    int32_t size = 0;
    if (PRfindEntry(image, length, pos, col, c, size) != 1)
        return false;
    return PRclassOf(image[pos]) != PRclassInitial;
}

// A nested row of column c, or null when the column holds none.
std::unique_ptr<crb> nestedRow(crb& row, int c)
{
    if (!holdsColumn(row, c))
        return nullptr;
    crb* out = nullptr;
    row.readCrb(c, out);
    std::unique_ptr<crb> owned(out);
    if (!owned || owned->packedLength() < 2)
        return nullptr;
    return owned;
}

void putNested(crb& row, int c, crb* nested)
{
    if (fldval* v = cell(row, c, true))
        v->setCrb(nested, true);
    else
        delete nested;
}

// ---- variables

// The instance variables of a level as a row with one column per variable.
crb* variablesRow(instlevel& level)
{
    crb* out = newRow();
    if (!DMmanager() || !level.hasClass())
        return out;
    const RECREF& ctx = level.levelContext;
    recdef* def = VARTgetGroupDef(ctx.getContext(), ctx, REFkindInstanceVar);
    const int count = def ? RECDEFcolumnCount(def) : 0;
    for (int column = 1; column <= count; ++column) {
        FVALREF source(REFkindInstanceVar, int16_t(column));
        source.context = ctx;
        fldval value;
        DMgetFieldVal(source, 0, 0, value);
        if (fldval* target = cell(*out, column, true)) {
            target->assign(value);
            target->makeOwnCopy();
        }
    }
    return out;
}

// Each variable of the level takes the stored row's column of its number; variables the row
// does not hold keep their values.
void loadVariables(instlevel& level, crb& stored)
{
    if (!DMmanager() || !level.hasClass())
        return;
    const RECREF& ctx = level.levelContext;
    recdef* def = VARTgetGroupDef(ctx.getContext(), ctx, REFkindInstanceVar);
    const int count = def ? RECDEFcolumnCount(def) : 0;
    for (int column = 1; column <= count; ++column) {
        if (!holdsColumn(stored, column))
            continue;
        fldval* value = cell(stored, column, false);
        if (!value)
            continue;
        fldval copy;
        copy.assign(*value);
        copy.makeOwnCopy();
        FVALREF target(REFkindInstanceVar, int16_t(column));
        target.context = ctx;
        DMputFieldVal(target, copy);
    }
}

// ---- class names

appinst* currentTask()
{
    const auto& s = LIBserviceTable();
    return s.currentTask ? static_cast<appinst*>(s.currentTask()) : nullptr;
}

tqappfile* firstChoiceLibrary()
{
    if (appinst* task = currentTask(); task && CLASSREF::exists(task->cls))
        return task->cls.library;
    return dynamic_cast<tqappfile*>(APPgetCurrentLibrary());
}

// The temporary table classes made so far: library -> cache-only class number. A library that
// closed and another opened at the same place are told apart by the class still being there.
std::map<const tqappfile*, int32_t>& tempTables()
{
    static std::map<const tqappfile*, int32_t> tables;
    return tables;
}

bool isOpenLibrary(tqappfile* library) { return library && libfile::isRegistered(library) && library->isOpen(); }

bool temporaryTableOf(tqappfile* library, int32_t& number)
{
    auto found = tempTables().find(library);
    if (found == tempTables().end())
        return false;
    if (library->getClassKind(found->second) != INSTkindTable) {
        tempTables().erase(found);
        return false;
    }
    number = found->second;
    return true;
}

void setStoredClassError(const strxxx* name)
{
    str255 message;
    RESloadStringConv(INSTerrStoredClass, message, STRtagInternal);
    str255 shown;
    if (name && !name->isEmpty())
        shown = *name;
    else
        shown.set("???", STRtagInternal);
    if (!message.insertstr(shown))
        message.concat(shown);
    RTsetErrCode(INSTerrStoredClass, &message);
}

// Column 1 of a level: the temporary-table form, or the class's full name.
void storedClassName(const CLASSREF& ref, str255& out)
{
    if (INSTisTemporaryTableClass(ref)) {
        out = ref.library->internalName;
        out.concat(char(LOCchars.nameSeparator), STRtagInternal);
        out.concat(tempTableName, int(std::strlen(tempTableName)), STRtagInternal);
        return;
    }
    CLASSREF::fullName(ref, out);
}

// A copy of a class record, or null.
crb* copyOfClassRecord(const CLASSREF& ref)
{
    if (!CLASSREF::exists(ref))
        return nullptr;
    crb* record = nullptr;
    if (ref.library->getClassRecord(ref.number, record, false) || !record)
        return nullptr;
    int error = 0;
    crb* copy = crb::crbCopy(*record, error);
    ref.library->releaseClassRecord(ref.number);
    if (error) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// One level's own columns (1 to 3).
void writeLevel(instlevel& level, crb& row, bool wholeClass)
{
    const auto& s = LIBserviceTable();
    if (level.externalObject) {
        str255 name;
        if (s.componentClassName)
            s.componentClassName(level, name);
        if (fldval* v = cell(row, INSTrowClass, true))
            v->setChar(name, 0);
    } else if (level.hasClass()) {
        crb* record = wholeClass ? copyOfClassRecord(level.cls) : nullptr;
        if (record) {
            putNested(row, INSTrowClass, record);
        } else {
            str255 name;
            storedClassName(level.cls, name);
            if (fldval* v = cell(row, INSTrowClass, true))
                v->setChar(name, 0);
        }
        putNested(row, INSTrowVariables, variablesRow(level));
    }
    fldval state;
    if (s.saveLevelState && s.saveLevelState(level, state))
        if (fldval* v = cell(row, INSTrowState, true)) {
            v->assign(state);
            v->makeOwnCopy();
        }
}

// The instance made for a class of a stored row: the kind's own maker, else the instance base.
appinst* makeInstance(const CLASSREF& ref, int kind, crb& row)
{
    const auto& s = LIBserviceTable();
    if (s.newStoredInstance)
        return s.newStoredInstance(ref, kind, row);
    return new appinst(&ref, nullptr, kind, nullptr);
}

// A whole class record from the row: a cache-only class of the calling task's library, and an
// object instance that lets the class go with its last level.
appinst* instanceOfRecord(crb& row)
{
    std::unique_ptr<crb> record = nestedRow(row, INSTrowClass);
    tqappfile* library = firstChoiceLibrary();
    if (!record || !isOpenLibrary(library))
        return nullptr;
    // Only object classes travel whole.
    fldval* kind = cell(*record, 1, false);
    if (!kind || kind->getLong() != INSTkindObject)
        return nullptr;
    CLASSREF ref{library, 0};
    if (CLASSREF::newCacheClass(ref, record.release(), nullptr, nullptr))
        return nullptr;
    appinst* made = makeInstance(ref, INSTkindObject, row);
    if (!made) {
        library->dropClass(ref.number);
        return nullptr;
    }
    made->attached.push_back([ref] {
        if (isOpenLibrary(ref.library))
            ref.library->dropClass(ref.number);
    });
    return made;
}

}  // namespace

// ---- writing

crb* INSTtoRow(instlevel& level, bool wholeClass)
{
    crb* top = newRow();
    crb* row = top;
    bool whole = wholeClass;
    for (instlevel* l = &level; l; l = l->next.get()) {
        writeLevel(*l, *row, whole);
        whole = false;
        if (!l->next)
            break;
        crb* next = newRow();
        putNested(*row, INSTrowNext, next);
        row = next;
    }
    // Nested rows are packed into their holders from the innermost out.
    top->packRow(false, true);
    return top;
}

void INSTtoBinary(appinst& instance, bool wholeClass, std::string& out)
{
    std::unique_ptr<crb> row(INSTtoRow(instance, wholeClass));
    row->packRow(false, true);
    const unsigned char* bytes = row->rowBytes();
    out.assign(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? size_t(row->packedLength()) : 0);
}

// ---- reading

int INSTtemporaryTableClass(tqappfile* library, CLASSREF& out)
{
    out = CLASSREF{};
    if (!isOpenLibrary(library))
        return LIBerrNotOpen;
    int32_t number = 0;
    if (!temporaryTableOf(library, number)) {
        int error = 0;
        crb* record = LIBnewClassRecord(INSTkindTable, error);
        if (!record)
            return error ? error : LIBerrNoMemory;
        CLASSREF made{library, 0};
        if (int e = CLASSREF::newCacheClass(made, record, nullptr, nullptr))
            return e;
        // Held and marked changed, so that the cache keeps it.
        crb* held = nullptr;
        library->getClassRecord(made.number, held, false);
        library->setClassChanged(made.number, true);
        number = made.number;
        tempTables()[library] = number;
    }
    out = CLASSREF{library, number};
    return 0;
}

bool INSTisTemporaryTableClass(const CLASSREF& ref)
{
    int32_t number = 0;
    return CLASSREF::exists(ref) && temporaryTableOf(ref.library, number) && number == ref.number;
}

bool INSTparseClassName(const strxxx& text, CLASSREF& out, int& kind)
{
    out = CLASSREF{};
    const int suffix = int(std::strlen(tempTableName));
    const int n = text.length();
    if (n < suffix + 2 || text.chars()[n - suffix - 1] != LOCchars.nameSeparator)
        return false;
    str255 tail;
    tail.set(text.chars() + n - suffix, suffix, STRtagInternal);
    if (tail.compare(str255(tempTableName, STRtagInternal), true) != 0)
        return false;
    str255 libraryName;
    libraryName.set(text.chars(), n - suffix - 1, STRtagInternal);
    auto* library = dynamic_cast<tqappfile*>(APPlibFindByName(libraryName, false, nullptr));
    if (!library || INSTtemporaryTableClass(library, out))
        return false;
    kind = INSTkindTable;
    return true;
}

bool INSTfindStoredClass(const strxxx& name, CLASSREF& out, int& kind)
{
    if (name.isEmpty())
        return false;
    if (INSTparseClassName(name, out, kind))
        return true;
    kind = 0;
    if (!CLASSREF::findByName(out, name, firstChoiceLibrary(), true, &kind) || !CLASSREF::exists(out))
        return false;
    if (!kind)
        kind = out.library->getClassKind(out.number);
    return true;
}

void INSTloadFromRow(appinst& instance, crb& row)
{
    if (std::unique_ptr<crb> variables = nestedRow(row, INSTrowVariables))
        loadVariables(instance, *variables);
    // The levels the class gave at creation make way for those of the row.
    instance.next.reset();
    instance.hasLineMap = false;
    instance.lineMap.clear();
    instance.namedMap.clear();
    instance.classView.reset();
    instlevel* level = &instance;
    std::unique_ptr<crb> at = nestedRow(row, INSTrowNext);
    for (int depth = 1; at && depth < INSTmaxStoredLevels; ++depth) {
        str255 name;
        fldval* named = cell(*at, INSTrowClass, false);
        if (named && named->type() != fftCrb)
            named->getChar(name);
        CLASSREF superRef;
        int kind = 0;
        if (!INSTfindStoredClass(name, superRef, kind) || kind != level->kind) {
            str255 message;
            RESloadStringConv(INSTerrNoSuperclass, message, STRtagInternal);
            if (name.isEmpty())
                name.set("???", STRtagInternal);
            if (!message.insertstr(name))
                message.concat(name);
            RTsetErrCode(INSTerrNoSuperclass, &message);
            return;
        }
        for (instlevel* l = &instance; l; l = l->next.get())
            if (l->cls.library == superRef.library && l->cls.number == superRef.number)
                return;  // a loop ends the chain
        level->next = std::make_unique<instlevel>(&instance, superRef, level->kind);
        level = level->next.get();
        INSTmakeLevelVariables(*level);
        if (std::unique_ptr<crb> variables = nestedRow(*at, INSTrowVariables))
            loadVariables(*level, *variables);
        at = nestedRow(*at, INSTrowNext);
    }
}

appinst* INSTfromBinary(fldval* target, const unsigned char* bytes, int32_t length, bool report, INSTsource source,
                        int onlyKind)
{
    auto wanted = [onlyKind](int kind) {
        return onlyKind ? kind == onlyKind : kind == INSTkindTable || kind == INSTkindObject;
    };
    if (!bytes || length < 2) {
        if (report)
            setStoredClassError(nullptr);
        return nullptr;
    }
    int error = 0;
    std::unique_ptr<crb> row(LIBunpackRecord(bytes, length, error));
    if (!row) {
        if (report)
            setStoredClassError(nullptr);
        return nullptr;
    }
    appinst* made = nullptr;
    str255 name;
    fldval* first = cell(*row, INSTrowClass, false);
    if (first && first->type() == fftCrb) {
        // A whole class record runs code of its own when constructed: only from the process.
        if (source == INSTsource::trusted && wanted(INSTkindObject))
            made = instanceOfRecord(*row);
    } else {
        if (first)
            first->getChar(name);
        fldval* flags = holdsColumn(*row, INSTrowFlags) ? cell(*row, INSTrowFlags, false) : nullptr;
        if (target && flags && (flags->getLong() & 1)) {
            target->setChar(name, 0);
            return nullptr;
        }
        CLASSREF ref;
        int kind = 0;
        const auto& s = LIBserviceTable();
        if (INSTfindStoredClass(name, ref, kind)) {
            if (wanted(kind))
                made = makeInstance(ref, kind, *row);
        } else if (!name.isEmpty() && s.newStoredComponent && wanted(INSTkindObject)) {
            made = s.newStoredComponent(name, *row);
        }
    }
    if (!made) {
        if (report)
            setStoredClassError(&name);
        return nullptr;
    }
    made->flags |= INSTready;
    if (made->hasClass())
        INSTloadFromRow(*made, *row);
    return made;
}

// ---- names and variables

void INSTsplitInstanceName(strxxx& text, strxxx& name)
{
    name.set("", STRtagInternal);
    const unsigned char* c = text.chars();
    int at = -1;
    for (int i = text.length() - 1; i >= 0; --i)
        if (c[i] == '/') {
            // "//" at the split point is no split.
            if ((i > 0 && c[i - 1] == '/') || (i + 1 < text.length() && c[i + 1] == '/'))
                break;
            at = i;
            break;
        }
    if (at < 0)
        return;
    auto trimmed = [](const unsigned char* p, int n, strxxx& out) {
        int from = 0, to = n;
        while (from < to && p[from] == ' ')
            ++from;
        while (to > from && p[to - 1] == ' ')
            --to;
        out.set(p + from, to - from, STRtagInternal);
    };
    str255 before;
    trimmed(c + at + 1, text.length() - at - 1, name);
    trimmed(c, at, before);
    text = before;
}

void INSTappendNumbers(int32_t a, int32_t b, strxxx& text)
{
    std::string tail = "_" + std::to_string(a) + "_" + std::to_string(b);
    text.concat(tail.c_str(), int(tail.size()), STRtagInternal);
}

bool INSTvariableExists(const RECREF& ctx, const strxxx& name)
{
    for (int32_t kind : {REFkindInstanceVar, REFkindClassVar}) {
        RECREF at = ctx;
        for (int step = 0; step < 9; ++step) {
            if (!at.toParent(true))
                break;
            recdef* def = INSTcontextDef(at, kind, -1, 0);
            bool found = false;
            for (int c = 1; def && c <= RECDEFcolumnCount(def) && !found; ++c) {
                str255 column;
                RECDEFgetColumnName(*def, c, column);
                found = column.compare(name, true) == 0 && column.length() == name.length();
            }
            RECDEFdelete(def);
            if (found)
                return true;
        }
    }
    return false;
}

recdef* INSTvariableDefinition(const instlevel& level, char which)
{
    if (!CLASSREF::exists(level.cls))
        return nullptr;
    if (which == '~')
        return INSTclassVariableDef(level.cls.library, level.cls.number, REFkindInstanceVar);
    if (which == '}')
        return INSTclassVariableDef(level.cls.library, level.cls.number, REFkindTaskVar);
    return nullptr;
}

