// The service operations on the classes of a library and on class lists, and the answers of the
// operations whose tool is not here. See designsvc.h and designsvcops.h.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/constants.h"
#include "calc/valueref.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/webservices.h"
#include "notation/classicons.h"
#include "notation/classitem.h"
#include "notation/designcalls.h"
#include "notation/designitem.h"
#include "notation/designsvc.h"
#include "notation/designsvcops.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "notation/services.h"
#include "platform/msgbox.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Class list columns.
enum : int {
    // NOTclassListAddRow fills these by number. Columns 1, 9 and 14 have no name here and it does
    // not write them itself; the icon columns are left to NOTsetClassRowIcons.
    colName = 2, colKind = 3, colSuperclass = 4, colDescription = 5, colCreated = 6, colChanged = 7,
    colRecordSize = 8, colStamp = 10, colClass = 11, colKindConstant = 12, colNumber = 13, colHidden = 15,
};
// Class kind constants: their values are the kinds.
constexpr int kindConstFirst = 14, kindConstLast = 29;
// The number of the library's own record in the class table. It is listed like a class, but
// NOTclassListAddRow takes its flags as 0 and gives its row no class item.
constexpr int32_t libraryRecordNumber = 256;
constexpr int32_t flagListedSpecially = 1 << 11;
constexpr int groupPlacementSettings = 1, keyDontAskRename = 1003;
constexpr int32_t commandReportDesign = 8004;
// Class actions beyond the class item's own.
constexpr int NOTactionRenameWithReferences = 71;
constexpr int NOTactionShowClass = 67;

// A column beyond the list's last is skipped without an error, so a caller may pass a list with
// fewer columns and still get those it has.
void put(qlist& list, int32_t row, int column, fldval& value)
{
    if (column <= list.colCount())
        list.putColVal(row, column, value, true);
}

// The value is made a copy of its own before it is stored, because callers go on to fill the same
// text buffer for the next column.
void putText(qlist& list, int32_t row, int column, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 0);
    v.makeOwnCopy();
    put(list, row, column, v);
}

void putLong(qlist& list, int32_t row, int column, int32_t n)
{
    fldvalbuf v;
    v.setLong(n);
    put(list, row, column, v);
}

// The superclass: its class name when it lies in the same library, else the text stored for it.
void superclassText(tqappfile& library, int32_t number, strxxx& out)
{
    // The text is emptied before the lookup: NOTclassListAddRow passes the buffer that has just
    // held the class's own name, and a class without a superclass would otherwise show that name
    // as its superclass.
    libfile* superLibrary = nullptr;
    int32_t superclass = 0;
    str255 stored;
    out.set("", 0, STRtagInternal);
    if (!library.getSuperclass(number, superLibrary, superclass, &stored))
        return;
    // A superclass number counts only together with its library. When the class lies in another
    // library, or the number is 0, the stored text is what remains to show.
    if (superLibrary == &library && superclass)
        library.getClassName(superclass, out);
    else
        out = stored;
}

// A kind with a constant gives its name in column 3 and the constant in column 12. A kind without
// one leaves column 3 alone and puts the plain number in column 12.
void kindColumns(qlist& list, int32_t row, int kind)
{
    int16_t constant = 0;
    fldvalbuf v;
    if (CALCfindConstByValue(kindConstFirst, kindConstLast, kind, constant)) {
        str255 name;
        CALCgetConstName(constant, name);
        putText(list, row, colKind, name);
        v.setConst(constant);
    } else {
        v.setLong(kind);
    }
    put(list, row, colKindConstant, v);
}

// The rows a class list operation adds or reads: the list of parameter n, by reference.
struct listParam {
    FVALREF ref;
    fldvalbuf holder;
    // Null when the parameter gives no list, so each operation tests it before use. The pointer is
    // obtained through ref and holder, which therefore have to live as long as it is used.
    qlist* list = nullptr;
    const notationparams& params;
    int n;
    listParam(const notationparams& p, int number) : params(p), n(number) { list = NOTparamListRef(p, number, ref, holder); }
    // Puts the holder back into parameter n. Operations that add or change rows call it after
    // their last change, and only when there is a list.
    void writeBack() { NOTputParam(params, n, holder); }
};

