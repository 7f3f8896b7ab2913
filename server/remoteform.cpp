// Remote forms: see remoteform.h.
#include "server/remoteform.h"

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
#include "server/tracelog.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

// The helpers the remote form files share (remoteformhelpers.h).
namespace rform {

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// Cuts silently: a text of 300 bytes keeps its first 255. A caller that must not match a cut name
// checks the length first, as findClientMethod does.
str255 shortText(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(std::min<size_t>(s.size(), 255)), STRtagNeutral);
    return t;
}

std::string textOfValue(fldval& v)
{
    const unsigned char* data = nullptr;
    int32_t n = 0;
    v.getCharData(STRtagOs, data, n);
    return n > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
}

// The form table of a task: the forms by index and the current form. (The sequence number of
// ids is the task's own, as the table goes when its last form leaves.)
struct formtable {
    forminst* forms[FORMmaxForms] = {};
    forminst* current = nullptr;
};

// Tables by task; a task's entry goes when its last form leaves.
std::mutex tablesLock;
// Made on first use and not deleted, so a form destroyed late in the program's exit still finds
// the map. The function takes no lock itself: its users hold tablesLock.
std::map<const remotetaskinst*, formtable>& tables()
{
    static auto* t = new std::map<const remotetaskinst*, formtable>;
    return *t;
}

// The caller holds tablesLock for as long as it uses the pointer, as tidyTable may erase the
// entry. Pure lookups pass make as false, so that asking about a task without forms leaves no
// empty table behind. The mutex is not recursive: FORMat, FORMcurrent and the other functions that
// lock it must not be called while it is held.
formtable* tableOf(const remotetaskinst& task, bool make)
{
    auto& all = tables();
    auto it = all.find(&task);
    if (it != all.end())
        return &it->second;
    return make ? &all[&task] : nullptr;
}

