// Library items: see libraryitem.h. The class groups of a library are at the end of the file.
#include "notation/libraryitem.h"

#include <algorithm>

#include "calc/constants.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/texts.h"
#include "datafile/datafile.h"
#include "library/basestart.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/idetable.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/dispatch.h"
#include "notation/errnums.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/prefitems.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "values/fldval.h"

namespace {

// Serves twice in NOTlibraryMayChange: as the number of the text to load and as the error number
// set with that text.
constexpr int textReadOnlyClass = 1551;
constexpr int textLibraryDescription = 2030;
constexpr int textBrowserNeedsAccess = 301;
// Counted in blocks of 512 bytes, and the limit itself is refused: sizeSetting accepts at most
// 65520 blocks, which is 33546240 bytes.
constexpr int largestFileBlocks = 65521;
constexpr int notationItemRefType = 33;
// The item kind of a field style, and the description of adding one.
constexpr int fieldStyleKind = 79;
constexpr int textAddFieldStyle = 1968;

// The child ids handed to the notationitem constructor. They are not in numeric order (15, 12, 31,
// 16), and 0 stands both first and last, so a 0 alone does not mark the end.
uint16_t libraryChildren[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,    10,   11,   13,   14,  15,  12,  31,
                              16,  17,  18,  19,  28,  20,  21,  22,  23,  24,   25,   26,   27,   42,  47,  40,  41,
                              44,  45,  46,  49,  50,  51,  53,  52,  830, 54,   690,  57,   114,  100, 101, 102, 180,
                              181, 103, 105, 321, 320, 117, 108, 109, 110, 111,  112,  115,  116,  125, 113, 118, 119,
                              120, 74,  123, 126, 917, 918, 919, 954, 955, 1041, 1098, 1091, 1143, 0};

// Anything but a clear yes counts as false, so a caller cannot tell a no from a value that is
// neither yes nor no.
bool paramBool(const notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    return v.getBool() == fvbYes;
}

// The column of the library's record that keeps each of the library settings.
int settingSlot(int id)
{
    switch (id) {
    case NOTidLibSetting1: return 40;
    case NOTidLibSetting2: return 41;
    case NOTidLibSetting3: return 42;
    case NOTidLibSetting4: return 49;
    case NOTidLineValue: return 53;
    // The settings table sends just the five ids above to columnSetting. A further id routed there
    // needs its own case here, or it would read and write column 0.
    default: return 0;
    }
}

// The second design setting and the task ownership may change only while no other task owns the library and it is not private.
bool ownerMayChange(tqappfile* library)
{
    if (library->isPrivateToTask() || library->privateLibrary)
        return false;
    // When no current task can be found, NOTcurrentTask gives null and a library that has an owner
    // stays refused.
    return !library->owningTask || library->owningTask == NOTcurrentTask();
}

}  // namespace

// ---- helpers the other item classes share ----------------------------------------------------

void NOTparamText(const notationparams& params, int n, strxxx& out)
{
    // Parameters are counted from 1. The text comes back in the internal character set whatever
    // set it arrived in, and unlike NOTparamName nothing here limits its length.
    fldvalbuf v;
    params.get(n, v);
    v.getChar(out);
    out.convertCharset(STRtagInternal);
}

// A name longer than NOTmaxNameLength is refused, not cut, because a shortened name could match a
// different class. Callers must test the result before they use the text.
bool NOTparamName(const notationparams& params, int n, strxxx& out)
{
    fldvalbuf v;
    params.get(n, v);
    // The value is turned into text first, so that the length test below also works for a
    // parameter that is not text, such as a number.
    v.convToChar(0, false);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    v.getCharData(STRtagInternal, data, length);
    if (length > NOTmaxNameLength) {
        out.set("", STRtagInternal);
        return false;
    }
    v.getChar(out);
    out.convertCharset(STRtagInternal);
    return true;
}

// Collects the parameters from number first to the end. With 5 parameters and first 3 the size is
// 5 - 3 + 1 = 3; with 2 parameters and first 4 it would be -1, which the clamp turns into an empty
// vector.
std::vector<fldval> NOTparamValuesFrom(const notationparams& params, int first)
{
    std::vector<fldval> values(size_t(std::max(0, params.count() - first + 1)));
    for (size_t n = 0; n < values.size(); ++n) {
        params.get(first + int(n), values[n]);
        // Each value gets its own copy, since the vector may be kept longer than the parameter
        // list it was filled from.
        values[n].makeOwnCopy();
    }
    return values;
}

