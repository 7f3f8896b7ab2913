// Web services: see websvc.h.
#include "server/websvc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>

#include "core/base64.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "core/unicode.h"
#include "exec/context.h"
#include "exec/taskfmt.h"
#include "exec/tasks.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/webservices.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/http.h"
#include "server/server.h"
#include "server/wslog.h"
#include "values/fldval.h"

namespace {

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

std::string textOf(int number)
{
    str255 t;
    RESloadString(number, t);
    return plain(t);
}

str255 shortText(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(std::min<size_t>(s.size(), 255)), STRtagNeutral);
    return t;
}

bool endsWithWsdl(const std::string& s)
{
    if (s.size() < 5)
        return false;
    std::string tail = s.substr(s.size() - 5);
    for (char& c : tail)
        c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return tail == ".WSDL";
}

// ---- the service as the library's interface describes it

SRVwsparam paramOf(const WSparameter& p, const std::string& name)
{
    return SRVwsparam{name, p.typeCode, p.typeCode == WScodeList || p.typeCode == WScodeRow ? p.subtypeText
                                                                                             : std::string()};
}

SRVwsservice serviceOf(tqappfile& library, const webservice& ws)
{
    SRVwsservice out;
    out.library = plain(library.internalName);
    out.name = ws.name;
    for (const WSoperation& o : ws.operations) {
        SRVwsoperation op;
        op.name = o.name.substr(1);
        op.connection = o.kind >= 1 && o.kind <= 3 ? o.kind : 1;
        op.taskClass = o.taskClass;
        if (!o.parameters.empty()) {
            op.returnType = o.parameters[0].typeCode;
            op.returnTypeName = paramOf(o.parameters[0], {}).typeName;
        }
        for (size_t i = 1; i < o.parameters.size(); ++i)
            op.parameters.push_back(paramOf(o.parameters[i], o.parameters[i].name));
        out.operations.push_back(std::move(op));
    }
    for (const WStype& t : ws.types) {
        SRVwstype type{t.name, {}};
        for (const WSparameter& c : t.columns)
            type.columns.push_back(paramOf(c, c.name));
        out.types.push_back(std::move(type));
    }
    for (const WSerror& e : ws.errors)
        out.errors.push_back(SRVwserror{e.number, e.definingClass ? e.definingClass : e.classNumber, e.method,
                                        e.parameter.empty() ? e.extra : e.parameter, e.message});
    out.taskClass = ws.operations.empty() ? (ws.taskClasses.empty() ? 0 : ws.taskClasses.front())
                                          : ws.operations.front().taskClass;
    return out;
}

// ---- parameter and result texts in their XML Schema form

std::string trimmedText(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

bool digitsAt(const std::string& t, size_t at, size_t n, int& out)
{
    if (at + n > t.size())
        return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        out = out * 10 + (t[i] - '0');
    }
    return true;
}

// "YYYY-MM-DD", optionally followed by "Thh:mm[:ss[.f...]]", optionally ended by "Z". A time
// zone offset is refused rather than dropped: the moment it names would be lost.
bool xsdDate(const std::string& t, datestamptype& d)
{
    d = datestamptype{};
    int year = 0, month = 0, day = 0;
    if (!digitsAt(t, 0, 4, year) || t.size() < 10 || t[4] != '-' || !digitsAt(t, 5, 2, month) || t[7] != '-' ||
        !digitsAt(t, 8, 2, day))
        return false;
    static const int lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > lengths[month - 1] ||
        (month == 2 && day == 29 && !leap))
        return false;
    d.year = int16_t(year);
    d.month = uint8_t(month);
    d.day = uint8_t(day);
    d.hasDate = 1;
    size_t at = 10;
    if (at < t.size() && t[at] == 'T') {
        int hour = 0, minute = 0, second = 0;
        if (!digitsAt(t, at + 1, 2, hour) || at + 3 >= t.size() || t[at + 3] != ':' ||
            !digitsAt(t, at + 4, 2, minute) || hour > 23 || minute > 59)
            return false;
        at += 6;
        d.hour = uint8_t(hour);
        d.minute = uint8_t(minute);
        d.hasTime = 1;
        if (at < t.size() && t[at] == ':') {
            if (!digitsAt(t, at + 1, 2, second) || second > 59)
                return false;
            d.second = uint8_t(second);
            d.hasSeconds = 1;
            at += 3;
            if (at < t.size() && t[at] == '.') {
                size_t first = ++at;
                while (at < t.size() && t[at] >= '0' && t[at] <= '9')
                    ++at;
                if (at == first)
                    return false;
                int hundredths = 0;
                std::string h = t.substr(first, 2);
                h.resize(2, '0');
                digitsAt(h, 0, 2, hundredths);
                d.hundredths = uint8_t(hundredths);
                d.hasHundredths = 1;
            }
        }
    }
    if (at < t.size() && t[at] == 'Z')
        ++at;
    return at == t.size();
}