// A value's bytes as a list cell packs them: two values are the same when these are.
std::string valueBytes(fldval& value)
{
    static const LSTcolumnDesc columns[] = {{fftBinary, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> cell(qlist::newFromDef(columns));
    if (!cell)
        ERRoutOfMemory("RFORM", __LINE__);
    int32_t row = 0;
    cell->addRow(&row);
    cell->putColVal(row, 1, value);
    // The size is asked for with the same flag as the packing below; the two have to agree, or the
    // buffer would not fit what packInto writes.
    std::string bytes(size_t(cell->packedSize(true)), '\0');
    cell->packInto(reinterpret_cast<unsigned char*>(bytes.data()), true);
    return bytes;
}

bool isObjectType(int32_t type) { return type == fftObject || type == fftObjRef; }
bool isRowType(const FORMvariable& v) { return v.type == fftList && v.subtype == 1; }

// The variable reference of (level, column) of the form.
bool variableRef(forminst& form, const FORMvariable& v, FVALREF& ref)
{
    instlevel* level = form.levelAt(v.level);
    if (!level)
        return false;
    // The column number counts within one class level, so the reference needs that level's context
    // and not simply the form's own.
    ref.context.copy(level->levelContext);
    ref.kind = INSTkindInstanceVars;
    ref.number = int16_t(v.column);
    return true;
}

bool readVariable(forminst& form, const FORMvariable& v, fldval& out)
{
    FVALREF ref;
    if (!variableRef(form, v, ref))
        return false;
    DMreadFieldRef(nullptr, ref, out);
    return true;
}

bool writeVariable(forminst& form, const FORMvariable& v, fldval& value)
{
    FVALREF ref;
    return variableRef(form, v, ref) && DMassignFieldRef(nullptr, ref, value, 0) == 0;
}

// The columns of a row variable, each as the bytes of its value in line 1.
std::vector<std::string> columnBytes(fldval& value)
{
    std::vector<std::string> out;
    qlist* list = value.getList(false, true, false);
    // An empty result stands both for a value that is no list and for a list without lines.
    if (!list || list->rowCount() < 1)
        return out;
    for (int c = 1; c <= list->colCnt(); ++c) {
        fldvalbuf cell;
        list->getColVal(1, c, 127, 0, cell);
        out.push_back(valueBytes(cell));
    }
    return out;
}

void putInteger(qlist& list, int32_t row, int col, int32_t n)
{
    fldvalbuf v;
    v.setLong(n);
    list.putColVal(row, col, v);
}

bool addOk(int result)
{
    // A row that cannot be added is as fatal as any allocation of the reply.
    if (result != 0)
        ERRoutOfMemory("RFORM", __LINE__);
    return true;
}

// The caller holds tablesLock. Any pointer it got from tableOf for this task may be dangling
// afterwards.
void tidyTable(const remotetaskinst& task)
{
    formtable* t = tableOf(task, false);
    if (!t)
        return;
    for (forminst* f : t->forms)
        if (f)
            return;
    tables().erase(&task);
}

bool integerOf(fldval& v, int32_t& n)
{
    bool ok = false;
    n = v.getLongConv(ok);
    return ok;
}

// A method of the class that the client may call: a class method (item 0) or a method of the
// field, named with "$"; found by name, or by its number (1-based index) when a number is given.
bool findClientMethod(const CLASSREF& cls, int item, fldval& nameOrId, str255& name, int32_t& method)
{
    if (!CLASSREF::exists(cls))
        return false;
    int error = 0;
    INSTFMT format(cls.library, cls.number, error);
    if (error)
        return false;
    int32_t index = -1;
    if (nameOrId.type() == fftChar) {
        std::string text = textOfValue(nameOrId);
        // A text over 255 bytes is refused here because shortText would cut it to a name that
        // might match another method.
        if (text.empty() || text.size() > 255)
            return false;
        index = format.findMethodByName(item, shortText(text));
    } else {
        int32_t n = 0;
        // The client counts from 1: with 5 methods the numbers 1 to 5 pass, and 3 becomes index 2.
        if (!integerOf(nameOrId, n) || n < 1 || n > format.getMethodCount(item))
            return false;
        index = n - 1;
    }
    if (index < 0)
        return false;
    format.getMethodName(item, int(index), name);
    method = index;
    // The test is made on the name read back from the class, so a method asked for by number must
    // start with "$" too, and a lone "$" fails. name and method are filled in even when this gives
    // false, so they count only after true.
    return name.length() >= 2 && name.chars()[0] == '$';
}

}  // namespace rform

// ---- the instance ---------------------------------------------------------------------------

forminst::forminst(const CLASSREF& cls, remotetaskinst& task)
    : appinst(&cls, nullptr, INSTkindRemoteForm, &task), owner(&task), ownerSerial(task.serial)
{
}

forminst::~forminst()
{
    // The lock covers just this body and is released before the members and the base class are
    // destroyed, so whatever their destruction runs can take it again.
    std::lock_guard<std::mutex> hold(rform::tablesLock);
    if (rform::formtable* t = owner ? rform::tableOf(*owner, false) : nullptr) {
        // A form that found no free slot still has index -1 and must not clear another form's
        // entry.
        if (index >= 0 && index < FORMmaxForms && t->forms[index] == this)
            t->forms[index] = nullptr;
        if (t->current == this)
            t->current = nullptr;
        rform::tidyTable(*owner);
    }
}

bool forminst::requestClose(bool runDestruct, bool check)
{
    // While a request runs the client must learn of the close: it waits for the request's end,
    // where the reply gets a row 36 and the form goes.
    if (reply && reply->current && !(flags & INSTclosing)) {
        if (check && !isUsableFrom(true, TASKcurrent(), false))
            return false;
        // True here means that the close was noted, not that the form is gone. FORMcloseRow acts
        // on the flag later, and until then RTfindFormByName passes over the form.
        closeRequested = true;
        return true;
    }
    return appinst::requestClose(runDestruct, check);
}

instlevel* forminst::levelAt(int level)
{
    instlevel* l = this;
    for (int i = 0; l && i < level; ++i)
        l = l->next.get();
    return l;
}

// Builds the list on the first call and keeps it for the form's life, so a variable's index stays
// the same. Levels follow one another: with 3 variables in the form's own class and 2 in its
// superclass, number 4 (index 3) is level 1, column 1.
const std::vector<FORMvariable>& forminst::varList()
{
    if (haveVariables_)
        return variables_;
    // Set before the walk, so a form without variables is not scanned again at each call.
    haveVariables_ = true;
    int level = 0;
    for (instlevel* l = this; l; l = l->next.get(), ++level) {
        // A level without a class is skipped but still counted, as the loop's step runs on
        // continue; the level stored below therefore matches what levelAt expects.
        if (!l->hasClass())
            continue;
        std::unique_ptr<recdef, void (*)(recdef*)> def(INSTclassVariableDef(l->cls.library, l->cls.number,
                                                                            INSTkindInstanceVars),
                                                       [](recdef* d) { RECDEFdelete(d); });
        if (!def)
            continue;
        for (int c = 1; c <= RECDEFcolumnCount(def.get()); ++c) {
            FORMvariable v;
            v.level = level;
            v.column = c;
            str255 name;
            RECDEFgetColumnName(*def, c, name);
            v.name = rform::plain(name);
            fftdesc type{};
            RECDEFgetColumnType(def.get(), c, type);
            v.type = type.type;
            v.subtype = type.subtype;
            v.length = type.length;
            variables_.push_back(v);
        }
    }
    return variables_;
}

// ---- the form table -------------------------------------------------------------------------

forminst* FORMat(const remotetaskinst& task, int index)
{
    // The lock protects the table, not the form: once this returns, nothing here keeps the form
    // alive.
    std::lock_guard<std::mutex> hold(rform::tablesLock);
    rform::formtable* t = rform::tableOf(task, false);
    return t && index >= 0 && index < FORMmaxForms ? t->forms[index] : nullptr;
}

forminst* FORMfind(const remotetaskinst& task, int32_t formId, bool* otherForm)
{
    if (otherForm)
        *otherForm = false;
    // The id's remainder by 256 is its slot. Id 770 (3 * 256 + 2) looks in slot 2; if that slot
    // now holds form 1282 (5 * 256 + 2), the answer is null and otherForm is set. Negative ids are
    // turned away first, since their remainder could be negative.
    forminst* f = formId >= 0 ? FORMat(task, int(formId % FORMmaxForms)) : nullptr;
    if (f && f->formId != formId) {
        if (otherForm)
            *otherForm = true;
        return nullptr;
    }
    return f;
}

int FORMcount(const remotetaskinst& task)
{
    std::lock_guard<std::mutex> hold(rform::tablesLock);
    rform::formtable* t = rform::tableOf(task, false);
    return t ? int(std::count_if(std::begin(t->forms), std::end(t->forms), [](forminst* f) { return f; })) : 0;
}

// Hands out a copy of the pointers so that callers walk it without the lock. Closing a form while
// holding the lock would block, because the form's destructor takes it as well.
std::vector<forminst*> FORMall(const remotetaskinst& task)
{
    std::lock_guard<std::mutex> hold(rform::tablesLock);
    std::vector<forminst*> out;
    if (rform::formtable* t = rform::tableOf(task, false))
        for (forminst* f : t->forms)
            if (f)
                out.push_back(f);
    return out;
}

// The serials are read while the forms live. During a walk that closes forms a pointer may go
// stale, so each pair has to pass FORMisLive before its form is used.
std::vector<std::pair<forminst*, uint32_t>> FORMheld(const remotetaskinst& task)
{
    std::vector<std::pair<forminst*, uint32_t>> out;
    for (forminst* f : FORMall(task))
        out.emplace_back(f, f->serial);
    return out;
}

void FORMcloseAll(remotetaskinst& task)
{
    // A form's destruction may close others: each is looked at only while it lives.
    for (const auto& [f, serial] : FORMheld(task))
        if (FORMisLive(f, serial))
            f->close(true);
}

forminst* FORMcurrent(const remotetaskinst& task)
{
    std::lock_guard<std::mutex> hold(rform::tablesLock);
    rform::formtable* t = rform::tableOf(task, false);
    return t ? t->current : nullptr;
}

void FORMsetCurrent(remotetaskinst& task, forminst* form)
{
    std::lock_guard<std::mutex> hold(rform::tablesLock);
    // Setting a form creates the table when the task has none; clearing with null does not.
    if (rform::formtable* t = rform::tableOf(task, form != nullptr))
        t->current = form;
}

// The serial goes with the pointer because a later instance can be given the address of a deleted
// one.
bool FORMisLive(const forminst* form, uint32_t serial) { return form && INSTisValid(form, serial); }

forminst* FORMtop(forminst& form)
{
    forminst* f = &form;
    // The climb ends at a parent that is gone, which makes the last live form the top. The counter
    // stops it after 256 steps, so a ring of parents cannot loop forever.
    for (int guard = 0; f->parentForm && FORMisLive(f->parentForm, f->parentSerial) && guard < FORMmaxForms; ++guard)
        f = f->parentForm;
    return f;
}

// ---- making ---------------------------------------------------------------------------------

int FORMcreate(const CLASSREF& cls, remotetaskinst& task, fldval* parameters, qlist* reply, forminst*& out,
               forminst* parent, int parentField)
{
    out = nullptr;
    forminst* form = nullptr;
    try {
        form = new forminst(cls, task);
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("RFORM", __LINE__);
    }
    if (parent) {
        form->parentForm = parent;
        form->parentSerial = parent->serial;
        form->parentField = parentField;
        form->reply = parent->reply;
    }
    // Also covers a parent that has no reply record, so the record exists from here on; the code
    // below dereferences it unchecked.
    if (!form->reply)
        form->reply = std::make_shared<formreply>();
    {
        // The lock ends with this block: the closes and the construct call below can destroy
        // forms, and the destructor takes the same lock.
        std::lock_guard<std::mutex> hold(rform::tablesLock);
        rform::formtable& t = *rform::tableOf(task, true);
        for (int i = 0; i < FORMmaxForms && form->index < 0; ++i)
            if (!t.forms[i]) {
                t.forms[i] = form;
                form->index = i;
                // The sequence is counted up before use, so a task's first form in slot 0 gets id
                // 256, and slot 2 at sequence 3 gets 770. The remainder keeps the sequence at
                // 0x7FFFFE or less, so the largest id is 0x7FFFFEFF and stays positive in 32 bits.
                form->formId = int32_t(i + FORMmaxForms * int32_t(++task.formSequence % 0x7FFFFF));
            }
    }
    // A form the client could never name is of no use to it: it goes at once.
    if (form->index < 0) {
        form->close(false);
        return FORMtextTableFull;
    }
    // Taken before the construct call, which may destroy the form; after it the pointer may be
    // used only once FORMisLive has accepted it with this serial.
    uint32_t serial = form->serial;
    qlist* before = form->reply->current;
    // With a reply list given, the form counts as replying while it is constructed: its rows go
    // into this list, and a close it asks for is only noted, as in requestClose.
    form->reply->current = reply;
    fldvalbuf result;
    bool done = form->construct(form->variables, parameters, parameters ? 1 : 0, &result, false);
    if (!FORMisLive(form, serial))
        return 1;
    form->reply->current = before;
    if (!done) {
        form->close(false);
        return 1;
    }
    // Has to come after the construct call: the values it left become the baseline that later
    // changes are compared with.
    FORMresetTracking(*form);
    out = form;
    return 0;
}

// ---- reply rows -----------------------------------------------------------------------------

std::unique_ptr<qlist> FORMnewReplyList()
{
    // One entry more than there are columns, for the fftEmpty entry that ends the definition.
    LSTcolumnDesc columns[FORMreplyColumns + 1];
    columns[0] = {fftInteger, 0, 0, 0};
    for (int c = 1; c < FORMreplyColumns; ++c)
        columns[c] = {fftBinary, 0, 0, 0};
    columns[FORMreplyColumns] = {fftEmpty, 0, 0, 0};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    if (!list)
        ERRoutOfMemory("RFORM", __LINE__);
    return list;
}

void FORMaddListRow(qlist& list, int kind, const std::vector<fldval*>& values, bool insert)
{
    int32_t row = 0;
    rform::addOk(insert ? list.insertRow(1, nullptr, 0, &row) : list.addRow(&row));
    rform::putInteger(list, row, 1, kind);
    int col = 2;
    for (fldval* v : values) {
        // With 8 columns and the kind in the first, seven values fit; further ones are dropped
        // without an error.
        if (col > list.colCnt())
            break;
        // A null value leaves its cell unset but still uses up the column: {id, field, null, flag}
        // puts the flag in column 5.
        if (v)
            list.putColVal(row, col, *v);
        ++col;
    }
}

bool FORMaddRow(forminst& form, int kind, const std::vector<fldval*>& values, bool insert)
{
    if (!form.reply || !form.reply->current)
        return false;
    FORMaddListRow(*form.reply->current, kind, values, insert);
    return true;
}

// The form must have a reply record. Without a current list FORMaddRow gives false and the focus
// stays pending for a later call.
void FORMfocusRow(forminst& form)
{
    formreply& r = *form.reply;
    if (!r.focusPending)
        return;
    fldvalbuf id, field, flag;
    id.setLong(r.focusForm);
    field.setLong(r.focusField);
    flag.setLong(r.focusFlag ? 1 : 0);
    // Column 4 is the client's own (an event row's column 4); the flag goes in column 5.
    if (FORMaddRow(form, FORMrowFocus, {&id, &field, nullptr, &flag}))
        r.focusPending = false;
}

forminst* RTfindFormByName(const remotetaskinst& task, const std::string& name)
{
    for (forminst* f : FORMall(task)) {
        str255 className;
        // The class is checked before its library is used to look up the name.
        if (f->closeRequested || !CLASSREF::exists(f->cls))
            continue;
        f->cls.library->getClassName(f->cls.number, className);
        if (rform::plain(className) == name)
            return f;
    }
    return nullptr;
}

int FORMclassLevel(forminst& form, const CLASSREF& cls)
{
    int d = 0;
    for (instlevel* l = &form; l; l = l->next.get(), ++d)
        if (l->cls.library == cls.library && l->cls.number == cls.number)
            return d;
    return -1;
}

forminst* RTfindFormOfClass(const remotetaskinst& task, const CLASSREF& cls, int* level)
{
    std::vector<forminst*> forms = FORMall(task);
    // The current form goes to the front, so it wins over forms in earlier slots. It then stands
    // in the list twice, which changes nothing, as the first match is returned.
    if (forminst* current = FORMcurrent(task))
        forms.insert(forms.begin(), current);
    for (forminst* f : forms)
        if (int d = FORMclassLevel(*f, cls); d >= 0) {
            if (level)
                *level = d;
            return f;
        }
    return nullptr;
}

void FORMurlRow(forminst& form)
{
    formreply& r = *form.reply;
    // Checks for the list itself, so the row below is sure to be written and the pending state can
    // be cleared. Without a list the URL waits.
    if (!r.urlPending || !r.current)
        return;
    fldvalbuf url, target;
    url.setCharFromUtf8(r.url.data(), int32_t(r.url.size()));
    target.setCharFromUtf8(r.target.data(), int32_t(r.target.size()));
    FORMaddRow(form, FORMrowUrl, {&url, &target});
    r.urlPending = false;
    r.url.clear();
    r.target.clear();
}

void FORMtextsRow(forminst& form)
{
    formreply& r = *form.reply;
    if (!r.textsPending || !r.current)
        return;
    fldvalbuf t[3];
    for (int i = 0; i < 3; ++i)
        t[i].setCharFromUtf8(r.texts[i].data(), int32_t(r.texts[i].size()));
    FORMaddRow(form, FORMrowTexts, {&t[0], &t[1], &t[2]});
    r.textsPending = false;
    for (std::string& s : r.texts)
        s.clear();
}

void FORMformsRows(forminst& form)
{
    formreply& r = *form.reply;
    if (!r.formNamePending || !r.current)
        return;
    // With the flag set, an open form of that name gives row 34 with its id, and none gives row 35
    // with the name. With the flag clear no form is looked for, and row 24 carries the name.
    forminst* open = r.formNameFlag && form.owner ? RTfindFormByName(*form.owner, r.formName) : nullptr;
    fldvalbuf v;
    if (open) {
        v.setLong(open->formId);
        FORMaddRow(form, FORMrowShowOpenForm, {&v});
    } else {
        v.setCharFromUtf8(r.formName.data(), int32_t(r.formName.size()));
        FORMaddRow(form, r.formNameFlag ? FORMrowOpenNamed : FORMrowOpenForm, {&v});
    }
    r.formNamePending = false;
    r.formName.clear();
}

void FORMcloseRow(forminst& form)
{
    // The forms that asked to close: a row each, then closed; the writing form last.
    if (!form.owner || !form.reply->current)
        return;
    bool selfToo = false;
    uint32_t selfSerial = form.serial;
    remotetaskinst* owner = form.owner;
    for (const auto& [f, serial] : FORMheld(*owner)) {
        // A form's destruction may close others, the writing form among them.
        if (!FORMisLive(&form, selfSerial))
            return;
        if (!FORMisLive(f, serial) || !f->closeRequested)
            continue;
        // The row is written before the close, since the id cannot be read from a destroyed form.
        fldvalbuf v;
        v.setLong(f->formId);
        FORMaddRow(form, FORMrowCloseForm, {&v});
        // The writing form is only remembered here: closing it now could take away the reply
        // record that the remaining rows still need.
        if (f == &form)
            selfToo = true;
        else
            f->close(true);
    }
    if (selfToo && FORMisLive(&form, selfSerial))
        form.close(true);
}

// The close rows come last because FORMcloseRow may destroy the form; a caller must not use the
// form afterwards without FORMisLive. The focus row is not written here: FORMfocusRow is a
// separate call.
void FORMpendingRows(forminst& form)
{
    if (!form.reply || !form.reply->current)
        return;
    FORMurlRow(form);
    FORMtextsRow(form);
    FORMformsRows(form);
    FORMcloseRow(form);
}

formfielditem* FORMfieldItem(forminst& form, notationitem* parent, int field)
{
    return new formfielditem(&form, field, parent);
}

notationitem* FORMgroupItem(forminst& form, int field)
{
    if (field == 0)
        return NOTnewPlainItem(int16_t(NOTidRemoteForms), NOTnewItem());
    // Numbers up to 16384 belong to the fields group, 16385 and above to the background group.
    const int group = field >= FORMfirstBackgroundField ? FORMidBackground : FORMidFields;
    return NOTnewPlainItem(int16_t(group), INSTnewItemRef(&form, nullptr, 0));
}

// ---- notation -------------------------------------------------------------------------------

std::string FORMescapeText(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Plain char may be signed: without the cast a byte of 128 or more could be negative, pass
        // the test for below 32 and be escaped.
        auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == '"') {
            out += '%';
            // The high digit goes first: a tab (9) becomes %09 and a double quote (34) becomes
            // %22.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

int FORMunsupported()
{
    str255 t;
    RESloadString(FORMtextUnsupported, t);
    TASKsetErrorText(t);
    RTsetErrCode(FORMerrUnsupported, &t);
    if (qthreadrec* r = THRVrecord())
        r->flag = 0;
    return FORMerrUnsupported;
}

namespace {

std::string paramText(const std::vector<fldval*>& params, size_t i)
{
    // A parameter that is missing or null reads as an empty text.
    return i < params.size() && params[i] ? rform::textOfValue(*params[i]) : std::string();
}

// The field a parameter names: a number, or a field name of the form's class; 0 when none.
int fieldOfParameter(forminst& form, fldval& p)
{
    int32_t n = 0;
    // Character values skip this step, so the text "12" is looked up as a field name, not taken as
    // number 12. A number of zero or less gives 0, like an unknown name.
    if (p.type() != fftChar && rform::integerOf(p, n))
        return n > 0 ? int(n) : 0;
    std::string name = rform::textOfValue(p);
    if (name.empty() || !CLASSREF::exists(form.cls))
        return 0;
    appinst& base = form;
    int line = base.findLineByName(rform::shortText(name));
    return line > 0 ? line : 0;
}

}  // namespace

// Tries the cases in order: can-assign, what becomes a row for the client, reads of a field, then
// the form's own members. False with error 0 comes back only for FORMidCanClose on the form
// itself, which leaves the answer to the caller; the other false results carry the unsupported
// error.
bool FORMattribute(forminst& form, int field, int id, int op, const std::vector<fldval*>& params, fldval& out,
                   int& error)
{
    error = 0;
    bool replying = form.reply && form.reply->current;
    if (op == FORMopCanAssign) {
        out.setBool(replying && id != 440 ? fvbYes : fvbNo, 0);
        return true;
    }
    // An assignment goes to the client, as it is the client that shows the form; so does a redraw.
    if (op == FORMopAssign || id == FORMidRedraw) {
        if (!replying) {
            error = FORMunsupported();
            return false;
        }
        fldvalbuf formId, fieldNumber, third;
        formId.setLong(form.formId);
        fieldNumber.setLong(field);
        if (op == FORMopAssign) {
            third.setLong(id);
            // An assignment without a value still writes its row, with the value's column left
            // unset.
            FORMaddRow(form, FORMrowProperty, {&formId, &fieldNumber, &third, params.empty() ? nullptr : params[0]});
        } else {
            if (!params.empty() && params[0])
                third.assign(*params[0]);
            else
                third.setLong(1);
            FORMaddRow(form, FORMrowRedraw, {&formId, &fieldNumber, &third, params.size() > 1 ? params[1] : nullptr});
        }
        out.setBool(fvbYes, 0);
        return true;
    }
    if (field > 0 && op == FORMopGet) {
        // What the class's window format says of the field.
        int e = 0;
        WRFMTremote format(form.cls.library, form.cls.number, &e);
        // A field that does not exist, or an id not listed below, falls through to the unsupported
        // error at the end.
        if (!e && CLASSREF::exists(form.cls) && format.fieldExists(field)) {
            WRFMTsetCurrentField(format, field);
            switch (id) {
            case FORMidName: {
                str255 name;
                WRFMTcurrentFieldName(format, name);
                out.setChar(name, 0);
                // The name is a local of this case, so out takes its own copy before it goes.
                out.makeOwnCopy();
                return true;
            }
            case FORMidKind:
            case FORMidFieldType: {
                int kind = format.fieldKind();
                // Kind 75 is reported as 14 when the field type is asked for, and as 75 when the
                // kind is.
                out.setLong(id == FORMidFieldType && kind == 75 ? 14 : kind);
                return true;
            }
            case FORMidFieldColumn45: out.setLong(format.fieldLong(45)); return true;
            case FORMidFieldColumn46: out.setLong(format.fieldLong(46)); return true;
            default: break;
            }
        }
    }
    if (field == 0) {
        if (id == FORMidCanClose)
            return false;
        // The form's value is its own item (field 0): what a parameter or variable takes of it.
        if (id == 0 && op == FORMopGet) {
            out.setItemRef(FORMfieldItem(form, FORMgroupItem(form, 0), 0), true);
            return true;
        }
        formreply& r = *form.reply;
        switch (id) {
        case FORMidUrl:
            if (!replying)
                break;
            // Only noted here and written by FORMurlRow, so a second call before that replaces the
            // first.
            r.url = paramText(params, 0);
            r.target = paramText(params, 1);
            r.urlPending = true;
            out.setBool(fvbYes, 0);
            return true;
        case FORMidTexts:
            if (!replying)
                break;
            // Escaped now, as FORMtextsRow sends the texts as they stand. Fewer than three
            // parameters leave the rest empty, which also wipes earlier texts.
            for (size_t i = 0; i < 3; ++i)
                r.texts[i] = FORMescapeText(paramText(params, i));
            r.textsPending = true;
            out.setBool(fvbYes, 0);
            return true;
        case FORMidFocus:
            if (!replying || params.empty() || !params[0])
                break;
            r.focusForm = form.formId;
            // A name the class does not have gives field 0 here, and the row is still written.
            r.focusField = fieldOfParameter(form, *params[0]);
            r.focusFlag = form.eventInProgress == 4;
            r.focusPending = true;
            out.setBool(fvbYes, 0);
            return true;
        default: break;
        }
    }
    // The form members above also end here when no request is being answered, since their rows
    // would have no list to go into.
    error = FORMunsupported();
    return false;
}
