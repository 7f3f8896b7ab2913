// Copying classes between libraries through the clipboard: the class list format (one row per
// class: name, kind, stored record, created and modified dates, description; file classes
// first) and the one copy procedure every copy ends in. See cbrcopy.h.
//
// A copy never loses a class that was there before it: a class it replaces by one of another
// kind is deleted only once the copy stands complete, and a failing copy deletes only the class
// it made itself.
#include "ide/classbrowser/cbrcopy.h"

#include <memory>

#include "core/clipboard.h"
#include "core/datestamp.h"
#include "core/errors.h"
#include "core/texts.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/classbrowser/cbrnotify.h"
#include "ide/idenums.h"
#include "listfields/iconarray.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "notation/classitem.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "values/services.h"
#include "windows/messageboxes.h"

namespace {

// Moves classes between libraries by clipboard, drag or list copy. Each route gathers a class into
// a CBRclassData and hands it to CBRcopyOneClass, which settles name conflicts, creates or
// overwrites the class, and lets noteCopied update the target list's selection. Copying to the
// clipboard instead packs the selected classes into a six-column list that the paste unpacks row
// by row. Paste and list copy set bit 0 of the browser's batch before the first class and rely on
// CBRfinishCopy to clear it. A CBRcopyState carries the selection from one class to the next, and
// one file-wide pointer remembers the browser that last accepted a drag.
enum : int { colName = 1, colKind = 2, colRecord = 3, colCreated = 4, colModified = 5, colDescription = 6 };

// The copy routines also run without a browser, so the status line is optional here.
void showStatus(tclassbrowser* b, int text, const strxxx& name)
{
    if (b)
        b->setStatus(CBRtextWithName(text, name));
}

// The columns get their numbers from the order in which they are added, so this array must stay in
// step with colName to colDescription. The paste reads the cells back by those same numbers.
std::unique_ptr<qlist> newClipboardList()
{
    auto list = std::make_unique<qlist>(LSTstandard);
    const fftdesc types[] = {{fftChar, 0, 255},  {fftInteger, 0, 0}, {fftBinary, 0, 0},
                             {fftDate, 0, 0},    {fftDate, 0, 0},    {fftChar, 0, 255}};
    for (const fftdesc& t : types)
        list->addColumn(nullptr, t);
    return list;
}

// The target row of a class copied into a list: the first copied class becomes the only
// selected row, later ones join the selection.
void noteCopied(tclassbrowser* b, tbrowserlist* target, const CLASSREF& made, CBRcopyState& state)
{
    // A class that the target list does not show cannot be selected. It is remembered as
    // firstClass if nothing was yet, but state.first stays true, so the first class with a visible
    // row still clears the old selection. If the first copy is hidden and the second lands on row
    // 7, row 7 becomes the single selected row and the second class replaces the first in
    // firstClass.
    bool hidden = false;
    const int32_t row = target->findClass(made.number, hidden);
    if (!row || hidden) {
        if (!state.firstClass.library)
            state.firstClass = made;
        return;
    }
    state.highest = std::max(state.highest, row);
    if (state.first) {
        state.first = false;
        state.firstClass = made;
        // CBRselectRow is used when the browser is showing this very list in class view. Any other
        // target, such as a library's list in library view or a copy with no browser, gets its row
        // flags and current row set directly.
        if (b && b->classView && b->currentList() == target)
            CBRselectRow(b, target, row);
        else {
            for (int32_t r = 1; r <= target->shown().rowCount(); ++r)
                target->shown().setRowFlag(r, r == row, 0);
            target->shown().setCurRow(row);
        }
    } else {
        target->shown().setRowFlag(row, true, 0);
    }
}

}  // namespace

// Ends the batch that the paste and CBRcopyClasses begin. Just bit 0 is cleared, so other batch
// bits survive, and the bit goes before the counts and views are refreshed. Every path that sets
// the bit has to reach this call.
void CBRfinishCopy(tclassbrowser* b)
{
    if (!b)
        return;
    b->batch &= ~1;
    b->showCounts();
    b->redrawViews();
}