// The value of a parameter's text as its declared type reads it: false when the text is not a
// value of that type. A missing (empty) value stays empty, for the method to take as it takes
// an empty parameter.
bool wsParameterValue(int type, const std::string& raw, fldval& out)
{
    std::string t = trimmedText(raw);
    if (t.empty() && type != fftChar) {
        out.setEmptyChar(0);
        return true;
    }
    switch (type) {
    case fftInteger:
    case fftSequence: {
        int32_t n = 0;
        const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
        auto [end, error] = std::from_chars(begin, t.data() + t.size(), n);
        if (error != std::errc() || end != t.data() + t.size())
            return false;
        out.setLong(n);
        return true;
    }
    case fftNumber: {
        double x = 0;
        const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
        auto [end, error] = std::from_chars(begin, t.data() + t.size(), x, std::chars_format::fixed);
        if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(x)) {
            auto [end2, error2] = std::from_chars(begin, t.data() + t.size(), x);
            if (error2 != std::errc() || end2 != t.data() + t.size() || !std::isfinite(x))
                return false;
        }
        out.setNum(x, 255);
        return true;
    }
    case fftBool:
        if (t == "true" || t == "1")
            out.setBool(fvbYes, 0);
        else if (t == "false" || t == "0")
            out.setBool(fvbNo, 0);
        else
            return false;
        return true;
    case fftDate: {
        datestamptype d{};
        if (!xsdDate(t, d))
            return false;
        out.setDate(d, 255);
        return true;
    }
    case fftBinary: {
        int32_t n = int32_t(std::min<size_t>(t.size(), INT32_MAX));
        int error = 0;
        auto bytes = B64decode(t.data(), n, &error);
        if (error)
            return false;
        out.setData(fftBinary, bytes.get(), n, 0);
        return true;
    }
    default: out.setCharFromUtf8(raw.data(), int32_t(raw.size())); return true;
    }
}

// The text of a whole number for xsd:int: false when the value is none (a fraction, beyond 32
// bits, or no number at all).
bool xsdIntText(fldval& answer, std::string& out)
{
    if (answer.isNull() || (answer.type() == fftChar && answer.isEmpty())) {
        out.clear();
        return true;
    }
    int places = 0;
    bool ok = false;
    double x = answer.getNum(places, ok);
    if (!ok || !std::isfinite(x) || x != std::trunc(x) || x < double(INT32_MIN) || x > double(INT32_MAX))
        return false;
    out = std::to_string(int32_t(x));
    return true;
}

// The value as text for a message: what it shows as.
std::string shownValue(fldval& answer)
{
    fldvalbuf copy;
    copy.assign(answer);
    copy.convToChar(0, false);
    const unsigned char* data = nullptr;
    int32_t n = 0;
    copy.getCharData(STRtagInternal, data, n);
    CHRconvToOs utf8(true, data, n > 0 ? n : 0, STRtagInternal);
    return std::string(reinterpret_cast<const char*>(utf8.dataPtr()), size_t(utf8.len()));
}

