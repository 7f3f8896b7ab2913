// Native data file commands: see datacommands.h.
#include "exec/classcommands.h"
#include "exec/datacommands.h"
#include "exec/librarycommands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "calc/evaluator.h"
#include "calc/vartable.h"
#include "core/command.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/holders.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "exec/assigncommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "library/libfile.h"
#include "exec/services.h"
#include "library/openlibs.h"
#include "platform/shell.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

std::mutex statesLock;
std::map<const qthreadrec*, std::unique_ptr<DATAstate>>& states()
{
    static std::map<const qthreadrec*, std::unique_ptr<DATAstate>> s;
    return s;
}

bool directCommands = true;
bool prepareOverride = false;

constexpr int DATAerrDuplicate = 1279;

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

// The line's field, a field reference (a parameter or a reference column) followed to the field
// it names; none stays none.
void readField(seqnrec& line, const RECREF& ctx, FVALREF& out)
{
    line.readRefA(ctx, out);
    FVALREF resolved;
    if (!out.isNull() && DMresolveFieldRef(DMcurrentTrans(), out, resolved, true))
        out = resolved;
}

// A data manager result: 0 success; otherwise the flag is cleared and the error reported (an
// error that a method sees only through the error variables answers 0).
int dmResult(qcontext& context, int result)
{
    if (result == 0) {
        setFlag(context, true);
        return 0;
    }
    setFlag(context, false);
    return DMreportError(result);
}

// The update ends: the records it locked are let go.
void endUpdate(DATAstate& s)
{
    s.prepared = FVALREF();
    if (dmtrans* t = DMcurrentTrans())
        TRANSunlockAll(*t);
}

// The file reference of a column or file reference: the same kind and context, number 0.
FVALREF fileOf(const FVALREF& ref)
{
    FVALREF file(ref.getKind(), 0);
    file.context = ref.context;
    return file;
}

bool sameFile(const FVALREF& a, const FVALREF& b)
{
    return !a.isNull() && !b.isNull() && a.getKind() == b.getKind() && a.context.owner == b.context.owner;
}

// ---- restoration at the end of a reversible block

// A copy of the state a command changes, given to the exit action (which frees it).
struct snapshot {
    qcontext* context;
    DATAstate state;
    int32_t fileMode = 0;
    FVALREF modeFile;                     // 161: the file whose mode changes
    std::function<void(qcontext&)> undo;  // what the other commands put back
};

// A file's record as it was, put back when the call ends.
struct fileRecord {
    FVALREF file;
    dmblockaddr address;
};

void restoreFileRecord(const RECREF&, qcontext*, intptr_t, intptr_t saved, const std::vector<uint8_t>&)
{
    std::unique_ptr<fileRecord> r(reinterpret_cast<fileRecord*>(saved));
    // A file whose variables went away meanwhile has nothing to put back.
    if (!DMgetRefCrb(r->file))
        return;
    if (r->address.isSet())
        DMloadByAddress(nullptr, r->file, r->address);
    else
        DMclearRecord(nullptr, r->file);
}

void DATArestoreState(const RECREF&, qcontext* owner, intptr_t command, intptr_t saved, const std::vector<uint8_t>&)
{
    std::unique_ptr<snapshot> s(reinterpret_cast<snapshot*>(saved));
    qcontext* context = owner ? owner : s->context;
    if (!context)
        return;
    if (s->undo) {
        s->undo(*context);
        return;
    }
    DATAstate& now = DATAstateOf(*context);
    switch (command) {
    case MCMDprepareForEdit:
    case MCMDprepareForInsert:
    case MCMDprepareForInsertKeeping: endUpdate(now); break;
    case MCMDsetMainFile: DATAsetMainFile(now, s->state.mainFile); break;
    case MCMDsetFileMode0:
        if (dmtrans* t = DMcurrentTrans())
            TRANSsetGroupMode(*t, s->modeFile.context, s->modeFile.getKind(), s->fileMode, 0);
        break;
    case MCMDaddSearchLine: now.search.lines = s->state.search.lines; break;
    case MCMDsetConnectedFiles:
        now.connected = s->state.connected;
        now.connectedOption2 = s->state.connectedOption2;
        break;
    default: break;
    }
}