// A failed record read is the one error returned. A date column that cannot be read is passed
// over, and CBRcopyOneClass later writes a date just when the value has the date type. The caller
// must fill in the name, since this leaves data.name alone.
int CBRclassDataOf(const CLASSREF& cls, int kind, CBRclassData& data)
{
    data.kind = kind;
    if (int e = CLASSREF::copyToHandle(cls, data.record))
        return e;
    for (const auto& [from, to] : {std::pair{LIBcolCreated, &data.created}, std::pair{LIBcolChanged, &data.modified}})
        if (cls.library->readClassColumn(cls.number, from, *to))
            to->makeOwnCopy();
    cls.library->getClassDescription(cls.number, data.description);
    return 0;
}

// The class is made empty first and then given the record. If the record is refused, the new class
// is deleted again and made is reset, so a caller that gets false has nothing to undo. The name is
// copied because the class action takes a pointer it could write through.
bool CBRcreateClassFrom(tqappfile* library, const str255& name, int kind, const std::string& record, CLASSREF& made)
{
    made = CLASSREF{library, 0};
    str255 given(name);
    if (int e = NOTclassAction(NOTactionCreate + kind, library, 0, &given, kind, false, &made)) {
        ERRreportNoLocation(false, e);
        made = CLASSREF{};
        return false;
    }
    // The record brings the source's flags; a new class keeps its own, checked-out state too.
    const int32_t flags = library->getClassFlags(made.number);
    // An empty record counts as success and leaves the class as it was created. The flags read
    // just before this step are put back after it, because the record would otherwise bring the
    // source's flags along.
    const int error = record.empty() ? 0 : CLASSREF::replaceFromHandle(made, record);
    if (error) {
        NOTclassAction(NOTactionDelete, library, made.number, nullptr, 0, false, nullptr);
        ERRreportNoLocation(false, error);
        made = CLASSREF{};
        return false;
    }
    library->setClassFlags(made.number, flags);
    return true;
}

