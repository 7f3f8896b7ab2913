// Remote forms: the root's group of forms, events and client method calls, field items and the
// notation's way in (see remoteform.h).
#include "server/remoteform.h"
#include "server/remoteformhelpers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include "calc/valueref.h"
#include "core/command.h"
#include "core/errors.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "datafile/dataman.h"
#include "datafile/threadctx.h"
#include "exec/errnums.h"
#include "exec/heldvalue.h"
#include "exec/instcalls.h"
#include "exec/services.h"
#include "exec/tasks.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/libraryitem.h"
#include "notation/listitems.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/pathparser.h"
#include "notation/resolve.h"
#include "notation/rootitem.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/dispatch.h"
#include "server/livegroup.h"
#include "server/tracelog.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

// ---- the remote forms group of the root -------------------------------------------------------

bool FORMnextTopForm(appinst*& position)
{
    // The lock covers the whole walk and is released on either return. The walk runs on a copy of
    // position, so the caller's position changes only to a top form or to null.
    qlockGuard lock;
    appinst* cursor = position;
    while (INSTnextOfKind(cursor, INSTkindRemoteForm, false)) {
        // INSTnextOfKind also stops at forms that have a parentForm; these are passed over here,
        // and the walk goes on from them.
        auto* form = dynamic_cast<forminst*>(cursor);
        if (form && !form->parentForm) {
            position = cursor;
            return true;
        }
    }
    // At the end the position is null, which is also the start position: a caller that ignores the
    // false result and calls again starts over at the first form.
    position = nullptr;
    return false;
}

forminst* FORMfindTopForm(const strxxx& name)
{
    // A form hidden from the task does not end the search, so a visible form further on with the
    // same name is still found. The static_cast relies on FORMnextTopForm, which leaves only
    // forminst objects in the position.
    for (appinst* at = nullptr; FORMnextTopForm(at);)
        if (at->name.compare(name, true) == 0 && !INSTisHiddenFromTask(at, true))
            return static_cast<forminst*>(at);
    return nullptr;
}

namespace {

// The next top form after the one given (null: the first) that the running task sees.
forminst* nextVisibleTopForm(forminst* after)
{
    appinst* at = after;
    while (FORMnextTopForm(at))
        if (!INSTisHiddenFromTask(at, true))
            return static_cast<forminst*>(at);
    return nullptr;
}

// The form of a parameter that is a remote form's item: its instance, or its own item.
forminst* formOfParameter(const notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    notationitem* item = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    if (!item || !NOTisItem(item))
        return nullptr;
    // An item with field 0 stands for the form itself and gives its form, or null once that form
    // is gone. An item of a real field names no form, so it gives null.
    if (item->kind() == FORMkindFieldItem) {
        auto* field = static_cast<formfielditem*>(item);
        return field->field() == 0 ? field->form() : nullptr;
    }
    instlevel* level = INSTgetFromObject(item);
    appinst* instance = level && level->instance ? level->instance : nullptr;
    return instance && instance->kind == INSTkindRemoteForm ? dynamic_cast<forminst*>(instance) : nullptr;
}

// The open top-level remote forms, as the root lists them.
class remoteForms : public SRVliveGroup {
public:
    // The position handed in must be null or a forminst, as the static_cast does not check it.
    appinst* next(appinst* after) override { return nextVisibleTopForm(static_cast<forminst*>(after)); }
    appinst* findName(const str255& name) override { return FORMfindTopForm(name); }
    appinst* ofParameter(const notationparams& params, int n) override { return formOfParameter(params, n); }
};

}  // namespace

bool FORMrootGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 != NOTidRemoteForms)
        return false;
    remoteForms forms;
    return SRVliveGroupAttribute(forms, NOTidRemoteForms, FORMkindFieldItem, root, m2, m3, params, result);
}

// ---- events and client method calls ---------------------------------------------------------