// Passes the parameters on to a constructor in three arrays that share one index: the buffers that
// receive the values, the plain values assigned from them, and the references to the parameters.
// The arrays must stay alive until construct returns, as it is given bare pointers into them.
void NOTconstructWithParams(appinst& instance, const notationparams& params)
{
    const int n = std::max(params.count(), 0);
    std::vector<fldvalbuf> values(static_cast<size_t>(n));
    std::vector<fldval> plain(values.size());
    std::vector<FVALREF> refs(values.size());
    for (int i = 0; i < n; ++i) {
        params.get(i + 1, values[size_t(i)]);
        plain[size_t(i)].assign(values[size_t(i)]);
        params.getRef(i + 1, refs[size_t(i)]);
    }
    fldvalbuf ignored;
    INSTconstructRefs passing(n > 0 ? plain.data() : nullptr, n, refs.data());
    // A call without parameters is marked by a null pointer and INSTnoParameters, not by a count
    // of 0.
    instance.construct(instance.variables, n > 0 ? plain.data() : nullptr, n > 0 ? n : INSTnoParameters, &ignored,
                       false);
}

// Gives null when the task service is not installed, so a caller that compares or stores the
// result must allow for null.
void* NOTcurrentTask()
{
    const LIBservices& s = LIBserviceTable();
    return s.currentTask ? s.currentTask() : nullptr;
}

const RECREF& NOTcallContext(const notationparams& params)
{
    // Static because the function returns a reference: the empty context has to outlive the call.
    // In the other case the reference is good only as long as the caller's context exists.
    static const RECREF none;
    return params.context ? *params.context : none;
}

// Turns a remembered address into a usable library, or null. APPlibIsOpen is asked about the bare
// address before the casts, because dynamic_cast reads the object and must not be given one that
// no longer exists. A library file of another type also gives null.
tqappfile* NOTopenLibrary(const void* object)
{
    if (!object || !APPlibIsOpen(object))
        return nullptr;
    auto* library = dynamic_cast<tqappfile*>(static_cast<libfile*>(const_cast<void*>(object)));
    return library && library->isOpen() ? library : nullptr;
}

// More than a test: for a library with a negative access level it also sets an error that names
// the library. Callers therefore put it behind their cheaper checks, so that a request that fails
// anyway does not raise this error. A null library gives false with no error set.
bool NOTlibraryMayChange(tqappfile* library)
{
    if (!library)
        return false;
    if (library->accessLevel >= 0)
        return true;
    str255 text;
    RESloadString(textReadOnlyClass, text);
    text.concat(library->internalName);
    ERRsetComposed(text, textReadOnlyClass);
    return false;
}

// Accepts 1 to 255 characters, with no digit in front, no control character and none of the listed
// punctuation. "Lib2" and "My Lib" pass while "2Lib" and "Lib.A" fail. The separator comes from
// the locale data, so the same name may pass under one locale and fail under another.
bool NOTisLibraryName(const strxxx& name)
{
    if (name.length() == 0 || name.length() > 255)
        return false;
    const unsigned char* c = name.chars();
    if (c[0] >= '0' && c[0] <= '9')
        return false;
    for (int i = 0; i < name.length(); ++i) {
        unsigned char ch = c[i];
        if (ch < 32 || ch == '$' || ch == '(' || ch == ')' || ch == '[' || ch == ']' || ch == '.' ||
            ch == LOCchars.nameSeparator)
            return false;
    }
    return true;
}

// Any one of three signs is enough: the design task service says so, the current task belongs to
// the design environment, or the calling code is owned by its library. The context may be null;
// then the last sign is simply absent.
bool NOTisIdeCaller(const RECREF* ctx)
{
    const LIBservices& s = LIBserviceTable();
    if (s.isDesignTask && s.isDesignTask())
        return true;
    void* task = NOTcurrentTask();
    if (task && BASEisIdeOwnedTask(task))
        return true;
    libfile* ide = BASEideLibrary();
    return ide && ctx && ctx->owner == ide;
}