// Every class of the library in class table order that the filter lets through; the number of
// rows added.
int32_t listClasses(tqappfile& library, qlist& list, uint32_t filter)
{
    // The number is the cursor of nextClass as well as its answer: it starts at 0 and must not be
    // changed inside the loop. NOTclassListAddRow answers true for a class that got no row, hence
    // the negation in the count.
    int32_t added = 0, number = 0;
    str255 name;
    int kind = 0;
    while (library.nextClass(number, name, kind, true, true)) {
        int32_t row = 0;
        if (!NOTclassListAddRow(list, CLASSREF{&library, number}, row, filter, true))
            ++added;
    }
    return added;
}

// Hides the listed classes after asking; false when a No answer stopped.
bool hideClasses(qlist& list)
{
    // An empty list counts as done, without a question.
    if (list.rowCount() == 0)
        return true;
    str255 none;
    if (!WNDmessageBox(WNDboxNoYes, none, NOTtextHideClasses, none, 0, 0, 0))
        return false;
    for (int32_t row = 1; row <= list.rowCount(); ++row) {
        fldvalbuf cell;
        list.getColVal(row, colClass, fftItemRef, 0, cell);
        // The unique_ptr owns the item taken from the cell and frees it at the end of each turn.
        // Rows whose cell holds no item, or an item other than a class, are passed over.
        std::unique_ptr<notationitem> item(cell.type() == fftItemRef ? cell.getItemRef(true, true) : nullptr);
        if (!item || item->kind() != NOTkindClass)
            continue;
        const CLASSREF cls = static_cast<APPFMTclassItem*>(item.get())->ref();
        // A list can outlive its classes, so the reference is checked before flags or kind are
        // read through it.
        if (!CLASSREF::exists(cls))
            continue;
        if (cls.number == libraryRecordNumber) {
            if (!WNDmessageBox(WNDboxNoYes, none, NOTtextHideSettings, none, 0, 0, 0))
                return false;
            continue;
        }
        // A class already hidden is skipped, so running the operation again on the same list
        // causes no errors for it.
        if (cls.library->getClassFlags(cls.number) & LIBflagHidden)
            continue;
        const int error = NOTclassAction(NOTactionHide, cls.library, cls.number, nullptr,
                                         cls.library->getClassKind(cls.number), false, nullptr);
        // A failure does not end the run by itself: the user is asked, and Yes goes on with the
        // next row. No stops and answers false, but classes hidden up to then stay hidden. Errors
        // up to 99 are shown without a reason; above 99 the number is also looked up as a text and
        // added after "//".
        if (error) {
            str255 name, message, reason;
            cls.library->getClassName(cls.number, name);
            RESloadString(NOTtextHideFailed, message);
            message.insertstr(name);
            if (error > 99 && RESloadString(error, reason) > 0) {
                message.concat(str255("//", STRtagNeutral));
                message.concat(reason);
            }
            if (!WNDmessageBox(WNDboxNoYes, none, 0, message, 0, 0, 0))
                return false;
        }
    }
    return true;
}

// Whether classes of the kind can be subclassed, and whether a class can be printed.
bool kindAllowsSubclass(int kind)
{
    // The kinds named here are the exceptions; a kind not listed, even an unknown one, is taken to
    // allow subclasses.
    switch (kind) {
    case LIBkindFile:
    case LIBkindSearch:
    case LIBkindCode:
    case LIBkindSchema:
    case LIBkindQuery:
    case LIBkindSystemTable:
    case LIBkindFolder: return false;
    default: return true;
    }
}

void addRecentLibrary(tqappfile& library)
{
    str255 path, name;
    library.getFileName(path);
    // Walks back from the end to the last separator of either style. For "/a/b.lbs", 8 characters
    // long, it stops at start 3 and the name is the 5 characters "b.lbs". A path without a
    // separator is used whole as the name.
    const unsigned char* c = path.chars();
    int start = path.length();
    while (start > 0 && c[start - 1] != '/' && c[start - 1] != '\\')
        --start;
    name.set(c + start, path.length() - start, path.tag());
    const CFGrecentList& r = CFGrecentLibraries;
    CFGrecentAdd(name, path, r.group, r.firstPathKey, r.firstNameKey, r.firstCommand, r.endCommand);
}

