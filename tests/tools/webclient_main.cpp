// zarvo-webclient: a small web client for the tests. It speaks to the server port in frames of
// packed request rows, as the web client does, and prints each reply's rows in a readable form.
//
//   zarvo-webclient TEXT_MODULE PORT SCRIPT
//
// The script holds one request a line ('#' starts a comment; a word in double quotes may hold
// blanks). Each client keeps the task, token and form its last connect gave:
//     client NAME                   the lines after it speak for client NAME (at first "1")
//     connect LIB CLASS [K=V ...]   connect to the remote form (or task) class CLASS of LIB, the
//                                   pairs as further connect parameters
//     reconnect LIB CLASS [K=V ...] the same as a reconnect of the client's task
//     open LIB CLASS [K=V ...]      open another form in the client's task; it becomes current
//     subform LIB CLASS FIELD       open a subform of class CLASS in field FIELD of the client's
//                                   form; it becomes current
//     use N                         the client's later requests are for its form N
//     set VAR=VALUE ...             an event request carrying changed variables only (rows 18)
//     click FIELD [VAR=VALUE ...]   the changed variables, then a click (evClick) on field FIELD
//     event FIELD CODE [VAR=VALUE ...]  the same with another event code (a number or a name)
//     enter FIELD [VAR=VALUE ...]   the changed variables, then the field's focus event (row 12)
//     leave FIELD [VAR=VALUE ...]   the changed variables, then the field's leave event (row 13),
//                                   which the form may refuse
//     rows PART ; PART ...          one event request of the parts above in order ("rows set
//                                   iQty=3 ; leave 2 ; click 3")
//     raise FIELD EVENT [NAME=VALUE ...]  an event request raising the event (a code or a name)
//                                   on the field, the pairs as the event's named parameters
//     call METHOD [VALUE ...]       a method request: the form's method with the values
//     methoderror METHOD LINE NUMBER TEXT  a method error the client met in a form's method
//     download INDEX NUMBER LIBRARY a download of a web component control
//     closesubform                  the client closed a subform (no reply is awaited)
//     disconnect                    disconnect the client's task
//     stats                         the load statistics
//     form N | token TEXT           the client's next request names that form id (in its row 1)
//                                   or that token instead of its own
//     as CLIENT                     the client's next request names the task and form of CLIENT,
//                                   with its own token
// A VAR is a variable name or number; a VALUE of digits is sent as an integer, any other as text.
// Each reply prints its type's name, then one line per row ("  changed iName = "Ann"", ...); an
// error reply prints "error: TEXT"; a connection closed without a reply prints "no reply".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "core/strings.h"
#include "core/textmodule.h"
#include "core/unicode.h"
#include "notation/item.h"
#include "rows/qlist.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/formrequests.h"
#include "server/frame.h"
#include "server/remoteform.h"
#include "values/fldval.h"

