// The requests of a web client that shows remote forms, sent by a hostile client after a connect:
// each input is one request of any kind a connected client may send (an event, a method call, a
// form or subform to open or close, a control to download, a debugging step, a disconnect) whose
// row 1 names the task with the connect's own id, serial and session token, so that everything
// behind the token check is tried. Every request answers with one whole reply, of its own reply
// type or an error; a reply that is not an error is a list that reads (the load statistics are
// four numbers); and the task, unless the request ended it, still serves a well-formed event on
// the form the connect opened.
//
// Input: one byte choosing the request's type, one byte of flags (bit 0: row 1 is left as the
// input has it, token and all), then the request's list as the client packs it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/byteorder.h"
#include "core/strings.h"
#include "datafile/io.h"
#include "exec/methodcache.h"
#include "exec/tasks.h"
#include "fuzz/harness.h"
#include "library/openlibs.h"
#include "rows/qlist.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/formrequests.h"
#include "server/frame.h"
#include "server/remoteform.h"
#include "server/server.h"
#include "values/fldval.h"

namespace {

// The request types a connected client sends, by the input's first byte.
constexpr uint16_t requestTypes[] = {
    SRVmessEvent,           SRVmessMethod,     SRVmessMethodError, SRVmessDownloadControl, SRVmessOpenAnotherForm,
    SRVmessOpenSubform,     SRVmessCloseSubform, SRVmessDebug,     SRVmessDisconnect,      SRVmessReConnect,
    SRVmessRequestLoadStats, SRVmessConnect,
};

// The library "forms": a remote task class, a form it opens with variables of several kinds, a
// field with an event, a "$" method, and a second form to open as another form or a subform.
void makeLibrary()
{
    static const bool made = [] {
        FUZZstartRuntime();
        FUZZskipSyncs();
        TASKmakeDefault();
        const std::string folder = FUZZfolder() + "/remoterequest";
        std::filesystem::create_directories(folder + "/src");
        std::ofstream(folder + "/src/Remote.cls") << "class Remote\nkind 32\ntaskvar tSeen integer\n";
        std::ofstream(folder + "/src/Order.cls")
            << "class Order\nkind 33\ntaskclass Remote\ninstancevar iCount integer\ninstancevar iName character 40\n"
               "instancevar iLines list\ninstancevar iWhen date\n"
               "method $construct\nlocal lQty integer\nlocal lWhat character 20\n"
               "  Do iLines.$definewith(lQty, lWhat)\n  Do iLines.$add(1, 'lamp')\n"
               "  Do iLines.$add(2, 'chair')\n"
               "method $total\nparameter pA integer\nparameter pB integer\n  Quit method pA + pB + iCount\n"
               "method hidden\n  Quit method 7\n"
               "field 6 eName 10 20 24 200\ndata iName\n"
               "method $event\n  Calculate iCount as iCount + 1\n"
               "field 6 eCount 40 20 24 100\ndata iCount\n";
        std::ofstream(folder + "/src/Other.cls")
            << "class Other\nkind 33\ntaskclass Remote\ninstancevar iText character 20\n"
               "field 6 eText 10 20 24 200\ndata iText\n";
        FUZZbuildAndOpenLibrary(folder, "forms.lbs");
        return true;
    }();
    (void)made;
}

std::unique_ptr<qlist> unpack(const std::string& bytes, int& error)
{
    error = 0;
    std::unique_ptr<qlist> list(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                     int32_t(bytes.size()), false, nullptr, error));
    if (error)
        list.reset();
    return list;
}

std::string pack(qlist& list)
{
    std::string out(size_t(list.packedSize(false)), '\0');
    list.packInto(reinterpret_cast<unsigned char*>(out.data()), false);
    return out;
}

void put(qlist& list, int32_t row, int col, int32_t n)
{
    fldvalbuf v;
    v.setLong(n);
    list.putColVal(row, col, v);
}

void put(qlist& list, int32_t row, int col, const std::string& s)
{
    fldvalbuf v;
    str255 t;
    t.set(s.data(), int(s.size()), STRtagOs);
    v.setChar(t, 0);
    list.putColVal(row, col, v);
}

// Runs a request through the dispatcher: the one reply it sent, its header removed.
std::string dispatch(uint16_t type, const std::string& payload, uint16_t& replyType)
{
    std::string sink;
    srvrequest r;
    r.type = type;
    r.payload = reinterpret_cast<const uint8_t*>(payload.data());
    r.payloadLength = uint32_t(payload.size());
    r.clientAddress = 0x7F000001;
    r.replySink = &sink;
    RTdispatch(r);
    FUZZcheck(sink.size() >= SRVreplyHeader);
    const auto* head = reinterpret_cast<const uint8_t*>(sink.data());
    FUZZcheck(BYTEgetLongBE(head) == sink.size());
    replyType = BYTEgetShortBE(head + 16);
    return sink.substr(SRVreplyHeader);
}