// The text of a result in the form its declared type has in the description; for a value the
// type cannot carry, bad gets what is wrong (where says whose value it is).
std::string wsResultText(int type, fldval& answer, const std::string& where, std::string& bad)
{
    if (type == fftInteger || type == fftSequence) {
        std::string text;
        if (!xsdIntText(answer, text) && bad.empty())
            bad = where + " " + shownValue(answer) + " is not an xsd:int";
        return text;
    }
    if (type == fftBool)
        return answer.getBool() == fvbYes ? "true" : "false";
    if (type == fftDate) {
        bool ok = false;
        datestamptype d{};
        answer.getDate(d, 255, ok);
        if (!ok || !d.hasDate)
            return {};
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", int(d.year), int(d.month), int(d.day),
                      int(d.hour), int(d.minute), int(d.second));
        return text;
    }
    if (type == fftBinary) {
        int32_t n = answer.getDataSize();
        std::vector<unsigned char> bytes(size_t(n > 0 ? n : 0));
        int32_t got = 0;
        if (n > 0)
            answer.getBinary(n, bytes.data(), got);
        auto text = B64encode(bytes.data(), got);
        return text ? std::string(text.get(), size_t(got)) : std::string();
    }
    // The envelope is UTF-8: the text goes over as that, whatever characters it holds.
    const unsigned char* data = nullptr;
    int32_t n = 0;
    answer.getCharData(STRtagInternal, data, n);
    CHRconvToOs utf8(true, data, n > 0 ? n : 0, STRtagInternal);
    return std::string(reinterpret_cast<const char*>(utf8.dataPtr()), size_t(utf8.len()));
}

const char* xsdName(int type);

// The column type of a list made from a complex type's column.
fftdesc columnType(const SRVwsparam& c)
{
    fftdesc t;
    switch (c.type) {
    case fftBool:
    case fftInteger:
    case fftBinary: t.type = c.type; break;
    case fftSequence: t.type = fftInteger; break;
    case fftNumber:
        t.type = fftNumber;
        t.subtype = FVALfloating;
        break;
    case fftDate:
        t.type = fftDate;
        t.subtype = 4;
        break;
    case SRVwsList: t.type = fftList; break;
    case SRVwsRow:
        t.type = fftList;
        t.subtype = 1;
        break;
    default:
        t.type = fftChar;
        t.length = RECDEFmaxLength;
    }
    return t;
}

// A list (or row) value from the rows an envelope carried, its columns those of the type. A
// cell that is not a value of its column's type stays empty (the envelope's reader refuses such
// a call before it runs).
void wsListValue(const SRVwsservice& service, int type, const std::string& typeName, const SRVwsvalue& value,
                 fldval& out, int depth)
{
    const SRVwstype* t = service.type(typeName);
    int error = 0;
    recdef* def = t && depth < SRVwsMaxNesting ? RECDEFinit(error) : nullptr;
    if (!def) {
        out.setEmptyChar(0);
        return;
    }
    for (size_t c = 0; c < t->columns.size(); ++c) {
        RECDEFsetColumnName(*def, int(c + 1), shortText(t->columns[c].name));
        RECDEFsetColumnType(*def, int(c + 1), columnType(t->columns[c]));
    }
    auto* list = new qlist(def, true, false, error);
    if (type == SRVwsRow)
        list->setIsRow(true);
    for (size_t r = 0; r < value.rows.size(); ++r) {
        int32_t row = 1;
        if (type == SRVwsList && list->addRow(&row))
            break;
        for (size_t c = 0; c < t->columns.size() && c < value.rows[r].size(); ++c) {
            const SRVwsparam& column = t->columns[c];
            fldvalbuf cell;
            if (column.type == SRVwsList || column.type == SRVwsRow)
                wsListValue(service, column.type, column.typeName, value.rows[r][c], cell, depth + 1);
            else if (!wsParameterValue(column.type, value.rows[r][c].text, cell))
                continue;
            list->putColVal(row, int(c + 1), cell);
        }
        if (type == SRVwsRow)
            break;
    }
    out.setList(list, true, type == SRVwsRow);
}