namespace {

// What a client keeps between its requests.
struct webclient {
    int32_t taskId = 0, serial = 0, formId = 0;
    std::string token;
    // What the next request names instead of the form id and the token ("form", "token") or
    // instead of the task ("as").
    int32_t nextFormId = 0, nextTaskId = 0, nextSerial = 0;
    std::string nextToken;
    bool nextForm = false, nextTokenSet = false, nextTask = false;
    // The variables of each form the client was sent, by number from 1.
    std::map<int32_t, std::vector<std::string>> names;
};

int port = 0;

// ---- values and rows --------------------------------------------------------------------------

void putText(fldval& v, const std::string& s)
{
    v.setCharFromUtf8(s.data(), int32_t(s.size()));
}

// A script word as a value: digits (with a sign) are an integer, anything else text.
void putWord(fldval& v, const std::string& s)
{
    size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    bool digits = s.size() > i && s.size() < 10;
    for (size_t k = i; k < s.size() && digits; ++k)
        digits = std::isdigit(static_cast<unsigned char>(s[k])) != 0;
    if (digits)
        v.setLong(std::atoi(s.c_str()));
    else
        putText(v, s);
}

std::string textOfValue(fldval& v)
{
    const unsigned char* data = nullptr;
    int32_t n = 0;
    v.getCharData(CHRencUtf8, data, n);
    return std::string(reinterpret_cast<const char*>(data), size_t(n > 0 ? n : 0));
}

// A value as the lines print it: text in quotes, lists and bytes by their size.
std::string shown(fldval& v)
{
    switch (v.type()) {
    case fftEmpty: return "empty";
    case fftChar: return "\"" + textOfValue(v) + "\"";
    case fftBool: {
        bool ok = false;
        return v.getBool(ok) == fvbYes ? "true" : "false";
    }
    case fftList: {
        std::unique_ptr<qlist> l(v.getList(true, true, false));
        return "list of " + std::to_string(l ? l->rowCount() : 0) + " rows";
    }
    case fftBinary:
    case fftPicture: {
        unsigned char* data = nullptr;
        int32_t n = 0;
        v.getRaw(data, n);
        // An empty cell of a binary column is an empty value.
        return n > 0 ? std::to_string(n) + " bytes" : "empty";
    }
    case fftNumber: {
        // The places are the variable definition's business: the value as it is.
        int places = 0;
        bool ok = false;
        double d = v.getNum(places, ok);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.10g", d);
        return buffer;
    }
    default: return textOfValue(v);
    }
}

struct cells {
    qlist& list;
    int32_t row;
    void at(int col, fldvalbuf& v) const
    {
        if (col > list.colCnt())
            v.setEmpty(fftEmpty, 0);
        else
            list.getColVal(row, col, 127, 0, v);
    }
    int32_t integer(int col) const
    {
        fldvalbuf v;
        at(col, v);
        bool ok = false;
        int32_t n = v.getLongConv(ok);
        return ok ? n : 0;
    }
    std::string show(int col) const
    {
        fldvalbuf v;
        at(col, v);
        return shown(v);
    }
    std::string text(int col) const
    {
        fldvalbuf v;
        at(col, v);
        return textOfValue(v);
    }
};

void addRow(qlist& list, int kind, const std::vector<fldval*>& values)
{
    FORMaddListRow(list, kind, values);
}

std::string packed(qlist& list)
{
    std::string out(size_t(list.packedSize(false)), '\0');
    list.packInto(reinterpret_cast<unsigned char*>(out.data()), false);
    return out;
}

std::unique_ptr<qlist> unpacked(const std::string& bytes)
{
    int error = 0;
    std::unique_ptr<qlist> l(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  int32_t(bytes.size()), false, nullptr, error));
    if (error)
        l.reset();
    return l;
}

// ---- the connection ---------------------------------------------------------------------------

int connectPort()
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int tries = 0; tries < 100; ++tries) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
            return fd;
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
}

// Sends one request frame and reads the reply until the server closes (10 s at most).
bool exchange(uint16_t type, const std::string& payload, std::string& reply)
{
    int fd = connectPort();
    if (fd < 0) {
        std::printf("nothing listens on port %d\n", port);
        return false;
    }
    std::string frame;
    // 127.0.0.1 with its first octet in the least significant byte.
    SRVframeWriteRequest(frame, type, 0x0100007Fu, "zarvo-webclient", payload.data(), payload.size());
    for (size_t sent = 0; sent < frame.size();) {
        ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            break;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reply.append(buffer, size_t(n));
    }
    ::close(fd);
    return true;
}