// What a connect told the client.
struct session {
    int32_t task = 0, serial = 0, form = 0;
    std::string token;
};

bool connect(session& s)
{
    std::unique_ptr<qlist> request(FORMnewReplyList().release());
    const std::vector<std::pair<std::string, std::string>> parameters = {
        {"ZarvoLibrary", "forms"}, {"ZarvoClass", "Order"}, {"ZarvoPlatform", "WU"}};
    int32_t row = 0;
    request->addRow(&row);
    for (int c = 1; c <= 6; ++c)
        put(*request, row, c, c == 1 ? RTrowTask : c == 5 ? RTformRowVersion : 0);
    for (const auto& [name, value] : parameters) {
        request->addRow(&row);
        put(*request, row, 1, RTrowParameter);
        put(*request, row, 2, name);
        put(*request, row, 3, value);
    }
    uint16_t type = 0;
    const std::string reply = dispatch(SRVmessConnect, pack(*request), type);
    FUZZcheck(type == SRVmessRConnect);
    int error = 0;
    std::unique_ptr<qlist> list = unpack(reply, error);
    FUZZcheck(list != nullptr);
    fldvalbuf v;
    auto integer = [&](int32_t r, int c) {
        list->getColVal(r, c, fftInteger, 0, v);
        return v.getLong();
    };
    s.task = integer(1, RTcolTaskId);
    s.serial = integer(1, RTcolTaskSerial);
    list->getColVal(1, RTcolToken, 127, 0, v);
    str255 t;
    v.getChar(t);
    s.token.assign(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    for (int32_t r = 1; r <= list->rowCount(); ++r)
        if (integer(r, 1) == RTrowFormData || integer(r, 1) == RTrowForm)
            s.form = integer(r, 2);
    FUZZcheck(s.form != 0);
    return true;
}

// Row 1 of the client's list made to name the session's task: the form the client named stays.
std::string withSession(const std::string& payload, const session& s)
{
    int error = 0;
    std::unique_ptr<qlist> list = unpack(payload, error);
    if (!list || list->rowCount() < 1)
        return payload;
    if (list->colCnt() < RTcolRequestToken)
        return payload;  // no column for the token: the request is refused as it stands
    put(*list, 1, RTcolKind, RTrowTask);
    put(*list, 1, RTcolTaskId, s.task);
    put(*list, 1, RTcolTaskSerial, s.serial);
    put(*list, 1, RTcolRequestToken, s.token);
    return pack(*list);
}

// Whether a reply type answers a request type: events, method calls and method errors share one
// handler, whose reply type follows the rows the request holds.
bool answers(uint16_t request, uint16_t reply)
{
    if (reply == SRVmessError)
        return true;
    if (request == SRVmessEvent || request == SRVmessMethod || request == SRVmessMethodError)
        return reply == SRVmessREvent || reply == SRVmessRMethod || reply == SRVmessRMethodError;
    return reply == (request == SRVmessRequestLoadStats ? SRVmessRRequestLoadStats : uint16_t(request + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    FUZZsetUp();
    makeLibrary();
    session s;
    connect(s);
    const uint16_t type = requestTypes[data[0] % (sizeof requestTypes / sizeof requestTypes[0])];
    std::string payload(reinterpret_cast<const char*>(data + 2), size - 2);
    if (!(data[1] & 1))
        payload = withSession(payload, s);
    uint16_t replied = 0;
    const std::string reply = dispatch(type, payload, replied);
    FUZZcheck(answers(type, replied));
    // Every reply but the load statistics (four numbers) is a list.
    if (replied != SRVmessError && replied != SRVmessRRequestLoadStats && !reply.empty()) {
        int error = 0;
        FUZZcheck(unpack(reply, error) != nullptr);
    } else if (replied == SRVmessRRequestLoadStats) {
        FUZZcheck(reply.size() == 16);
    }
    // The task still serves its form unless the request ended it (or the form).
    remotetaskinst* task = TASKfindById(s.task, uint32_t(s.serial));
    if (task)
        TASKrelease(task, uint32_t(s.serial));
    if (task && type != SRVmessConnect) {
        std::unique_ptr<qlist> event(FORMnewReplyList().release());
        int32_t row = 0;
        event->addRow(&row);
        for (int c = 1; c <= RTcolRequestToken; ++c)
            put(*event, row, c, c == RTcolTaskId ? s.task : c == RTcolTaskSerial ? s.serial : c == 4 ? s.form : 0);
        put(*event, row, RTcolKind, RTrowTask);
        put(*event, row, 5, RTformRowVersion);
        put(*event, row, RTcolRequestToken, s.token);
        const std::string again = dispatch(SRVmessEvent, pack(*event), replied);
        FUZZcheck(answers(SRVmessEvent, replied));
    }
    FUZZcloseTasks();
    MCACHEfreeAll();
    return 0;
}
