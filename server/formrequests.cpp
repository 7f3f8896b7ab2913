// The requests of a web client that shows remote forms: see formrequests.h.
#include "server/formrequests.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "core/byteorder.h"
#include "core/digest.h"
#include "core/file.h"
#include "core/errors.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "datafile/fileclass.h"
#include "datafile/records.h"
#include "exec/services.h"
#include "exec/tasks.h"
#include "fields/styletable.h"
#include "library/classformat.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/systables.h"
#include "notation/item.h"
#include "platform/mainloop.h"
#include "platform/shell.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/dispatch.h"
#include "server/dmwork.h"
#include "server/errnums.h"
#include "server/remoteform.h"
#include "server/rtrequest.h"
#include "server/tracelog.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

// Task events of a request's start and end.
constexpr int eventRequestStarts = 75;
constexpr int eventRequestEnds = 74;

std::recursive_mutex controlsLock;
struct controlstable {
    bool loaded = false;
    bool tried = false;  // the controls file was looked for
    std::vector<RTcontrol> controls;
};
controlstable& controlTable()
{
    static auto* t = new controlstable;
    return *t;
}

struct clientplatform {
    char letter = 0;
    bool unicode = false;
};
std::mutex platformsLock;
std::map<const remotetaskinst*, clientplatform>& platforms()
{
    static auto* p = new std::map<const remotetaskinst*, clientplatform>;
    return *p;
}

// The debugger state of each task that was debugged (under platformsLock).
std::map<const remotetaskinst*, int>& debugStates()
{
    static auto* p = new std::map<const remotetaskinst*, int>;
    return *p;
}

// The tasks whose client asked for debugging when it connected (under platformsLock).
std::map<const remotetaskinst*, bool>& debugFlags()
{
    static auto* p = new std::map<const remotetaskinst*, bool>;
    return *p;
}

void putInteger(qlist& list, int32_t row, int col, int32_t n)
{
    fldvalbuf v;
    v.setLong(n);
    list.putColVal(row, col, v);
}

// Values made in place (a value buffer is not copied).
struct integerValue : fldvalbuf {
    explicit integerValue(int32_t n) { setLong(n); }
};
struct bytesValue : fldvalbuf {
    explicit bytesValue(const std::string& bytes) { setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0); }
};
struct textValue : fldvalbuf {
    explicit textValue(const std::string& s) { setCharFromUtf8(s.data(), int32_t(s.size())); }
};

std::string packList(qlist& list)
{
    std::string bytes(size_t(list.packedSize(false)), '\0');
    list.packInto(reinterpret_cast<unsigned char*>(bytes.data()), false);
    return bytes;
}

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// The format of a copy of a form's class record, prepared for the client: the client draws what
// it needs and evaluates nothing, so column 3 of every field row goes empty and each field's
// calculation (column 50 of its record) travels as text.
class clientformat : public WRFMTremote {
public:
    clientformat(const crb* source, tqappfile* context, int* error) : WRFMTremote(source, context, error) {}
    void prepare()
    {
        if (qlist* fields = fieldList(false, false); fields && fields->colCnt() >= clientEmptied) {
            fftdesc type{};
            fields->getColumnType(clientEmptied, type);
            for (int32_t r = 1; r <= fields->rowCount(); ++r) {
                fldvalbuf none;
                if (type.type == fftList)
                    none.setList(new qlist(), true, false);
                else
                    none.setEmpty(type.type, 0);
                fields->putColVal(r, clientEmptied, none);
            }
        }
        for (int n = 1; n <= firstListCount(); ++n) {
            WRFMTsetCurrentField(*this, n);
            std::string stored = fieldColumnBytes(clientTextColumn);
            if (stored.empty())
                continue;
            str255 text;
            WRFMTdetokenizeText(*this, stored, text, remoteTokenMode);
            text.convertCharset(STRtagInternal);
            setFieldColumnBytes(clientTextColumn, std::string(reinterpret_cast<const char*>(text.chars()),
                                                              size_t(text.length())));
        }
    }

private:
    static constexpr int clientEmptied = 3, clientTextColumn = 50, remoteTokenMode = 16;
};