namespace {

// The class groups of a library item and the class kind each lists. Kind 10 is a table class,
// 12 a query class: the group of each is the one its name says.
struct classGroup {
    int groupId;
    int kind;
};
// Read in both directions, by NOTclassGroupKind and APPFMTgroupIdOfKind, and the first match wins.
// Group ids and kinds must therefore stay unique, and no kind may be 0, because 0 is the answer
// for an id that is not a class group.
constexpr classGroup classGroups[] = {
    {NOTidFileClasses, LIBkindFile},
    {NOTidWindowClasses, LIBkindWindow},
    {NOTidReportClasses, LIBkindReport},
    {NOTidMenuClasses, LIBkindMenu},
    {NOTidSearchClasses, LIBkindSearch},
    {NOTidClasses, LIBkindAny},
    {NOTidTaskClasses, LIBkindTask},
    {NOTidCodeClasses, LIBkindCode},
    {NOTidToolbarClasses, LIBkindToolbar},
    {NOTidSchemaClasses, LIBkindSchema},
    {NOTidQueryClasses, LIBkindQuery},
    {NOTidObjectClasses, LIBkindObject},
    {NOTidTableClasses, LIBkindTable},
    {NOTidRemoteTaskClasses, LIBkindRemoteTask},
    {NOTidRemoteFormClasses, LIBkindRemoteForm},
};

}  // namespace

int NOTclassGroupKind(int groupId)
{
    for (const classGroup& g : classGroups)
        if (g.groupId == groupId)
            return g.kind;
    // libraryitem::callMethod relies on this 0 to go on to the library's own properties.
    return 0;
}

// The group of a kind's classes lives here beside its inverse.
int APPFMTgroupIdOfKind(int kind)
{
    for (const classGroup& g : classGroups)
        if (g.kind == kind)
            return g.groupId;
    // A kind without a row of its own falls back to the group of all classes.
    return NOTidClasses;
}

// 68 is the id under which ownProperty later looks for this group among an item's ancestors; the
// two must agree.
notationitem* NOTlibrariesGroup() { return NOTnewPlainItem(68, NOTnewItem()); }

// Without a parent the item is hung under a newly made libraries group, so that it still has an
// ancestor to answer with when asked for its group.
notationitem* NOTnewLibraryItem(const RECREF&, tqappfile* library, notationitem* parent, int16_t id)
{
    if (!parent)
        parent = NOTlibrariesGroup();
    return new libraryitem(library, parent, id);
}

// ---- the item --------------------------------------------------------------------------------

