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

namespace {

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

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
std::map<const remotetaskinst*, formtable>& tables()
{
    static auto* t = new std::map<const remotetaskinst*, formtable>;
    return *t;
}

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
        if (text.empty() || text.size() > 255)
            return false;
        index = format.findMethodByName(item, shortText(text));
    } else {
        int32_t n = 0;
        if (!integerOf(nameOrId, n) || n < 1 || n > format.getMethodCount(item))
            return false;
        index = n - 1;
    }
    if (index < 0)
        return false;
    format.getMethodName(item, int(index), name);
    method = index;
    return name.length() >= 2 && name.chars()[0] == '$';
}

}  // namespace

// ---- the instance ---------------------------------------------------------------------------

forminst::forminst(const CLASSREF& cls, remotetaskinst& task)
    : appinst(&cls, nullptr, INSTkindRemoteForm, &task), owner(&task), ownerSerial(task.serial)
{
}

forminst::~forminst()
{
    std::lock_guard<std::mutex> hold(tablesLock);
    if (formtable* t = owner ? tableOf(*owner, false) : nullptr) {
        if (index >= 0 && index < FORMmaxForms && t->forms[index] == this)
            t->forms[index] = nullptr;
        if (t->current == this)
            t->current = nullptr;
        tidyTable(*owner);
    }
}

bool forminst::requestClose(bool runDestruct, bool check)
{
    // While a request runs the client must learn of the close: it waits for the request's end,
    // where the reply gets a row 36 and the form goes.
    if (reply && reply->current && !(flags & INSTclosing)) {
        if (check && !isUsableFrom(true, TASKcurrent(), false))
            return false;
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

const std::vector<FORMvariable>& forminst::varList()
{
    if (haveVariables_)
        return variables_;
    haveVariables_ = true;
    int level = 0;
    for (instlevel* l = this; l; l = l->next.get(), ++level) {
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
            v.name = plain(name);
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
    std::lock_guard<std::mutex> hold(tablesLock);
    formtable* t = tableOf(task, false);
    return t && index >= 0 && index < FORMmaxForms ? t->forms[index] : nullptr;
}

forminst* FORMfind(const remotetaskinst& task, int32_t formId, bool* otherForm)
{
    if (otherForm)
        *otherForm = false;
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
    std::lock_guard<std::mutex> hold(tablesLock);
    formtable* t = tableOf(task, false);
    return t ? int(std::count_if(std::begin(t->forms), std::end(t->forms), [](forminst* f) { return f; })) : 0;
}

std::vector<forminst*> FORMall(const remotetaskinst& task)
{
    std::lock_guard<std::mutex> hold(tablesLock);
    std::vector<forminst*> out;
    if (formtable* t = tableOf(task, false))
        for (forminst* f : t->forms)
            if (f)
                out.push_back(f);
    return out;
}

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
    std::lock_guard<std::mutex> hold(tablesLock);
    formtable* t = tableOf(task, false);
    return t ? t->current : nullptr;
}

void FORMsetCurrent(remotetaskinst& task, forminst* form)
{
    std::lock_guard<std::mutex> hold(tablesLock);
    if (formtable* t = tableOf(task, form != nullptr))
        t->current = form;
}

bool FORMisLive(const forminst* form, uint32_t serial) { return form && INSTisValid(form, serial); }

forminst* FORMtop(forminst& form)
{
    forminst* f = &form;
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
    if (!form->reply)
        form->reply = std::make_shared<formreply>();
    {
        std::lock_guard<std::mutex> hold(tablesLock);
        formtable& t = *tableOf(task, true);
        for (int i = 0; i < FORMmaxForms && form->index < 0; ++i)
            if (!t.forms[i]) {
                t.forms[i] = form;
                form->index = i;
                form->formId = int32_t(i + FORMmaxForms * int32_t(++task.formSequence % 0x7FFFFF));
            }
    }
    // A form the client could never name is of no use to it: it goes at once.
    if (form->index < 0) {
        form->close(false);
        return FORMtextTableFull;
    }
    uint32_t serial = form->serial;
    qlist* before = form->reply->current;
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
    FORMresetTracking(*form);
    out = form;
    return 0;
}

// ---- reply rows -----------------------------------------------------------------------------

std::unique_ptr<qlist> FORMnewReplyList()
{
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
    addOk(insert ? list.insertRow(1, nullptr, 0, &row) : list.addRow(&row));
    putInteger(list, row, 1, kind);
    int col = 2;
    for (fldval* v : values) {
        if (col > list.colCnt())
            break;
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
        if (f->closeRequested || !CLASSREF::exists(f->cls))
            continue;
        f->cls.library->getClassName(f->cls.number, className);
        if (plain(className) == name)
            return f;
    }
    return nullptr;
}

void FORMurlRow(forminst& form)
{
    formreply& r = *form.reply;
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
        fldvalbuf v;
        v.setLong(f->formId);
        FORMaddRow(form, FORMrowCloseForm, {&v});
        if (f == &form)
            selfToo = true;
        else
            f->close(true);
    }
    if (selfToo && FORMisLive(&form, selfSerial))
        form.close(true);
}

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
    const int group = field >= FORMfirstBackgroundField ? FORMidBackground : FORMidFields;
    return NOTnewPlainItem(int16_t(group), INSTnewItemRef(&form, nullptr, 0));
}

