// Copying methods and variables, and the reference passes over a class: see methodcopy.h.
#include "exec/methodcopy.h"

#include <cstring>
#include <memory>
#include <vector>

#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dataman.h"
#include "exec/lineedit.h"
#include "exec/methodblock.h"
#include "library/classformat.h"
#include "library/errnums.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/linktable.h"
#include "library/services.h"
#include "notation/remaprefs.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr const char* moduleTag = "METHCOPY";

constexpr char blockMagic[4] = {'Z', 'V', 'M', 'B'};
constexpr uint8_t blockVersion = 1;
constexpr int blockHeader = 9;
constexpr int detachedKind = 7;

bool cancelled()
{
    const auto& ask = LIBserviceTable().workingCancelled;
    return ask && ask();
}

struct defHolder {
    recdef* def = nullptr;
    explicit defHolder(recdef* d = nullptr) : def(d) {}
    ~defHolder() { RECDEFdelete(def); }
    defHolder(const defHolder&) = delete;
    defHolder& operator=(const defHolder&) = delete;
    recdef* release()
    {
        recdef* d = def;
        def = nullptr;
        return d;
    }
};

recdef* copyOf(const recdef& def)
{
    int error = 0;
    recdef* copy = RECDEFinitFrom(def, error);
    if (!copy || error)
        ERRoutOfMemory(moduleTag, __LINE__);
    return copy;
}

recdef* emptyDef()
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    if (!d || error)
        ERRoutOfMemory(moduleTag, __LINE__);
    return d;
}

// The items whose methods a class holds: 0, the lines, then the override lines.
std::vector<int> itemsOf(INSTFMT& format)
{
    std::vector<int> items = {0};
    for (int32_t r = 1; r <= format.lineCount(false) && r < FMToverrideBase; ++r)
        items.push_back(int(r));
    for (int32_t r = 1; r <= format.lineCount(true) && r < FMToverrideBase; ++r)
        items.push_back(FMToverrideBase + int(r));
    return items;
}

// Loads a method's code into a code buffer with its locals.
void readMethod(INSTFMT& format, int item, int method, seqnrecbuf& buffer)
{
    format.setPosition(item, method);
    INSTcode code;
    format.readCode(code, true);
    buffer.load(code.bytes, code.variables);
    code.variables = nullptr;
}

int writeMethod(INSTFMT& format, int item, int method, const seqnrecbuf& buffer)
{
    format.setPosition(item, method);
    INSTcode code;
    if (buffer.block.size() > 0)
        code.bytes.assign(reinterpret_cast<const char*>(buffer.block.data()), size_t(buffer.block.size()));
    code.variables = buffer.getVariables(true);
    return format.setLineData(code, true);
}

// Clears the named columns of def that table (a collecting pass) did not see; with renumber the
// remaining columns are numbered 1, 2, 3 ... and free ones deleted, and mapping gets old -> new.
// Answers whether anything was cleared.
bool dropUnused(recdef& def, klinktab& collected, bool renumber, klinktab& mapping)
{
    int count = RECDEFcolumnCount(&def);
    bool cleared = false;
    for (int c = count; c >= 1; --c) {
        str255 name;
        RECDEFgetColumnName(def, c, name);
        if (!name.isEmpty() && !collected.lookup(c)) {
            RECDEFclearColumn(def, c);
            cleared = true;
        }
    }
    if (!cleared || !renumber)
        return cleared;
    int next = 0;
    for (int c = 1; c <= count; ++c) {
        str255 name;
        RECDEFgetColumnName(def, c, name);
        if (!name.isEmpty())
            mapping.add(c, ++next);
    }
    for (int c = count; c >= 1; --c) {
        str255 name;
        RECDEFgetColumnName(def, c, name);
        if (name.isEmpty())
            RECDEFdeleteColumn(def, c);
    }
    def.changed = 1;
    return true;
}