// A list or row result as the rows of the type: its columns found by name in the list (a column
// the list lacks stays empty).
SRVwsvalue wsListResult(const SRVwsservice& service, int type, const std::string& typeName, fldval& answer, int depth,
                        const std::string& where, std::string& bad)
{
    SRVwsvalue out;
    const SRVwstype* t = service.type(typeName);
    qlist* list = t && depth < SRVwsMaxNesting && answer.type() == fftList ? answer.getList(false, true, false) : nullptr;
    if (!list)
        return out;
    std::vector<int> columns;
    for (const SRVwsparam& c : t->columns)
        columns.push_back(list->findColumnByName(shortText(c.name)));
    int32_t rows = type == SRVwsRow ? std::min<int32_t>(list->rowCount(), 1) : list->rowCount();
    for (int32_t r = 1; r <= rows; ++r) {
        std::vector<SRVwsvalue> cells;
        for (size_t c = 0; c < columns.size(); ++c) {
            fldval* cell = columns[c] > 0 ? list->getColValRef(r, columns[c], false) : nullptr;
            const SRVwsparam& column = t->columns[c];
            const std::string at =
                where + (type == SRVwsList ? " row " + std::to_string(r) : std::string()) + " " + column.name;
            if (!cell)
                cells.emplace_back();
            else if (column.type == SRVwsList || column.type == SRVwsRow)
                cells.push_back(wsListResult(service, column.type, column.typeName, *cell, depth + 1, at, bad));
            else
                cells.emplace_back(wsResultText(column.type, *cell, at, bad));
        }
        out.rows.push_back(std::move(cells));
    }
    return out;
}

// Whether a type's values are texts (what the value type codes of other types leave).
bool isTextType(int type)
{
    return type != fftInteger && type != fftSequence && type != fftNumber && type != fftBool && type != fftDate &&
           type != fftBinary && type != SRVwsList && type != SRVwsRow;
}

// What is wrong with a text from outside that the program cannot hold as it came ("holds U+4E2D
// (...), a character the program cannot hold"); empty when it can.
std::string unheldText(const std::string& utf8)
{
    const char32_t c = CHRunicode::firstUnheld(reinterpret_cast<const unsigned char*>(utf8.data()),
                                               int32_t(std::min<size_t>(utf8.size(), INT32_MAX)));
    return c ? "holds " + CHRunicode::describe(c) + ", a character the program cannot hold" : std::string();
}

// The first cell of a list or row value that is not a value of its column's type: its path
// ("pRows row 2 ID"), or empty.
std::string badCell(const SRVwsservice& service, int type, const std::string& typeName, const SRVwsvalue& value,
                    const std::string& path, int depth)
{
    const SRVwstype* t = service.type(typeName);
    if (!t || depth >= SRVwsMaxNesting)
        return {};
    for (size_t r = 0; r < value.rows.size(); ++r)
        for (size_t c = 0; c < t->columns.size() && c < value.rows[r].size(); ++c) {
            const SRVwsparam& column = t->columns[c];
            std::string at = path + (type == SRVwsList ? " row " + std::to_string(r + 1) : std::string()) + " " +
                             column.name;
            if (column.type == SRVwsList || column.type == SRVwsRow) {
                std::string inner = badCell(service, column.type, column.typeName, value.rows[r][c], at, depth + 1);
                if (!inner.empty())
                    return inner;
                continue;
            }
            fldvalbuf v;
            if (!wsParameterValue(column.type, value.rows[r][c].text, v))
                return at + " is not an xsd:" + xsdName(column.type);
            if (isTextType(column.type))
                if (std::string why = unheldText(value.rows[r][c].text); !why.empty())
                    return at + " " + why;
        }
    return {};
}

const char* xsdName(int type)
{
    switch (type) {
    case fftBool: return "boolean";
    case fftDate: return "dateTime";
    case fftInteger:
    case fftSequence: return "int";
    case fftNumber: return "double";
    case fftBinary: return "base64Binary";
    default: return "string";
    }
}