// ---- notation -------------------------------------------------------------------------------

std::string FORMescapeText(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == '"') {
            out += '%';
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
    return i < params.size() && params[i] ? textOfValue(*params[i]) : std::string();
}

// The field a parameter names: a number, or a field name of the form's class; 0 when none.
int fieldOfParameter(forminst& form, fldval& p)
{
    int32_t n = 0;
    if (p.type() != fftChar && integerOf(p, n))
        return n > 0 ? int(n) : 0;
    std::string name = textOfValue(p);
    if (name.empty() || !CLASSREF::exists(form.cls))
        return 0;
    appinst& base = form;
    int line = base.findLineByName(shortText(name));
    return line > 0 ? line : 0;
}

}  // namespace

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
        if (!e && CLASSREF::exists(form.cls) && format.fieldExists(field)) {
            format.setCurrentField(field);
            switch (id) {
            case FORMidName: {
                str255 name;
                format.currentFieldName(name);
                out.setChar(name, 0);
                out.makeOwnCopy();
                return true;
            }
            case FORMidKind:
            case FORMidFieldType: {
                int kind = format.fieldKind();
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
            r.url = paramText(params, 0);
            r.target = paramText(params, 1);
            r.urlPending = true;
            out.setBool(fvbYes, 0);
            return true;
        case FORMidTexts:
            if (!replying)
                break;
            for (size_t i = 0; i < 3; ++i)
                r.texts[i] = FORMescapeText(paramText(params, i));
            r.textsPending = true;
            out.setBool(fvbYes, 0);
            return true;
        case FORMidFocus:
            if (!replying || params.empty() || !params[0])
                break;
            r.focusForm = form.formId;
            r.focusField = fieldOfParameter(form, *params[0]);
            r.focusFlag = form.eventInProgress == 4;
            r.focusPending = true;
            out.setBool(fvbYes, 0);
            return true;
        default: break;
        }
    }
    error = FORMunsupported();
    return false;
}

// ---- variables ------------------------------------------------------------------------------

std::string FORMpackVariables(forminst& form, qlist* definitions)
{
    const auto& vars = form.varList();
    if (definitions) {
        static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0},  {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0},
                                                {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0},
                                                {fftEmpty, 0, 0, 0}};
        std::unique_ptr<qlist> made(qlist::newFromDef(columns));
        if (!made || definitions->copyFrom(*made) != 0)
            ERRoutOfMemory("RFORM", __LINE__);
        for (const FORMvariable& v : vars) {
            int32_t row = 0;
            addOk(definitions->addRow(&row));
            if (!v.name.empty()) {
                fldvalbuf name;
                name.setChar(shortText(v.name), 0);
                definitions->putColVal(row, 1, name);
                putInteger(*definitions, row, 3, v.type);
                putInteger(*definitions, row, 4, v.subtype);
                putInteger(*definitions, row, 5, v.length);
            }
            putInteger(*definitions, row, 2, v.level);
            putInteger(*definitions, row, 6, v.column);
        }
    }
    std::vector<LSTcolumnDesc> columns;
    for (size_t i = 0; i < vars.size(); ++i)
        columns.push_back({fftBinary, 0, 0, 0});
    columns.push_back({fftEmpty, 0, 0, 0});
    std::unique_ptr<qlist> row(qlist::newFromDef(columns.data()));
    if (!row)
        ERRoutOfMemory("RFORM", __LINE__);
    int32_t r = 0;
    addOk(row->addRow(&r));
    for (size_t i = 0; i < vars.size(); ++i) {
        fldvalbuf v;
        if (isObjectType(vars[i].type) || !readVariable(form, vars[i], v))
            v.setEmpty(isObjectType(vars[i].type) ? fftEmpty : vars[i].type, vars[i].subtype);
        row->putColVal(r, int(i + 1), v);
    }
    std::string bytes(size_t(row->packedSize(false)), '\0');
    row->packInto(reinterpret_cast<unsigned char*>(bytes.data()), false);
    return bytes;
}

namespace {

// What variable i holds now counts as sent (objects are never sent).
void FORMresetVariable(forminst& form, size_t i)
{
    const FORMvariable& v = form.varList()[i];
    form.sent[i].clear();
    form.sentColumns[i].clear();
    fldvalbuf value;
    if (isObjectType(v.type) || !readVariable(form, v, value))
        return;
    form.sent[i] = valueBytes(value);
    if (isRowType(v))
        form.sentColumns[i] = columnBytes(value);
}

}  // namespace

void FORMresetTracking(forminst& form)
{
    const size_t count = form.varList().size();
    form.sent.assign(count, std::string());
    form.sentColumns.assign(count, {});
    for (size_t i = 0; i < count; ++i)
        FORMresetVariable(form, i);
}