libraryitem::libraryitem(tqappfile* library, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(NOTkindLibrary, parent, id, libraryChildren, serialOut), library_(library)
{}

// The item keeps a bare pointer and checks it again at each call, so an item that outlives its
// library answers null here. Members should use this method, and test the result, before they
// touch the library.
tqappfile* libraryitem::library() const { return NOTopenLibrary(library_); }

tqappfile* NOTlibraryOfItem(notationitem* item)
{
    // The order matters: NOTisItem has to approve the pointer before kind() is called on it, and
    // the kind is what permits the static_cast below.
    if (!item || !NOTisItem(item) || item->kind() != NOTkindLibrary)
        return nullptr;
    return static_cast<libraryitem*>(item)->library();
}

// The copy has the same library, id and flags but no parent. The stored pointer is passed on
// unchecked, so an item whose library has closed can still be copied.
notationitem* libraryitem::duplicate(uint32_t* serialOut)
{
    auto* d = new libraryitem(library_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

// Compares the stored pointers and not library(), so neither item needs an open library.
// Differences in parent or id do not count.
bool libraryitem::isSameItem(const RECREF&, notationitem* other)
{
    return other && other->kind() == kind() && static_cast<libraryitem*>(other)->library_ == library_;
}

notationitem* libraryitem::makeChild(const RECREF& ctx, int16_t id)
{
    if (id == NOTidLibPrefs)
        return NOTnewLibPrefsItem(ctx, library_, this, id);
    return notationitem::makeChild(ctx, id);
}

// Answers 1 when the context was set. Answers 2 when the library is no longer open, and then out
// is left as it was.
int libraryitem::contextOf(RECREF& out)
{
    tqappfile* lib = library();
    if (!lib)
        return 2;
    out.init(lib);
    return 1;
}

// Tries three sources in order: the class groups, the properties of the library, then the base
// class. A 0 from ownProperty means "not mine" and leads to the base, so a property that was
// handled but failed must still return 1.
int libraryitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (int kind = NOTclassGroupKind(m1))
        return classGroup(kind, m1, m2, m3, params, result);
    if (m3 == 0 && ownProperty(m1, m2, m3, params, result))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// The properties of the library itself; 0 when the case is not one of them.
int libraryitem::ownProperty(int m1, int m2, int, notationparams& params, fldval& result)
{
    tqappfile* lib = library();
    switch (m1) {
    case NOTidValue:
    case NOTidLib:
        if (m2 != 0)
            return 0;
        // The new item gets no parent from this one, so a plain reference to the library starts
        // again from a fresh libraries group.
        if (lib)
            result.setItemRef(NOTnewLibraryItem(NOTcallContext(params), lib, nullptr, 0), true);
        else
            NOTsetEmptyRef(result);
        return 1;
    case NOTidName:
        // The item of the running method's library keeps its step's id and still is the library.
        if (m2 == 0 && (id() == 0 || id() == NOTidCurrentLibrary)) {
            if (lib)
                result.setChar(lib->internalName, 0);
            else
                result.setEmptyChar(0);
            return 1;
        }
        if (m2 == 2) {
            str255 text;
            NOTgetItemText(textLibraryDescription, text);
            result.setChar(text, 0);
            return 1;
        }
        if (m2 == 10) {
            NOTsetBool(result, true);
            return 1;
        }
        // A read (second id 0) through an item with another id also ends here, which leaves the
        // name of such an item to the base class.
        if (m2 != 9)
            return 0;
        {
            str255 name;
            NOTparamText(params, 1, name);
            bool ok = false;
            if (lib && NOTisLibraryName(name)) {
                // The search decides three cases. If this library already holds the name, the
                // assignment succeeds without a change and without the access test; if another
                // library holds it, it fails; if nobody does, the name is changed, provided the
                // library may change.
                libfile* holder = APPlibFindByName(name, false, nullptr);
                if (holder)
                    ok = holder == lib;
                else if (NOTlibraryMayChange(lib)) {
                    lib->internalName = name;
                    // The browser service is optional, so it is tested before the call here and in
                    // the settings below.
                    if (const auto& refresh = NOTserviceTable().refreshBrowsers)
                        refresh(lib);
                    ok = true;
                }
            }
            NOTsetBool(result, ok);
            return 1;
        }
    case NOTidType:
    case NOTidSubType:
    case NOTidLength:
        if (m2 != 0)
            return 0;
        NOTtypeConstant(m1, notationItemRefType, NOTkindLibrary, 0, result);
        return 1;
    case NOTidGroup:
        if (m2 == 11) {
            NOTsetBool(result, true);
            return 1;
        }
        if (m2 != 0)
            return 0;
        // The group the item was reached through is preferred, and a clone of it is handed out
        // instead of the ancestor itself. An item without such an ancestor gets a new group.
        if (notationitem* group = findAncestor(68, 68)) {
            notationitem* copy = group->clone();
            if (copy)
                result.setItemRef(copy, true);
            else
                NOTsetEmptyRef(result);
        } else
            result.setItemRef(NOTlibrariesGroup(), true);
        return 1;
    default: return settingsProperty(m1, m2, params, result);
    }
}

// ---- flags, figures and settings of the library -------------------------------------------------

namespace {

// Each setting answers the second id for its own id (0 reads, 9 assigns, ...): 1 when handled.
using settingFn = int (*)(notationitem& item, tqappfile* lib, int m1, int m2, notationparams& params, fldval& result);

// Whether a setting can be assigned, when the setting's function does not say it itself.
enum : std::uint8_t {
    assignAsked = 0,        // the function answers second id 10
    assignWithLibrary = 1,  // while the item has a library
    assignAlways = 2,
};

// Works in one direction only: assigning true makes the library private, while assigning false
// answers false and changes nothing, as does assigning true to a library that is already private.
int privateSetting(notationitem&, tqappfile* lib, int, int m2, notationparams& params, fldval& result)
{
    if (m2 == NOTidValue)
        NOTsetBool(result, lib && lib->isPrivateToTask());
    else if (m2 == NOTidAssign) {
        // The conditions run from left to right, so the access error is set only for a request
        // that could otherwise succeed, and makePrivateToTask, which changes the library, comes
        // last. It reports success with 0.
        bool ok = lib && !lib->isPrivateToTask() && paramBool(params, 1) && NOTlibraryMayChange(lib) &&
                  lib->makePrivateToTask() == 0;
        NOTsetBool(result, ok);
    } else
        return 0;
    return 1;
}

// One function serves three flags, chosen by the first id; the pointer is null without a library,
// so reads then give 0 or false and assignments fail.
int designByteSetting(notationitem&, tqappfile* lib, int m1, int m2, notationparams& params, fldval& result)
{
    uint8_t* byte = !lib                     ? nullptr
                    : m1 == NOTidDesignFlag  ? &lib->designByte1
                    : m1 == NOTidShowHidden  ? &lib->showHiddenClasses
                                             : &lib->designByte2;
    if (m2 == NOTidValue) {
        // This flag is answered as the number 1 or 0, the other two as booleans.
        if (m1 == NOTidShowHidden)
            result.setLong(byte && *byte ? 1 : 0);
        else
            NOTsetBool(result, byte && *byte);
    } else if (m2 == NOTidAssign) {
        // Only the second design flag also depends on which task owns the library.
        bool ok = byte && (m1 != NOTidDesignFlag2 || ownerMayChange(lib)) && NOTlibraryMayChange(lib);
        if (ok)
            *byte = paramBool(params, 1) ? 1 : 0;
        NOTsetBool(result, ok);
    } else
        return 0;
    return 1;
}

int pathSetting(notationitem&, tqappfile* lib, int, int m2, notationparams&, fldval& result)
{
    if (m2 == NOTidValue) {
        str255 name;
        if (lib)
            lib->getFileName(name);
        // The type ids below are tested as a range, which relies on NOTidType, NOTidSubType and
        // NOTidLength having neighbouring values in that order.
        result.setChar(name, 0);
    } else if (m2 >= NOTidType && m2 <= NOTidLength)
        NOTtypeConstant(m2, fftChar, 0, 255, result);
    else
        return 0;
    return 1;
}

int accessLevelSetting(notationitem&, tqappfile* lib, int, int m2, notationparams&, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    // Without a library the answer is -1, which lies among the negative levels that
    // NOTlibraryMayChange refuses.
    result.setLong(lib ? lib->accessLevel : -1);
    return 1;
}

int readOnlySetting(notationitem&, tqappfile* lib, int, int m2, notationparams& params, fldval& result)
{
    if (m2 == NOTidValue)
        NOTsetBool(result, lib && lib->readOnly);
    else if (m2 == NOTidAssign) {
        bool want = paramBool(params, 1);
        bool ok = false;
        // Assigning the state the library already has succeeds before the access test, so it sets
        // no error even on a library that may not change.
        if (lib && lib->readOnly == want)
            ok = true;
        else if (lib && NOTlibraryMayChange(lib)) {
            lib->setReadOnly(want);
            // setReadOnly gives no result here, so success is judged by looking again: the library
            // must still be open and have the wanted state.
            ok = lib->isOpen() && lib->readOnly == want;
        }
        NOTsetBool(result, ok);
    } else
        return 0;
    return 1;
}

// The three size figures in bytes; the first one can be assigned to grow the file.
int sizeSetting(notationitem&, tqappfile* lib, int m1, int m2, notationparams& params, fldval& result)
{
    if (m2 == NOTidValue) {
        DMfileStats stats;
        uint32_t classBytes = 0;
        if (lib)
            lib->getFileStatistics(stats, classBytes);
        // The statistics count blocks, so 40 blocks are answered as 20480 bytes. The class byte
        // count is filled by the same call but does not enter the figures.
        uint32_t blocks = m1 == NOTidSize       ? stats.totalBlocks
                          : m1 == NOTidFreeSize ? stats.freeBlocks
                                                : stats.reservedBlocks;
        result.setLong(int32_t(blocks * 512u));
    } else if (m2 == NOTidAssign && m1 == NOTidSize) {
        fldvalbuf v;
        params.get(1, v);
        double bytes = v.getNum();
        bool ok = false;
        // The range is tested on the double before the conversion, because converting a negative
        // or oversized double to an unsigned integer is undefined.
        if (lib && bytes > 0 && bytes < double(largestFileBlocks) * 512.0) {
            // Rounds up to whole blocks: 1024 bytes give 1535 / 512 = 2 blocks, 1025 bytes give
            // 1536 / 512 = 3.
            uint32_t blocks = uint32_t((uint64_t(bytes) + 511u) / 512u);
            DMfileStats stats;
            uint32_t classBytes = 0;
            lib->getFileStatistics(stats, classBytes);
            // The file can only grow; a size equal to or below the present one fails. The limit is
            // tested again because rounding can reach it: 33546241 bytes pass the test above but
            // become 65521 blocks.
            if (blocks > stats.totalBlocks && blocks < uint32_t(largestFileBlocks) && NOTlibraryMayChange(lib))
                ok = lib->ensureFileSize(blocks * 512u) == 0;
        }
        NOTsetBool(result, ok);
    } else
        return 0;
    return 1;
}

int ownerTaskSetting(notationitem&, tqappfile* lib, int, int m2, notationparams&, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    // Task items belong to the method layer.
    const NOTservices& s = NOTserviceTable();
    // A missing library, a library without an owner and an absent task service all lead to the
    // same empty reference.
    notationitem* task = lib && lib->owningTask && s.newTaskItem ? s.newTaskItem(lib->owningTask) : nullptr;
    if (task)
        result.setItemRef(task, true);
    else
        NOTsetEmptyRef(result);
    return 1;
}

int taskOwnedSetting(notationitem&, tqappfile* lib, int, int m2, notationparams& params, fldval& result)
{
    if (m2 == NOTidValue)
        NOTsetBool(result, lib && lib->owningTask);
    else if (m2 == NOTidAssign) {
        bool ok = lib && ownerMayChange(lib) && NOTlibraryMayChange(lib);
        if (ok) {
            // The old owner is remembered so that browsers are refreshed only on a real change. A
            // task that claims a library it already owns gets true without a refresh.
            void* before = lib->owningTask;
            lib->owningTask = paramBool(params, 1) ? NOTcurrentTask() : nullptr;
            if (before != lib->owningTask)
                if (const auto& refresh = NOTserviceTable().refreshBrowsers)
                    refresh(lib);
        }
        NOTsetBool(result, ok);
    } else
        return 0;
    return 1;
}

int fieldStylesSetting(notationitem& item, tqappfile* lib, int, int m2, notationparams& params, fldval& result)
{
    // The field style table belongs to the field layer, which answers the group's members.
    if (m2 == NOTidValue) {
        notationitem* group =
            NOTnewPlainItem(NOTidFieldStyles, NOTnewLibraryItem(NOTcallContext(params), lib, nullptr, 0));
        result.setItemRef(group, true);
        return 1;
    }
    // The service is asked first, and only what it leaves unanswered goes on to the common
    // properties. Without the service, those alone describe the group.
    if (const auto& members = NOTserviceTable().fieldStylesGroup; members && members(lib, m2, 0, params, result))
        return 1;
    const bool adding = m2 == NOTidAdd;
    return NOTgetCommonProperty(&item, fieldStyleKind, 0x101, adding ? 1 : 0, adding ? textAddFieldStyle : 0,
                                NOTidFieldStyles, m2, 0, params, result);
}

// The settings kept in columns of the library's record.
int columnSetting(notationitem&, tqappfile* lib, int m1, int m2, notationparams& params, fldval& result)
{
    int slot = settingSlot(m1);
    if (m2 == NOTidValue) {
        if (!lib) {
            result.setEmptyChar(0);
            return 1;
        }
        lib->readLibraryColumn(slot, result);
        if (result.type() == fftDate)
            result.conv(fftDate, 7);
        return 1;
    }
    if (m2 == NOTidAssign) {
        fldvalbuf v;
        params.get(1, v);
        // writeLibraryColumn is reached only after the access test and reports success with 0, so
        // a failed write gives false to the caller.
        bool ok = lib && NOTlibraryMayChange(lib) && lib->writeLibraryColumn(slot, v, true) == 0;
        NOTsetBool(result, ok);
        return 1;
    }
    // Settings 1 to 3 never ask here, because their table rows are marked assignAlways. This one
    // depends on how the call was made.
    if (m2 == NOTidCanAssign && m1 == NOTidLibSetting4) {
        NOTsetBool(result, params.internal == 0);
        return 1;
    }
    // Whether the line value can be assigned depends on its present content, so the column is read
    // first; without a library an empty text stands in for it.
    if (m2 == NOTidCanAssign && m1 == NOTidLineValue) {
        fldvalbuf current;
        if (lib)
            lib->readLibraryColumn(slot, current);
        else
            current.setEmptyChar(0);
        NOTsetBool(result, APPFMTcanAssignLineValue(false, current));
        return 1;
    }
    return 0;
}

int browseSetting(notationitem&, tqappfile* lib, int, int m2, notationparams& params, fldval& result)
{
    // Acts only when called with a parameter list; a plain mention returns 0 and passes to the
    // base class. normaliseSetting keeps the same rule, so that inspecting the property does not
    // set off the action.
    if (m2 != NOTidValue || !params.hasParams())
        return 0;
    // The class browser is the design environment's; without it only the access test runs.
    bool ok = lib != nullptr;
    // Stricter than NOTlibraryMayChange: the level must be exactly 0, so a positive level fails
    // here although such a library may be changed.
    if (ok && lib->accessLevel != 0) {
        // A true first parameter keeps the error message from being shown; the result is false
        // either way.
        if (!paramBool(params, 1))
            if (const auto& show = LIBserviceTable().showError)
                show(textBrowserNeedsAccess);
        ok = false;
    }
    if (ok)
        if (const auto& refresh = NOTserviceTable().refreshBrowsers)
            refresh(lib);
    NOTsetBool(result, ok);
    return 1;
}

int normaliseSetting(notationitem&, tqappfile* lib, int, int m2, notationparams& params, fldval& result)
{
    if (m2 != NOTidValue || !params.hasParams())
        return 0;
    // The access test has to come first, since normaliseLibraryColumns acts on the library itself.
    NOTsetBool(result, lib && NOTlibraryMayChange(lib) && lib->normaliseLibraryColumns() == 0);
    return 1;
}

// The third entry says who answers whether the setting can be assigned. Rows without it count as
// assignAsked, so their function gets the question; where that function returns 0, as pathSetting
// does, the base class answers.
const NOTidRow<settingFn> librarySettings[] = {
    {NOTidIsPrivate, privateSetting, assignWithLibrary},
    {NOTidDesignFlag, designByteSetting, assignWithLibrary},
    {NOTidShowHidden, designByteSetting, assignAlways},
    {NOTidDesignFlag2, designByteSetting, assignAlways},
    {NOTidPathName, pathSetting},
    {NOTidAccessLevel, accessLevelSetting},
    {NOTidReadOnly, readOnlySetting, assignAlways},
    {NOTidSize, sizeSetting, assignAlways},
    {NOTidFreeSize, sizeSetting},
    {NOTidReservedSize, sizeSetting},
    {NOTidOwnerTask, ownerTaskSetting},
    {NOTidTaskOwned, taskOwnedSetting, assignAlways},
    {NOTidFieldStyles, fieldStylesSetting},
    {NOTidLibSetting1, columnSetting, assignAlways},
    {NOTidLibSetting2, columnSetting, assignAlways},
    {NOTidLibSetting3, columnSetting, assignAlways},
    {NOTidLibSetting4, columnSetting},
    {NOTidLineValue, columnSetting},
    {NOTidBrowse, browseSetting},
    {NOTidNormalise, normaliseSetting},
};

}  // namespace

int libraryitem::settingsProperty(int m1, int m2, notationparams& params, fldval& result)
{
    const NOTidRow<settingFn>* row = NOTfindRow(librarySettings, m1);
    if (!row)
        return 0;
    tqappfile* lib = library();
    // Marked rows are answered here and their functions never see the question. assignAlways gives
    // true even when the item has no open library, so a true does not promise that an assignment
    // will succeed.
    if (m2 == NOTidCanAssign && row->facts != assignAsked) {
        NOTsetBool(result, row->facts == assignAlways || lib != nullptr);
        return 1;
    }
    return row->handler(*this, lib, m1, m2, params, result);
}
// ---- the class groups ---------------------------------------------------------------------------

namespace {

// Group kind 21 takes every kind that APPFMTisValidKind accepts; any other group takes just its
// own.
bool kindMatches(int groupKind, int kind) { return groupKind == 21 ? APPFMTisValidKind(kind) : kind == groupKind; }

// The class of a class item given as parameter 1 when it is one of the library's.
bool classOfParameter(const notationparams& params, tqappfile* lib, int32_t& number)
{
    fldvalbuf v;
    params.getItem(1, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    if (!it || !NOTisItem(it) || it->kind() != NOTkindClass)
        return false;
    auto* cls = static_cast<APPFMTclassItem*>(it);
    // A class of another library is refused, because its number would point to an unrelated class
    // in this one. On failure number keeps the value the caller gave it.
    if (cls->ref().library != lib)
        return false;
    number = cls->ref().number;
    return true;
}

}  // namespace

// Answers the members that need real classes itself, and only with an open library and a third id
// of 0. The rest, such as descriptions, goes to NOTgetCommonProperty at the end.
int libraryitem::classGroup(int kind, int groupId, int m2, int m3, notationparams& params, fldval& result)
{
    tqappfile* lib = library();
    bool all = groupId == NOTidClasses;
    // 44 to 46 are adding and the two insertions. This is answered before the library is needed,
    // so it also works when none is open.
    if (m3 == 11 && m2 >= 44 && m2 <= 46) {
        NOTsetBool(result, m2 == 44);
        return 1;
    }
    const RECREF& ctx = NOTcallContext(params);
    // The filter of the class lists: everything from the library's own code; from another
    // library's code the classes that are not hidden, and the hidden ones too when the calling
    // library says so. (A filter that passed nothing to other libraries unless asked would make
    // every class of another library unreachable by name.)
    tqappfile* caller = NOTopenLibrary(ctx.owner);
    bool showAll = (lib && ctx.owner == lib) || (caller && caller->showHiddenClasses);
    bool showHidden = true;
    // Builds the class item under a copy of the group the call came through, which keeps its chain
    // of parents. If the calling item has no such ancestor, a new group under a new library item
    // takes its place.
    auto classItem = [&](int32_t number, int classKind, bool byValue) {
        notationitem* group = params.item ? params.item->findAncestor(groupId, groupId) : nullptr;
        notationitem* base = group ? group->clone() : nullptr;
        if (!base)
            base = NOTnewPlainItem(int16_t(groupId), NOTnewLibraryItem(ctx, lib, nullptr, 0));
        notationitem* item = APPFMTnewClassItem(ctx, lib, number, classKind, base, 0);
        item->setByValue(byValue);
        result.setItemRef(item, true);
    };
    if (lib && m3 == 0) {
        switch (m2) {
        case NOTidValue:
            result.setItemRef(NOTnewPlainItem(int16_t(groupId), NOTnewLibraryItem(ctx, lib, nullptr, 0)), true);
            return 1;
        case NOTidFindName: {
            str255 name;
            const bool fits = NOTparamName(params, 1, name);
            int32_t number = 0;
            int found = 0;
            // The order is needed: findClassByName fills in number and found, which kindMatches
            // and classItem then read. A class of that name but of another kind gives an empty
            // reference, as does a name that is too long.
            if (fits && name.length() && lib->findClassByName(name, number, found, showHidden, showAll) &&
                kindMatches(kind, found))
                classItem(number, found, false);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidMember: {
            fldvalbuf v;
            params.get(1, v);
            int32_t number = v.getLong();
            // The kind is asked only for a positive number that exists; otherwise found stays 0
            // and the answer is an empty reference.
            int found = number > 0 && lib->classExists(number) ? lib->getClassKind(number) : 0;
            if (found && kindMatches(kind, found))
                classItem(number, found, true);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidFirst:
        case NOTidNext: {
            int32_t number = 0;
            // Both members share the search below. The first class is sought from number 0, the
            // next one from the number of the class given as parameter, which must belong to this
            // library.
            if (m2 == 47 && !classOfParameter(params, lib, number)) {
                NOTsetEmptyRef(result);
                return 1;
            }
            str255 name;
            int found = 0;
            bool more = false;
            if (all) {
                // The body is empty because the condition does the work: each nextClass call moves
                // number on, and classes whose kind does not match are passed over until one fits
                // or none is left.
                while ((more = lib->nextClass(number, name, found, showHidden, showAll)) && !kindMatches(kind, found)) {
                }
            } else {
                more = lib->nextClassOfKind(number, kind, name, showHidden, showAll);
                // nextClassOfKind already filters by kind and returns none, so it is filled in for
                // classItem.
                found = kind;
            }
            if (more)
                classItem(number, found, false);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidAdd:
        case NOTidInsertBefore:
        case NOTidInsertAfter: {
            // Finds where the name stands. Adding takes it from parameter 1, an insertion from
            // parameter 2. In the group of all classes the kind comes before it, so there adding
            // reads kind 1 and name 2, an insertion kind 2 and name 3.
            int first = m2 == 44 ? 1 : 2;
            int newKind = kind;
            if (all) {
                fldvalbuf k;
                params.get(first, k);
                bool ok = false;
                int constant = k.getConst(14, 29, ok);
                // The kind may be given as a constant or as a plain number. A value that is no
                // valid kind becomes 0, which stops the creation below.
                int32_t value = ok ? CALCconstValue(constant) : k.getLong();
                newKind = APPFMTisValidKind(int(value)) ? int(value) : 0;
                ++first;
            }
            str255 name;
            const bool fits = NOTparamName(params, first, name);
            CLASSREF made;
            // The access test comes after the checks of name and kind, so a bad parameter does not
            // set its error. The kind is added to the action number, and made must name a library
            // before its class number is used.
            if (fits && newKind && name.length() && NOTlibraryMayChange(lib) &&
                NOTclassAction(NOTactionCreate + newKind, lib, 0, &name, newKind, false, &made) == 0 && made.library)
                classItem(made.number, newKind, false);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidRemove: {
            int32_t number = 0;
            // classOfParameter must run first, as it supplies the number of the class to delete.
            bool ok = classOfParameter(params, lib, number) &&
                      NOTclassAction(NOTactionDelete, lib, number, nullptr, 0, false, nullptr) == 0;
            NOTsetBool(result, ok);
            return 1;
        }
        default: break;
        }
    }
    // Picks the description text, with 0 for none. An insertion (45) in the query group gives
    // 1902, and the same id in the group of all classes gives 1930.
    int description = !all && m2 >= 44 && m2 <= 46  ? 1902
                      : !all && m2 == 49            ? 1903
                      : all && m2 >= 44 && m2 <= 46 ? 1930
                                                    : 0;
    return NOTgetCommonProperty(this, NOTkindClass, all ? 0x302 : 0x101, 0, description, groupId, m2, m3, params,
                                result);
}