bool FORMcallMethod(forminst& form, int field, qlist& call, qlist& results, str255& failure)
{
    // Cleared first, because an empty failure after the call is what allows the result to be
    // written.
    failure.setLength(0);
    // Row 1 the result; a row for each field-reference parameter: its number, its value.
    static const LSTcolumnDesc columns[] = {{fftBinary, 0, 0, 0}, {fftBinary, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> made(qlist::newFromDef(columns));
    if (!made || results.copyFrom(*made) != 0)
        ERRoutOfMemory("RFORM", __LINE__);
    // The result row is added before the request is checked, so a refused call still answers one
    // row, with its columns unset.
    int32_t resultRow = 0;
    rform::addOk(results.addRow(&resultRow));
    if (call.rowCount() < 1 || call.colCnt() < 2)
        return false;
    // Row 1 of the call holds the selector in column 1, the method's name or number in column 2
    // and, when there are four columns, the level in column 4. The rows below hold one parameter
    // each, in column 1.
    fldvalbuf selectorValue, nameOrId, levelValue;
    call.getColVal(1, 1, 127, 0, selectorValue);
    call.getColVal(1, 2, 127, 0, nameOrId);
    int32_t selector = 0, level = 0;
    rform::integerOf(selectorValue, selector);
    if (call.colCnt() >= 4) {
        call.getColVal(1, 4, 127, 0, levelValue);
        rform::integerOf(levelValue, level);
    }
    // Where the method is looked up, and the instance level that runs it.
    instlevel* runner = nullptr;
    int item = 0;
    // The selector picks both the level that runs the method and the item it is looked up on. With
    // field 5, NOTidCInst looks on item 0 and NOTidEventField on item 5; NOTidEventField with
    // field 0 is refused.
    switch (selector) {
    case NOTidValue:
    case NOTidCInst:
    case NOTidEventField:
        runner = level >= 0 ? form.levelAt(level) : nullptr;
        item = selector == NOTidCInst ? 0 : field;
        if (selector == NOTidEventField && field == 0)
            return false;
        break;
    // The owner is used only while its serial still matches. The item stays 0 and the level sent
    // by the client plays no part.
    case NOTidCTask: runner = form.owner && INSTisValid(form.owner, form.ownerSerial) ? form.owner : nullptr; break;
    default: return false;
    }
    if (!runner || !runner->hasClass())
        return false;
    str255 name;
    int32_t method = -1;
    bool found = rform::findClientMethod(runner->cls, item, nameOrId, name, method);
    // Selector 0 falls back on the form's own methods when the field has none of that name.
    if (!found && selector == 0 && item != 0) {
        // item stays 0 from here on, so the parameter definition and the call below use the method
        // that was found, not the field's.
        item = 0;
        found = rform::findClientMethod(runner->cls, item, nameOrId, name, method);
    }
    if (!found)
        return false;
    // The definition belongs to this function and is needed only to fill form.referenceParams, so
    // it is deleted before the method runs.
    recdef* definition = INSTmethodVariableDef(runner->cls.library, runner->cls.number, item, method);
    FORMnoteReferenceParams(form, definition);
    if (definition)
        RECDEFdelete(definition);
    // Row 1 is the request itself: a call of three rows has two parameters, and rows 2 and 3 go to
    // held[0] and held[1].
    size_t count = size_t(std::max<int32_t>(call.rowCount() - 1, 0));
    std::unique_ptr<fldvalbuf[]> held(new fldvalbuf[count ? count : 1]);
    std::vector<fldval> passed(count);
    for (size_t i = 0; i < count; ++i) {
        call.getColVal(int32_t(i + 2), 1, 127, 0, held[i]);
        passed[i].assign(held[i]);
    }
    // A field-reference parameter refers to the value the client sent, which the method may
    // change; the others get copies.
    std::vector<std::unique_ptr<EXECheldValue>> holders;
    std::vector<FVALREF> refs(count);
    bool anyRef = false;
    // Parameter numbers count from 1, and those beyond what the client sent are skipped: with
    // numbers 1 and 3 and two values sent, only the first gets a reference. The holders live to
    // the end of the function, so the references in refs outlast the call.
    for (int number : form.referenceParams)
        if (number >= 1 && size_t(number) <= count) {
            holders.push_back(std::make_unique<EXECheldValue>(RECREF{}, &held[size_t(number - 1)]));
            refs[size_t(number - 1)] = holders.back()->reference();
            anyRef = true;
        }
    // Copied before the method runs: a nested call on this form rewrites form.referenceParams, and
    // the form itself may be gone when the method returns.
    const std::vector<int> noted = form.referenceParams;
    uint32_t serial = form.serial;
    fldvalbuf result;
    bool ran = false;
    {
        // The block limits the passed references and the catching of failures to the method call
        // itself; both have ended before the results are written.
        EXECpassingValues passing(passed.empty() ? nullptr : passed.data(), int(count), anyRef ? refs.data() : nullptr);
        FORMfailureCatch catching(failure);
        ran = runner->callMethod(nullptr, item, &name, 0, nullptr, passed.empty() ? nullptr : passed.data(),
                                 int(passed.size()), &result);
    }
    // A method that ran but left a failure text gives no result value, yet the function still
    // returns true, so the caller must look at failure as well.
    if (ran && failure.isEmpty())
        results.putColVal(resultRow, 1, result);
    // Then a row for each field-reference parameter: its number and the value it holds now.
    for (int number : noted) {
        // This is the same range test as for refs, so a row is sent only for a value that exists.
        // Number 2 answers with the value in held[1].
        if (number < 1 || size_t(number) > count)
            continue;
        int32_t row = 0;
        rform::addOk(results.addRow(&row));
        fldvalbuf n;
        n.setLong(number);
        results.putColVal(row, 1, n);
        results.putColVal(row, 2, held[size_t(number - 1)]);
    }
    // The serial is checked before the form is touched again, since the method may have closed it.
    if (FORMisLive(&form, serial))
        form.referenceParams.clear();
    return ran;
}

// Rebuilds form.referenceParams from the definition's columns that carry a parameter number and
// have the type fftReference. The old list is dropped first, so a null definition leaves it empty.
void FORMnoteReferenceParams(forminst& form, const recdef* definition)
{
    form.referenceParams.clear();
    if (!definition)
        return;
    auto& def = const_cast<recdef&>(*definition);
    int columns = RECDEFcolumnCount(&def);
    for (int column = 1; column <= columns; ++column) {
        int flags = 0;
        int number = RECDEFgetColumnAttr(def, column, flags);
        fftdesc type;
        RECDEFgetColumnType(&def, column, type);
        if (number > 0 && type.type == fftReference)
            form.referenceParams.push_back(number);
    }
    // The columns need not come in parameter order: reference columns numbered 2 and 1 give the
    // list 1, 2.
    std::sort(form.referenceParams.begin(), form.referenceParams.end());
}

// ---- field items ----------------------------------------------------------------------------

namespace {

// The parameters of a notation request, each evaluated once, as FORMattribute takes them.
struct notationvalues {
    // One element more than count is allocated, so there is an array even without parameters. It
    // is not resized afterwards, which keeps the pointers in passed valid as long as this object
    // lives.
    explicit notationvalues(const notationparams& params)
        : count(std::max(params.count(), 0)), values(new fldvalbuf[size_t(count) + 1])
    {
        for (int n = 1; n <= count; ++n) {
            params.get(n, values[size_t(n - 1)]);
            passed.push_back(&values[size_t(n - 1)]);
        }
    }
    // Must stay declared before values: members are initialised in declaration order, and the size
    // of values is taken from count.
    int count;
    std::unique_ptr<fldvalbuf[]> values;
    std::vector<fldval*> passed;
};

}  // namespace

// The item does not own the form. It keeps the pointer with the form's serial, so that form() can
// tell later whether the form is still the same one.
formfielditem::formfielditem(forminst* form, int field, notationitem* parent, uint32_t* serialOut)
    : notationitem(FORMkindFieldItem, parent, 0, NOTfullChildList(), serialOut), form_(form),
      formSerial_(form ? form->serial : 0), field_(field)
{
}

forminst* formfielditem::form() const { return FORMisLive(form_, formSerial_) ? form_ : nullptr; }

notationitem* formfielditem::duplicate(uint32_t* serialOut)
{
    // form() is passed instead of form_, because the constructor reads the form's serial and the
    // form may be gone. The copy then holds a null form and serial 0.
    auto* d = new formfielditem(form(), field_, nullptr, serialOut);
    giveFlagsTo(*d);
    return d;
}

bool formfielditem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = other && other->kind() == FORMkindFieldItem ? static_cast<formfielditem*>(other) : nullptr;
    // Two items whose forms are gone are not the same, even with equal field numbers, because
    // form() must give a form.
    return o && form() && o->form() == form() && o->field_ == field_;
}

int formfielditem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 == 0 && m2 == 0 && m3 == 0) {
        result.setItemRef(clone(), true);
        return 1;
    }
    forminst* f = form();
    // A closed form, a third attribute part or the field group goes straight to the base class,
    // before any parameter is evaluated here.
    if (!f || m3 != 0 || m1 == FORMidFields)
        return notationitem::callMethod(m1, m2, m3, params, result);
    notationvalues values(params);
    int error = 0;
    // An error counts as answered too, so the base class is asked only when FORMattribute neither
    // took the attribute nor failed.
    if (FORMattribute(*f, field_, m1, m2, values.passed, result, error) || error != 0)
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