namespace {

// The protocol trace's line of a variable sent (the form's class named once, before the first).
void traceSent(forminst& form, bool& named, const FORMvariable& v, qlist* list, int column)
{
    if (!RTprotocolTrace())
        return;
    auto line = [](int number, const std::string& what) {
        str255 text, none;
        RESloadString(number, text);
        std::string t = plain(text);
        size_t at = t.find('$');
        if (at != std::string::npos)
            t.replace(at, 1, what);
        SVCtell(SVCdebuggerServices().addTraceLine, shortText(t), none, false, false);
    };
    if (!named) {
        named = true;
        str255 className;
        if (CLASSREF::exists(form.cls))
            form.cls.library->getClassName(form.cls.number, className);
        line(FORMtextTraceForm, plain(className));
    }
    if (!list) {
        line(FORMtextTraceVariable, v.name);
        return;
    }
    str255 columnName;
    list->getColumnName(column, 0, columnName);
    line(FORMtextTraceColumn, v.name + "." + plain(columnName));
}

}  // namespace

void FORMchangedRows(forminst& form, qlist& reply)
{
    const auto& vars = form.varList();
    if (form.sent.size() != vars.size())
        FORMresetTracking(form);
    bool named = false;
    fldvalbuf formId;
    formId.setLong(form.formId);
    for (size_t i = 0; i < vars.size(); ++i) {
        if (isObjectType(vars[i].type))
            continue;
        fldvalbuf v;
        if (!readVariable(form, vars[i], v))
            continue;
        std::string now = valueBytes(v);
        if (now == form.sent[i])
            continue;
        int32_t number = int32_t(i + 1);
        std::vector<std::string> columns = isRowType(vars[i]) ? columnBytes(v) : std::vector<std::string>{};
        // A row whose columns are as many as before sends the columns that changed.
        if (!columns.empty() && columns.size() == form.sentColumns[i].size()) {
            qlist* list = v.getList(false, true, false);
            for (size_t c = 0; c < columns.size(); ++c) {
                if (columns[c] == form.sentColumns[i][c])
                    continue;
                fldvalbuf target, cell;
                target.setLong(number + int32_t(c + 1) * 65536);
                list->getColVal(1, int(c + 1), 127, 0, cell);
                FORMaddListRow(reply, FORMrowVariable, {&formId, &target, &cell});
                traceSent(form, named, vars[i], list, int(c + 1));
            }
        } else {
            fldvalbuf target;
            target.setLong(number);
            FORMaddListRow(reply, FORMrowVariable, {&formId, &target, &v});
            traceSent(form, named, vars[i], nullptr, 0);
        }
        form.sent[i] = std::move(now);
        form.sentColumns[i] = std::move(columns);
    }
}

namespace {

// The list or row variable and the column a reference names when it names a column of one (the
// path, resolved in the reference's context, ends in the cell of the current line or a column
// under a variable); false for anything else.
bool columnOfRef(const FVALREF& ref, FVALREF& variable, int& column)
{
    notationitem* chain = ref.getItem();
    if (!chain)
        return false;
    notationitem* resolved = nullptr;
    if (!NOTresolveChain(chain, ref.context, resolved, false) || !resolved) {
        delete resolved;
        return false;
    }
    std::unique_ptr<notationitem> held(resolved);
    column = 0;

    if (auto* cell = dynamic_cast<LSTcellItem*>(resolved)) {
        if (cell->row() == 0)
            column = cell->column();
    } else if (auto* col = dynamic_cast<LSTcolumnItem*>(resolved)) {
        column = col->column();
    }
    // Row items between the cell and its list name no list of their own.
    notationitem* parent = resolved->parent();
    while (parent && dynamic_cast<LSTrowItem*>(parent))
        parent = parent->parent();
    RECREF ctx;
    int32_t kind = 0;
    int16_t number = 0;
    if (column < 1 || !parent || !parent->getVariableRef(false, false, false, ctx, kind, number))
        return false;
    variable.context.copy(ctx);
    variable.kind = kind;
    variable.number = number;
    return true;
}

// The value of a column of a list value at its current line (line 1 when none is current).
bool cellOfList(fldval& list, int column, fldval& out)
{
    qlist* l = list.getList(false, true, false);
    if (!l || column > l->colCnt() || l->rowCount() < 1)
        return false;
    int32_t line = l->curRow();
    l->getColVal(line >= 1 && line <= l->rowCount() ? line : 1, column, 127, 0, out);
    out.makeOwnCopy();
    return true;
}

}  // namespace

bool FORMwatchVariable(forminst& form, const FVALREF& ref)
{
    const auto& vars = form.varList();
    if (!form.watch)
        form.watch = std::make_unique<std::vector<FORMwatchEntry>>(vars.size());
    FVALREF listRef;
    int column = 0;
    const bool isColumn = columnOfRef(ref, listRef, column);
    const FVALREF& wanted = isColumn ? listRef : ref;
    for (size_t i = 0; i < vars.size(); ++i) {
        FVALREF mine;
        if (isObjectType(vars[i].type) || !variableRef(form, vars[i], mine) || !mine.equals(wanted, true))
            continue;
        fldvalbuf now;
        if (!readVariable(form, vars[i], now))
            break;
        FORMwatchEntry& entry = (*form.watch)[i];
        if (!isColumn) {
            entry.value = std::make_unique<fldval>();
            entry.value->assign(now);
            entry.value->makeOwnCopy();
            entry.columns.clear();
            return true;
        }
        auto cell = std::make_unique<fldval>();
        if (now.type() != fftList || !cellOfList(now, column, *cell))
            break;
        // Named again: the value it has now.
        for (auto& [c, v] : entry.columns)
            if (c == column) {
                v = std::move(cell);
                return true;
            }
        entry.columns.emplace_back(column, std::move(cell));
        return true;
    }
    for (auto& entry : *form.watch)
        entry = FORMwatchEntry{};
    return false;
}