// The definition of a group of a format: the class groups, or a method buffer's locals.
recdef* groupDef(INSTFMT& format, int32_t kind, seqnrecbuf* code)
{
    if (kind == REFkindLocal)
        return code ? code->getVariables(true) : nullptr;
    return format.getGroupVars(kind, true);
}

int groupText(int32_t kind)
{
    switch (kind) {
    case REFkindClassVar: return COPYtextClassGroup;
    case REFkindInstanceVar: return COPYtextInstanceGroup;
    case REFkindTaskVar: return COPYtextTaskGroup;
    default: return COPYtextLocalGroup;
    }
}

}  // namespace

// A new variable in the first free column of a definition; 0 when there is none.
int INSTFMTaddVariableColumn(recdef& def, const strxxx& name, const fftdesc& type)
{
    int count = RECDEFcolumnCount(&def);
    for (int c = 1; c <= RECDEFmaxColumns; ++c) {
        str255 existing;
        if (c <= count)
            RECDEFgetColumnName(def, c, existing);
        if (c <= count && !existing.isEmpty())
            continue;
        RECDEFsetColumnName(def, c, name);
        RECDEFsetColumnType(def, c, type);
        def.changed = 1;
        return c;
    }
    return 0;
}

bool INSTFMThasInstanceVars(int classKind)
{
    switch (classKind) {
    case 1:
    case 4:
    case 7:
    case 9:
    case 12:
    case 13:
    case 34: return false;
    default: return true;
    }
}

RECREF INSTFMTcontext(APPFMT& format)
{
    RECREF ctx;
    ctx.initLibClass(format.library(), format.classNumber());
    return ctx;
}

// ---- reference passes ----

int INSTFMTremapItemLines(INSTFMT& format, klinktab& table, int item, bool cancellable)
{
    RECREF ctx = INSTFMTcontext(format);
    seqnrecbuf buffer;
    int count = format.getMethodCount(item);
    for (int m = 0; m < count; ++m) {
        if (cancellable && cancelled()) {
            table.cancelled = true;
            return COPYerrCancelled;
        }
        readMethod(format, item, m, buffer);
        bool changed = false;
        buffer.remapLines(ctx, table, changed);
        if (changed && table.mode() != LINKfindTaskVars && table.mode() != LINKcollectNumbers &&
            table.mode() != LINKcollectFileClasses)
            if (int e = writeMethod(format, item, m, buffer))
                return e;
    }
    return 0;
}

int INSTFMTremapReferences(INSTFMT& format, klinktab& table, bool ownOnly)
{
    if (!format.hasRecord())
        return 0;
    // The kind's own format may pass more than the methods (a window class its fields); it comes
    // back here for the methods, which are then passed as its own.
    static thread_local const void* delegating = nullptr;
    if (!ownOnly && delegating != format.record()) {
        int error = 0;
        std::unique_ptr<APPFMT> own(APPFMTcopyFormat(format.getClassKind(), format, error));
        if (own && !error && dynamic_cast<INSTFMT*>(own.get())) {
            const void* outer = delegating;
            delegating = format.record();
            int result = own->remapReferences(&table, false);
            delegating = outer;
            return result;
        }
        // A kind whose format holds no methods (a window or report class) passes its fields
        // itself; the methods and variables follow here.
        if (own && !error)
            if (int result = own->remapReferences(&table, false))
                return result;
    }
    int keepItem = format.item(), keepMethod = format.method();
    bool cancellable = bool(LIBserviceTable().workingCancelled);
    int result = 0;
    for (int item : itemsOf(format))
        if ((result = INSTFMTremapItemLines(format, table, item, cancellable)) != 0)
            break;
    if (!result) {
        RECREF ctx = INSTFMTcontext(format);
        for (int32_t kind : {REFkindClassVar, REFkindInstanceVar}) {
            recdef* def = format.getGroupVars(kind, false);
            if (!def)
                continue;
            defHolder copy(copyOf(*def));
            bool changed = false;
            CLIPremapVariableDefs(ctx, *copy.def, table, changed);
            if (changed)
                format.setGroupVars(kind, copy.release(), true, true);
        }
    }
    format.setPosition(keepItem, keepMethod);
    return result;
}