// Registers the restoration of what the command changes, when inside a reversible block.
int saveState(const RECREF& ctx, qcontext& context, int command, const FVALREF* modeFile = nullptr,
              const FVALREF* foundFile = nullptr)
{
    methodcall* c = EXECcallOf(ctx);
    if (!c || !c->reversible)
        return 0;
    if (foundFile) {
        // A find puts back the current records of its file and, for the main file, of the
        // connected files.
        const DATAstate& now = DATAstateOf(context);
        if (!sameFile(*foundFile, now.mainFile))
            return DATAsaveFileState(*c, *foundFile);
        int position = 0;
        for (FVALREF f; DATAnextFile(now, position, f);)
            if (int e = DATAsaveFileState(*c, f))
                return e;
        return 0;
    }
    auto s = std::make_unique<snapshot>();
    s->context = &context;
    s->state = DATAstateOf(context);
    if (modeFile) {
        s->modeFile = *modeFile;
        if (dmtrans* t = DMcurrentTrans()) {
            int mode = 0;
            TRANSgetGroupMode(*t, modeFile->context, modeFile->getKind(), mode, true);
            s->fileMode = mode;
        }
    }
    int e = c->addExitAction(DATArestoreState, command, reinterpret_cast<intptr_t>(s.get()), nullptr, 0, false);
    if (e == 0)
        s.release();
    return e;
}

// ---- names

}  // namespace

// The locale's list separator is a comma here.
std::vector<str255> DATAnameList(const str255& text)
{
    std::vector<str255> names;
    int start = 0;
    const unsigned char* c = text.chars();
    for (int i = 0; i <= text.length(); ++i) {
        if (i < text.length() && c[i] != ',')
            continue;
        int from = start, to = i;
        while (from < to && c[from] == ' ')
            ++from;
        while (to > from && c[to - 1] == ' ')
            --to;
        if (to > from) {
            str255 name;
            name.set(c + from, to - from, STRtagInternal);
            names.push_back(name);
        }
        start = i + 1;
    }
    return names;
}