bool FORMwatchedRows(forminst& form, qlist& reply)
{
    if (!form.watch)
        return false;
    std::unique_ptr<std::vector<FORMwatchEntry>> table = std::move(form.watch);
    const auto& vars = form.varList();
    fldvalbuf formId;
    formId.setLong(form.formId);
    bool named = false;
    for (size_t i = 0; i < table->size() && i < vars.size(); ++i) {
        FORMwatchEntry& entry = (*table)[i];
        const int32_t number = int32_t(i + 1);
        if (entry.value) {
            fldvalbuf target;
            target.setLong(number);
            FORMaddListRow(reply, FORMrowVariable, {&formId, &target, entry.value.get()});
            traceSent(form, named, vars[i], nullptr, 0);
            continue;
        }
        if (entry.columns.empty())
            continue;
        fldvalbuf now;
        readVariable(form, vars[i], now);
        qlist* list = now.type() == fftList ? now.getList(false, true, false) : nullptr;
        for (auto& [column, value] : entry.columns) {
            fldvalbuf target;
            target.setLong(number + int32_t(column) * 65536);
            FORMaddListRow(reply, FORMrowVariable, {&formId, &target, value.get()});
            if (list && column <= list->colCnt())
                traceSent(form, named, vars[i], list, column);
        }
    }
    return true;
}

bool FORMgetVariable(forminst& form, int number, fldval& out)
{
    const auto& vars = form.varList();
    return number >= 1 && size_t(number) <= vars.size() && readVariable(form, vars[size_t(number - 1)], out);
}

bool FORMsetVariable(forminst& form, int number, fldval& value)
{
    const auto& vars = form.varList();
    return number >= 1 && size_t(number) <= vars.size() && writeVariable(form, vars[size_t(number - 1)], value);
}

namespace {

// The client may write plain values, lists and rows; never objects or field references, and an
// item reference only as its name of a field of the form (FORMapplyVariableRow).
bool clientWritable(const FORMvariable& v)
{
    return !isObjectType(v.type) && v.type != fftItemRef && v.type != fftFieldRef && v.type != fftReference &&
           v.type != fftRowDef && v.type != fftCrb;
}

// Notes the variable's current value as sent (the client has it now).
void markSent(forminst& form, size_t i)
{
    if (form.sent.size() != form.varList().size())
        FORMresetTracking(form);
    else
        FORMresetVariable(form, i);
}

}  // namespace

namespace {

constexpr const char* clientWord = "$clientnotation";

// A part of a client path: a name of letters, digits, "_" and a leading "$"; "[n]" becomes the
// notation name of id n. Empty when it is neither.
std::string clientPart(const std::string& part)
{
    if (part.size() > 2 && part.front() == '[' && part.back() == ']') {
        std::string digits = part.substr(1, part.size() - 2);
        if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return {};
        str255 name;
        NOTgetItemName(std::stoi(digits), name);
        return plain(name);
    }
    bool ok = !part.empty();
    for (size_t i = 0; i < part.size() && ok; ++i) {
        unsigned char c = static_cast<unsigned char>(part[i]);
        ok = std::isalnum(c) || c == '_' || (c == '$' && i == 0);
    }
    return ok ? part : std::string();
}

}  // namespace

bool RTclientNotation(fldval& value, fldval& item, forminst& form)
{
    const size_t skip = std::strlen(clientWord) + 1;
    std::string text = value.type() == fftChar ? textOfValue(value) : std::string();
    if (text.size() <= skip || text.compare(0, skip - 1, clientWord) != 0)
        return false;
    std::string path;
    for (size_t at = skip; at <= text.size();) {
        size_t dot = std::min(text.find('.', at), text.size());
        std::string part = clientPart(text.substr(at, dot - at));
        if (part.empty())
            return false;
        if (path.empty()) {
            // Inside the form only: the path starts at its instance.
            str255 own, given = shortText(part);
            NOTgetItemName(NOTidCInst, own);
            if (own.compare(given, true) != 0)
                return false;
        }
        path += (path.empty() ? "" : ".") + part;
        at = dot + 1;
    }
    instlevel* level = form.levelAt(0);
    if (!level)
        return false;
    notationitem* chain = nullptr;
    int32_t stop = int32_t(path.size()), errorStart = 0, errorEnd = 0;
    int error =
        NOTevaluateText(nullptr, chain, level->levelContext, STRtagOs, reinterpret_cast<const uint8_t*>(path.data()), 0,
                        stop, nullptr, errorStart, errorEnd, true);
    std::unique_ptr<notationitem> owned(chain);
    if (error || !chain || stop < int32_t(path.size()))
        return false;
    notationitem* resolved = nullptr;
    bool ok = NOTresolveChain(chain, level->levelContext, resolved, false);
    std::unique_ptr<notationitem> found(resolved);
    auto* field =
        ok && resolved && resolved->kind() == FORMkindFieldItem ? static_cast<formfielditem*>(resolved) : nullptr;
    if (!field || field->form() != &form)
        return false;
    item.setItemRef(found.release(), true);
    return true;
}