bool FORMfieldComponent(const formfielditem& item, std::string& library, std::string& component)
{
    forminst* form = item.form();
    if (!form || item.field() <= 0 || !CLASSREF::exists(form->cls))
        return false;
    int e = 0;
    WRFMTremote format(form->cls.library, form->cls.number, &e);
    if (e || !format.fieldExists(item.field()))
        return false;
    // The kind and the column bytes are read from the format's current field, so it must be set
    // first, and only after fieldExists has confirmed the number.
    WRFMTsetCurrentField(format, item.field());
    if (format.fieldKind() != WRkindComponent)
        return false;
    // Both texts are written before the last test, so they count only when the function returns
    // true. An empty component name alone does not make it fail.
    library = format.fieldColumnBytes(WRfldComponentLibrary);
    component = format.fieldColumnBytes(WRfldComponentName);
    return !library.empty();
}

namespace {

// The field numbers of a group in its order: the first list (1, 2, ...) or the background
// fields (from 16385).
std::vector<int> groupFields(forminst& form, int group)
{
    std::vector<int> out;
    int e = 0;
    // Without a class, or when the format does not open, the list is empty: the group then counts
    // 0 and its lookups answer a null reference.
    if (!CLASSREF::exists(form.cls))
        return out;
    WRFMTremote format(form.cls.library, form.cls.number, &e);
    if (e)
        return out;
    if (group == FORMidFields)
        for (int n = 1; n <= format.firstListCount(); ++n)
            out.push_back(n);
    else
        for (int n = 0; n < WRFMTsecondListCount(format); ++n)
            out.push_back(FORMfirstBackgroundField + n);
    return out;
}

// A new field item below a copy of the path that reached the group, or a null reference.
void answerField(forminst& form, int group, int field, notationparams& params, fldval& result)
{
    if (field <= 0) {
        result.setEmpty(fftItemRef, 0);
        return;
    }
    notationitem* path = params.item;
    // Looks upwards from the request's item for the group itself, a plain item with the group's
    // id. If the path does not contain it, a new group item becomes the parent.
    while (path && !(path->id() == group && path->kind() == 0))
        path = path->parent();
    result.setItemRef(FORMfieldItem(form, path ? path->clone() : FORMgroupItem(form, field), field), true);
}

}  // namespace