namespace {

int lineNames(seqnrec& line, const RECREF& ctx, std::vector<str255>& out)
{
    str255 text;
    if (int e = line.getParamText(ctx, text))
        return e;
    text.convertCharset(STRtagInternal);
    out = DATAnameList(text);
    return 0;
}

// ---- clearing

// The file's record is forgotten and every column of its buffer becomes empty (recorded for the
// method's end inside a reversible block).
int clearFile(const FVALREF& file, methodcall* call)
{
    crb* buffer = DMgetRefCrb(file);
    if (!buffer)
        return DMerrNoBinding;
    if (call)
        for (int16_t c = 1; c <= buffer->colCount(); ++c) {
            FVALREF column(file.getKind(), c);
            column.context = file.context;
            if (int e = call->addDeferredAssignment(column))
                return e;
        }
    return DMclearFile(nullptr, file);
}

void clearConnected(DATAstate& s)
{
    for (const FVALREF& f : s.connected)
        clearFile(f, nullptr);
}

// A find by value that holds no record leaves no current record behind: the file's record is
// cleared and keeps only the value looked for. Otherwise the record the search stopped at (or
// the one before the find, with the key written over its column) would stay current, and an
// edit that follows would change that record under a key that is not its own.
void forgetFailedFind(const FVALREF& file, const FVALREF& column, fldval& key)
{
    DMclearFile(nullptr, file);
    DMputFieldVal(column, key);
}

// ---- finding

// The kept search of a file, or none.
const DATAkeptSearch* keptSearch(const DATAstate& s, const FVALREF& file)
{
    for (const DATAkeptSearch& k : s.kept)
        if (sameFile(k.file, file))
            return &k;
    return nullptr;
}

void dropKeptSearch(DATAstate& s, const FVALREF& file)
{
    s.kept.erase(std::remove_if(s.kept.begin(), s.kept.end(),
                                [&](const DATAkeptSearch& k) { return sameFile(k.file, file); }),
                 s.kept.end());
}

// Next and previous without a field of their own step through the main file: by the index of
// its kept search, else by its first indexed column.
int mainFileIndex(const DATAstate& s, FVALREF& out)
{
    if (!s.hasMainFile())
        return DATAerrNoMainFile;
    out = s.mainFile;
    if (const DATAkeptSearch* k = keptSearch(s, s.mainFile)) {
        out.setNumber(k->column);
        return 0;
    }
    dmtrans* t = DMcurrentTrans();
    DMholder* holder = nullptr;
    dmbuffer* buffer = nullptr;
    if (!t || DMbinding(*t, s.mainFile, DMaccessRead, holder, buffer) || !buffer)
        return DATAerrNotAFile;
    for (int16_t c = 1; c <= buffer->colCount(); ++c)
        if (buffer->findColumnIndex(c)) {
            out.setNumber(c);
            return 0;
        }
    return DATAerrNotAFile;
}

int DATAfind(seqnrec& line, RECREF& ctx, qcontext& context)
{
    const uint16_t command = line.command();
    FVALREF field;
    readField(line, ctx, field);
    DATAstate& s = DATAstateOf(context);
    if (field.isNull() && (command == MCMDnext || command == MCMDprevious))
        if (int e = mainFileIndex(s, field))
            return e;
    if (field.isNull() || !REFisFileClassKind(field.getKind()))
        return DATAerrNotAFile;
    FVALREF file = fileOf(field);
    if (int e = saveState(ctx, context, 60, nullptr, &file))
        return e;
    int16_t column = field.getNumber();
    uint8_t options[3] = {uint8_t(line.hasOption(1)), uint8_t(line.hasOption(2)), 0};
    const DATAkeptSearch* before = keptSearch(s, file);
    bool kept = before && before->column == column && options[0] == before->options[0] &&
                options[1] == before->options[1];
    int op;
    fldval key;
    fldval* keyValue = nullptr;
    switch (command) {
    case MCMDfindFirst: op = DMsearchFirst; break;  // the first of the index, whatever the field holds
    case MCMDfind:
        DMgetFieldVal(field, 0, 0, key);
        key.makeOwnCopy();
        keyValue = &key;
        op = DMsearchAtLeast;
        break;
    case MCMDfindOnCalculation:
        if (int e = line.evalParam(0, ctx, key))
            return e;
        key.makeOwnCopy();
        keyValue = &key;
        op = DMsearchAtLeast;
        break;
    case MCMDnext: op = kept ? DMsearchNext : DMsearchFirst; break;
    default: op = kept ? DMsearchPrevious : DMsearchLast; break;  // 66
    }
    int r = DATAlockWait(context, [&](bool wait) {
        return DMfindByIndex(nullptr, file, op, column, keyValue,
                             wait             ? DMfindLockWait
                             : s.waitForLocks ? DMfindLock
                                              : 0);
    });
    // 60 wants the key itself; the others take the first record, or the one at or after the key.
    bool found = r == DMfound || (r == 0 && command != MCMDfind);
    // A record that could not be read keeps the search too: the next step goes on after it.
    const bool notFound = r == 0 || r == DMfound || r == DMerrNoRecord || r == 23;
    dropKeptSearch(s, file);
    if (found || !notFound) {
        DATAkeptSearch k;
        k.file = file;
        k.column = column;
        std::copy(options, options + 3, k.options);
        s.kept.push_back(k);
    }
    if (found) {
        DMloadConnected(nullptr, file);
        setFlag(context, true);
        return 0;
    }
    if (sameFile(file, s.mainFile))
        clearConnected(s);
    if (keyValue && notFound)
        forgetFailedFind(file, field, *keyValue);
    if (notFound)
        setFlag(context, false);
    else
        return dmResult(context, r);
    return 0;
}

// 64: a find in one file alone by the line's indexed field and the value of its calculation; its
// connected files and the main file's state stay as they are.
int singleFileFind(seqnrec& line, RECREF& ctx, qcontext& context)
{
    FVALREF field;
    readField(line, ctx, field);
    if (field.isNull())
        return DATAerrNoFindFile;
    if (!REFisFileClassKind(field.getKind()))
        return DATAerrNotAFile;
    fldval key;
    if (int e = line.evalParam(0, ctx, key))
        return e;
    key.makeOwnCopy();
    const bool locks = DATAstateOf(context).waitForLocks != 0;
    int r = DATAlockWait(context, [&](bool wait) {
        return DMfindByIndex(nullptr, fileOf(field), DMsearchAtLeast, field.getNumber(), &key,
                             wait    ? DMfindLockWait
                             : locks ? DMfindLock
                                     : 0);
    });
    if (r == DMfound) {
        setFlag(context, true);
        return 0;
    }
    if (r == 0 || r == DMerrNoRecord || r == DATAnotFound || r == 23) {
        forgetFailedFind(fileOf(field), field, key);
        setFlag(context, false);
        return 0;
    }
    return dmResult(context, r);
}

// 68: the records connected to the named file's (or the main file's) current record are read.
int readConnected(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 name;
    if (int e = line.getParamText(ctx, name))
        return e;
    name.convertCharset(STRtagInternal);
    name.trim(true, true);
    FVALREF file;
    if (name.isEmpty()) {
        file = DATAstateOf(context).mainFile;
        if (file.isNull())
            return DATAerrNoMainFile;
    } else if (!DATAfileByName(ctx, name, file) || !REFisFileClassKind(file.getKind())) {
        return DATAerrNoConnectedFile;
    }
    return dmResult(context, DMloadConnected(nullptr, file));
}

// 63: the find window of the current window; the method waits behind it (and runs the line again
// when a find window was already waiting).
int promptedFind(seqnrec&, RECREF& ctx, qcontext& context)
{
    if (&context != CTXmain())
        return ASSIGNerrMainOnly;
    const auto& open = EXECserviceTable().fields.findWindow;
    if (!open)
        return DATAerrNoFindWindow;
    qevent* wait = nullptr;
    bool already = false;
    if (int e = open(wait, already)) {
        delete wait;
        return e;
    }
    methodcall* call = EXECcallOf(ctx);
    if (already && wait && call) {
        call->position = call->lineStart;
        --call->lineNumber;
    }
    // The wait holds the method, as entering data does.
    if (wait)
        (call ? call->owningContext() : &context)->queueRequestBefore(wait, call);
    return 0;
}

int dropSearch(seqnrec&, RECREF&, qcontext& context)
{
    DATAstate& s = DATAstateOf(context);
    if (!s.hasMainFile())
        return DATAerrNoMainFile;
    dropKeptSearch(s, s.mainFile);
    return 0;
}

// ---- preparing, updating, deleting

// Whether the file's records lie in a data file opened read-only (a file not yet bound is not).
bool readOnlyFile(const FVALREF& file)
{
    auto* buffer = dynamic_cast<dmbuffer*>(DMgetRefCrb(file));
    return buffer && buffer->fileClassObject() && DMisReadOnly(*buffer->fileClassObject());
}

int prepare(seqnrec& line, RECREF& ctx, qcontext& context)
{
    DATAstate& s = DATAstateOf(context);
    if (line.command() == MCMDcancelPrepare) {
        endUpdate(s);
        return 0;
    }
    if (!s.hasMainFile())
        return DATAerrNoMainFile;
    int state = 0;
    uint32_t count = 0;
    if (int r = DMbindingState(nullptr, s.mainFile, state, count))
        return dmResult(context, r);
    if (!prepareOverride && readOnlyFile(s.mainFile))
        return DATAerrReadOnly;
    if (int e = saveState(ctx, context, line.command()))
        return e;
    int r = 0;
    if (line.command() == MCMDprepareForInsert)
        r = clearFile(s.mainFile, nullptr);
    else if (line.command() == MCMDprepareForInsertKeeping)
        r = DMclearRecordKeepingValues(nullptr, s.mainFile);
    else if (!(state & 1))
        r = DMerrNoRecord;  // nothing to edit
    if (r)
        return dmResult(context, r);
    // The update begins: the current records of the file class bindings are locked, so that no
    // one else edits them until it ends (another program's lock answers 1028).
    if (dmtrans* t = DMcurrentTrans(); t && !CTXupdatePrepared(context))
        if ((r = DATAlockWait(context, [&](bool wait) { return TRANSlockAll(*t, wait); })))
            return dmResult(context, r);
    s.updateMode = line.command() == MCMDprepareForEdit ? 0 : 1;
    s.prepared = s.mainFile;
    setFlag(context, true);
    return 0;
}

int update(seqnrec& line, RECREF&, qcontext& context)
{
    if (!CTXupdatePrepared(context))
        return DATAerrNoPrepared;
    DATAstate& s = DATAstateOf(context);
    if (line.command() == MCMDupdateFilesIfFlag && !context.record.flag) {
        endUpdate(s);
        return 0;
    }
    const FVALREF target = s.prepared;
    const bool insert = s.updateMode == 1;
    int r = DATAlockWait(context, [&](bool wait) { return DMupdateAll(nullptr, target, insert, wait); });
    // A write refused for a duplicate or missing value, or a locked record without waiting,
    // keeps the update open for another try.
    bool keep = r == DATAerrDuplicate || r == DMerrNotNull || (r == DATAerrLocked && !s.waitForLocks);
    if (!keep)
        endUpdate(s);
    // The kept search goes on: a walk that edits each record it visits steps on from it.
    return dmResult(context, r);
}

int deleteRecord(seqnrec& line, RECREF& ctx, qcontext& context)
{
    DATAstate& s = DATAstateOf(context);
    if (!s.hasMainFile())
        return DATAerrNoMainFile;
    if (line.command() == MCMDdelete && &context == CTXmain()) {
        str255 text, caption;
        if (int e = line.getParamText(ctx, text))
            return e;
        if (text.isEmpty())
            RESloadString(DATAtextConfirmDelete, text);
        if (!APPmessageBox(text, caption, 1, 32)) {
            setFlag(context, false);
            return 0;
        }
    }
    const FVALREF target = s.mainFile;
    // Without a prepared update the record is locked for the delete first: a record another
    // program holds, or has deleted since it was read, is left alone.
    int r = 0;
    if (dmtrans* t = DMcurrentTrans(); t && !CTXupdatePrepared(context))
        r = DATAlockWait(context, [&](bool) { return TRANSlockField(*t, target, 0); });
    if (r == 0)
        r = DATAlockWait(context, [&](bool wait) { return DMdeleteBinding(nullptr, target, wait); });
    endUpdate(s);
    // The kept search goes on from the deleted record's place.
    return dmResult(context, r);
}

// ---- clearing commands

int clearCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    DATAstate& s = DATAstateOf(context);
    methodcall* call = EXECcallOf(ctx);
    methodcall* keep = call && call->reversible ? call : nullptr;
    std::vector<FVALREF> files;
    if (line.command() == MCMDclearNamedFiles) {
        std::vector<str255> names;
        if (int e = lineNames(line, ctx, names))
            return e;
        for (const str255& n : names) {
            FVALREF f;
            if (!DATAfileByName(ctx, n, f))
                return DATAerrUnknownClearFile;
            files.push_back(f);
        }
    } else if (line.command() == MCMDclearLibraryFiles) {
        // Every file class of the running method's library.
        qcontext* where = ctx.getContext();
        for (vargroup* g = nullptr; VARTnextGroup(where, ctx, g) && g;)
            if (g->owner == ctx.owner && REFisFileClassKind(int32_t(g->key))) {
                FVALREF f(int32_t(g->key), 0);
                f.context = ctx;
                files.push_back(f);
            }
    } else {
        if (!s.hasMainFile())
            return DATAerrNoMainFile;
        if (line.command() == MCMDclearAllFiles) {
            if (int r = DATAclearMainFileRefs(s, keep))
                return dmResult(context, r);
            setFlag(context, true);
            return 0;
        }
        files.push_back(s.mainFile);
    }
    for (const FVALREF& f : files)
        if (int r = clearFile(f, keep))
            return dmResult(context, r);
    setFlag(context, true);
    return 0;
}