// Removes the recent-library entry whose second name is the text (case ignored), without asking.
void removeRecentLibrary(const notationparams& params)
{
    str255 wanted;
    NOTparamText(params, 3, wanted);
    const CFGrecentList& r = CFGrecentLibraries;
    // The end command is one past the last, so the difference is the number of slots, and the
    // settings keys run in step with it from the two first keys.
    const int count = r.endCommand - r.firstCommand;
    for (int k = 0; k < count; ++k) {
        str255 name;
        CFGgetText(r.group, r.firstNameKey + k, name, str255("", STRtagInternal));
        // Blank slots are passed over, so an empty text removes nothing.
        if (name.length() == 0 || name.compare(wanted, true) != 0)
            continue;
        // Closes the gap by moving each later entry down one slot, path and name together so that
        // the pairs stay matched. With 5 slots and a match at k = 2, slots 2 and 3 take the
        // entries of 3 and 4, and slot 4 is written blank. Only the first match is removed.
        for (int j = k; j < count; ++j) {
            str255 path, second;
            if (j + 1 < count) {
                CFGgetText(r.group, r.firstPathKey + j + 1, path, str255("", STRtagInternal));
                CFGgetText(r.group, r.firstNameKey + j + 1, second, str255("", STRtagInternal));
            }
            CFGsetText(r.group, r.firstPathKey + j, path);
            CFGsetText(r.group, r.firstNameKey + j, second);
        }
        CFGsave();
        return;
    }
}

// True means the operation belongs here, whether or not it could do anything; false lets
// NOTdesignClassOp try classOp next. The library may be null, so each case tests it before use.
bool libraryOp(int32_t op, notationparams& params, fldval& result)
{
    tqappfile* library = NOTparamLibrary(params, 3);
    switch (op) {
    case 5:
        // A copy through the save dialog needs a file chosen; otherwise the changed classes are
        // written back.
        if (library && NOTparamLong(params, 4) != 1)
            library->saveChangedClasses();
        result.setLong(1);
        return true;
    case 9:
        if (library)
            library->makePrivateToTask();
        result.setLong(1);
        return true;
    case 14: {
        // A trial of whether work on the library can begin: it is begun and ended at once. Only a
        // successful begin is ended, and without a library the answer is 1.
        bool could = true;
        if (library) {
            could = library->beginWork() == 0;
            if (could)
                library->endWork(false);
        }
        result.setLong(could ? 1 : 0);
        return true;
    }
    case 17: {
        listParam list(params, 4);
        // Without a library or a list the count is 0, and parameter 6 still receives it, so the
        // caller never reads an old count.
        const int32_t added = library && list.list ? listClasses(*library, *list.list, uint32_t(NOTparamLong(params, 5))) : 0;
        if (list.list)
            list.writeBack();
        fldvalbuf count;
        count.setLong(added);
        NOTputParam(params, 6, count);
        result.setLong(1);
        return true;
    }
    case 18: {
        const auto& open = NOTserviceTable().openLibraryBrowser;
        // The message covers both a browser service that is not set and one that answers with an
        // error. The result is 0 in every case, so it does not tell whether the browser opened.
        if (library && (!open || open(library) != 0))
            MSGokTextIcon(NOTtextCannotShowLibrary, MSGiconStop);
        result.setLong(0);
        return true;
    }
    case 22:
        if (library)
            addRecentLibrary(*library);
        return true;
    case 23: removeRecentLibrary(params); return true;
    default: return false;
    }
}

// The text of a number with a class's name for its "$", and the error's own text after it.
void namedText(int text, const CLASSREF& cls, int error, str255& out)
{
    str255 name;
    cls.library->getClassName(cls.number, name);
    RESloadString(text, out);
    out.insertstr(name);
    str255 reason;
    // Only errors above 99 have their text added; smaller ones leave the message with the class
    // name alone.
    if (error > 99) {
        ERRgetText(error, nullptr, reason);
        out.concat(str255("//", STRtagNeutral));
        out.concat(reason);
    }
}