// The result tells a walk whether to go on, not whether a class was copied: declining one
// replacement returns true with nothing done. Errors, a failed search for a unique name and a
// cancelled question return false. On success the selection state is updated through noteCopied.
bool CBRcopyOneClass(tclassbrowser* b, tbrowserlist* target, const CBRclassData& data, bool renameOnConflict,
                     bool forceNew, CBRcopyState& state)
{
    tqappfile* library = target ? target->library() : nullptr;
    if (!library)
        return false;
    str255 name(data.name);
    // The name is converted to the internal character set before it is looked up, so a name that
    // arrives in another set is compared in the library's own terms.
    name.convertCharset(STRtagInternal);
    int32_t existing = 0;
    int existingKind = 0;
    // With forceNew the lookup is skipped altogether, so no conflict question is asked and the
    // create step itself has to accept or refuse the name.
    const bool exists = !forceNew && library->findClassByName(name, existing, existingKind, true, true);
    bool replaceOther = false;
    if (exists) {
        if (renameOnConflict) {
            name = CBRtextWithName(CBRtxtCopyName, name);
            if (!CBROWSEuniqueName(name, library, false))
                return false;
        } else if (library->getClassFlags(existing) & CBRclassFlagLocked) {
            // A locked class is not replaced whatever the answer. Yes skips this class and lets
            // the walk continue, No ends it.
            return MSGnoYesIcon(CBRtextWithName(CBRtxtReplaceLocked, name), false);
        } else {
            str255 question = CBRtextWithName(CBRtxtReplaceQuestion, name);
            question.insertstr(library->internalName);
            // No and Cancel both come back as false here, so MSGlastCancelled tells them apart: No
            // skips this class and returns true, Cancel returns false and stops the walk.
            if (!MSGnoYesCancelIcon(question, false))
                return !MSGlastCancelled();
            replaceOther = existingKind != data.kind;
        }
    }
    // A class of the same kind is overwritten in place; otherwise the copy is a new class, made
    // under a free name first when it is to replace a class of another kind.
    CLASSREF made{library, exists && !renameOnConflict && !replaceOther ? existing : 0};
    // A number of 0 means that a class must be created. If class 300 has the wanted name and the
    // same kind, made starts as 300 and its record is overwritten. If 300 is of another kind, or
    // the copy is being renamed, made starts as 0 and a new class is made. This flag also decides
    // whether a later error deletes the class, so an existing class that was overwritten in place
    // is not deleted by the error path.
    const bool created = !made.number;
    int error = 0;
    if (created) {
        // When a class of another kind is to be replaced, its name is still taken, so the copy
        // starts under a free one. A failure to create it returns with the old class still in
        // place.
        str255 newName = name;
        if (replaceOther && !CBROWSEuniqueName(newName, library, true))
            return false;
        if (!CBRcreateClassFrom(library, newName, data.kind, data.record, made))
            return false;
    } else if (!data.record.empty())
        error = CLASSREF::replaceFromHandle(made, data.record);
    if (!error) {
        fldvalbuf createdDate;
        createdDate.assign(const_cast<fldvalbuf&>(data.created));
        if (createdDate.type() == fftDate)
            library->writeClassColumn(made.number, LIBcolCreated, createdDate);
        str255 description(data.description);
        NOTclassAction(NOTactionDescribe, library, made.number, &description, 0, false, nullptr);
        // The old class must go before the rename, because until then it occupies the wanted name.
        // If the delete fails, the rename is skipped and the error path below removes the new
        // copy.
        if (replaceOther) {
            const int32_t old = existing;
            error = NOTclassAction(NOTactionDelete, library, old, nullptr, 0, false, nullptr);
            if (!error)
                error = NOTclassAction(NOTactionRename, library, made.number, &name, 0, false, nullptr);
        }
    }
    if (error) {
        if (created)
            NOTclassAction(NOTactionDelete, library, made.number, nullptr, 0, false, nullptr);
        ERRreportNoLocation(false, error);
        return false;
    }
    // The modified date is written after the record, description and rename, so none of those
    // steps can replace the source's date with the time of the copy. A value that is not a date
    // leaves the column alone.
    fldvalbuf modified;
    modified.assign(const_cast<fldvalbuf&>(data.modified));
    if (modified.type() == fftDate)
        library->writeClassColumn(made.number, LIBcolChanged, modified);
    CBRsuperclassChanged(made);
    noteCopied(b, target, made, state);
    return true;
}