// The task of a call: for kind 3 the kept task the connection id names (it must be of the
// service's class), else a new task of the class, constructed. Null with the error text.
remotetaskinst* taskOfCall(const CLASSREF& cls, const SRVwsoperation& operation, const std::string& connectionId,
                           std::string& error)
{
    if (operation.connection == 3) {
        str80 id;
        id.set(connectionId.data(), int(std::min<size_t>(connectionId.size(), 80)), STRtagNeutral);
        // Found and marked busy in one step: a second call with the same id finds no task.
        qlockGuard lock;
        remotetaskinst* task = connectionId.size() == 32 ? TASKfindByConnectionId(id) : nullptr;
        if (!task || task->busy) {
            error = textOf(SRVtextWsNoTask);
            return nullptr;
        }
        if (task->cls.library != cls.library || task->cls.number != cls.number) {
            error = textOf(SRVtextWsOtherService);
            return nullptr;
        }
        task->busy = 1;
        task->inRequest = 1;
        return task;
    }
    remotetaskinst* task = nullptr;
    try {
        task = new remotetaskinst(&cls, nullptr);
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("WEBSVC", __LINE__);
    }
    uint32_t serial = task->serial;
    task->busy = 1;
    task->inRequest = 1;
    fldvalbuf constructed;
    bool ok = task->construct(task->variables, nullptr, 0, &constructed, false);
    if (!INSTisValid(task, serial)) {
        error = textOf(SRVtextWsMethodFailed);
        return nullptr;
    }
    if (!ok) {
        task->close(false);
        error = textOf(SRVtextWsMethodFailed);
        return nullptr;
    }
    return task;
}

// Runs the operation's method in the task of its connection kind. A task made for one call, or
// one whose call failed, is closed; a kept task (kind 2) gives its connection id.
bool SRVwsCallTask(const SRVwsservice& service, const CLASSREF& cls, const SRVwsoperation& operation,
                   const std::vector<SRVwsvalue>& values, std::string& connectionId, SRVwsvalue& result,
                   std::string& error)
{
    TASKclearErrorFlag();
    remotetaskinst* task = taskOfCall(cls, operation, connectionId, error);
    if (!task)
        return false;
    uint32_t serial = task->serial;
    std::unique_ptr<fldval[]> parameters(values.empty() ? nullptr : new fldval[values.size()]);
    SRVwsParameterValues(service, operation, values, parameters.get());
    fldvalbuf answer;
    str255 name = shortText("$" + operation.name);
    // A method that fails is reported as every failure is and ends; the call itself still
    // returns, so the failure is caught on its way to the report.
    str255 failure;
    qcontext* context = CTXcurrent();
    strxxx* outerSink = context ? context->errorSink : nullptr;
    if (context)
        context->errorSink = &failure;
    bool ok = static_cast<instlevel*>(task)->callMethod(nullptr, 0, &name, 0, nullptr, parameters.get(),
                                                        int(values.size()), &answer);
    if (context)
        context->errorSink = outerSink;
    str255 pending;
    if (TASKerrorText(pending) && !pending.isEmpty()) {
        ok = false;
        error = plain(pending);
    } else if (!failure.isEmpty()) {
        ok = false;
        error = textOf(SRVtextWsMethodFailed);
    }
    if (!ok && error.empty())
        error = textOf(SRVtextWsMethodFailed);
    if (ok) {
        // A value its declared type cannot carry is no answer: the caller would read another.
        result = SRVwsResultValue(service, operation, answer, &error);
        ok = error.empty();
    }
    if (!INSTisValid(task, serial))
        return ok;
    task->inRequest = 0;
    task->busy = 0;
    task->lastRequestTicks = TIMEticks();
    // A close the method asked for while the call ran is carried out now that it ended.
    if (!ok || operation.connection == 1 || task->closePending) {
        task->closePending = 0;
        task->close(true);
        return ok;
    }
    if (operation.connection == 2)
        connectionId = plain(task->connectionId());
    return ok;
}

// Sends a posted call's reply (type 28, or 29 for a fault) and logs the call when the log level
// asks for it.
void sendReply(srvrequest& request, bool fault, const std::string& reply)
{
    RTsend(request, fault ? SRVmessRWebServicePostFault : SRVmessRWebServicePost, reply.data(), reply.size());
    if (SRVwsLogWanted(fault))
        SRVlogWebServiceCall(fault, request.servicePath,
                             std::string(reinterpret_cast<const char*>(request.payload),
                                         request.payload ? request.payloadLength : 0),
                             reply, request.clientAddress);
}

void sendFault(srvrequest& request, bool serverFault, const std::string& message)
{
    sendReply(request, true, SRVsoapFault(serverFault, message));
}

}  // namespace