int classAction(int action, const CLASSREF& cls, const strxxx* text)
{
    return NOTclassAction(action, cls.library, cls.number, text, cls.library->getClassKind(cls.number), false, nullptr);
}

// Renames the class after asking (unless told not to ask, or the setting says so): the first
// answer renames its references too. Parameter 3 then names the class again.
void renameClass(notationparams& params, const CLASSREF& cls, fldval& result)
{
    str255 name;
    NOTparamText(params, 4, name);
    // The plain rename is the default. It stands when the question is not asked and also when it
    // is answered No: that answer declines only the change of references, not the rename.
    int action = NOTactionRename;
    int32_t dontAsk = 0;
    CFGget(groupPlacementSettings, keyDontAskRename, dontAsk, 0);
    // No question for an empty name, for 1 in parameter 5, or once the setting is stored.
    if (name.length() > 0 && NOTparamLong(params, 5) != 1 && dontAsk == 0) {
        const NOTservices& s = NOTserviceTable();
        bool tick = false;
        if (s.confirm) {
            if (s.confirm(NOTtextRenameClass, 0, tick) == 1)
                action = NOTactionRenameWithReferences;
        } else {
            str255 question, none;
            namedText(NOTtextRenameClass, cls, 0, question);
            if (WNDmessageBox(WNDboxNoYes, none, 0, question, 0, 0, 0))
                action = NOTactionRenameWithReferences;
        }
        // Only the confirm service can set the tick. It is saved whichever answer was given, and
        // later renames then go through unasked as plain ones.
        if (tick) {
            CFGsetValue(groupPlacementSettings, keyDontAskRename, 1);
            CFGsave();
        }
    }
    const bool done = name.length() > 0 && classAction(action, cls, &name) == 0;
    // An empty name renames nothing and answers 0, but still gives parameter 3 a new item for the
    // class. After a failed rename parameter 3 is left as it was.
    if (name.length() == 0 || done) {
        RECREF ctx;
        ctx.init(cls.library);
        fldvalbuf item;
        item.setItemRef(APPFMTnewClassItem(ctx, cls.library, cls.number, cls.library->getClassKind(cls.number), nullptr, 0),
                        true);
        NOTputParam(params, 3, item);
    }
    result.setLong(done ? 1 : 0);
}

// Called by classOp only once the class was found, so the library is used here without a test.
bool actionOp(int32_t op, notationparams& params, const CLASSREF& cls, fldval& result)
{
    switch (op) {
    case 6:
        if (NOTparamLong(params, 4) != 1)
            classAction(NOTactionShowClass, cls, nullptr);
        else if (const auto& tree = NOTserviceTable().showClassTree)
            tree(cls);
        result.setLong(1);
        return true;
    case 19: renameClass(params, cls, result); return true;
    case 44: {
        // For a report the design command is queued before the class is run.
        if (cls.library->getClassKind(cls.number) == LIBkindReport)
            NOTqueueCommand(commandReportDesign, nullptr, 0, true);
        // Errors from 1 to 99 are not shown, and the result is 1 in any case.
        if (int error = classAction(NOTactionRun, cls, nullptr); error > 99)
            MSGokTextIcon(error, MSGiconStop);
        result.setLong(1);
        return true;
    }
    case 45: {
        const int error = classAction(NOTactionDelete, cls, nullptr);
        // 1 means deleted, or not deleted but the user answered Yes to the failure question. A
        // caller must not take it as proof that the class is gone.
        bool answer = error == 0;
        if (error) {
            str255 question, none;
            namedText(NOTtextDeleteFailed, cls, error, question);
            answer = WNDmessageBox(WNDboxNoYes, none, 0, question, 0, 0, 0);
        }
        result.setLong(answer ? 1 : 0);
        return true;
    }
    case 56: {
        int kind = cls.library->getClassKind(cls.number);
        result.setLong(NOTclassIcon(cls.library, cls.number, kind));
        return true;
    }
    default: return false;
    }
}