// ---- variables ----

void INSTFMTremoveUnusedVariables(INSTFMT& format, bool renumber, bool taskGroup, bool classGroup, bool instanceGroup)
{
    const std::pair<int32_t, bool> groups[] = {
        {REFkindClassVar, classGroup}, {REFkindInstanceVar, instanceGroup}, {REFkindTaskVar, taskGroup}};
    for (const auto& [kind, asked] : groups) {
        if (!asked)
            continue;
        recdef* stored = format.getGroupVars(kind, false);
        if (!stored)
            continue;
        defHolder def(copyOf(*stored));
        klinktab collected(LINKcollectNumbers, kind);
        format.remapReferences(&collected, false);
        if (collected.cancelled)
            continue;
        klinktab mapping(LINKrenumber, kind);
        if (!dropUnused(*def.def, collected, renumber, mapping))
            continue;
        if (renumber)
            format.remapReferences(&mapping, false);
        format.setGroupVars(kind, def.release(), true, true);
    }
}

void INSTFMTremoveUnusedLocalVariables(INSTFMT& format, bool renumber)
{
    RECREF ctx = INSTFMTcontext(format);
    int keepItem = format.item(), keepMethod = format.method();
    seqnrecbuf buffer;
    auto walk = [&] {
        for (int item : itemsOf(format))
            for (int m = 0; m < format.getMethodCount(item); ++m) {
                if (cancelled())
                    return;
                readMethod(format, item, m, buffer);
                if (buffer.removeUnusedLocals(ctx, renumber))
                    writeMethod(format, item, m, buffer);
            }
    };
    walk();
    format.setPosition(keepItem, keepMethod);
}

bool INSTFMTisVariableUsed(INSTFMT& format, int32_t kind, int32_t number, int item, int method)
{
    klinktab collected(LINKcollectNumbers, kind);
    if (kind == REFkindLocal) {
        seqnrecbuf buffer;
        readMethod(format, item, method, buffer);
        bool changed = false;
        buffer.remapLines(INSTFMTcontext(format), collected, changed);
        return collected.lookup(number) != 0;
    }
    int keepItem = format.item(), keepMethod = format.method();
    format.remapReferences(&collected, false);
    format.setPosition(keepItem, keepMethod);
    if (collected.lookup(number))
        return true;
    int classKind = format.getClassKind();
    if (kind != REFkindTaskVar || classKind == LIBkindTask || classKind == LIBkindRemoteTask || !format.library())
        return false;
    void* lib = nullptr;
    int32_t cls = 0;
    RECREF ctx = INSTFMTcontext(format);
    ctx.getTaskClass(lib, cls);
    if (!lib || (lib == format.library() && cls == format.classNumber()) || cls == 0)
        return false;
    int error = 0;
    INSTFMT taskFormat(static_cast<tqappfile*>(lib), cls, error);
    if (error || !taskFormat.hasRecord())
        return false;
    klinktab again(LINKcollectNumbers, kind);
    taskFormat.remapReferences(&again, false);
    return again.lookup(number) != 0;
}

void INSTFMTunbindVariable(INSTFMT& format, int32_t kind, int32_t number)
{
    if (kind != REFkindClassVar && kind != REFkindInstanceVar)
        return;
    klinktab table(LINKunbind, kind);
    table.setSource(kind, number);
    int keepItem = format.item(), keepMethod = format.method();
    format.remapReferences(&table, false);
    format.setPosition(keepItem, keepMethod);
}