// Rows are gathered in a local list and packed after both passes, so a settings record, a locked
// class or a read error returns before the clipboard is touched. Without a class view or a current
// list it returns 0 and does nothing.
int CBRcopyToClipboard(tclassbrowser* b)
{
    tbrowserlist* list = b ? b->currentList() : nullptr;
    if (!b || !b->classView || !list)
        return 0;
    std::unique_ptr<qlist> rows = newClipboardList();
    // The selection is walked twice, taking file classes in pass 0 and all other kinds in pass 1.
    // A row is skipped when its kind and the pass disagree: a class of another kind in pass 0
    // compares false with true and waits for pass 1.
    for (int pass = 0; pass < 2; ++pass)
        for (const CLASSREF& cls : b->selectedClasses()) {
            str255 name;
            // The settings record is tested before its kind is asked for, since its number is a
            // pseudo-class and not a class of the library.
            if (cls.number == CBRsettingsClass) {
                MSGokTextIcon(CBRtxtCopySettings, MSGiconWarning);
                return CBRtxtCopySettings;
            }
            const int kind = cls.library->getClassKind(cls.number);
            if ((kind == LIBkindFile) != (pass == 0))
                continue;
            cls.library->getClassName(cls.number, name);
            if (cls.library->getClassFlags(cls.number) & CBRclassFlagLocked) {
                MSGokIcon(CBRtextWithName(CBRtxtCopyLocked, name), false);
                return CBRtxtCopyLocked;
            }
            showStatus(b, CBRtxtCopyingClass, name);
            std::string record;
            if (int e = CLASSREF::copyToHandle(cls, record)) {
                ERRreportNoLocation(false, e);
                return e;
            }
            int32_t row = 0;
            if (rows->addRow(&row) || row < 1) {
                ERRreportNoLocation(false, CBRerrNoWindow);
                return CBRerrNoWindow;
            }
            CBRsetCellText(*rows, row, colName, name);
            CBRsetCellInt(*rows, row, colKind, kind);
            fldvalbuf bytes;
            bytes.setData(fftBinary, record.data(), int32_t(record.size()), 0);
            rows->putColVal(row, colRecord, bytes);
            for (const auto& [from, to] : {std::pair{LIBcolCreated, colCreated}, std::pair{LIBcolChanged, colModified}}) {
                fldvalbuf v;
                if (cls.library->readClassColumn(cls.number, from, v)) {
                    v.makeOwnCopy();
                    rows->putColVal(row, to, v);
                }
            }
            str255 description;
            cls.library->getClassDescription(cls.number, description);
            CBRsetCellText(*rows, row, colDescription, description);
        }
    FVALlistOps* ops = FVALlistOpsGet();
    handle packed;
    // Size 0 stands for missing list operations as well as for a list that cannot be measured. The
    // test below checks it first, so ops is not dereferenced when it is null, and writeStored runs
    // just once the buffer has the full size.
    const int32_t size = ops && ops->storedSize ? ops->storedSize(rows.get()) : 0;
    if (size <= 0 || !ops->writeStored || !packed.setSize(size)) {
        ERRreportNoLocation(false, CBRerrNoWindow);
        return CBRerrNoWindow;
    }
    ops->writeStored(rows.get(), packed.data());
    packed.setLength(size);
    if (CLIPput(CLIPtypeClassList, packed, true) != 0) {
        ERRreportNoLocation(false, CBRerrClipboard);
        return CBRerrClipboard;
    }
    return 0;
}

// Each row is rebuilt into a CBRclassData and copied like any other class. An empty clipboard, or
// one without this format, returns 0 silently. Once the rows are being copied the result is 0 even
// if the walk stops early, because CBRcopyOneClass reports its own errors.
int CBRpasteFromClipboard(tclassbrowser* b)
{
    tbrowserlist* target = b ? b->currentList() : nullptr;
    if (!b || !b->classView || !target)
        return 0;
    handle packed;
    if (CLIPget(CLIPtypeClassList, packed) != 0)
        return 0;
    FVALlistOps* ops = FVALlistOpsGet();
    int error = 0;
    void* made = ops && ops->fromStored ? ops->fromStored(packed.data(), packed.length(), error) : nullptr;
    // Error 1 from the unpacking is shown as the bad class list text, any other nonzero error
    // under its own number, and a null result with error 0 as lack of memory.
    if (!made) {
        // Bytes from the clipboard that do not form a class list change nothing.
        const int shown = error == 1 ? CBRtxtBadClassList : error ? error : CBRerrNoMemory;
        ERRreportNoLocation(false, shown);
        return shown;
    }
    std::unique_ptr<qlist> rows(static_cast<qlist*>(made));
    // The loop below reads cells up to column 6, so a list with fewer columns is refused before
    // any class is made.
    if (rows->colCnt() < colDescription) {
        ERRreportNoLocation(false, CBRtxtBadClassList);
        return CBRtxtBadClassList;
    }
    CBRcopyState state;
    b->batch |= 1;
    for (int32_t r = 1; r <= rows->rowCount(); ++r) {
        CBRclassData data;
        CBRcellText(*rows, r, colName, data.name);
        data.kind = CBRcellInt(*rows, r, colKind);
        fldvalbuf bytes;
        rows->getColVal(r, colRecord, 127, 0, bytes);
        unsigned char* raw = nullptr;
        int32_t length = 0;
        bytes.getRaw(raw, length);
        // A negative length is treated as 0, which gives an empty record, and an empty record
        // leaves a newly created class as its kind starts.
        data.record.assign(reinterpret_cast<const char*>(raw), size_t(std::max<int32_t>(length, 0)));
        rows->getColVal(r, colCreated, 127, 0, data.created);
        rows->getColVal(r, colModified, 127, 0, data.modified);
        CBRcellText(*rows, r, colDescription, data.description);
        if (!CBRkindBit(data.kind) || data.name.isEmpty())
            continue;  // a row no class can come from
        showStatus(b, CBRtxtPastingClass, data.name);
        // Name conflicts are settled by renaming, except for system tables, which go through the
        // replace question instead. That keeps a system table under its own name.
        if (!CBRcopyOneClass(b, target, data, data.kind != LIBkindSystemTable, false, state))
            break;
    }
    CBRfinishCopy(b);
    return 0;
}