// A class name made unique among the library's classes; a null character when none was found.
void uniqueName(notationparams& params, fldval& result)
{
    tqappfile* library = NOTparamLibrary(params, 3);
    str255 name;
    NOTparamText(params, 4, name);
    const auto& unique = NOTserviceTable().uniqueClassName;
    // The service works on the name in place, so the result is taken from the same buffer. It is
    // copied because the buffer ends with this function.
    if (library && unique && unique(name, library, NOTparamLong(params, 5) != 0)) {
        result.setChar(name, 0);
        result.makeOwnCopy();
    } else {
        result.setNull(fftChar, 0);
    }
}

// Windows, menus, tasks and toolbars have instances to close.
bool kindHasInstances(const CLASSREF& cls)
{
    const int kind = cls.library->getClassKind(cls.number);
    return kind == LIBkindWindow || kind == LIBkindMenu || kind == LIBkindTask || kind == LIBkindToolbar;
}

// Whether the class has open instances.
bool CBROWSEclassInUse(const CLASSREF& cls)
{
    // A null cursor starts at the first instance, and finding one is enough. The kind is tested
    // first, so other kinds are not searched at all.
    appinst* cursor = nullptr;
    return kindHasInstances(cls) && INSTnextInstance(cursor, cls, false);
}

void CBROWSEcloseInstances(const CLASSREF& cls)
{
    if (kindHasInstances(cls))
        INSTcloseClass(cls, true, true);
}

// The class browser option (shared with the class browsers, which show it again).
void CBROWSEsetOption(bool on)
{
    // The option is stored before the refresh, since the browsers read it when they show
    // themselves again. The null argument names no single library, unlike the refresh after
    // operation 51.
    NOTdesignState().browserOption = on;
    if (const auto& refresh = NOTserviceTable().refreshBrowsers)
        refresh(nullptr);
}

bool classOp(int32_t op, notationparams& params, fldval& result)
{
    CLASSREF cls;
    // Parameter 3 is resolved before the operation is looked at. When it names no class,
    // operations 10, 11, 51 and 69 leave the result as the caller gave it, while the others set a
    // fixed answer.
    const bool found = NOTparamClass(params, 3, cls);
    switch (op) {
    case 10:
        if (found)
            result.setLong(kindAllowsSubclass(cls.library->getClassKind(cls.number)) ? 1 : 0);
        return true;
    case 11:
        if (found)
            result.setLong(FMTisPrintable(cls) ? 1 : 0);
        return true;
    case 51:
        if (!found)
            return true;
        // With 1 in parameter 4 this only asks. Otherwise it adds flag bit 5, keeping the other
        // flags, and refreshes the library's browsers; a class that shows no sign is left alone
        // and so is the result.
        if (NOTparamLong(params, 4) == 1) {
            result.setLong(CLASSREF::showsProtectedSign(cls) ? 1 : 0);
        } else if (CLASSREF::showsProtectedSign(cls)) {
            cls.library->setClassFlags(cls.number, cls.library->getClassFlags(cls.number) | (1 << 5));
            if (const auto& refresh = NOTserviceTable().refreshBrowsers)
                refresh(cls.library);
            result.setLong(1);
        }
        return true;
    case 69: {
        // The icon columns of a row of a class list; the answer is left as it was.
        listParam list(params, 4);
        const int32_t row = NOTparamLong(params, 5);
        // Rows count from 1; a row outside the list is ignored.
        if (found && list.list && row >= 1 && row <= list.list->rowCount()) {
            NOTsetClassRowIcons(cls.library, cls.number, cls.library->getClassKind(cls.number), *list.list, row);
            list.writeBack();
        }
        return true;
    }
    case 53: {
        listParam list(params, 4);
        if (found && list.list) {
            int32_t row = 0;
            // Adds the class whatever its kind or flags, since the filter is switched off.
            NOTclassListAddRow(*list.list, cls, row, 0, false);
            list.writeBack();
        }
        result.setLong(1);
        return true;
    }
    case 6:
    case 19:
    case 44:
    case 45:
    case 56:
        if (!found) {
            // Without a class, showing and running still answer 1, while renaming, deleting and
            // the icon answer 0.
            if (op == 6 || op == 44)
                result.setLong(1);
            else if (op == 45 || op == 19 || op == 56)
                result.setLong(0);
            return true;
        }
        return actionOp(op, params, cls, result);
    case 140: result.setLong(found && CBROWSEclassInUse(cls) ? 1 : 0); return true;
    case 141:
        if (found)
            CBROWSEcloseInstances(cls);
        result.setLong(1);
        return true;
    case 132:
    case 133:
        if (found)
            WSrefreshClass(WSlistOf(*cls.library), cls.number, op == 132);
        result.setLong(1);
        return true;
    default: return false;
    }
}

}  // namespace