bool FORMresolveTarget(forminst& form, fldval& target, size_t& variable, int32_t& column)
{
    const auto& vars = form.varList();
    // A number across the levels (a column of a list in the high half), or a plain variable name;
    // never a path or a calculation.
    int32_t number = 0;
    column = 0;
    if (target.type() == fftChar) {
        std::string name = textOfValue(target);
        for (size_t i = 0; i < vars.size() && !number; ++i)
            if (!name.empty() && vars[i].name == name)
                number = int32_t(i + 1);
    } else if (integerOf(target, number) && number > 65535) {
        column = number / 65536;
        number %= 65536;
    }
    if (number < 1 || size_t(number) > vars.size())
        return false;
    variable = size_t(number - 1);
    return true;
}

int FORMapplyVariableRow(forminst& form, int kind, fldval& target, fldval& value, fldval& extra)
{
    size_t i = 0;
    int32_t column = 0;
    if (!FORMresolveTarget(form, target, i, column))
        return FORMtextBadTarget;
    return FORMapplyValue(form, i, column, kind, value, extra);
}

int FORMapplyValue(forminst& form, size_t i, int32_t column, int kind, fldval& value, fldval& extra)
{
    const FORMvariable& v = form.varList()[i];
    if (v.type == fftItemRef && !column) {
        // The variable itself takes the reference: an assignment would go through it to the
        // item it names now.
        fldvalbuf ref;
        FVALREF slotRef;
        dmtrans* t = DMcurrentTrans();
        crb* buffer = nullptr;
        int at = 0;
        if (!t || !variableRef(form, v, slotRef) || !DMrefColumn(*t, slotRef, buffer, at) || at < 1 ||
            !RTclientNotation(value, ref, form))
            return FORMtextBadTarget;
        buffer->assignCol(at, ref, true, false, false, &slotRef.context);
        markSent(form, i);
        return 0;
    }
    if (!clientWritable(v))
        return FORMtextBadTarget;
    fldvalbuf current;
    if (!readVariable(form, v, current))
        return FORMtextBadTarget;
    qlist* list = v.type == fftList ? current.getList(false, true, false) : nullptr;
    if (column) {
        // A column of the list's current line.
        if (!list || column > list->colCnt() || list->curRow() < 1 || list->curRow() > list->rowCount())
            return FORMtextBadTarget;
        if (list->putColVal(list->curRow(), int(column), value) != 0)
            return FORMtextBadTarget;
        if (!writeVariable(form, v, current))
            return FORMtextBadTarget;
    } else if (list && kind != FORMrowVariable) {
        // The current line, and the selection: kind 33 selects that line only, 32 takes one byte a
        // line from the extra value.
        int32_t line = 0;
        if (!integerOf(value, line) || line < 0 || line > list->rowCount())
            return FORMtextBadTarget;
        std::string bytes;
        if (kind == FORMrowSelection) {
            bytes = textOfValue(extra);
            if (extra.type() == fftBinary) {
                unsigned char* data = nullptr;
                int32_t n = 0;
                extra.getRaw(data, n);
                bytes.assign(reinterpret_cast<const char*>(data), size_t(n > 0 ? n : 0));
            }
            if (bytes.size() != size_t(list->rowCount()))
                return FORMtextBadTarget;
        }
        if (kind == FORMrowSelectLine)
            for (int32_t r = 1; r <= list->rowCount(); ++r)
                list->setRowFlag(r, false, 0);
        list->setCurRow(line);
        if (kind == FORMrowSelectLine && line >= 1)
            list->setRowFlag(line, true, 0);
        if (kind == FORMrowSelection)
            for (int32_t r = 1; r <= list->rowCount(); ++r)
                list->setRowFlag(r, bytes[size_t(r - 1)] != 0, 0);
        if (!writeVariable(form, v, current))
            return FORMtextBadTarget;
    } else {
        // A whole value: a list must come as a list; anything else is converted by the variable.
        if (v.type == fftList && value.type() != fftList)
            return FORMtextBadTarget;
        if (v.type != fftList && value.type() == fftList)
            return FORMtextBadTarget;
        if (!writeVariable(form, v, value))
            return FORMtextBadTarget;
    }
    markSent(form, i);
    return 0;
}