bool FORMfieldGroup(forminst& form, int group, int op, notationparams& params, fldval& result)
{
    const std::vector<int> fields = groupFields(form, group);
    auto numbered = [&](int n) {
        // The background group counts from its end.
        if (n < 1 || size_t(n) > fields.size())
            return 0;
        // With background fields 16385 to 16387, number 1 gives 16387 and number 3 gives 16385.
        // Numbers 0 and 4 give 0, which answerField turns into a null reference.
        return group == FORMidFields ? fields[size_t(n - 1)] : fields[fields.size() - size_t(n)];
    };
    fldvalbuf p1;
    const bool given = params.count() >= 1 && params.get(1, p1);
    switch (op) {
    case FORMopGet:
        // Without a parameter the request is left unanswered, whereas a number out of range is
        // answered with a null reference.
        if (!given)
            return false;
        answerField(form, group, numbered(p1.getLong()), params, result);
        return true;
    case NOTidFindName: {
        str255 wanted;
        NOTparamText(params, 1, wanted);
        int found = 0;
        int e = 0;
        WRFMTremote format(form.cls.library, form.cls.number, &e);
        // The first field with the name wins. An empty name matches nothing, not even a field
        // without a name, and a format that did not open ends the loop at once.
        for (int n : fields) {
            if (e || found)
                break;
            WRFMTsetCurrentField(format, n);
            str255 name;
            WRFMTcurrentFieldName(format, name);
            if (!wanted.isEmpty() && name.compareFlags(wanted, 1) == 0)
                found = n;
        }
        answerField(form, group, found, params, result);
        return true;
    }
    case NOTidMember: {
        bool ok = false;
        // A value that does not convert to a number answers a null reference.
        int32_t n = p1.getLongConv(ok);
        answerField(form, group, ok ? numbered(n) : 0, params, result);
        return true;
    }
    // First and next follow the list's own order, also for the background group: first gives
    // 16385, although number 1 there is the last field.
    case NOTidFirst: answerField(form, group, fields.empty() ? 0 : fields.front(), params, result); return true;
    case NOTidNext: {
        notationitem* it = p1.type() == fftItemRef ? p1.getItemRef(false, false) : nullptr;
        auto* previous = it && it->kind() == FORMkindFieldItem ? static_cast<formfielditem*>(it) : nullptr;
        int next = 0;
        // The previous item must belong to this very form and still be in the group. Otherwise,
        // and after the last field, the answer is a null reference, which ends a walk.
        if (previous && previous->form() == &form) {
            auto at = std::find(fields.begin(), fields.end(), previous->field());
            if (at != fields.end() && ++at != fields.end())
                next = *at;
        }
        answerField(form, group, next, params, result);
        return true;
    }
    case NOTidCount: result.setLong(int32_t(fields.size())); return true;
    default: return false;
    }
}