bool FMTisPrintable(const CLASSREF& cls)
{
    // Existence comes first, because the flags and the kind are read through the library pointer.
    if (!CLASSREF::exists(cls) || (cls.library->getClassFlags(cls.number) & LIBflagHidden))
        return false;
    const int kind = cls.library->getClassKind(cls.number);
    if ((kind >= 1 && kind <= 12) || kind == LIBkindRemoteTask || kind == LIBkindRemoteForm)
        return true;
    if (kind != LIBkindSystemTable)
        return false;
    str255 name;
    cls.library->getClassName(cls.number, name);
    // The length is tested before the characters, so a longer name that begins the same does not
    // match. The case of the letters counts.
    return name.length() == 7 && std::string(reinterpret_cast<const char*>(name.chars()), 7) == "#STYLES";
}

int NOTkindFilterBit(int kind)
{
    // Each of the bits 1 to 16 serves one kind, so 0 is free to mean no bit. A filter for kinds 1
    // and 3 has bits 2 and 7, 4 + 128 = 132; kind 2 tests bit 14 and is left out.
    switch (kind) {
    case 1: return 2;
    case 2: return 14;
    case 3: return 7;
    case 4: return 9;
    case 5: return 3;
    case 6: return 12;
    case 7: return 1;
    case 8: return 13;
    case 9: return 8;
    case 10: return 11;
    case 11: return 15;
    case 12: return 4;
    case 13: return 10;
    case 14: return 16;
    case 32: return 6;
    case 33: return 5;
    default: return 0;
    }
}

bool NOTclassListAddRow(qlist& list, const CLASSREF& cls, int32_t& row, uint32_t filter, bool applyFilter)
{
    tqappfile& library = *cls.library;
    const int kind = library.getClassKind(cls.number);
    const bool ownRecord = cls.number == libraryRecordNumber;
    const int32_t flags = ownRecord ? 0 : library.getClassFlags(cls.number);
    if (applyFilter) {
        const int bit = NOTkindFilterBit(kind);
        if (bit && !(filter & (1u << bit)))
            return true;
        // A second test on top of the kind: with the option on, a flagged class needs both its
        // kind's bit and bit 17. With the option off the flag is not looked at.
        if (APPlibOptionFlag() && (flags & flagListedSpecially) && !(filter & (1u << NOTfilterFlaggedBit)))
            return true;
    }
    // A row that could not be added answers true as well, so false always means that row holds the
    // number of a new row.
    if (list.addRow(&row) != 0)
        return true;
    str255 text;
    NOTsetClassRowIcons(&library, cls.number, kind, list, row);
    library.getClassName(cls.number, text);
    putText(list, row, colName, text);
    kindColumns(list, row, kind);
    superclassText(library, cls.number, text);
    putText(list, row, colSuperclass, text);
    library.getClassDescription(cls.number, text);
    putText(list, row, colDescription, text);
    // Pairs of list column and class table column. A value that cannot be read leaves its cell as
    // the new row had it.
    const int tableColumns[][2] = {{colCreated, LIBcolCreated},
                                   {colChanged, LIBcolChanged},
                                   {colRecordSize, LIBcolRecordSize},
                                   {colStamp, LIBcolSystemStamp}};
    for (const auto& c : tableColumns) {
        fldvalbuf v;
        if (library.readClassColumn(cls.number, c[1], v)) {
            v.makeOwnCopy();
            put(list, row, c[0], v);
        }
    }
    // The column is tested here although put does so too, so that no item is made for a list that
    // cannot take it.
    if (!ownRecord && colClass <= list.colCount()) {
        RECREF ctx;
        ctx.init(&library);
        fldvalbuf v;
        v.setItemRef(APPFMTnewClassItem(ctx, &library, cls.number, kind, nullptr, 0), true);
        put(list, row, colClass, v);
    }
    putLong(list, row, colNumber, cls.number);
    fldvalbuf hidden;
    hidden.setBool(!ownRecord && (flags & LIBflagHidden) ? fvbYes : fvbNo, 0);
    put(list, row, colHidden, hidden);
    return false;
}