SRVwsroute SRVwsRoute(const std::string& path, bool posted)
{
    SRVwsroute r;
    size_t second = path.size() > 1 && path[0] == '/' ? path.find('/', 1) : std::string::npos;
    if (second == std::string::npos || second < 2 || second + 1 >= path.size() ||
        path.find('/', second + 1) != std::string::npos) {
        r.text = SRVtextBadServicePath;
        return r;
    }
    r.library = path.substr(1, second - 1);
    r.service = path.substr(second + 1);
    if (!posted) {
        if (!endsWithWsdl(r.service)) {
            r.text = SRVtextNotWsdl;
            return r;
        }
        r.service.resize(r.service.size() - 5);
        if (r.service.empty())
            r.text = SRVtextBadServicePath;
    }
    return r;
}

void SRVwsTaskServiceName(tqappfile& library, int32_t number, strxxx& out)
{
    out.set("", STRtagInternal);
    int error = 0;
    taskfmt format(&library, number, &error);
    if (!error)
        format.getServiceName(out);
}

int SRVwsServiceOf(tqappfile& library, const std::string& service, SRVwsservice& out)
{
    out = SRVwsservice{};
    out.library = plain(library.internalName);
    out.name = service;
    const webservice* ws = service.empty() ? nullptr : WSfindInterface(WSlistOf(library), service);
    if (!ws)
        return SRVtextNoService;
    out = serviceOf(library, *ws);
    return 0;
}

int SRVwsFindService(const std::string& library, const std::string& service, SRVwsservice& out)
{
    libfile* file = APPlibFindByName(shortText(library), false, nullptr);
    if (!file || library.empty() || library.size() > 255)
        return SRVtextNoServiceLibrary;
    return SRVwsServiceOf(*static_cast<tqappfile*>(file), service, out);
}

std::string SRVwebServiceHttpReply(const std::uint8_t* bytes, std::size_t length, bool fault)
{
    std::string out = fault ? SRVhttpStatusLine(500, textOf(SRVtextServerFault)) : SRVhttpStatusLine(200, "OK");
    out += SRVhttpStdHeaders(SRVhttpAllStandard);
    out += SRVhttpContentType("text/xml;charset=utf-8");
    out += SRVhttpContentLength(length) + "\r\n";
    out.append(reinterpret_cast<const char*>(bytes), length);
    return out;
}

namespace {

std::mutex componentLock;
SRVsoapcomponent& component()
{
    static auto* c = new SRVsoapcomponent(SRVbuiltinSoapComponent());
    return *c;
}

// The fault of a component's failure text ("c:" in front blames the client).
std::string componentFault(const std::string& message)
{
    bool client = message.rfind("c:", 0) == 0;
    return SRVsoapFault(!client, client ? message.substr(2) : message);
}

}  // namespace

void SRVsetSoapComponent(SRVsoapcomponent c)
{
    std::lock_guard<std::mutex> hold(componentLock);
    component() = std::move(c);
}

std::string SRVwsParseTyped(const char* body, std::size_t length, const SRVwsservice& service, SRVsoapcall& call)
{
    std::string message = SRVsoapParse(body, length, service, call);
    if (!message.empty() || call.operation < 0 || size_t(call.operation) >= service.operations.size())
        return message;
    const SRVwsoperation& op = service.operations[size_t(call.operation)];
    for (size_t i = 0; i < op.parameters.size() && i < call.values.size(); ++i) {
        const SRVwsparam& p = op.parameters[i];
        if (p.type == SRVwsList || p.type == SRVwsRow) {
            std::string bad = badCell(service, p.type, p.typeName, call.values[i], p.name, 0);
            if (!bad.empty())
                return "c:The value of " + bad;
            continue;
        }
        fldvalbuf v;
        if (!wsParameterValue(p.type, call.values[i].text, v))
            return "c:The value of " + p.name + " is not an xsd:" + xsdName(p.type);
        if (isTextType(p.type))
            if (std::string why = unheldText(call.values[i].text); !why.empty())
                return "c:The value of " + p.name + " " + why;
    }
    return {};
}