// ---- the notation's way in ------------------------------------------------------------------

bool FORMnotationAttribute(void* level, int m1, int m2, notationparams& params, fldval& result)
{
    // The pointer must be that of an instlevel: dynamic_cast cannot start from void, so the first
    // cast is taken on trust. A level that is not a remote form gives null and is left unanswered.
    auto* form = dynamic_cast<forminst*>(static_cast<instlevel*>(level));
    // The groups come before the test of m2, because they take operations such as NOTidCount that
    // the test would turn away.
    if (form && (m1 == FORMidFields || m1 == FORMidBackground))
        return FORMfieldGroup(*form, m1, m2, params, result);
    if (!form || (m2 != FORMopGet && m2 != FORMopAssign && m2 != FORMopCanAssign))
        return false;
    int count = std::max(params.count(), 0);
    if (m1 == FORMidWatch && m2 == FORMopGet) {
        // The variables are named, not evaluated: each parameter must be a variable of the form.
        if (!form->reply || !form->reply->current) {
            // Outside a reply the request counts as handled, and the watch table stays as it was.
            FORMunsupported();
            return true;
        }
        if (form->owner && INSTisValid(form->owner, form->ownerSerial) && form->owner->explicitMode) {
            // No parameters removes the table altogether, which is a different state from a table
            // whose entries are blank.
            if (count == 0)
                form->watch.reset();
            // The first parameter that fails ends the loop and blanks the entries made before it:
            // if the second of three fails, the first is no longer watched and the third is not
            // looked at. A new table gets one entry for each variable of the form.
            for (int n = 1; n <= count; ++n) {
                FVALREF ref;
                if (params.getRef(n, ref) && FORMwatchVariable(*form, ref))
                    continue;
                // A value that names no variable of the form empties the table.
                if (form->watch)
                    for (auto& entry : *form->watch)
                        entry = FORMwatchEntry{};
                else
                    form->watch = std::make_unique<std::vector<FORMwatchEntry>>(form->varList().size());
                break;
            }
        }
        // The answer is yes even when the owner is not in explicit mode and nothing was changed.
        result.setBool(fvbYes, 0);
        return true;
    }
    // The parameters are evaluated only after the watch request is dealt with, as that one needs
    // them as references. Field 0 then addresses the form itself.
    notationvalues values(params);
    int error = 0;
    return FORMattribute(*form, 0, m1, m2, values.passed, result, error) || error != 0;
}