// Whether a hash variable number is one that a clear of its kind empties.
bool clearableHash(int n) { return (n >= 1 && n <= 68) || (n >= 231 && n <= 238); }

int clearRange(seqnrec& line, RECREF& ctx, qcontext&)
{
    FVALREF from, to;
    line.readRefA(ctx, from);
    line.readRefB(ctx, to);
    if (from.isNull() || to.isNull())
        return 0;
    int32_t kind = from.getKind();
    if (kind != to.getKind() || from.context.owner != to.context.owner)
        return DATAerrKindsDiffer;
    int first = from.getNumber(), last = to.getNumber();
    std::vector<int> numbers;
    if (kind == REFkindHash && first > 60 && last < 61) {
        // A range that wraps: from its start to the end of the kind, then 1 to 60.
        for (int n = first; n <= 238; ++n)
            numbers.push_back(n);
        for (int n = 1; n <= 60; ++n)
            numbers.push_back(n);
    } else {
        for (int n = first; n <= last; ++n)
            numbers.push_back(n);
    }
    methodcall* call = EXECcallOf(ctx);
    for (int n : numbers) {
        if (kind == REFkindHash && !clearableHash(n))
            continue;
        FVALREF field(kind, int16_t(n));
        field.context = from.context;
        if (call)
            if (int e = call->addDeferredAssignment(field))
                return e;
        fldval empty;
        empty.setEmptyChar(0);
        DMputFieldVal(field, empty);
    }
    return 0;
}