SRVsoapcomponent SRVbuiltinSoapComponent()
{
    SRVsoapcomponent c;
    c.parse = SRVwsParseTyped;
    c.buildResponse = [](const SRVwsservice& service, const SRVwsoperation& operation, const SRVwsvalue& result,
                         const std::string& connectionId, std::string& response) {
        response = SRVsoapBuildResponse(service, operation, result, connectionId);
        return std::string();
    };
    return c;
}

std::string SRVwsAnswer(const SRVwsservice& service, const char* body, std::size_t length, const SRVwsinvoke& invoke,
                        bool& fault)
{
    SRVsoapcomponent soap;
    {
        std::lock_guard<std::mutex> hold(componentLock);
        soap = component();
    }
    fault = true;
    if (!soap.parse || !soap.buildResponse)
        return SRVsoapFault(false, textOf(SRVtextNoSoapComponent));
    SRVsoapcall call;
    std::string message = soap.parse(body, length, service, call);
    if (!message.empty())
        return componentFault(message);
    // What the component gives is checked like anything from outside.
    if (call.operation < 0 || size_t(call.operation) >= service.operations.size())
        return SRVsoapFault(true, textOf(SRVtextSoapFailed));
    const SRVwsoperation& op = service.operations[size_t(call.operation)];
    SRVwsvalue result;
    std::string error, connectionId = call.connectionId;
    if (!invoke(service, op, call.values, connectionId, result, error))
        return SRVsoapFault(true, error);
    std::string response;
    message = soap.buildResponse(service, op, result, op.connection == 2 ? connectionId : std::string(), response);
    if (!message.empty())
        return componentFault(message);
    fault = false;
    return response;
}

void SRVwebServicePost(srvrequest& request)
{
    SRVwsroute route = SRVwsRoute(request.servicePath, true);
    if (route.text) {
        sendFault(request, route.serverFault, textOf(route.text));
        return;
    }
    SRVwsservice service;
    int text = 0;
    tqappfile* library = nullptr;
    {
        qlockGuard lock;
        text = SRVwsFindService(route.library, route.service, service);
        if (!text)
            library = static_cast<tqappfile*>(APPlibFindByName(shortText(route.library), false, nullptr));
    }
    if (text) {
        sendFault(request, true, textOf(text));
        return;
    }
    // Each operation runs in a task of the remote task class that publishes it.
    SRVwsinvoke invoke = [library](const SRVwsservice& s, const SRVwsoperation& op,
                                   const std::vector<SRVwsvalue>& values, std::string& connectionId, SRVwsvalue& result,
                                   std::string& error) {
        return SRVwsCallTask(s, CLASSREF{library, op.taskClass}, op, values, connectionId, result, error);
    };
    bool fault = false;
    std::string reply = SRVwsAnswer(service, reinterpret_cast<const char*>(request.payload), request.payloadLength,
                                    invoke, fault);
    sendReply(request, fault, reply);
}

void SRVwsParameterValues(const SRVwsservice& service, const SRVwsoperation& operation,
                          const std::vector<SRVwsvalue>& values, fldval* out)
{
    // The types were checked when the envelope was read; a value another reader let through
    // goes in as its text.
    for (size_t i = 0; i < values.size(); ++i) {
        const SRVwsparam* p = i < operation.parameters.size() ? &operation.parameters[i] : nullptr;
        int type = p ? p->type : fftChar;
        if (type == SRVwsList || type == SRVwsRow)
            wsListValue(service, type, p->typeName, values[i], out[i], 0);
        else if (!wsParameterValue(type, values[i].text, out[i]))
            out[i].setCharFromUtf8(values[i].text.data(), int32_t(values[i].text.size()));
    }
}

SRVwsvalue SRVwsResultValue(const SRVwsservice& service, const SRVwsoperation& operation, fldval& answer,
                            std::string* error)
{
    std::string bad;
    SRVwsvalue v = operation.returnType == SRVwsList || operation.returnType == SRVwsRow
                       ? wsListResult(service, operation.returnType, operation.returnTypeName, answer, 0, "The result", bad)
                       : SRVwsvalue(wsResultText(operation.returnType, answer, "The result", bad));
    if (error)
        *error = bad;
    return v;
}