int INSTFMTmoveVariable(INSTFMT& format, const RECREF& ctx, const strxxx& name, fftdesc& type, COPYmove& move)
{
    move.changed = false;
    move.number = 0;
    const int32_t order[] = {REFkindLocal, REFkindInstanceVar, REFkindClassVar, REFkindTaskVar};
    defHolder target(groupDef(format, move.kind, move.code));
    int existing = 0;
    if (target.def && RECDEFfindColumn(*target.def, name, existing, true) && existing >= 1) {
        move.number = existing;
        return move.refuseDuplicate ? COPYerrDuplicate : 0;
    }
    int32_t oldKind = 0;
    int oldNumber = 0;
    defHolder old;
    for (int32_t k : order) {
        if (k == move.kind || (move.onlyFrom && k != move.onlyFrom))
            continue;
        defHolder d(groupDef(format, k, move.code));
        int n = 0;
        if (d.def && RECDEFfindColumn(*d.def, name, n, true) && n >= 1) {
            oldKind = k;
            oldNumber = n;
            old.def = d.release();
            RECDEFgetColumnType(old.def, n, type);
            break;
        }
    }
    if (oldKind && move.kind == REFkindLocal) {
        // Still used by the class's other methods: the local cannot take its place.
        seqnrecbuf keep;
        bool used = false;
        if (move.code && move.method >= 0) {
            readMethod(format, move.item, move.method, keep);
            seqnrecbuf empty;
            writeMethod(format, move.item, move.method, empty);
            used = INSTFMTisVariableUsed(format, oldKind, oldNumber, move.item, move.method);
            writeMethod(format, move.item, move.method, keep);
        } else {
            used = INSTFMTisVariableUsed(format, oldKind, oldNumber, move.item, move.method);
        }
        if (used) {
            str255 text, group;
            RESloadStringConv(move.onlyFrom ? COPYtextStillUsedTarget : COPYtextStillUsed, text, STRtagInternal);
            RESloadStringConv(groupText(oldKind), group, STRtagInternal);
            text.insertstr(group);
            if (const auto& show = LIBserviceTable().showText)
                show(text);
            return 1;
        }
    }
    if (oldKind && !move.onlyFrom) {
        str255 text, group;
        RESloadStringConv(COPYtextMoveQuestion, text, STRtagInternal);
        RESloadStringConv(groupText(oldKind), group, STRtagInternal);
        text.insertstr(group);
        text.insertstr(group);
        const auto& ask = LIBserviceTable().askNoYes;
        if (!ask || !ask(text))
            return 1;
    }
    if (move.create) {
        if (!target.def)
            target.def = emptyDef();
        int n = INSTFMTaddVariableColumn(*target.def, name, type);
        if (!n)
            return DMerrNoBinding;
        move.number = n;
        if (oldKind) {
            // The stored calculation and, for object and reference types, the class text follow.
            handle calc;
            int calcKind = 0;
            if (RECDEFgetColumnData(*old.def, oldNumber, calc, calcKind))
                RECDEFsetColumnData(*target.def, n, calc.data(), calc.length(), calcKind);
            if (type.type == 29 || type.type == 36 || type.type == 37) {
                str255 cls;
                RECDEFgetColumnClass(*old.def, oldNumber, cls, true);
                RECDEFsetColumnClass(*target.def, n, cls);
            }
        }
        if (move.kind == REFkindLocal) {
            if (move.code)
                move.code->setVariables(target.def, false, true);
        } else {
            format.setGroupVars(move.kind, target.release(), true, true);
        }
    }
    if (!oldKind || !move.number)
        return 0;
    klinktab replace(LINKreplace, oldKind);
    replace.setSource(oldKind, oldNumber);
    replace.setTarget(move.kind, move.number);
    if (move.code) {
        bool ch = false;
        move.code->remapLines(ctx, replace, ch);
        move.changed = move.changed || ch;
    }
    if (oldKind != REFkindLocal) {
        format.remapReferences(&replace, false);
        move.changed = true;
    }
    RECDEFclearColumn(*old.def, oldNumber);
    old.def->changed = 1;
    if (oldKind == REFkindLocal) {
        if (move.code)
            move.code->setVariables(old.def, false, true);
    } else {
        format.setGroupVars(oldKind, old.release(), true, true);
    }
    return 0;
}