// ---- the main file, modes and connected files

// While the data-command preference is off, 160 to 162 (and 430, 431) open the file list window
// first, on the main context, and run again afterwards.
}  // namespace

int DATAviaFileList(methodcall* call, qcontext& context, int elsewhere)
{
    if (&context != CTXmain())
        return elsewhere;
    if (call) {
        call->position = call->lineStart;
        --call->lineNumber;
    }
    if (qeventqueue* q = EVTmainQueue())
        q->pushHead(new qcmdevent(ACMDfileList));
    return 0;
}

namespace {

int viaFileList(methodcall* call, qcontext& context) { return DATAviaFileList(call, context, ASSIGNerrMainOnly); }

int setMainFile(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (!directCommands)
        return viaFileList(EXECcallOf(ctx), context);
    str255 name;
    if (int e = line.getParamText(ctx, name))
        return e;
    name.convertCharset(STRtagInternal);
    FVALREF file;
    if (!DATAfileByName(ctx, name, file)) {
        // A class of another kind is named, not nothing.
        libfile* library = DATAthreadLibrary(context);
        int32_t number = 0;
        int kind = 0;
        if (library && !name.isEmpty() && library->findClassByName(name, number, kind, true, true))
            return DATAerrNotFileClass;
        return DATAerrUnknownFile;
    }
    if (!REFisFileClassKind(file.getKind()))
        return DATAerrNotFileClass;
    if (int e = saveState(ctx, context, 160))
        return e;
    DATAsetMainFile(DATAstateOf(context), file);
    setFlag(context, true);
    return 0;
}

int setModes(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (!directCommands && line.command() <= 162)
        return viaFileList(EXECcallOf(ctx), context);
    int mode = line.command() - 161;
    std::vector<str255> names;
    if (int e = lineNames(line, ctx, names))
        return e;
    DATAstate& s = DATAstateOf(context);
    dmtrans* t = DMcurrentTrans();
    if (!t)
        return dmResult(context, DMerrNoBinding);
    for (const str255& n : names) {
        FVALREF f;
        if (!DATAfileByName(ctx, n, f))
            return DATAerrUnknownModeFile;
        if (mode >= 2 && sameFile(f, s.mainFile))
            return DATAerrNotFileClass;
        if (int e = saveState(ctx, context, 161, &f))
            return e;
        if (int r = TRANSsetGroupMode(*t, f.context, f.getKind(), mode, 0))
            return dmResult(context, r);
    }
    setFlag(context, true);
    return 0;
}

int connectedFiles(seqnrec& line, RECREF& ctx, qcontext& context)
{
    DATAstate& s = DATAstateOf(context);
    if (!s.hasMainFile())
        return DATAerrNoMainFile;
    dropKeptSearch(s, s.mainFile);
    if (int e = saveState(ctx, context, 450))
        return e;
    s.connected.clear();
    s.connectedOption2 = 0;
    if (line.command() == MCMDdropConnectedFiles)
        return 0;
    std::vector<str255> names;
    if (int e = lineNames(line, ctx, names))
        return e;
    std::vector<FVALREF> list;
    for (const str255& n : names) {
        FVALREF f;
        if (!DATAfileByName(ctx, n, f))
            return DATAerrUnknownConnected;  // the list stays dropped
        bool twice = false;
        for (const FVALREF& o : list)
            twice = twice || sameFile(o, f);
        if (!twice && list.size() < size_t(DATAmaxConnected))
            list.push_back(f);
    }
    s.connected = std::move(list);
    s.connectedOption2 = line.hasOption(2) ? 1 : 0;
    return 0;
}

// ---- search settings and tests

int searchSettings(seqnrec& line, RECREF& ctx, qcontext& context)
{
    DATAstate& s = DATAstateOf(context);
    if (line.command() == MCMDaddSearchLine && s.search.lines.size() >= size_t(DATAmaxSearchLines))
        return DATAerrTooManyLines;
    if (int e = saveState(ctx, context, 204))
        return e;
    if (line.command() == MCMDclearSearch) {
        s.search.lines.clear();
        return 0;
    }
    DATAsearchLine entry;
    line.readRefA(ctx, entry.ref);
    for (int n = 1; n <= 4; ++n)
        if (line.hasOption(n))
            entry.options |= uint8_t(1 << (n - 1));
    s.search.lines.push_back(entry);
    return 0;
}

int stateTest(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 name;
    if (int e = line.getParamText(ctx, name))
        return e;
    name.convertCharset(STRtagInternal);
    FVALREF file;
    if (name.isEmpty()) {
        file = DATAstateOf(context).mainFile;
        if (file.isNull())
            return DATAerrNoMainFile;
    } else if (!DATAfileByName(ctx, name, file)) {
        return DATAerrUnknownStateFile;
    } else if (!REFisFileClassKind(file.getKind())) {
        setFlag(context, false);
        return 0;
    }
    int state = 0;
    uint32_t count = 0;
    int r = DMbindingState(nullptr, file, state, count);
    if (r)
        return dmResult(context, r);
    setFlag(context, (state & 1) != 0);
    return 0;
}

// 242: the flag tells whether the field's current value is free in its index (no other record
// holds it).
int indexTest(seqnrec& line, RECREF& ctx, qcontext& context)
{
    FVALREF field;
    readField(line, ctx, field);
    if (field.isNull() || !REFisFileClassKind(field.getKind()))
        return DATAerrNotIndexed;
    dmtrans* t = DMcurrentTrans();
    DMholder* holder = nullptr;
    dmbuffer* buffer = nullptr;
    if (!t || DMbinding(*t, fileOf(field), DMaccessRead, holder, buffer) || !buffer ||
        !buffer->findColumnIndex(field.getNumber()))
        return DATAerrNotIndexed;
    setFlag(context, !DMkeyExists(nullptr, fileOf(field), field.getNumber(), true));
    return 0;
}

// 473: one request to the current SQL session; the flag tells whether it was done with a result.
// A text parameter goes as it is written: the SQL layer binds the values of its calculations
// rather than letting them become SQL. A calculation parameter gives its value.
int sqlRequest(seqnrec& line, RECREF& ctx, qcontext& context)
{
    std::string request;
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    line.readParam(0, kind, data, length);
    if (kind == 0 && data && length > 0) {
        handle written;
        line.detokenizeParam(0, ctx, false, written);
        request.assign(reinterpret_cast<const char*>(written.data()), size_t(written.length()));
    } else if (int e = line.appendParamText(ctx, request)) {
        return e;
    }
    const auto& send = EXECserviceTable().data.sqlRequest;
    int r = send ? send(ctx, request) : DATAerrNoSession;
    setFlag(context, r == 0);
    return r == 0 || r == 1 ? 0 : r;
}

int checkedEvaluation(seqnrec& line, RECREF& ctx, qcontext& context)
{
    dmtrans* t = DMcurrentTrans();
    if (t && t->pendingError) {
        setFlag(context, false);
        return DMreportError(27);
    }
    fldval value;
    int e = line.evalParam(0, ctx, value);
    t = DMcurrentTrans();
    if (t && t->pendingError) {
        setFlag(context, false);
        return DMreportError(27);
    }
    setFlag(context, e == 0);
    return 0;
}

}  // namespace