// Selected rows of the source are copied in two passes, file classes first. go carries the answer
// of each question or copy and ends both loops when it turns false. The early return comes before
// the batch bit is set, so there is nothing to finish there.
void CBRcopyClasses(tclassbrowser* b, tbrowserlist& source, tbrowserlist* target, bool renameOnConflict,
                    const str255* givenName)
{
    if (!target || !source.library())
        return;
    if (b)
        b->batch |= 1;
    CBRcopyState state;
    bool go = true;
    for (int pass = 0; pass < 2 && go; ++pass)
        for (int32_t row = 1; row <= source.shown().rowCount() && go; ++row) {
            if (!source.shown().getRowFlag(row, 0))
                continue;
            const CLASSREF cls = source.classOfRow(row, false);
            // The settings record is a listed row without a class behind it, so its kind and name
            // are supplied here instead of being read from the library.
            const bool settings = cls.number == CBRsettingsClass;
            const int kind = settings ? LIBkindSystemTable : cls.library->getClassKind(cls.number);
            if ((kind == LIBkindFile) != (pass == 0))
                continue;
            CBRclassData data;
            if (settings)
                RESloadStringConv(CBRtxtSettingsClass, data.name, STRtagInternal);
            else
                cls.library->getClassName(cls.number, data.name);
            if (b) {
                str255 status = CBRtextWithName(CBRtxtCopyingFrom, data.name);
                status.insertstr(source.library()->internalName);
                b->setStatus(status);
            }
            if (settings) {
                // Yes goes on to the next row without copying the settings record; No ends the
                // walk. Locked classes below are handled the same way.
                go = MSGnoYesIcon(CBRtextWithName(CBRtxtCopySettingsAsk, data.name), false);
                continue;
            }
            if (cls.library->getClassFlags(cls.number) & CBRclassFlagLocked) {
                go = MSGnoYesIcon(CBRtextWithName(CBRtxtCopyLockedAsk, data.name), false);
                continue;
            }
            if (int e = CBRclassDataOf(cls, kind, data)) {
                ERRreportNoLocation(false, e);
                break;
            }
            if (givenName)
                data.name = *givenName;
            // A given name also sets forceNew, so the copy skips the lookup for an existing class
            // and is always made as a new one.
            go = CBRcopyOneClass(b, target, data, renameOnConflict, givenName != nullptr, state);
        }
    CBRfinishCopy(b);
}

// In class view the line is ignored, so a drop anywhere in the window lands in the current list.
// The line matters in library view, where it picks the library.
tbrowserlist* CBRtargetList(tclassbrowser* b, int32_t line)
{
    if (!b)
        return nullptr;
    if (b->classView)
        return b->currentList();
    return b->listOfRow(line);
}