int FORMapplyData(forminst& form, const std::string& packed)
{
    const auto& vars = form.varList();
    int error = 0;
    std::unique_ptr<qlist> row(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(packed.data()),
                                                    int32_t(packed.size()), false, nullptr, error));
    if (!row || error || row->rowCount() != 1 || size_t(row->colCnt()) != vars.size())
        return FORMtextBadTarget;
    // Checked whole before anything changes: every value must be of its variable's kind.
    // An empty value leaves a list or an object as it is (the server sends objects empty).
    std::unique_ptr<fldvalbuf[]> values(new fldvalbuf[vars.size() ? vars.size() : 1]);
    std::vector<bool> kept(vars.size(), false);
    for (size_t i = 0; i < vars.size(); ++i) {
        row->getColVal(1, int(i + 1), 127, 0, values[i]);
        bool empty = values[i].type() != fftList && values[i].isEmpty();
        kept[i] = empty && (vars[i].type == fftList || !clientWritable(vars[i]));
        if (kept[i])
            continue;
        if (!clientWritable(vars[i]) || (vars[i].type == fftList) != (values[i].type() == fftList))
            return FORMtextBadTarget;
    }
    for (size_t i = 0; i < vars.size(); ++i)
        if (!kept[i])
            writeVariable(form, vars[i], values[i]);
    FORMresetTracking(form);
    return 0;
}

namespace {

// A text from the client for the log: at most 255 characters, each control character a blank, so
// that it reads as the one entry it is.
str255 clientLogText(const std::string& text)
{
    std::string clean = text.substr(0, 255);
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return shortText(clean);
}

}  // namespace

bool FORMmethodError(forminst& form, int field, qlist* method, qlist* error)
{
    if (!method || method->rowCount() < 1 || method->colCnt() < 2)
        return false;
    fldvalbuf nameOrId, lineValue, levelValue;
    method->getColVal(1, 2, 127, 0, nameOrId);
    int32_t line = 0, level = 0;
    if (method->colCnt() >= 3) {
        method->getColVal(1, 3, 127, 0, lineValue);
        integerOf(lineValue, line);
    }
    if (method->colCnt() >= 4) {
        method->getColVal(1, 4, 127, 0, levelValue);
        integerOf(levelValue, level);
    }
    instlevel* at = level >= 0 ? form.levelAt(level) : nullptr;
    if (!at || !at->hasClass())
        return false;
    // The method of the field, else of the form itself: by name, or by its number from 1.
    int error2 = 0;
    INSTFMT format(at->cls.library, at->cls.number, error2);
    if (error2)
        return false;
    int item = field;
    int32_t index = -1;
    for (int pass = 0; pass < 2 && index < 0; ++pass, item = 0) {
        if (pass == 1 && field == 0)
            break;
        if (nameOrId.type() == fftChar) {
            std::string text = textOfValue(nameOrId);
            if (!text.empty() && text.size() <= 255)
                index = format.findMethodByName(item, shortText(text));
        } else {
            int32_t n = 0;
            if (integerOf(nameOrId, n) && n >= 1 && n <= format.getMethodCount(item))
                index = n - 1;
        }
        if (index >= 0)
            break;
    }
    if (index < 0)
        return false;
    // The message: the error's text with the client's text put in.
    int32_t number = 0;
    std::string detail;
    if (error && error->rowCount() >= 1) {
        fldvalbuf n, t;
        error->getColVal(1, 1, 127, 0, n);
        integerOf(n, number);
        if (number > 100000)
            number -= 100000;
        if (error->colCnt() >= 2) {
            error->getColVal(1, 2, 127, 0, t);
            detail = textOfValue(t);
        }
    }
    // The client's text goes in for the error text's "$"; an error text without one is followed
    // by it.
    str255 numbered, heading;
    ERRgetText(number, nullptr, numbered);
    std::string text = plain(numbered);
    if (size_t at = text.find('$'); at != std::string::npos)
        text.replace(at, 1, detail);
    else if (!detail.empty())
        text = text.empty() ? detail : text + ": " + detail;
    str255 message = clientLogText(text);
    RESloadString(FORMtextClientMethodFailed, heading);
    str255 methodName, place;
    format.getMethodName(item, int(index), methodName);
    at->cls.library->getClassName(at->cls.number, place);
    place.concat("/", 1, STRtagInternal);
    place.concat(methodName);
    const auto& shell = EXECserviceTable().shell;
    if (shell.logFailure && shell.logFailure(heading, message, place))
        return true;
    str255 second = heading;
    second.concat(": ", 2, STRtagInternal);
    second.concat(message);
    DBGtraceLine(DBGposition{at->cls.library, at->cls.number, int16_t(item), int16_t(index), line > 0 ? line : 1},
                 &second, true);
    if (!SVCask(EXECserviceTable().debugger.traceWindowOpen, false))
        if (qeventqueue* q = EVTmainQueue()) {
            qlockGuard lock;
            if (!q->hasCommand(EXECcmdTraceLog))
                q->insertAfterPending(new qcmdevent(EXECcmdTraceLog));
        }
    return true;
}

// ---- the remote forms group of the root -------------------------------------------------------

bool FORMnextTopForm(appinst*& position)
{
    qlockGuard lock;
    appinst* cursor = position;
    while (INSTnextOfKind(cursor, INSTkindRemoteForm, false)) {
        auto* form = dynamic_cast<forminst*>(cursor);
        if (form && !form->parentForm) {
            position = cursor;
            return true;
        }
    }
    position = nullptr;
    return false;
}