namespace {

// The state found last on this thread: every data command asks for its context's state a few
// times. A state forgotten since (its record may come again at the same address) moves the count.
std::atomic<uint64_t> statesForgotten{0};
struct lastState {
    const qthreadrec* record = nullptr;
    DATAstate* state = nullptr;
    uint64_t forgotten = 0;
};
thread_local lastState lastFound;

}  // namespace

DATAstate& DATAstateOf(qcontext& context)
{
    const uint64_t forgotten = statesForgotten.load(std::memory_order_acquire);
    if (lastFound.state && lastFound.record == &context.record && lastFound.forgotten == forgotten)
        return *lastFound.state;
    std::lock_guard<std::mutex> guard(statesLock);
    auto& slot = states()[&context.record];
    if (!slot)
        slot = std::make_unique<DATAstate>();
    lastFound = {&context.record, slot.get(), forgotten};
    return *slot;
}

void DATAforgetRecord(const qthreadrec* record)
{
    std::lock_guard<std::mutex> guard(statesLock);
    if (states().erase(record))
        statesForgotten.fetch_add(1, std::memory_order_acq_rel);
}

void DATAsetDirectCommands(bool on) { directCommands = on; }
void DATAsetPrepareOverride(bool on) { prepareOverride = on; }

void DATAsetMainFile(DATAstate& s, const FVALREF& file)
{
    if (sameFile(s.mainFile, file))
        return;
    // A helper that makes another file the main file for a while must not cost this one its
    // connected files: a failed find or Clear all files would leave them behind afterwards.
    auto& others = s.otherConnections;
    auto of = [&](const FVALREF& f) {
        return std::find_if(others.begin(), others.end(),
                            [&](const DATAfileConnections& c) { return sameFile(c.file, f); });
    };
    if (!s.mainFile.isNull() && !s.connected.empty()) {
        if (auto it = of(s.mainFile); it != others.end())
            others.erase(it);
        others.push_back({s.mainFile, std::move(s.connected), s.connectedOption2});
    }
    s.connected.clear();
    s.connectedOption2 = 0;
    s.mainFile = file;
    if (auto it = of(file); it != others.end()) {
        s.connected = std::move(it->connected);
        s.connectedOption2 = it->option2;
        others.erase(it);
    }
    // The kept search stays: it names its own file, and a walk whose method edits another file
    // between its steps goes on from its record when its file is the main file again.
}