uint32_t bigEndian(const std::string& s, size_t at, size_t n)
{
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// ---- the replies ------------------------------------------------------------------------------

std::string variableName(const webclient& c, int32_t form, int32_t target)
{
    int32_t number = target & 0xFFFF, column = target >> 16;
    auto found = c.names.find(form);
    const std::vector<std::string> none;
    const std::vector<std::string>& names = found == c.names.end() ? none : found->second;
    std::string name = number >= 1 && size_t(number) <= names.size() && !names[size_t(number - 1)].empty()
                           ? names[size_t(number - 1)]
                           : "#" + std::to_string(number);
    return column ? name + " column " + std::to_string(column) : name;
}

// A property id by its notation name.
std::string propertyName(int32_t id)
{
    str255 name;
    if (NOTgetItemName(int(id), name) <= 0)
        return std::to_string(id);
    return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

// The form's variables, named by the connect's definitions, with the values a packed row holds.
std::string variablesText(const webclient& c, int32_t form, const cells& row, int col)
{
    fldvalbuf packedValue;
    row.at(col, packedValue);
    unsigned char* data = nullptr;
    int32_t n = 0;
    packedValue.getRaw(data, n);
    std::unique_ptr<qlist> values = unpacked(std::string(reinterpret_cast<const char*>(data), size_t(n > 0 ? n : 0)));
    if (!values || values->rowCount() < 1)
        return " (the values cannot be read)";
    std::string text;
    for (int v = 1; v <= values->colCnt(); ++v) {
        std::string name = variableName(c, form, v);
        if (name[0] != '#')
            text += " " + name + "=" + cells{*values, 1}.show(v);
    }
    return text;
}

// The form row of a connect: the variables' definitions, then their values.
void showForm(webclient& c, const cells& row)
{
    // A connect to a remote task class opens no form: its form row is empty.
    if (row.show(2) == "empty") {
        std::printf("  form: none\n");
        return;
    }
    c.formId = row.integer(2);
    std::vector<std::string>& names = c.names[c.formId];
    names.clear();
    fldvalbuf defsValue;
    row.at(5, defsValue);
    std::unique_ptr<qlist> defs(defsValue.type() == fftList ? defsValue.getList(true, true, false) : nullptr);
    for (int32_t r = 1; defs && r <= defs->rowCount(); ++r)
        names.push_back(cells{*defs, r}.text(1));
    std::printf("  form %d:%s\n", c.formId, variablesText(c, c.formId, row, 4).c_str());
}

// One row of a reply, by its kind.
void showRow(webclient& c, const cells& row)
{
    int32_t kind = row.integer(1);
    std::string line;
    switch (kind) {
    case RTrowTask:
        c.taskId = row.integer(2);
        c.serial = row.integer(3);
        if (row.list.colCnt() >= RTcolToken && !row.text(RTcolToken).empty())
            c.token = row.text(RTcolToken);
        line = "task " + std::to_string(c.taskId) + ", state " + std::to_string(row.integer(4));
        break;
    case RTrowPlaceholder: line = "placeholder"; break;
    case RTrowForm:
    case RTrowFormData: showForm(c, row); return;
    case RTrowIcons: line = "icons: " + row.show(2); break;
    case RTrowFontTable: line = "font table: " + row.show(2); break;
    case RTrowStyleTable: line = "style table: " + row.show(2); break;
    case RTrowControls: line = "controls: " + row.show(2); break;
    case FORMrowProperty:
        line = "property " + propertyName(row.integer(4)) + " of field " + row.show(3) + " = " + row.show(5);
        break;
    case FORMrowFocus:
        // Column 4 stands alone when the form named no field (the clicked row's column 4).
        line = row.show(3) == "empty" ? "focus: as the client's event row says"
                                      : "focus: field " + row.show(3) + (row.integer(5) == 1 ? " (leaving)" : "");
        break;
    case RTrowEventResult: line = "event " + row.show(4) + " on field " + row.show(3) + ": " + row.show(5); break;
    case FORMrowVariable:
        line = "changed " + variableName(c, row.integer(2), row.integer(3)) + " = " + row.show(4);
        break;
    case FORMrowUrl: line = "url " + row.show(2) + " target " + row.show(3); break;
    case FORMrowTexts: line = "texts " + row.show(2) + " " + row.show(3) + " " + row.show(4); break;
    case RTrowMethodResult: {
        fldvalbuf v;
        row.at(5, v);
        std::unique_ptr<qlist> results(v.type() == fftList ? v.getList(true, true, false) : nullptr);
        line = "method result: " + (results && results->rowCount() ? cells{*results, 1}.show(1) : "none");
        // Then the field-reference parameters, with the values the method left in them.
        for (int32_t r = 2; results && r <= results->rowCount(); ++r)
            line += "; parameter " + cells{*results, r}.show(1) + " = " + cells{*results, r}.show(2);
        break;
    }
    case FORMrowData: line = "values of form " + row.show(2) + ":" + variablesText(c, row.integer(2), row, 3); break;
    case FORMrowRedraw: line = "redraw field " + row.show(3) + " " + row.show(4) + " " + row.show(5); break;
    case FORMrowOpenForm: line = "open form " + row.show(2); break;
    case FORMrowShowOpenForm: line = "bring form " + row.show(2) + " to the front"; break;
    case FORMrowOpenNamed: line = "open form " + row.show(2) + " (option)"; break;
    case FORMrowCloseForm: line = "close form " + row.show(2); break;
    case RTrowSubform:
        c.formId = row.integer(4);
        line = "subform " + row.show(4) + " in field " + row.show(3) + " of form " + row.show(2);
        break;
    case RTrowServerVersion: line = "server version " + row.show(2); break;
    case RTrowDebugWindows:
        line = "debugger: break at events " + std::to_string(row.integer(2)) + ", trace always " +
               std::to_string(row.integer(3));
        break;
    case RTrowDebugState: line = "debugger state " + std::to_string(row.integer(2)); break;
    default:
        line = "row " + std::to_string(kind);
        int last = row.list.colCnt();
        while (last > 1 && row.show(last) == "empty")
            --last;
        for (int col = 2; col <= last; ++col)
            line += " | " + row.show(col);
        break;
    }
    std::printf("  %s\n", line.c_str());
}

void showReply(webclient& c, const std::string& reply)
{
    if (reply.empty()) {
        std::printf("no reply\n");
        return;
    }
    if (reply.size() < SRVreplyHeader || reply.compare(4, SRVmagicLength, SRVframeMagic) != 0 ||
        bigEndian(reply, 0, 4) != reply.size()) {
        std::printf("not a reply frame (%zu bytes)\n", reply.size());
        return;
    }
    auto type = uint16_t(bigEndian(reply, 16, 2));
    std::string payload = reply.substr(SRVreplyHeader);
    if (type == SRVmessError) {
        std::printf("error: %s\n", payload.c_str());
        return;
    }
    std::printf("%s\n", SRVmessName(type).c_str());
    if (type == SRVmessRRequestLoadStats && payload.size() == 16) {
        std::printf("  replies %u, tasks connected %u\n", bigEndian(payload, 0, 4), bigEndian(payload, 8, 4));
        return;
    }
    if (payload.empty())
        return;
    std::unique_ptr<qlist> rows = unpacked(payload);
    if (!rows) {
        std::printf("  the rows cannot be read (%zu bytes)\n", payload.size());
        return;
    }
    for (int32_t r = 1; r <= rows->rowCount(); ++r)
        showRow(c, cells{*rows, r});
}

// ---- the requests -----------------------------------------------------------------------------

// Row 1 of every request after the connect: the task, its form and the token.
void taskRow(qlist& list, webclient& c)
{
    fldvalbuf id, serial, form, version, debug, token;
    id.setLong(c.nextTask ? c.nextTaskId : c.taskId);
    serial.setLong(c.nextTask ? c.nextSerial : c.serial);
    form.setLong(c.nextForm ? c.nextFormId : c.formId);
    version.setLong(RTformRowVersion);
    debug.setLong(0);
    putText(token, c.nextTokenSet ? c.nextToken : c.token);
    c.nextForm = c.nextTokenSet = c.nextTask = false;
    addRow(list, RTrowTask, {&id, &serial, &form, &version, &debug, &token});
}

// The rows 18 of the VAR=VALUE words from word first on; false when a word is not a pair.
bool variableRows(qlist& list, webclient& c, const std::vector<std::string>& words, size_t first)
{
    for (size_t i = first; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            std::printf("script: %s is not VAR=VALUE\n", words[i].c_str());
            return false;
        }
        fldvalbuf form, target, value;
        form.setLong(c.formId);
        putWord(target, words[i].substr(0, eq));
        putWord(value, words[i].substr(eq + 1));
        addRow(list, FORMrowVariable, {&form, &target, &value});
    }
    return true;
}

void request(webclient& c, uint16_t type, qlist& list)
{
    std::string reply;
    if (exchange(type, packed(list), reply))
        showReply(c, reply);
}

// A connect (a new task), a reconnect (the client's task named in row 1) or the opening of
// another form in the client's task: the library, the class and the parameters as rows 3.
void connectRequest(webclient& c, const std::vector<std::string>& w)
{
    const std::string& verb = w[0];
    std::unique_ptr<qlist> list = FORMnewReplyList();
    if (verb == "connect") {
        fldvalbuf zero, version;
        zero.setLong(0);
        version.setLong(RTformRowVersion);
        addRow(*list, RTrowTask, {&zero, &zero, &zero, &version, &zero});
    } else {
        taskRow(*list, c);
    }
    std::vector<std::pair<std::string, std::string>> params = {
        {"ZarvoLibrary", w[1]}, {"ZarvoClass", w[2]}, {"ZarvoPlatform", "WU"}};
    for (size_t i = verb == "subform" ? 4 : 3; i < w.size(); ++i) {
        size_t eq = w[i].find('=');
        params.emplace_back(w[i].substr(0, eq), eq == std::string::npos ? "" : w[i].substr(eq + 1));
    }
    for (auto& p : params) {
        fldvalbuf name, value;
        putText(name, p.first);
        putText(value, p.second);
        addRow(*list, RTrowParameter, {&name, &value});
    }
    if (verb == "subform") {
        // The subform goes in field w[3] of the client's form, replacing none.
        fldvalbuf parent, field, none, parameters, keep;
        parent.setLong(c.formId);
        putWord(field, w[3]);
        none.setLong(0);
        parameters.setEmpty(fftList, 0);
        keep.setLong(0);
        addRow(*list, RTrowSubform, {&parent, &field, &none, &parameters, &keep});
        request(c, SRVmessOpenSubform, *list);
    } else if (verb == "connect") {
        c = webclient{};
        request(c, SRVmessConnect, *list);
    } else {
        request(c, verb == "open" ? SRVmessOpenAnotherForm : SRVmessReConnect, *list);
    }
}

// The named parameters of a raised event: a row of name and value for each NAME=VALUE word.
std::unique_ptr<qlist> eventParameters(const std::vector<std::string>& w, size_t first)
{
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0}, {fftBinary, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> named(qlist::newFromDef(columns));
    for (size_t i = first; named && i < w.size(); ++i) {
        size_t eq = w[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            std::printf("script: %s is not NAME=VALUE\n", w[i].c_str());
            return nullptr;
        }
        fldvalbuf name, value;
        putText(name, w[i].substr(0, eq));
        putWord(value, w[i].substr(eq + 1));
        int32_t row = 0;
        named->addRow(&row);
        named->putColVal(row, 1, name);
        named->putColVal(row, 2, value);
    }
    return named;
}

// The rows of one part of an event request (its verb first); false when the part is not one.
bool eventRows(qlist& list, webclient& c, const std::vector<std::string>& w)
{
    const std::string& verb = w[0];
    size_t pairs = verb == "set" ? 1 : verb == "event" || verb == "raise" ? 3 : 2;
    bool known = verb == "set" || verb == "click" || verb == "event" || verb == "enter" || verb == "leave" ||
                 verb == "raise";
    if (!known || w.size() < pairs || (verb != "raise" && !variableRows(list, c, w, pairs)))
        return false;
    fldvalbuf form, field, code, parameters, keys;
    form.setLong(c.formId);
    keys.setLong(0);
    if (verb == "raise") {
        std::unique_ptr<qlist> named = eventParameters(w, pairs);
        if (!named)
            return false;
        putWord(field, w[1]);
        putWord(code, w[2]);
        parameters.setList(named.release(), true, false);
        addRow(list, RTrowEvent, {&form, &field, &code, &parameters, &keys});
    } else if (verb == "enter" || verb == "leave") {
        putWord(field, w[1]);
        addRow(list, verb == "enter" ? RTrowClick : RTrowChange, {&form, &field, &code, &keys});
    } else if (verb != "set") {
        putWord(field, w[1]);
        if (verb == "click")
            code.setLong(5);
        else
            putWord(code, w[2]);
        addRow(list, RTrowEvent, {&form, &field, &code, &parameters, &keys});
    }
    return true;
}

// An event request: its parts, separated by ";" words, in the order the rows go.
bool eventRequest(webclient& c, const std::vector<std::string>& w)
{
    std::unique_ptr<qlist> list = FORMnewReplyList();
    taskRow(*list, c);
    std::vector<std::string> part;
    for (size_t i = w[0] == "rows" ? 1 : 0; i <= w.size(); ++i) {
        if (i < w.size() && w[i] != ";") {
            part.push_back(w[i]);
            continue;
        }
        if (part.empty() || !eventRows(*list, c, part))
            return false;
        part.clear();
    }
    request(c, SRVmessEvent, *list);
    return true;
}

void callRequest(webclient& c, const std::vector<std::string>& w)
{
    // Columns that take a value of any type, as a client's call list does: a text parameter in a
    // whole-number column would reach the method as 0.
    static const LSTcolumnDesc columns[] = {{fftBinary, 0, 0, 0}, {fftBinary, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> call(qlist::newFromDef(columns));
    if (!call) {
        std::printf("error: no memory\n");
        return;
    }
    fldvalbuf selector, name;
    selector.setLong(0);
    putText(name, w[1]);
    // The call list's first row: the selector (0: the form's own method) and the method's name;
    // the parameters follow, one a row.
    int32_t row = 0;
    call->addRow(&row);
    call->putColVal(row, 1, selector);
    call->putColVal(row, 2, name);
    for (size_t i = 2; i < w.size(); ++i) {
        fldvalbuf v;
        putWord(v, w[i]);
        call->addRow(&row);
        call->putColVal(row, 1, v);
    }
    std::unique_ptr<qlist> list = FORMnewReplyList();
    taskRow(*list, c);
    fldvalbuf form, field, number, callValue;
    form.setLong(c.formId);
    field.setLong(0);
    number.setLong(1);
    callValue.setList(call.release(), true, false);
    addRow(*list, RTrowMethodCall, {&form, &field, &number, &callValue});
    request(c, SRVmessMethod, *list);
}

// A method error the client met: the method, its line and the error's number and text.
void methodErrorRequest(webclient& c, const std::vector<std::string>& w)
{
    static const LSTcolumnDesc columns[] = {{fftBinary, 0, 0, 0}, {fftBinary, 0, 0, 0}, {fftBinary, 0, 0, 0},
                                            {fftBinary, 0, 0, 0}, {fftBinary, 0, 0, 0}, {fftBinary, 0, 0, 0},
                                            {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> method(qlist::newFromDef(columns)), error(qlist::newFromDef(columns));
    if (!method || !error) {
        std::printf("error: no memory\n");
        return;
    }
    fldvalbuf name, line, level, number, text;
    putText(name, w[1]);
    putWord(line, w[2]);
    level.setLong(0);
    putWord(number, w[3]);
    putText(text, w[4]);
    int32_t row = 0;
    method->addRow(&row);
    method->putColVal(row, 2, name);
    method->putColVal(row, 3, line);
    method->putColVal(row, 4, level);
    error->addRow(&row);
    error->putColVal(row, 1, number);
    error->putColVal(row, 2, text);
    std::unique_ptr<qlist> list = FORMnewReplyList();
    taskRow(*list, c);
    fldvalbuf form, field, methodValue, errorValue;
    form.setLong(c.formId);
    field.setLong(0);
    methodValue.setList(method.release(), true, false);
    errorValue.setList(error.release(), true, false);
    addRow(*list, RTrowMethodError, {&form, &field, &methodValue, &errorValue});
    request(c, SRVmessMethodError, *list);
}

// A download of the control of that index, unique number and component library.
void downloadRequest(webclient& c, const std::vector<std::string>& w)
{
    std::unique_ptr<qlist> list = FORMnewReplyList();
    taskRow(*list, c);
    fldvalbuf index, number, library;
    putWord(index, w[1]);
    putWord(number, w[2]);
    putText(library, w[3]);
    addRow(*list, RTrowControlAsked, {&index, &number, &library});
    request(c, SRVmessDownloadControl, *list);
}

// A debug request of one row: its kind and its integer columns from 2 on.
void debugRequest(webclient& c, const std::vector<std::string>& w)
{
    std::unique_ptr<qlist> list = FORMnewReplyList();
    taskRow(*list, c);
    std::vector<fldvalbuf> values(w.size() - 2);
    std::vector<fldval*> columns;
    for (size_t i = 2; i < w.size(); ++i) {
        putWord(values[i - 2], w[i]);
        columns.push_back(&values[i - 2]);
    }
    addRow(*list, std::atoi(w[1].c_str()), columns);
    request(c, SRVmessDebug, *list);
}

// ---- the script -------------------------------------------------------------------------------

std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] == '#')
            break;
        std::string word;
        bool quoted = false;
        for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                word += line[i];
        }
        words.push_back(word);
    }
    return words;
}