namespace {

// The last browser that took a drag over it: the design environment selects what it dropped there.
tclassbrowser* dropTargetBrowser = nullptr;

// Works on converted copies, so names held in different character sets can be compared and the
// arguments stay unchanged.
bool sameName(const strxxx& a, const strxxx& b)
{
    str255 x(a), y(b);
    x.convertCharset(STRtagInternal);
    y.convertCharset(STRtagInternal);
    return x.compare(y, true) == 0;
}

}  // namespace

// Besides answering, a positive result records the target for CBRselectByNames. A refusal leaves
// the earlier target remembered.
bool CBRcanDrop(tclassbrowser* target, tclassbrowser* source, int32_t line)
{
    if (!target || !source || target == source || !source->classView)
        return false;
    tbrowserlist* list = CBRtargetList(target, line);
    if (!list || !list->library() || list->library() == source->currentLibrary())
        return false;
    dropTargetBrowser = target;
    return true;
}

// The stored pointer may outlive its browser, so it is checked against the existing browsers
// before it is handed out.
tclassbrowser* CBRdropTarget() { return CBRisBrowser(dropTargetBrowser) ? dropTargetBrowser : nullptr; }

void CBRforgetDropTarget(const tclassbrowser* browser)
{
    if (dropTargetBrowser == browser)
        dropTargetBrowser = nullptr;
}

// The old selection is cleared before the names are looked up, and a name that is not found is
// passed over, so the result can be true with nothing selected. If the names are A, B and C, with
// A on row 5, B absent and C on row 2, rows 5 and 2 are selected and row 2 becomes current.
bool CBRselectByNames(const strxxx& libraryName, const std::vector<str255>& classNames)
{
    tclassbrowser* b = CBRdropTarget();
    if (!b)
        return false;
    tbrowserlist* list = nullptr;
    for (int32_t row = 1; row <= b->libraryList().rowCount() && !list; ++row)
        if (tqappfile* library = b->libraryOfRow(row); library && sameName(library->internalName, libraryName))
            list = b->listOfRow(row);
    if (!list || !list->filled())
        return false;
    qlist& rows = list->shown();
    for (int32_t r = 1; r <= rows.rowCount(); ++r)
        rows.setRowFlag(r, false, 0);
    int32_t current = 0;
    for (const str255& wanted : classNames) {
        for (int32_t r = 1; r <= rows.rowCount(); ++r) {
            str255 name;
            list->library()->getClassName(list->numberOfRow(r, false), name);
            if (sameName(name, wanted)) {
                rows.setRowFlag(r, true, 0);
                current = r;
                break;
            }
        }
    }
    if (current)
        rows.setCurRow(current);
    // The views are touched just when they show this list. In library view the new selection stays
    // in the list's rows and appears when the list is next shown.
    if (b->classView && b->currentList() == list) {
        if (current && b->iconView && b->visibleView() == static_cast<fldbasic*>(b->iconView))
            b->iconView->scrollLineIntoView(current, false);
        b->redrawViews();
    }
    return true;
}

// Parameters count from 1, so a call with three of them gives one library name and two class
// names.
bool CBRforwardCall(notationparams& params)
{
    if (params.count() < 2)
        return false;
    str255 libraryName;
    NOTparamText(params, 1, libraryName);
    std::vector<str255> classNames;
    for (int n = 2; n <= params.count(); ++n) {
        classNames.emplace_back();
        NOTparamText(params, n, classNames.back());
    }
    return CBRselectByNames(libraryName, classNames);
}

void CBRdrop(tclassbrowser* target, tclassbrowser* source, int32_t line)
{
    // The check is repeated at the drop itself. It guarantees a target list with a library, and it
    // records the target browser for the selection call that may follow.
    if (!CBRcanDrop(target, source, line))
        return;
    tbrowserlist* list = CBRtargetList(target, line);
    // The list is filled before copying because noteCopied looks for the new class among its rows,
    // and CBRselectByNames refuses an unfilled list.
    if (!list->filled())
        list->fill();
    CBRcopyClasses(target, *source->currentList(), list, false, nullptr);
}