int DATAsaveUndo(const RECREF& ctx, qcontext& context, int command, std::function<void(qcontext&)> undo)
{
    methodcall* c = EXECcallOf(ctx);
    if (!c || !c->reversible)
        return 0;
    auto s = std::make_unique<snapshot>();
    s->context = &context;
    s->undo = std::move(undo);
    int e = c->addExitAction(DATArestoreState, command, reinterpret_cast<intptr_t>(s.get()), nullptr, 0, false);
    if (e == 0)
        s.release();
    return e;
}

bool DATAnextFile(const DATAstate& s, int& position, FVALREF& out)
{
    if (!s.hasMainFile())
        return false;
    if (position == 0) {
        out = s.mainFile;
    } else if (size_t(position) <= s.connected.size()) {
        out = s.connected[size_t(position) - 1];
    } else {
        return false;
    }
    ++position;
    return true;
}

int DATAclearMainFileRefs(DATAstate& s, methodcall* keep)
{
    int position = 0;
    for (FVALREF f; DATAnextFile(s, position, f);)
        if (int r = clearFile(f, keep))
            return r;
    return 0;
}

SEARCHblock::~SEARCHblock() { lines.clear(); }

int DATAsaveFileState(methodcall& call, const FVALREF& file)
{
    if (!call.reversible)
        return 0;
    auto saved = std::make_unique<fileRecord>();
    saved->file = file;
    DMcurrentAddress(nullptr, file, saved->address);
    int e = call.addExitAction(restoreFileRecord, 0, reinterpret_cast<intptr_t>(saved.get()), nullptr, 0, false);
    if (e == 0)
        saved.release();
    return e;
}

bool CTXupdatePrepared(qcontext& context) { return !DATAstateOf(context).prepared.isNull(); }