void INSTFMTmergeVariablesInto(INSTFMT& target, INSTFMT& source, bool rename, bool overwrite, qlist* report)
{
    bool instanceToClass = !INSTFMThasInstanceVars(target.getClassKind());
    for (int32_t kind : {REFkindClassVar, REFkindInstanceVar}) {
        recdef* from = source.getGroupVars(kind, false);
        if (!from || RECDEFcolumnCount(from) == 0)
            continue;
        int32_t into = kind == REFkindInstanceVar && instanceToClass ? REFkindClassVar : kind;
        defHolder merged(target.getGroupVars(into, true));
        defHolder sourceCopy(copyOf(*from));
        klinktab table(LINKrenumber, kind);
        table.setReportList(report);
        bool changed = RECDEFmergeColumns(*merged.def, *sourceCopy.def, table, rename, true, overwrite);
        source.remapReferences(&table, false);
        if (into != kind) {
            klinktab toClass(LINKinstanceToClass, kind);
            source.remapReferences(&toClass, false);
        }
        if (changed)
            target.setGroupVars(into, merged.def, false, true);
        source.setGroupVars(into, merged.release(), true, true);
        if (into != kind) {
            defHolder none(emptyDef());
            source.setGroupVars(kind, none.release(), true, true);
        }
    }
}

void INSTFMTcopyVariablesFrom(INSTFMT& target, INSTFMT& source)
{
    for (int32_t kind : {REFkindClassVar, REFkindInstanceVar, REFkindTaskVar}) {
        recdef* from = source.getGroupVars(kind, false);
        defHolder copy(from ? copyOf(*from) : emptyDef());
        target.setGroupVars(kind, copy.release(), true, true);
    }
    INSTFMTremoveUnusedVariables(target, true, true, true, true);
}

// ---- method blocks ----

int CLIPpackClassBlock(APPFMT& detached, std::string& block)
{
    block.clear();
    const unsigned char* data = nullptr;
    int32_t length = 0;
    detached.packedData(data, length);
    if (!data || length <= 0)
        return COPYerrBadBlock;
    block.reserve(size_t(blockHeader + length));
    block.append(blockMagic, 4);
    block.push_back(char(blockVersion));
    uint8_t n[4];
    BYTEputLongBE(uint32_t(length), n);
    block.append(reinterpret_cast<const char*>(n), 4);
    block.append(reinterpret_cast<const char*>(data), size_t(length));
    return 0;
}

int CLIPunpackClassBlock(int kind, tqappfile* context, const std::string& block, INSTFMT*& detached)
{
    detached = nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(block.data());
    if (block.size() < size_t(blockHeader) || std::memcmp(p, blockMagic, 4) != 0 || p[4] != blockVersion)
        return COPYerrBadBlock;
    uint32_t length = BYTEgetLongBE(p + 5);
    if (length == 0 || length != block.size() - size_t(blockHeader))
        return COPYerrBadBlock;
    int error = 0;
    auto format =
        std::make_unique<INSTFMT>(static_cast<const crb*>(nullptr), context, kind == 20 ? detachedKind : kind, error);
    if (error || !format->hasRecord())
        return error ? error : COPYerrBadBlock;
    if ((error = format->loadPacked(p + blockHeader, int32_t(length))) != 0)
        return error;
    // The kind slot must still say what the block is for.
    if (format->getClassKind() != (kind == 20 ? detachedKind : kind))
        return COPYerrBadBlock;
    detached = format.release();
    return 0;
}