forminst* FORMfindTopForm(const strxxx& name)
{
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

void formMember(notationparams& params, forminst* form, fldval& result)
{
    if (!form) {
        NOTsetEmptyRef(result);
        return;
    }
    // The member is the form's instance, as $cinst is in its own methods.
    notationitem* item = INSTnewItemRef(form, nullptr, 0);
    if (notationitem* parent = item->parent()) {
        item->setParent(nullptr, false);
        delete parent;
    }
    NOTmemberUnderGroup(NOTidRemoteForms, params, item, result);
}

// The form of a parameter that is a remote form's item: its instance, or its own item.
forminst* formOfParameter(const notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    notationitem* item = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    if (!item || !NOTisItem(item))
        return nullptr;
    if (item->kind() == FORMkindFieldItem) {
        auto* field = static_cast<formfielditem*>(item);
        return field->field() == 0 ? field->form() : nullptr;
    }
    instlevel* level = INSTgetFromObject(item);
    appinst* instance = level && level->instance ? level->instance : nullptr;
    return instance && instance->kind == INSTkindRemoteForm ? dynamic_cast<forminst*>(instance) : nullptr;
}

}  // namespace

bool FORMrootGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 != NOTidRemoteForms)
        return false;
    // Remote forms open through their client only: nothing is added or removed here.
    if (m3 == NOTidAvailable && m2 >= NOTidAdd && m2 <= NOTidInsertAfter) {
        result.setLong(0);
        return true;
    }
    switch (m3 == 0 ? m2 : -1) {
    case NOTidFindName: {
        str255 name;
        NOTparamText(params, 1, name);
        formMember(params, name.length() ? FORMfindTopForm(name) : nullptr, result);
        return true;
    }
    case NOTidFirst: formMember(params, nextVisibleTopForm(nullptr), result); return true;
    case NOTidNext: {
        forminst* after = formOfParameter(params, 1);
        formMember(params, after ? nextVisibleTopForm(after) : nullptr, result);
        return true;
    }
    case NOTidAdd:
    case NOTidInsertBefore:
    case NOTidInsertAfter: NOTsetEmptyRef(result); return true;
    case NOTidRemove: result.setLong(0); return true;
    default: break;
    }
    if (m2 == NOTidValue && m3 == NOTidValue)
        return false;  // the group step itself: the root answers it
    return NOTgetCommonProperty(root, FORMkindFieldItem, 0, 0, 0, m1, m2, m3, params, result) != 0;
}

// ---- events and client method calls ---------------------------------------------------------

bool FORMcallMethod(forminst& form, int field, qlist& call, qlist& results)
{
    // Row 1 the result; a row for each field-reference parameter: its number, its value.
    static const LSTcolumnDesc columns[] = {{fftBinary, 0, 0, 0}, {fftBinary, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> made(qlist::newFromDef(columns));
    if (!made || results.copyFrom(*made) != 0)
        ERRoutOfMemory("RFORM", __LINE__);
    int32_t resultRow = 0;
    addOk(results.addRow(&resultRow));
    if (call.rowCount() < 1 || call.colCnt() < 2)
        return false;
    fldvalbuf selectorValue, nameOrId, levelValue;
    call.getColVal(1, 1, 127, 0, selectorValue);
    call.getColVal(1, 2, 127, 0, nameOrId);
    int32_t selector = 0, level = 0;
    integerOf(selectorValue, selector);
    if (call.colCnt() >= 4) {
        call.getColVal(1, 4, 127, 0, levelValue);
        integerOf(levelValue, level);
    }
    // Where the method is looked up, and the instance level that runs it.
    instlevel* runner = nullptr;
    int item = 0;
    switch (selector) {
    case NOTidValue:
    case NOTidCInst:
    case NOTidEventField:
        runner = level >= 0 ? form.levelAt(level) : nullptr;
        item = selector == NOTidCInst ? 0 : field;
        if (selector == NOTidEventField && field == 0)
            return false;
        break;
    case NOTidCTask: runner = form.owner && INSTisValid(form.owner, form.ownerSerial) ? form.owner : nullptr; break;
    default: return false;
    }
    if (!runner || !runner->hasClass())
        return false;
    str255 name;
    int32_t method = -1;
    bool found = findClientMethod(runner->cls, item, nameOrId, name, method);
    // Selector 0 falls back on the form's own methods when the field has none of that name.
    if (!found && selector == 0 && item != 0) {
        item = 0;
        found = findClientMethod(runner->cls, item, nameOrId, name, method);
    }
    if (!found)
        return false;
    recdef* definition = INSTmethodVariableDef(runner->cls.library, runner->cls.number, item, method);
    FORMnoteReferenceParams(form, definition);
    if (definition)
        RECDEFdelete(definition);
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
    for (int number : form.referenceParams)
        if (number >= 1 && size_t(number) <= count) {
            holders.push_back(std::make_unique<EXECheldValue>(RECREF{}, &held[size_t(number - 1)]));
            refs[size_t(number - 1)] = holders.back()->reference();
            anyRef = true;
        }
    const std::vector<int> noted = form.referenceParams;
    uint32_t serial = form.serial;
    fldvalbuf result;
    bool ran = false;
    {
        EXECpassingValues passing(passed.empty() ? nullptr : passed.data(), int(count), anyRef ? refs.data() : nullptr);
        ran = runner->callMethod(nullptr, item, &name, 0, nullptr, passed.empty() ? nullptr : passed.data(),
                                 int(passed.size()), &result);
    }
    if (ran)
        results.putColVal(resultRow, 1, result);
    // Then a row for each field-reference parameter: its number and the value it holds now.
    for (int number : noted) {
        if (number < 1 || size_t(number) > count)
            continue;
        int32_t row = 0;
        addOk(results.addRow(&row));
        fldvalbuf n;
        n.setLong(number);
        results.putColVal(row, 1, n);
        results.putColVal(row, 2, held[size_t(number - 1)]);
    }
    if (FORMisLive(&form, serial))
        form.referenceParams.clear();
    return ran;
}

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
    std::sort(form.referenceParams.begin(), form.referenceParams.end());
}

// ---- field items ----------------------------------------------------------------------------

namespace {

// The parameters of a notation request, each evaluated once, as FORMattribute takes them.
struct notationvalues {
    explicit notationvalues(const notationparams& params)
        : count(std::max(params.count(), 0)), values(new fldvalbuf[size_t(count) + 1])
    {
        for (int n = 1; n <= count; ++n) {
            params.get(n, values[size_t(n - 1)]);
            passed.push_back(&values[size_t(n - 1)]);
        }
    }
    int count;
    std::unique_ptr<fldvalbuf[]> values;
    std::vector<fldval*> passed;
};

}  // namespace

formfielditem::formfielditem(forminst* form, int field, notationitem* parent, uint32_t* serialOut)
    : notationitem(FORMkindFieldItem, parent, 0, NOTfullChildList(), serialOut), form_(form),
      formSerial_(form ? form->serial : 0), field_(field)
{
}

forminst* formfielditem::form() const { return FORMisLive(form_, formSerial_) ? form_ : nullptr; }

notationitem* formfielditem::duplicate(uint32_t* serialOut)
{
    auto* d = new formfielditem(form(), field_, nullptr, serialOut);
    giveFlagsTo(*d);
    return d;
}

bool formfielditem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = other && other->kind() == FORMkindFieldItem ? static_cast<formfielditem*>(other) : nullptr;
    return o && form() && o->form() == form() && o->field_ == field_;
}