// The recently edited classes that open a design, one row each after the list's rows: 0, a running
// number from the first number, the class name with its library's in parentheses, the class, the
// library's name.
void recentClassList(notationparams& params)
{
    const auto& recent = NOTserviceTable().recentDesignClasses;
    listParam list(params, 3);
    if (!list.list)
        return;
    int32_t number = NOTparamLong(params, 4);
    // Without the service the loop runs over an empty list, and the parameter is still written
    // back.
    for (const auto& [library, classNumber] : recent ? recent() : std::vector<std::pair<tqappfile*, int32_t>>{}) {
        const CLASSREF cls{library, classNumber};
        if (!CLASSREF::exists(cls))
            continue;
        int32_t row = 0;
        if (list.list->addRow(&row) != 0)
            break;
        putLong(*list.list, row, 1, 0);
        // The number moves on only for rows really added: from 5, with the second of three classes
        // gone, the rows get 5 and 6. These columns follow their own layout, not that of the class
        // list.
        putLong(*list.list, row, 2, number++);
        str255 text, name;
        library->getClassName(classNumber, text);
        text.concat(str255(" (", STRtagNeutral));
        name = library->internalName;
        text.concat(name);
        text.concat(str255(")", STRtagNeutral));
        putText(*list.list, row, 3, text);
        RECREF ctx;
        ctx.init(library);
        fldvalbuf item;
        item.setItemRef(APPFMTnewClassItem(ctx, library, classNumber, library->getClassKind(classNumber), nullptr, 0), true);
        put(*list.list, row, 4, item);
        putText(*list.list, row, 5, name);
    }
    list.writeBack();
}

// libraryOp and classOp share no operation number, so their order does not matter. False means
// that none of the three knows the operation.
bool NOTdesignClassOp(int32_t op, notationparams& params, fldval& result)
{
    switch (op) {
    case 8: {
        listParam list(params, 3);
        // A parameter without a list answers 1, like an empty list.
        result.setLong(!list.list || hideClasses(*list.list) ? 1 : 0);
        return true;
    }
    case 41: CBROWSEsetOption(NOTparamLong(params, 3) == 1); return true;
    case 42: result.setLong(NOTdesignState().browserOption); return true;
    case 61: uniqueName(params, result); return true;
    case 68: recentClassList(params); result.setLong(1); return true;
    default: return libraryOp(op, params, result) || classOp(op, params, result);
    }
}

bool NOTdesignToolMissing(int32_t op, fldval& result)
{
    // {op, result}; -1 leaves the result as it is.
    static const int32_t answers[][2] = {
        {2, -1},  {3, -1},  {4, -1},  {7, 1},   {13, -1}, {15, 1},
        {20, -1}, {31, 0},  {33, 0},  {34, 1},  {35, 1},  {36, 1},  {37, 0},
        {43, 0},  {49, 0},  {52, 0},  {59, -1}, {60, 0},
        {62, -1}, {69, -1}, {70, -1}, {71, 0},  {72, -1}, {73, 1},  {106, -1},
        {107, -1}, {136, -1}, {137, -1}, {142, 0},
    };
    // Operation 69 is in this table and in classOp, so a caller that stops at the first true has
    // to ask NOTdesignClassOp before this, or the icon columns are not set.
    for (const auto& a : answers)
        if (a[0] == op) {
            if (a[1] >= 0)
                result.setLong(a[1]);
            return true;
        }
    return false;
}