// The class record of the form as bytes, for the client to draw the form from.
std::string classRecordBytes(const CLASSREF& cls)
{
    if (!CLASSREF::exists(cls))
        return {};
    int error = 0;
    APPFMT format(cls.library, cls.number, error);
    if (error || !format.record())
        return {};
    clientformat prepared(format.record(), cls.library, &error);
    if (error || !prepared.record())
        return {};
    prepared.prepare();
    static const LSTcolumnDesc columns[] = {{fftBinary, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> cell(qlist::newFromDef(columns));
    int32_t row = 0;
    cell->addRow(&row);
    fldvalbuf v;
    v.setCrb(prepared.record(), false);
    cell->putColVal(row, 1, v);
    return packList(*cell);
}

// zlib behind a 32-bit big-endian length of the bytes it holds.
std::string compressed(const std::string& bytes)
{
    uLongf size = uLongf(bytes.size() + bytes.size() / 1000 + 17);
    std::string out(4 + size_t(size), '\0');
    BYTEputLongBE(uint32_t(bytes.size()), reinterpret_cast<unsigned char*>(out.data()));
    if (compress(reinterpret_cast<Bytef*>(out.data() + 4), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                 uLong(bytes.size())) != Z_OK)
        ERRoutOfMemory("RFORM", __LINE__);
    out.resize(4 + size_t(size));
    return out;
}

// The form that row names by its id in column 2; null when the task has none of that id.
forminst* formOfRow(remotetaskinst& task, RTrows& rows, int32_t row)
{
    return FORMfind(task, rows.integer(row, 2));
}

// A variable row of the request: what the form refuses ends the request with its text (a form the
// task does not have only skips the row).
void applyVariableRow(remotetaskinst& task, RTrows& rows, int32_t row, int& error)
{
    if (int refused = RTapplyVariableRow(task, rows, row); refused && refused != RTtextNoForm)
        error = refused;
}

// Makes every form of the task write into the reply (or stop writing, with null).
void setReplyList(remotetaskinst& task, qlist* reply)
{
    for (forminst* f : FORMall(task))
        if (f->reply)
            f->reply->current = reply;
}

// What the client must learn of the forms' variables after a request. A task in explicit mode
// (its class's default) sends the values of the current form and of the forms that share its
// data (those writing into its reply record: the form that holds it and its subforms) whole, a
// row 6 each in front of the other rows; a form whose methods named variables to send sends only
// those (rows 18), and when the current form did, nothing else goes. In automatic mode every
// form sends the variables that changed (rows 18).
void RTvariablesRow(remotetaskinst& task, forminst& form, qlist& reply);

void RTrefreshForms(remotetaskinst& task, qlist& reply)
{
    if (!task.explicitMode) {
        for (forminst* f : FORMall(task))
            FORMchangedRows(*f, reply);
        return;
    }
    forminst* current = FORMcurrent(task);
    if (!current)
        return;
    std::vector<forminst*> whole;
    for (forminst* f : FORMall(task))
        if (f != current && f->reply && f->reply == current->reply && !FORMwatchedRows(*f, reply))
            whole.push_back(f);
    if (FORMwatchedRows(*current, reply))
        return;
    whole.insert(whole.begin(), current);
    // Each goes in front, so the last first: the current form's row leads.
    for (auto it = whole.rbegin(); it != whole.rend(); ++it)
        RTvariablesRow(task, **it, reply);
}

// Row 6 in front of the reply's rows: the form's packed variable values.
void RTvariablesRow(remotetaskinst&, forminst& form, qlist& reply)
{
    integerValue formId(form.formId);
    bytesValue values(FORMpackVariables(form, nullptr));
    FORMaddListRow(reply, FORMrowData, {&formId, &values}, true);
}

// A row 6: column 3, the form's packed values, applied; 0 or the form's refusal.
int applyDataRow(forminst& form, RTrows& rows, int32_t r)
{
    fldvalbuf packed;
    rows.value(r, 3, packed);
    unsigned char* data = nullptr;
    int32_t n = 0;
    packed.getRaw(data, n);
    return FORMapplyData(form, std::string(reinterpret_cast<const char*>(data), size_t(n > 0 ? n : 0)));
}

bool taskLive(remotetaskinst* task, uint32_t serial) { return task && INSTisValid(task, serial); }

void endRequest(remotetaskinst* task, uint32_t serial)
{
    if (!taskLive(task, serial))
        return;
    setReplyList(*task, nullptr);
    task->inRequest = 0;
    task->busy = 0;
    if (task->closePending) {
        task->closePending = 0;
        task->close(true);
    }
}

}  // namespace

// ---- platforms and controls -----------------------------------------------------------------

void RTsetClientPlatform(const remotetaskinst& task, char letter, bool unicode)
{
    std::lock_guard<std::mutex> hold(platformsLock);
    platforms()[&task] = clientplatform{letter, unicode};
}

void RTclientPlatform(const remotetaskinst& task, char& letter, bool& unicode)
{
    std::lock_guard<std::mutex> hold(platformsLock);
    auto it = platforms().find(&task);
    letter = it == platforms().end() ? 0 : it->second.letter;
    unicode = it != platforms().end() && it->second.unicode;
}

void RTforgetTask(const remotetaskinst& task)
{
    {
        std::lock_guard<std::mutex> hold(platformsLock);
        platforms().erase(&task);
        debugStates().erase(&task);
        debugFlags().erase(&task);
    }
    SVCtell(EXECserviceTable().debugger.remoteTaskEnds, const_cast<remotetaskinst&>(task));
}

int RTdebugState(const remotetaskinst& task)
{
    std::lock_guard<std::mutex> hold(platformsLock);
    auto it = debugStates().find(&task);
    return it == debugStates().end() ? RTdebugNone : it->second;
}

void RTsetDebugState(const remotetaskinst& task, int state)
{
    std::lock_guard<std::mutex> hold(platformsLock);
    debugStates()[&task] = state;
}

void RTsetDebugFlag(const remotetaskinst& task, bool on)
{
    std::lock_guard<std::mutex> hold(platformsLock);
    debugFlags()[&task] = on;
}

bool RTdebugFlag(const remotetaskinst& task)
{
    std::lock_guard<std::mutex> hold(platformsLock);
    auto it = debugFlags().find(&task);
    return it != debugFlags().end() && it->second;
}

bool RTdebuggingAvailable() { return !APPserverMode() && bool(EXECserviceTable().debugger.remoteStop); }

bool RTclientDebugs(const remotetaskinst& task) { return RTdebugFlag(task) && RTdebuggingAvailable(); }

int RTplatformVariant(char letter, bool unicode)
{
    switch (letter) {
    case 'M': return unicode ? 0 : 1;
    case 'U': return unicode ? 6 : 3;
    case 'W': return unicode ? 4 : 0;
    case 'X': return unicode ? 5 : 2;
    default: return 0;
    }
}

void RTsetControls(const std::vector<RTcontrol>& controls)
{
    std::lock_guard<std::recursive_mutex> hold(controlsLock);
    controlTable().controls = controls;
    controlTable().loaded = true;
    controlTable().tried = true;
}

int RTloadControls()
{
    std::lock_guard<std::recursive_mutex> hold(controlsLock);
    controlstable& table = controlTable();
    table = controlstable{};
    table.tried = true;
    str255 name;
    RESloadString(RTtextControlsFile, name);
    FILEprogramRelative(name);
    if (!FILEexists(name))
        return 0;
    dmresolver* dm = nullptr;
    if (int error = DMattachDataManager(dm))
        return error;
    dmdatafile* file = nullptr;
    // Opened as it is shared with other programs, else on its own.
    int error = DMopenDataFileObject(dm, file, name, FILEfolder(), true, true, 0, nullptr);
    if (error)
        error = DMopenDataFileObject(dm, file, name, FILEfolder(), false, true, 0, nullptr);
    std::vector<RTcontrol> controls;
    if (!error) {
        SRVdmwork w(dm);
        str255 className;
        className.set("fKlpwWebClientControls", STRtagInternal);
        dmfileclass* fileClass = DMclassByName(*file, w.t, className, true, true);
        std::unique_ptr<dmbuffer> buffer(fileClass ? DMmakeClassBuffer(*fileClass, w.t) : nullptr);
        if (buffer)
            error = DMforEachRecord(*fileClass, w.t, [&](const dmblockaddr& at) {
                if (int e = DMreadRecord(w.t, *buffer, at, false))
                    return e;
                RTcontrol c;
                auto text = [&](int column) {
                    const unsigned char* data = nullptr;
                    int32_t n = 0;
                    buffer->getFieldVal(column, false)->getCharData(STRtagOs, data, n);
                    return n > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
                };
                c.library = text(1);
                c.index = buffer->getLong(2);
                unsigned char* data = nullptr;
                int32_t n = 0;
                buffer->getFieldVal(3, false)->getRaw(data, n);
                c.data.assign(reinterpret_cast<const char*>(data), size_t(n > 0 ? n : 0));
                c.column4 = buffer->getLong(4);
                c.version = text(5);
                c.unique = buffer->getLong(6);
                c.column8 = buffer->getLong(8);
                controls.push_back(std::move(c));
                return 0;
            });
    }
    if (file)
        DMremoveOpenFile(file, false);
    DMdetachDataManager(dm);
    // Anything that failed leaves no table rather than part of one.
    if (error)
        return error;
    table.controls = std::move(controls);
    table.loaded = !table.controls.empty();
    return 0;
}

void RTfreeControls()
{
    std::lock_guard<std::recursive_mutex> hold(controlsLock);
    controlTable() = controlstable{};
}

namespace {

// The controls file is read the first time a client needs the table.
void ensureControls()
{
    std::lock_guard<std::recursive_mutex> hold(controlsLock);
    if (!controlTable().tried)
        RTloadControls();
}

}  // namespace

qlist* RTcontrolsList(int variant)
{
    // The control rows (control indexes) each variant keeps.
    static const std::vector<int32_t> kept[7] = {{1}, {2}, {4, 7}, {3, 5, 6}, {1}, {4, 7}, {5, 6}};
    ensureControls();
    std::lock_guard<std::recursive_mutex> hold(controlsLock);
    const controlstable& t = controlTable();
    if (!t.loaded || variant < 0 || variant > 6)
        return nullptr;
    static const LSTcolumnDesc libraryColumns[] = {{fftChar, 0, 255, 0}, {fftList, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    static const LSTcolumnDesc controlColumns[] = {{fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0}, {fftChar, 0, 255, 0},
                                                   {fftInteger, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> out(qlist::newFromDef(libraryColumns));
    // Libraries in file order; records of one name that follow each other go together.
    std::vector<std::pair<std::string, std::unique_ptr<qlist>>> libraries;
    for (size_t number = 0; number < t.controls.size(); ++number) {
        const RTcontrol& c = t.controls[number];
        if (libraries.empty() || libraries.back().first != c.library)
            libraries.emplace_back(c.library, std::unique_ptr<qlist>(qlist::newFromDef(controlColumns)));
        qlist& list = *libraries.back().second;
        if (c.index < 1 || c.index > 1000)
            continue;
        while (list.rowCount() < c.index)
            list.addRow();
        if (std::find(kept[variant].begin(), kept[variant].end(), c.index) == kept[variant].end())
            continue;
        putInteger(list, c.index, 1, c.column4);
        putInteger(list, c.index, 2, c.column8);
        textValue version(c.version);
        list.putColVal(c.index, 3, version);
        putInteger(list, c.index, 4, int32_t(number + 1));
    }
    for (auto& [name, list] : libraries) {
        int32_t row = 0;
        out->addRow(&row);
        textValue n(name);
        fldvalbuf l;
        out->putColVal(row, 1, n);
        l.setList(list.release(), true, false);
        out->putColVal(row, 2, l);
    }
    return out.release();
}

// ---- the leading rows of a form -------------------------------------------------------------

namespace {

qlist* fontTableList(tqappfile& library, char letter)
{
    const char* name = nullptr;
    switch (letter) {
    case 'M': name = "#MAWFONTS"; break;
    case 'U': name = "#UXWFONTS"; break;
    case 'W': name = "#WIWFONTS"; break;
    case 'X': name = "#MXWFONTS"; break;
    default: return nullptr;
    }
    FONTTABLE table;
    table.open(library, name);
    if (!table.present)
        return nullptr;
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 80, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> out(qlist::newFromDef(columns));
    if (!out)
        ERRoutOfMemory("RFORM", __LINE__);
    for (size_t i = 0; i < table.rows.size() && i < size_t(LIBfontUsed); ++i) {
        int32_t row = 0;
        if (out->addRow(&row) != 0)
            ERRoutOfMemory("RFORM", __LINE__);
        fldvalbuf v;
        v.setChar(table.rows[i].name, 0);
        out->putColVal(row, 1, v);
    }
    return out.release();
}

}  // namespace

void FORMfontTableRow(qlist& reply, tqappfile* library, char letter)
{
    fldvalbuf fonts;
    if (library)
        if (qlist* f = fontTableList(*library, letter))
            fonts.setList(f, true, false);
    FORMaddListRow(reply, RTrowFontTable, {&fonts});
}

void RTcontrolsRow(qlist& reply, char letter, bool unicode)
{
    fldvalbuf list;
    if (qlist* c = RTcontrolsList(RTplatformVariant(letter, unicode)))
        list.setList(c, true, false);
    FORMaddListRow(reply, RTrowControls, {&list});
}

void RTformLeadRows(qlist& reply, remotetaskinst& task, forminst* form, int32_t clientVersion, bool controls)
{
    std::vector<std::unique_ptr<qlist>> lead;
    integerValue id(task.taskId), serial(int32_t(task.serial)), state(task.counters[0]), flags(1);
    fldvalbuf token;
    token.setChar(task.connectionId(), 0);
    auto rows = FORMnewReplyList();
    FORMaddListRow(*rows, RTrowTask, {&id, &serial, &state, &token, &flags});
    integerValue zero(0);
    FORMaddListRow(*rows, RTrowPlaceholder, {&zero, &zero});
    // The font table and the style table of the client's platform, from the form's library (the
    // task's when no form opened). There are no icon files, so the icon row holds nothing.
    char letter = 0;
    bool unicode = false;
    RTclientPlatform(task, letter, unicode);
    tqappfile* library = form && CLASSREF::exists(form->cls) ? form->cls.library
                         : CLASSREF::exists(task.cls)      ? task.cls.library
                                                           : nullptr;
    fldvalbuf styles;
    if (library)
        if (std::unique_ptr<qlist> t = STYLEtableRow(*library, letter))
            styles.setList(t.release(), true, false);
    FORMfontTableRow(*rows, library, letter);
    FORMaddListRow(*rows, RTrowIcons, {});
    FORMaddListRow(*rows, RTrowStyleTable, {&styles});
    bool compressedForm = clientVersion >= RTformRowVersion;
    if (form) {
        integerValue formId(form->formId);
        std::string record = classRecordBytes(form->cls);
        bytesValue classData(compressedForm ? compressed(record) : record);
        std::unique_ptr<qlist> definitions = FORMnewReplyList();
        bytesValue values(FORMpackVariables(*form, definitions.get()));
        fldvalbuf defs;
        defs.setList(definitions.release(), true, false);
        FORMaddListRow(*rows, compressedForm ? RTrowFormData : RTrowForm, {&formId, &classData, &values, &defs});
        FORMresetTracking(*form);
    } else {
        FORMaddListRow(*rows, compressedForm ? RTrowFormData : RTrowForm, {});
    }
    if (controls)
        RTcontrolsRow(*rows, letter, unicode);
    // In front of what the reply holds already.
    for (int32_t r = rows->rowCount(); r >= 1; --r) {
        int32_t at = 0;
        if (reply.insertRow(1, nullptr, 0, &at) != 0 || reply.copyRow(at, *rows, r) != 0)
            ERRoutOfMemory("RFORM", __LINE__);
    }
}

// ---- the version row -----------------------------------------------------------------------

namespace {

constexpr int notationIds = 1767;
constexpr int firstConstantText = 29101, constantTexts = 99;

std::unique_ptr<qlist> namesOnce()
{
    static const LSTcolumnDesc lineColumns[] = {{fftChar, 0, 255, 0}, {fftEmpty, 0, 0, 0}};
    auto line = [](qlist& list, const std::string& text) {
        int32_t row = 0;
        if (list.addRow(&row) != 0)
            ERRoutOfMemory("RFORM", __LINE__);
        textValue v(text);
        list.putColVal(row, 1, v);
    };
    std::unique_ptr<qlist> ids(qlist::newFromDef(lineColumns)), constants(qlist::newFromDef(lineColumns));
    if (!ids || !constants)
        ERRoutOfMemory("RFORM", __LINE__);
    for (int id = 1; id <= notationIds; ++id) {
        str255 name;
        RESloadStringConv(26000 + id, name, STRtagInternal);
        if (name.isEmpty())
            continue;
        NOTgetItemName(id, name);
        line(*ids, std::to_string(id) + ":" + plain(name));
    }
    for (int n = 0; n < constantTexts; ++n) {
        str255 name;
        RESloadStringConv(firstConstantText + n, name, STRtagInternal);
        int colon = name.pos(':', STRtagNeutral);
        if (colon > 0)
            name.setLength(colon - 1);
        line(*constants, plain(name));
    }
    static const LSTcolumnDesc columns[] = {{fftList, 0, 0, 0}, {fftList, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> out(qlist::newFromDef(columns));
    int32_t row = 0;
    if (!out || out->addRow(&row) != 0)
        ERRoutOfMemory("RFORM", __LINE__);
    fldvalbuf a, b;
    a.setList(ids.release(), true, false);
    b.setList(constants.release(), true, false);
    out->putColVal(row, 1, a);
    out->putColVal(row, 2, b);
    return out;
}

}  // namespace

qlist* RTnotationNamesList()
{
    static std::once_flag made;
    static qlist* names = nullptr;
    std::call_once(made, [] { names = namesOnce().release(); });
    auto* copy = new qlist();
    if (copy->copyFrom(*names) != 0)
        ERRoutOfMemory("RFORM", __LINE__);
    return copy;
}

void RTversionRow(qlist& reply, const std::string& clientVersion)
{
    const std::string& ours = APPstartup().version;
    textValue version(ours);
    fldvalbuf names;
    if (clientVersion.empty() || clientVersion != ours)
        names.setList(RTnotationNamesList(), true, false);
    FORMaddListRow(reply, RTrowServerVersion, {&version, nullptr, nullptr, &names});
}

// ---- variable rows --------------------------------------------------------------------------

int RTapplyVariableRow(remotetaskinst& task, RTrows& rows, int32_t row)
{
    forminst* form = formOfRow(task, rows, row);
    if (!form)
        return RTtextNoForm;
    fldvalbuf target, value, extra;
    rows.value(row, 3, target);
    rows.value(row, 4, value);
    rows.value(row, 5, extra);
    return FORMapplyVariableRow(*form, rows.kind(row), target, value, extra);
}

// ---- events and methods ---------------------------------------------------------------------

namespace {

// One event request while its rows are read.
struct eventRequest {
    srvrequest& request;
    RTrows& rows;
    remotetaskinst* task = nullptr;
    uint32_t serial = 0;
    forminst* named = nullptr;  // the form row 1 names
    uint32_t namedSerial = 0;
    int32_t clickRow = 0;       // the first row 12 or 13 handled
    uint16_t replyType = SRVmessREvent;
    int error = 0;
    str255 failure;  // the text of an event's or a method's error: the request ends with it
    int32_t stateBefore = 0;
    std::unique_ptr<qlist> reply = FORMnewReplyList();
};

bool isVariableRow(int32_t kind)
{
    return kind == FORMrowVariable || kind == FORMrowCurrentLine || kind == FORMrowSelection ||
           kind == FORMrowSelectLine;
}

// Row 1 names the task and its form: the request starts there. False when the reading ends.
bool startEventRequest(eventRequest& q, int32_t r)
{
    q.task = RTnamedTask(q.rows);
    if (!q.task) {
        q.error = RTtextNoTask;
        return false;
    }
    remotetaskinst& task = *q.task;
    q.serial = task.serial;
    bool other = false;
    q.named = FORMfind(task, q.rows.integer(r, 4), &other);
    if (!q.named) {
        q.error = other ? RTtextFormMoved : RTtextNoForm;
        return false;
    }
    q.namedSerial = q.named->serial;
    FORMsetCurrent(task, q.named);
    const auto length = int32_t(q.request.payloadLength);
    task.counters[1] += 1;
    task.counters[2] += length;
    task.counters[3] = length;
    task.counters[4] = std::max(task.counters[4], length);
    task.inRequest = 1;
    q.stateBefore = task.counters[0];
    setReplyList(task, q.reply.get());
    // The client stepped into the server: the first method line the request runs halts.
    if (RTdebugState(task) == RTdebugStep) {
        APPflushInput(true, true);
        SVCtell(EXECserviceTable().debugger.stepNext, true);
    }
    str255 text;
    TASKsendEvent(q.task, eventRequestStarts, text, false);
    return taskLive(q.task, q.serial);
}

// Columns 2 to 4 of a request row, which its answer row repeats.
void echoColumns(RTrows& rows, int32_t r, fldvalbuf (&out)[3])
{
    for (int c = 0; c < 3; ++c)
        rows.value(r, c + 2, out[c]);
}

// A row for a form of the task; r moves to the last row when a refused change ends the reading.
void formRow(eventRequest& q, forminst& form, int32_t kind, int32_t& r)
{
    RTrows& rows = q.rows;
    remotetaskinst& task = *q.task;
    // An event on a field the form does not have is the client's mistake, not an event that passed.
    if ((kind == RTrowClick || kind == RTrowChange || kind == RTrowEvent) && !FORMhasField(form, rows.integer(r, 3))) {
        q.error = FORMtextNoField;
        return;
    }
    switch (kind) {
    case FORMrowData: q.error = applyDataRow(form, q.rows, r); break;
    case RTrowClick:
    case RTrowChange: {
        FORMsetCurrent(task, &form);
        bool handled =
            FORMraiseEvent(form, kind == RTrowClick ? 3 : 4, rows.integer(r, 3), nullptr, rows.integer(r, 5), q.failure);
        if (!q.clickRow)
            q.clickRow = r;
        if (kind == RTrowChange && !handled)
            r = rows.rows();
        break;
    }
    case RTrowEvent: {
        FORMsetCurrent(task, &form);
        fldvalbuf code;
        rows.value(r, 4, code);
        bool ok = false;
        int32_t number = code.type() == fftChar ? FORMeventNamed : code.getLongConv(ok);
        std::unique_ptr<qlist> parameters = rows.list(r, 5);
        bool result = FORMraiseEvent(form, int(number), rows.integer(r, 3), parameters.get(), rows.integer(r, 6),
                                     q.failure, code.type() == fftChar ? rows.text(r, 4) : std::string());
        fldvalbuf echo[3], answer;
        echoColumns(rows, r, echo);
        answer.setBool(result ? fvbYes : fvbNo, 0);
        FORMaddListRow(*q.reply, RTrowEventResult, {&echo[0], &echo[1], &echo[2], &answer});
        break;
    }
    case RTrowMethodCall: {
        FORMsetCurrent(task, &form);
        std::unique_ptr<qlist> call = rows.list(r, 5);
        std::unique_ptr<qlist> results = FORMnewReplyList();
        if (call)
            FORMcallMethod(form, rows.integer(r, 3), *call, *results, q.failure);
        else
            FORMaddListRow(*results, 0, {});
        fldvalbuf echo[3], list;
        echoColumns(rows, r, echo);
        list.setList(results.release(), true, false);
        FORMaddListRow(*q.reply, RTrowMethodResult, {&echo[0], &echo[1], &echo[2], &list});
        break;
    }
    case RTrowMethodError: {
        // The client's method error goes to the log, and is acknowledged.
        FORMsetCurrent(task, &form);
        std::unique_ptr<qlist> method = rows.list(r, 4), error = rows.list(r, 5);
        FORMmethodError(form, rows.integer(r, 3), method.get(), error.get());
        fldvalbuf c2;
        rows.value(r, 2, c2);
        FORMaddListRow(*q.reply, RTrowMethodErrorSeen, {&c2});
        break;
    }
    default: break;
    }
}

// After the rows: the field to make current, the variables the client must learn, the task's
// state when it changed, the form's pending rows, and the reply.
void finishEventRequest(eventRequest& q)
{
    remotetaskinst* task = q.task;
    if (FORMisLive(q.named, q.namedSerial)) {
        bool hadFocus = q.named->reply && q.named->reply->focusPending;
        FORMfocusRow(*q.named);
        if (!hadFocus && q.clickRow) {
            fldvalbuf c4;
            q.rows.value(q.clickRow, 4, c4);
            FORMaddListRow(*q.reply, FORMrowFocus, {nullptr, nullptr, &c4});
        }
    }
    RTrefreshForms(*task, *q.reply);
    if (task->counters[0] != q.stateBefore) {
        integerValue id(task->taskId), s(int32_t(task->serial)), state(task->counters[0]);
        FORMaddListRow(*q.reply, RTrowTask, {&id, &s, &state}, true);
    }
    if (FORMisLive(q.named, q.namedSerial))
        FORMpendingRows(*q.named);
    const auto& debugger = EXECserviceTable().debugger;
    if (RTdebugState(*task) == RTdebugStep)
        SVCtell(debugger.stepNext, true);
    str255 text;
    TASKsendEvent(task, eventRequestEnds, text, false);
    if (!taskLive(task, q.serial)) {
        SVCtell(debugger.stepNext, false);
        RTsendErrorNumber(q.request, RTtextNoTask);
        return;
    }
    if (RTdebugState(*task) != RTdebugKeep)
        RTsetDebugState(*task, RTdebugNone);
    SVCtell(debugger.stepNext, false);
    // A client that debugs learns that the design environment debugs with it.
    if (RTclientDebugs(*task)) {
        integerValue debugging(RTdebugStep);
        FORMaddListRow(*q.reply, RTrowDebugState, {&debugging}, true);
    }
    task->lastRequestTicks = TIMEticks();
    RTsendList(q.request, q.replyType, *q.reply);
    endRequest(task, q.serial);
}

}  // namespace

void RTeventRequest(srvrequest& request, RTrows& rows)
{
    eventRequest q{request, rows};
    for (int32_t r = 1; r <= rows.rows() && !q.error && q.failure.isEmpty(); ++r) {
        int32_t kind = rows.kind(r);
        if (kind == RTrowTask) {
            if (q.task)
                continue;
            if (!startEventRequest(q, r))
                break;
            continue;
        }
        // Nothing of the request is read before its task is known.
        if (!q.task) {
            q.error = RTtextNoTask;
            break;
        }
        forminst* form = formOfRow(*q.task, rows, r);
        if (kind == RTrowMethodCall || kind == RTrowMethodError)
            q.replyType = kind == RTrowMethodCall ? SRVmessRMethod : SRVmessRMethodError;
        if (isVariableRow(kind))
            applyVariableRow(*q.task, rows, r, q.error);
        else if (form)
            formRow(q, *form, kind, r);
        if (!taskLive(q.task, q.serial))
            break;
    }
    if (!q.error && (!q.task || !taskLive(q.task, q.serial)))
        q.error = RTtextNoTask;
    if (q.error) {
        endRequest(q.task, q.serial);
        RTsendErrorNumber(request, q.error);
        return;
    }
    // The client learns that its event failed, and why; the rows behind it were not read, and
    // what the method changed goes with the next reply.
    if (!q.failure.isEmpty()) {
        endRequest(q.task, q.serial);
        TASKsetErrorText(q.failure);
        RTsendError(request, RTtextNoTask);
        return;
    }
    finishEventRequest(q);
}

// ---- opening forms --------------------------------------------------------------------------

namespace {

// What an open-form request's rows say.
struct openFormRequest {
    bool subform = false;
    std::string libraryName, className;
    std::unique_ptr<qlist> parameters = std::make_unique<qlist>();  // a form's: one column a row 3
    forminst* parent = nullptr;                                    // a subform's parent form
    int32_t parentField = 0, replaced = 0;
    bool keep = false;
    fldvalbuf subformParameters;
};

// Reads the rows: the class, the parameters, the subform's place and the variable rows; 0 or the
// error of a variable row.
int readOpenFormRows(remotetaskinst& task, RTrows& rows, openFormRequest& q)
{
    q.parameters->addRow();
    int error = 0;
    for (int32_t r = 1; r <= rows.rows() && !error; ++r) {
        switch (rows.kind(r)) {
        case RTrowParameter: {
            std::string name = rows.text(r, 2), value = rows.text(r, 3);
            if (name == "ZarvoLibrary")
                q.libraryName = value;
            else if (name == "ZarvoClass")
                q.className = value;
            if (q.subform)
                break;
            fftdesc character{fftChar, 0, RECDEFmaxLength / 10};
            str255 columnName;
            columnName.set(name.data(), int(std::min<size_t>(name.size(), 255)), STRtagNeutral);
            int column = 0;
            if (q.parameters->defineColumn(column, nullptr, &character, nullptr, &columnName, true) == 0) {
                textValue v(value);
                q.parameters->putColVal(1, column, v);
            }
            break;
        }
        case RTrowSubform: {
            if (!q.subform)
                break;
            q.parent = FORMfind(task, rows.integer(r, 2));
            q.parentField = rows.integer(r, 3);
            q.replaced = rows.integer(r, 4);
            q.keep = rows.integer(r, 6) != 0;
            // The parameters as a list; a text would be a calculation run on the server, which
            // is not the client's to send.
            rows.value(r, 5, q.subformParameters);
            if (q.subformParameters.type() != fftList)
                q.subformParameters.setEmpty(fftList, 0);
            break;
        }
        case FORMrowVariable:
        case FORMrowCurrentLine:
        case FORMrowSelection:
        case FORMrowSelectLine: applyVariableRow(task, rows, r, error); break;
        case RTrowClientOption: task.clientFlag = rows.integer(r, 2) == 1 ? 1 : 0; break;
        default: break;
        }
    }
    if (!error && q.subform && !q.parent)
        error = RTtextNoForm;
    return error;
}

// The class to open: a subform's name may be "library.class", and without a library it is one of
// the parent's library. 0 or RTtextNoClass.
int openFormClass(openFormRequest& q, CLASSREF& cls)
{
    if (q.subform) {
        size_t dot = q.className.find('.');
        if (dot != std::string::npos && dot >= 1 && q.libraryName.empty()) {
            q.libraryName = q.className.substr(0, dot);
            q.className = q.className.substr(dot + 1);
        }
        if (q.libraryName.empty() && q.parent && CLASSREF::exists(q.parent->cls))
            q.libraryName = plain(q.parent->cls.library->internalName);
    }
    return RTfindClass(q.libraryName, q.className, INSTkindRemoteForm, cls) ? 0 : RTtextNoClass;
}

// A subform that replaces another (not kept) closes it, and any other subform in the same field.
// False when the task went with them; error is set when the parent went.
bool closeReplacedSubforms(remotetaskinst* task, uint32_t serial, openFormRequest& q, int& error)
{
    uint32_t parentSerial = q.parent->serial;
    for (const auto& [f, formSerial] : FORMheld(*task))
        if (FORMisLive(f, formSerial) && f != q.parent &&
            (f->formId == q.replaced || (f->parentForm == q.parent && f->parentField == q.parentField)))
            f->close(true);
    if (!taskLive(task, serial))
        return false;
    if (!FORMisLive(q.parent, parentSerial))
        error = RTtextNoForm;
    return true;
}

// The reply of a form that opened: its changed variables, rows 1 to 7 that lead a form's reply
// (after the subform's row), and its pending rows.
void sendOpenFormReply(srvrequest& request, remotetaskinst& task, openFormRequest& q, forminst& form, qlist& reply,
                       int32_t clientVersion)
{
    RTrefreshForms(task, reply);
    if (q.subform) {
        integerValue p(q.parent->formId), f(q.parentField), n(form.formId);
        FORMaddListRow(reply, RTrowSubform, {&p, &f, &n}, true);
    } else {
        FORMsetCurrent(task, &form);
    }
    auto lead = FORMnewReplyList();
    RTformLeadRows(*lead, task, &form, clientVersion, clientVersion < 65536);
    int32_t at = q.subform ? 2 : 1;
    for (int32_t r = lead->rowCount(); r >= 1; --r) {
        fldvalbuf kind;
        lead->getColVal(r, 1, 127, 0, kind);
        if (!q.subform && kind.getLong() == RTrowTask)
            continue;
        int32_t row = 0;
        if (reply.insertRow(at, nullptr, 0, &row) != 0 || reply.copyRow(row, *lead, r) != 0)
            ERRoutOfMemory("RFORM", __LINE__);
    }
    FORMpendingRows(form);
    // The breakpoints in the new form's methods go to a client that debugs.
    if (RTclientDebugs(task))
        SVCask(EXECserviceTable().debugger.remoteState, 0, task, reply, static_cast<appinst*>(&form));
    RTsendList(request, q.subform ? SRVmessROpenSubform : SRVmessROpenAnotherForm, reply);
}

}  // namespace

void RTopenFormRequest(srvrequest& request, RTrows& rows, bool subform)
{
    remotetaskinst* task = RTnamedTask(rows);
    if (!task) {
        RTsendErrorNumber(request, RTtextNoTask);
        return;
    }
    uint32_t serial = task->serial;
    task->inRequest = 1;
    int32_t clientVersion = rows.integer(rows.find(RTrowTask), RTcolClientVersion);
    openFormRequest q;
    q.subform = subform;
    int error = readOpenFormRows(*task, rows, q);
    CLASSREF cls{};
    if (!error)
        error = openFormClass(q, cls);
    if (!error && subform && q.replaced && !q.keep && !closeReplacedSubforms(task, serial, q, error)) {
        RTsendErrorNumber(request, RTtextNoTask);
        return;
    }
    auto reply = FORMnewReplyList();
    forminst* form = nullptr;
    if (!error) {
        setReplyList(*task, reply.get());
        fldvalbuf list;
        if (subform)
            list.take(q.subformParameters);
        else
            list.setList(q.parameters.release(), true, true);
        error = RTopenForm(*task, reply.get(), &list, cls, form, subform ? q.parent : nullptr, q.parentField);
        if (!taskLive(task, serial)) {
            RTsendErrorNumber(request, RTtextNoTask);
            return;
        }
    }
    if (error) {
        endRequest(task, serial);
        RTsendError(request, error);
        return;
    }
    sendOpenFormReply(request, *task, q, *form, *reply, clientVersion);
    endRequest(task, serial);
}

// ---- controls -------------------------------------------------------------------------------

void RTdownloadControl(srvrequest& request, RTrows& rows)
{
    ensureControls();
    {
        std::lock_guard<std::recursive_mutex> hold(controlsLock);
        if (!controlTable().loaded) {
            RTsendErrorNumber(request, RTtextNoControls);
            return;
        }
    }
    remotetaskinst* task = RTnamedTask(rows);
    if (!task) {
        RTsendErrorNumber(request, RTtextNoTask);
        return;
    }
    uint32_t serial = task->serial;
    int error = 0;
    RTcontrol chosen;
    bool accepted = false;
    for (int32_t r = 1; r <= rows.rows() && !error && !accepted; ++r) {
        if (rows.kind(r) != RTrowControlAsked)
            continue;
        std::lock_guard<std::recursive_mutex> hold(controlsLock);
        const auto& controls = controlTable().controls;
        int32_t index = rows.integer(r, 2);
        if (index < 1 || size_t(index) > controls.size())
            error = RTtextBadControl;
        else if (controls[size_t(index - 1)].unique != rows.integer(r, 3))
            error = RTtextControlNumber;
        else if (controls[size_t(index - 1)].library != rows.text(r, 4))
            error = RTtextControlLibrary;
        else {
            chosen = controls[size_t(index - 1)];
            accepted = true;
        }
    }
    if (!error && !accepted)
        error = RTtextNoControlRow;
    if (!error && chosen.data.empty())
        error = RTtextControlData;
    if (error) {
        endRequest(task, serial);
        RTsendErrorNumber(request, error);
        return;
    }
    // The client checks the data against its digest before it loads it.
    unsigned char digest[DIGsha256Bytes];
    DIGsha256(reinterpret_cast<const unsigned char*>(chosen.data.data()), chosen.data.size(), digest);
    auto reply = FORMnewReplyList();
    bytesValue data(chosen.data), check(std::string(reinterpret_cast<const char*>(digest), sizeof digest));
    FORMaddListRow(*reply, RTrowControlData, {&data, &check});
    RTsendList(request, SRVmessRDownloadControl, *reply);
    endRequest(task, serial);
}

namespace {

// The client's breakpoint list, given back with the stop's answer as the client sent it.
struct debugRequest {
    remotetaskinst* task = nullptr;
    uint32_t serial = 0;
    int error = 0;
    int state = RTdebugNone;
    bool stopped = false;
    fldvalbuf breakpoints;
    std::unique_ptr<qlist> reply = FORMnewReplyList();
};

// Rows 112 and 113: the form must be the task's, at its index.
forminst* debugForm(debugRequest& q, RTrows& rows, int32_t r)
{
    bool otherForm = false;
    forminst* form = FORMfind(*q.task, rows.integer(r, 2), &otherForm);
    if (!form)
        q.error = otherForm ? RTtextFormMoved : RTtextNoForm;
    return form;
}

// A row 101 with the position of request row r.
void echoPosition(RTrows& rows, int32_t r, qlist& reply)
{
    fldvalbuf c[6];
    for (int col = 2; col <= 7; ++col)
        rows.value(r, col, c[col - 2]);
    FORMaddListRow(reply, RTrowDebugPosition, {&c[0], &c[1], &c[2], &c[3], &c[4], &c[5]});
}

void debugPosition(debugRequest& q, RTrows& rows, int32_t r, bool stop)
{
    forminst* form = debugForm(q, rows, r);
    if (!form || !rows.list())
        return;
    const auto& debugger = EXECserviceTable().debugger;
    if (!stop) {
        q.state = SVCask(debugger.remoteShow, 0, *q.task, *rows.list(), r, *q.reply);
        // No debugger to show it in: the client stands where it said.
        if (!debugger.remoteShow)
            echoPosition(rows, r, *q.reply);
        RTsetDebugState(*q.task, q.state);
        return;
    }
    q.stopped = true;
    q.task->inRequest = 1;
    if (debugger.remoteStop)
        q.state = debugger.remoteStop(*q.task, *rows.list(), r, *q.reply);
    else {
        // Without the design environment the client goes on from where it stopped.
        q.state = 1;
        echoPosition(rows, r, *q.reply);
    }
    if (!taskLive(q.task, q.serial))
        return;
    RTsetDebugState(*q.task, q.state);
    if (q.state == RTdebugStop)
        return;
    if (int e = SVCask(debugger.remoteState, 0, *q.task, *q.reply, static_cast<appinst*>(form)))
        q.error = e;
    FORMaddListRow(*q.reply, RTrowBreakpointList, {&q.breakpoints});
    RTrefreshForms(*q.task, *q.reply);
}

}  // namespace

void RTdebugRequest(srvrequest& request, RTrows& rows)
{
    debugRequest q;
    q.task = RTnamedTask(rows);
    if (!q.task) {
        RTsendErrorNumber(request, RTtextNoTask);
        return;
    }
    q.serial = q.task->serial;
    const auto& debugger = EXECserviceTable().debugger;
    for (int32_t r = 1; r <= rows.rows() && !q.error && taskLive(q.task, q.serial); ++r) {
        switch (int32_t kind = rows.kind(r)) {
        case FORMrowData:
            if (forminst* form = formOfRow(*q.task, rows, r))
                q.error = applyDataRow(*form, rows, r);
            break;
        case FORMrowVariable:
        case FORMrowCurrentLine:
        case FORMrowSelection:
        case FORMrowSelectLine: applyVariableRow(*q.task, rows, r, q.error); break;
        case RTrowBreakpointList: rows.value(r, 2, q.breakpoints); break;
        case RTrowTraceSwitch:
        case RTrowTraceWindowOpen: SVCtell(debugger.remoteTrace, int(kind), rows.integer(r, 2) != 0); break;
        case RTrowTraceWindowClose: SVCtell(debugger.remoteTrace, int(kind), false); break;
        case RTrowTraceLine: {
            std::string t = rows.text(r, 2);
            str255 text, none;
            text.set(t.data(), int(std::min<size_t>(t.size(), 255)), STRtagNeutral);
            DBGtraceTexts(text, none, false, false);
            if (rows.integer(r, 3))
                SVCtell(debugger.remoteTrace, int(kind), true);
            break;
        }
        case RTrowShowPosition:
        case RTrowStop: debugPosition(q, rows, r, kind == RTrowStop); break;
        case RTrowAskDebugRows:
            if (int e = SVCask(debugger.remoteState, 0, *q.task, *q.reply, static_cast<appinst*>(nullptr)))
                q.error = e;
            break;
        default: break;
        }
    }
    if (!q.error && !taskLive(q.task, q.serial))
        q.error = RTtextNoTask;
    if (q.error) {
        endRequest(q.task, q.serial);
        RTsendErrorNumber(request, q.error);
        return;
    }
    integerValue state(q.state);
    FORMaddListRow(*q.reply, RTrowDebugState, {&state});
    q.task->lastRequestTicks = TIMEticks();
    RTsendList(request, SRVmessRDebug, *q.reply);
    endRequest(q.task, q.serial);
    // The developer stopped the task: it closes once the client has the answer.
    if (q.state == RTdebugStop && taskLive(q.task, q.serial))
        q.task->close(true);
}