bool runLine(std::map<std::string, webclient>& clients, std::string& current, const std::vector<std::string>& w)
{
    webclient& c = clients[current];
    const std::string& verb = w[0];
    if (verb == "client" && w.size() == 2)
        current = w[1];
    else if ((verb == "connect" || verb == "reconnect" || verb == "open") && w.size() >= 3)
        connectRequest(c, w);
    else if (verb == "subform" && w.size() == 4)
        connectRequest(c, w);
    else if (verb == "use" && w.size() == 2)
        c.formId = std::atoi(w[1].c_str());
    else if (verb == "set" || verb == "click" || verb == "event" || verb == "enter" || verb == "leave" ||
             verb == "raise" || verb == "rows")
        return eventRequest(c, w);
    else if (verb == "call" && w.size() >= 2)
        callRequest(c, w);
    else if (verb == "methoderror" && w.size() == 5)
        methodErrorRequest(c, w);
    else if (verb == "debug" && w.size() >= 2)
        debugRequest(c, w);
    else if (verb == "download" && w.size() == 4)
        downloadRequest(c, w);
    else if (verb == "closesubform" && w.size() == 1) {
        std::unique_ptr<qlist> list = FORMnewReplyList();
        taskRow(*list, c);
        request(c, SRVmessCloseSubform, *list);
    } else if (verb == "as" && w.size() == 2 && clients.count(w[1])) {
        const webclient& other = clients[w[1]];
        c.nextTaskId = other.taskId;
        c.nextSerial = other.serial;
        c.nextFormId = other.formId;
        c.nextTask = c.nextForm = true;
    }
    else if (verb == "disconnect" && w.size() == 1) {
        std::unique_ptr<qlist> list = FORMnewReplyList();
        taskRow(*list, c);
        request(c, SRVmessDisconnect, *list);
    } else if (verb == "stats" && w.size() == 1) {
        std::string reply;
        if (exchange(SRVmessRequestLoadStats, "", reply))
            showReply(c, reply);
    } else if (verb == "form" && w.size() == 2) {
        c.nextFormId = std::atoi(w[1].c_str());
        c.nextForm = true;
    } else if (verb == "token" && w.size() == 2) {
        c.nextToken = w[1];
        c.nextTokenSet = true;
    } else
        return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: zarvo-webclient TEXT_MODULE PORT SCRIPT\n");
        return 2;
    }
    int error = 0;
    REStextModule* module = RESopenModule(argv[1], error);
    if (!module) {
        std::fprintf(stderr, "zarvo-webclient: the text module %s cannot be opened (%d)\n", argv[1], error);
        return 2;
    }
    RESsetTextModule(module);
    APPregisterLayers();
    port = std::atoi(argv[2]);
    std::ifstream script(argv[3]);
    if (!script) {
        std::fprintf(stderr, "zarvo-webclient: the script %s cannot be read\n", argv[3]);
        return 2;
    }
    std::map<std::string, webclient> clients;
    std::string current = "1", line;
    int status = 0;
    for (int number = 1; std::getline(script, line); ++number) {
        std::vector<std::string> words = wordsOf(line);
        if (words.empty())
            continue;
        if (!runLine(clients, current, words)) {
            std::printf("script line %d: %s is not a request\n", number, line.c_str());
            status = 1;
        }
        std::fflush(stdout);
    }
    RESsetTextModule(nullptr);
    RESclose(module);
    return status;
}