int INSTFMTexportItem(INSTFMT& format, std::string& block, int item, int method)
{
    block.clear();
    int error = 0;
    INSTFMT detached(static_cast<const crb*>(nullptr), format.library(), detachedKind, error);
    if (error || !detached.hasRecord())
        return error ? error : ERRnoMemory;
    int keepItem = format.item(), keepMethod = format.method();
    int first = method < 0 ? 0 : method;
    int last = method < 0 ? format.getMethodCount(item) - 1 : method;
    seqnrecbuf buffer;
    for (int m = first; m <= last; ++m) {
        readMethod(format, item, m, buffer);
        str255 name;
        format.getMethodName(item, m, name);
        int to = method < 0 ? m : 0;
        writeMethod(detached, 0, to, buffer);
        detached.setPosition(0, to);
        detached.setMethodName(name);
        detached.setMethodFlag(0, to, format.getMethodFlag(item, m));
    }
    format.setPosition(keepItem, keepMethod);
    for (int32_t kind : {REFkindClassVar, REFkindInstanceVar, REFkindTaskVar}) {
        recdef* from = format.getGroupVars(kind, false);
        if (from)
            detached.setGroupVars(kind, copyOf(*from), true, true);
    }
    INSTFMTremoveUnusedVariables(detached, true, true, true, true);
    if (int e = CLIPpackClassBlock(detached, block)) {
        block.clear();
        return e;
    }
    return 0;
}

int INSTFMTimportItem(INSTFMT& format, const std::string& block, int item, int method)
{
    if (block.empty())
        return COPYerrBadBlock;
    INSTFMT* raw = nullptr;
    if (int e = CLIPunpackClassBlock(detachedKind, format.library(), block, raw))
        return e;
    std::unique_ptr<INSTFMT> detached(raw);
    INSTFMTmergeVariablesInto(format, *detached, false, false, nullptr);
    int keepItem = format.item(), keepMethod = format.method();
    seqnrecbuf buffer;
    int imported = detached->getMethodCount(0);
    int result = 0;
    if (method < 0) {
        int oldCount = format.getMethodCount(item);
        for (int m = 0; m < imported && m <= INSTmaxMethod && !result; ++m) {
            readMethod(*detached, 0, m, buffer);
            str255 name;
            detached->getMethodName(0, m, name);
            result = writeMethod(format, item, m, buffer);
            format.setPosition(item, m);
            format.setMethodName(name);
            format.setMethodFlag(item, m, detached->getMethodFlag(0, m));
        }
        seqnrecbuf empty;
        for (int m = imported; m < oldCount && !result; ++m) {
            result = writeMethod(format, item, m, empty);
            format.setPosition(item, m);
            format.setMethodName(str255());
        }
    } else if (imported > 0) {
        readMethod(*detached, 0, 0, buffer);
        str255 name;
        detached->getMethodName(0, 0, name);
        result = writeMethod(format, item, method, buffer);
        format.setPosition(item, method);
        format.setMethodName(name);
        format.setMethodFlag(item, method, detached->getMethodFlag(0, 0));
    }
    format.setPosition(keepItem, keepMethod);
    return result;
}

void INSTFMTcopyItemFrom(INSTFMT& target, int targetItem, INSTFMT& source, int sourceItem)
{
    int count = source.getMethodCount(sourceItem);
    if (count == 0 || (count == 1 && source.isMethodEmpty(sourceItem, 0, true))) {
        if (target.getMethodCount(targetItem) > 0) {
            if (qlist* list = target.methodListOf(targetItem, true, false)) {
                list->setRowCount(0, false);
                target.markSlotChanged(0);
            }
            target.rebuildIndexes(false);
        }
        return;
    }
    if (source.library() == target.library() && source.classNumber() == target.classNumber() &&
        source.record() == target.record()) {
        qlist* from = source.methodListOf(sourceItem, false, true);
        qlist* to = target.methodListOf(targetItem, true, false);
        if (from && to && from != to) {
            if (to->copyFrom(*from) != 0)
                ERRoutOfMemory(moduleTag, __LINE__);
            target.markSlotChanged(0);
            target.rebuildIndexes(false);
        }
        return;
    }
    std::string block;
    int e = INSTFMTexportItem(source, block, sourceItem, -1);
    if (e == ERRnoMemory)
        ERRoutOfMemory(moduleTag, __LINE__);
    if (!e)
        INSTFMTimportItem(target, block, targetItem, -1);
}