int DATArunFind(qcontext& context)
{
    DATAstate& s = DATAstateOf(context);
    const FVALREF column = s.findRef;
    s.findRef = FVALREF();
    if (column.isNull() || !REFisFileClassKind(column.getKind()) || column.getNumber() <= 0)
        return DATAerrNotAFile;
    fldval key;
    DMgetFieldVal(column, 0, 0, key);
    key.makeOwnCopy();
    const FVALREF file = fileOf(column);
    int r = DATAlockWait(context, [&](bool wait) {
        return DMfindByIndex(nullptr, file, DMsearchAtLeast, column.getNumber(), &key,
                             wait             ? DMfindLockWait
                             : s.waitForLocks ? DMfindLock
                                              : 0);
    });
    if (r != DMfound) {
        if (sameFile(file, s.mainFile))
            clearConnected(s);
        if (r == 0 || r == DMerrNoRecord || r == 23)
            forgetFailedFind(file, column, key);
        return r ? r : DMerrNoRecord;
    }
    DMloadConnected(nullptr, file);
    return 0;
}

void DATAcancelFind(qcontext& context) { DATAstateOf(context).findRef = FVALREF(); }

libfile* DATAthreadLibrary(qcontext& context)
{
    void* chosen = context.record.currentLibrary;
    if (chosen && APPlibIsOpen(chosen))
        return static_cast<libfile*>(chosen);
    return APPgetCurrentLibrary();
}

int DATAlockWait(qcontext& context, DATAoperation operation)
{
    const bool wait = DATAstateOf(context).waitForLocks != 0;
    if (!wait || !context.isWorker())
        return operation(wait);
    for (;;) {
        int r = operation(false);
        if (r != DATAerrLocked || !context.head() || QUEUEheadCancelled(context))
            return r;
        // Without a schedule to give the slice to, the worker pauses briefly before it asks again.
        if (!context.giveUpSlice(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool DATAmainFileIsNative(DATAstate& s)
{
    if (!s.hasMainFile() || !REFisFileClassKind(s.mainFile.getKind()))
        return false;
    int flag = 0;
    return DMgetGroupFile(s.mainFile.context, s.mainFile.getKind(), flag) != nullptr;
}
bool DATAdirectCommands() { return directCommands; }

bool DATAfileByName(const RECREF& ctx, const strxxx& name, FVALREF& out)
{
    RECREF where;
    int32_t kind = 0;
    if (name.isEmpty() || !DMfindFileClass(ctx, name, where, kind))
        return false;
    out = FVALREF(kind, 0);
    out.context = where;
    return true;
}

int DATAfileNamesOf(int command)
{
    switch (command) {
    case MCMDreadConnected:
    case MCMDsetMainFile:
    case MCMDtestFileState: return DATAnamesOne;
    case MCMDclearNamedFiles:
    case MCMDsetFileMode0:
    case MCMDsetFileMode1:
    case MCMDsetFileMode2:
    case MCMDsetFileMode3:
    case MCMDsetConnectedFiles:
    case MCMDopenFileVariables:
    case MCMDcloseFileVariables: return DATAnamesList;
    default: return 0;
    }
}

void DATAcontribute()
{
    for (int command : {MCMDfind, MCMDfindFirst, MCMDfindOnCalculation, MCMDnext, MCMDprevious})
        CMDsetHandler(command, DATAfind);
    CMDsetHandler(MCMDdropSearch, dropSearch);
    for (int command : {MCMDprepareForEdit, MCMDprepareForInsert, MCMDprepareForInsertKeeping, MCMDcancelPrepare})
        CMDsetHandler(command, prepare);
    CMDsetHandler(MCMDupdateFiles, update);
    CMDsetHandler(MCMDupdateFilesIfFlag, update);
    CMDsetHandler(MCMDdelete, deleteRecord);
    CMDsetHandler(MCMDdeleteNoAsk, deleteRecord);
    for (int command : {MCMDclearMainFile, MCMDclearAllFiles, MCMDclearLibraryFiles, MCMDclearNamedFiles})
        CMDsetHandler(command, clearCommand);
    CMDsetHandler(MCMDpromptedFind, promptedFind);
    CMDsetHandler(MCMDsingleFileFind, singleFileFind);
    CMDsetHandler(MCMDreadConnected, readConnected);
    CMDsetHandler(MCMDclearRange, clearRange);
    CMDsetHandler(MCMDsetMainFile, setMainFile);
    for (int command : {MCMDsetFileMode0, MCMDsetFileMode1, MCMDsetFileMode2, MCMDsetFileMode3})
        CMDsetHandler(command, setModes);
    CMDsetHandler(MCMDaddSearchLine, searchSettings);
    CMDsetHandler(MCMDclearSearch, searchSettings);
    CMDsetHandler(MCMDtestFileState, stateTest);
    CMDsetHandler(MCMDtestIndexedField, indexTest);
    CMDsetHandler(MCMDcheckedCalculation, checkedEvaluation);
    CMDsetHandler(MCMDsqlRequest, sqlRequest);
    CMDsetHandler(MCMDsetConnectedFiles, connectedFiles);
    CMDsetHandler(MCMDdropConnectedFiles, connectedFiles);
    DATAcontributeFiles();
    EXECcontributeLibraryCommands();
    EXECcontributeClassCommands();
}