int formfielditem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 == 0 && m2 == 0 && m3 == 0) {
        result.setItemRef(clone(), true);
        return 1;
    }
    forminst* f = form();
    if (!f || m3 != 0 || m1 == FORMidFields)
        return notationitem::callMethod(m1, m2, m3, params, result);
    notationvalues values(params);
    int error = 0;
    if (FORMattribute(*f, field_, m1, m2, values.passed, result, error) || error != 0)
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

namespace {

// The field numbers of a group in its order: the first list (1, 2, ...) or the background
// fields (from 16385).
std::vector<int> groupFields(forminst& form, int group)
{
    std::vector<int> out;
    int e = 0;
    if (!CLASSREF::exists(form.cls))
        return out;
    WRFMTremote format(form.cls.library, form.cls.number, &e);
    if (e)
        return out;
    if (group == FORMidFields)
        for (int n = 1; n <= format.firstListCount(); ++n)
            out.push_back(n);
    else
        for (int n = 0; n < format.secondListCount(); ++n)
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
        return group == FORMidFields ? fields[size_t(n - 1)] : fields[fields.size() - size_t(n)];
    };
    fldvalbuf p1;
    const bool given = params.count() >= 1 && params.get(1, p1);
    switch (op) {
    case FORMopGet:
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
        for (int n : fields) {
            if (e || found)
                break;
            format.setCurrentField(n);
            str255 name;
            format.currentFieldName(name);
            if (!wanted.isEmpty() && name.compareFlags(wanted, 1) == 0)
                found = n;
        }
        answerField(form, group, found, params, result);
        return true;
    }
    case NOTidMember: {
        bool ok = false;
        int32_t n = p1.getLongConv(ok);
        answerField(form, group, ok ? numbered(n) : 0, params, result);
        return true;
    }
    case NOTidFirst: answerField(form, group, fields.empty() ? 0 : fields.front(), params, result); return true;
    case NOTidNext: {
        notationitem* it = p1.type() == fftItemRef ? p1.getItemRef(false, false) : nullptr;
        auto* previous = it && it->kind() == FORMkindFieldItem ? static_cast<formfielditem*>(it) : nullptr;
        int next = 0;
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
    auto* form = dynamic_cast<forminst*>(static_cast<instlevel*>(level));
    if (form && (m1 == FORMidFields || m1 == FORMidBackground))
        return FORMfieldGroup(*form, m1, m2, params, result);
    if (!form || (m2 != FORMopGet && m2 != FORMopAssign && m2 != FORMopCanAssign))
        return false;
    int count = std::max(params.count(), 0);
    if (m1 == FORMidWatch && m2 == FORMopGet) {
        // The variables are named, not evaluated: each parameter must be a variable of the form.
        if (!form->reply || !form->reply->current) {
            FORMunsupported();
            return true;
        }
        if (form->owner && INSTisValid(form->owner, form->ownerSerial) && form->owner->explicitMode) {
            if (count == 0)
                form->watch.reset();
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
        result.setBool(fvbYes, 0);
        return true;
    }
    notationvalues values(params);
    int error = 0;
    return FORMattribute(*form, 0, m1, m2, values.passed, result, error) || error != 0;
}
