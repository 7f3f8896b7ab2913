// The remote task protocol run in-process (replies into a sink): connect, disconnect with the
// session token, the load statistics, requests not served, unreadable lists, the protocol trace
// and the time-outs of connected tasks.
#include <gtest/gtest.h>

#include "core/byteorder.h"
#include "core/services.h"
#include "core/ticks.h"
#include "exec/tests/tasksupport.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/openlibs.h"
#include "rows/qlist.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/frame.h"
#include "server/server.h"
#include "server/tests/shopfixture.h"
#include "server/tests/support.h"
#include "server/tracelog.h"
#include "server/workers.h"
#include "values/fldval.h"

namespace {

using Row = std::vector<std::string>;  // column 1 (the kind) first; every cell as text

// A request list: seven character columns, as many rows as given.
std::string packedList(const std::vector<Row>& rows)
{
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0},
                                            {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0},
                                            {fftChar, 0, 255, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    for (const Row& r : rows) {
        int32_t row = 0;
        list->addRow(&row);
        for (size_t c = 0; c < r.size(); ++c) {
            fldvalbuf v;
            v.setChar(text(r[c]), 0);
            list->putColVal(row, int(c + 1), v);
        }
    }
    std::string out(size_t(list->packedSize(false)), '\0');
    list->packInto(reinterpret_cast<unsigned char*>(out.data()), false);
    return out;
}

using Reply = SRVTreply;

class RemoteDispatch : public SRVTshopTest {
protected:
    void SetUp() override
    {
        SRVTshopTest::SetUp();
        RTsetProtocolTrace(false);
    }
    void TearDown() override
    {
        RTsetProtocolTrace(false);
        SRVTshopTest::TearDown();
    }

    int32_t shopClass(const std::string& name, int kind)
    {
        int32_t number = 0;
        EXPECT_EQ(shop->createClass(text(name), kind, number), 0);
        return number;
    }

    // The reply list's cell as text; with asNumber read as a number first (the reply's cells keep
    // their own types, and a 0 reads back empty).
    static std::string cell(const std::string& packed, int32_t row, int col, bool asNumber = false)
    {
        int error = 0;
        std::unique_ptr<qlist> list(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(packed.data()),
                                                         int32_t(packed.size()), false, nullptr, error));
        if (!list || error || row > list->rowCount())
            return "(none)";
        fldvalbuf v;
        list->getColVal(row, col, asNumber ? fftInteger : 127, 0, v);
        if (asNumber)
            return std::to_string(v.getLong());
        str255 t;
        v.getChar(t);
        return textOf(t);
    }

    Reply connect(const std::string& cls, const std::string& library = "SHOP", const std::string& window = "")
    {
        std::vector<Row> rows{{"1", "0", "0", "0", "65541", "0"},
                              {"3", "ZarvoLibrary", library},
                              {"3", "ZarvoClass", cls},
                              {"38", "1"}};
        if (!window.empty())
            rows.push_back({"3", "wndinst", window});
        return run(SRVmessConnect, packedList(rows));
    }
};

}  // namespace

TEST_F(RemoteDispatch, ConnectGivesTaskIdSerialAndTokenThatDisconnectMustShow)
{
    shopClass("Shop", INSTkindRemoteTask);
    Reply r = connect("Shop");
    ASSERT_EQ(r.type, SRVmessRConnect) << r.payload;
    // Seven rows: the task, 2, then the fonts, icons, styles, the form (kind 37 for a client of
    // version 65541) and the controls, empty until remote forms come.
    const char* kinds[] = {"1", "2", "8", "7", "9", "37", "29"};
    for (int32_t row = 1; row <= 7; ++row)
        EXPECT_EQ(cell(r.payload, row, 1), kinds[row - 1]) << row;
    EXPECT_EQ(cell(r.payload, 8, 1), "(none)");
    std::string id = cell(r.payload, 1, RTcolTaskId, true), serial = cell(r.payload, 1, RTcolTaskSerial, true);
    std::string token = cell(r.payload, 1, RTcolToken);
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(TASKregisteredCount(), 1);
    int32_t cursor = -1;
    remotetaskinst* task = TASKnextRegistered(cursor);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(std::to_string(task->taskId), id);
    EXPECT_EQ(std::to_string(task->serial), serial);
    EXPECT_EQ(task->clientFlag, 1);
    EXPECT_EQ(task->busy, 0);
    EXPECT_EQ(textOf(task->clientAddress), "127.0.0.1");
    // The task was constructed (with the parameters as one row).
    EXPECT_EQ(ran.back(), (std::pair<std::string, int>{"Shop", INSTmethodConstruct}));

    // Id and serial alone, or a wrong token, name no task; the token ends it.
    std::string wrong = token;
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    for (const std::string& t : {std::string(), wrong, token.substr(0, 31)}) {
        Reply d = run(SRVmessDisconnect, packedList({{"1", id, serial, "0", "", "", t}}));
        EXPECT_EQ(d.type, SRVmessError);
        EXPECT_EQ(d.payload, SRVTtext(RTtextNoTask));
    }
    EXPECT_EQ(TASKregisteredCount(), 1);
    EXPECT_EQ(task->busy, 0);
    Reply d = run(SRVmessDisconnect, packedList({{"1", id, serial, "0", "", "", token}}));
    EXPECT_EQ(d.type, SRVmessRDisconnect);
    EXPECT_EQ(d.payload, "");
    EXPECT_EQ(TASKregisteredCount(), 0);
    EXPECT_EQ(TASKfindById(std::stoi(id), uint32_t(std::stoul(serial))), nullptr);
}

TEST_F(RemoteDispatch, AClientBeforeVersion65541GetsTheFormRowOfKind4)
{
    shopClass("Shop", INSTkindRemoteTask);
    for (auto [version, kind] : {std::pair<const char*, const char*>{"65540", "4"}, {"70000", "37"}, {"", "4"}}) {
        Reply r = run(SRVmessConnect, packedList({{"1", "0", "0", "0", version, "0"},
                                                  {"3", "ZarvoLibrary", "SHOP"},
                                                  {"3", "ZarvoClass", "Shop"}}));
        ASSERT_EQ(r.type, SRVmessRConnect) << r.payload;
        EXPECT_EQ(cell(r.payload, 6, 1), kind) << version;
    }
}

TEST_F(RemoteDispatch, ConnectRefusals)
{
    shopClass("Shop", INSTkindRemoteTask);
    shopClass("Plain", INSTkindTask);
    struct Case {
        const char* what;
        std::string cls, library;
    } cases[] = {
        {"unknown class", "Nothing", "SHOP"},
        {"not a remote task class", "Plain", "SHOP"},
        {"unknown library", "Shop", "OTHER"},
        {"library named as a path", "Shop", "../SHOP"},
        {"class named as a path", "a/Shop", "SHOP"},
    };
    for (const auto& c : cases) {
        Reply r = connect(c.cls, c.library);
        EXPECT_EQ(r.type, SRVmessError) << c.what;
        EXPECT_EQ(r.payload, SRVTtext(RTtextNoClass)) << c.what;
    }
    EXPECT_EQ(TASKregisteredCount(), 0);
}

TEST_F(RemoteDispatch, ConstructionThatReturnsATextIsTheErrorReplyAndTheTaskCloses)
{
    shopClass("Shop", INSTkindRemoteTask);
    LIBservices s = LIBserviceTable();
    auto previous = s.runInstanceMethod;
    s.runInstanceMethod = [previous](instlevel& level, INSTcall& call) {
        bool handled = previous(level, call);
        if (call.number == INSTmethodConstruct && call.result)
            call.result->setChar(text("Busy, try again later"), 0);
        return handled;
    };
    LIBsetServices(s);
    Reply r = connect("Shop");
    EXPECT_EQ(r.type, SRVmessError);
    EXPECT_EQ(r.payload, "Busy, try again later");
    EXPECT_EQ(TASKregisteredCount(), 0);
}

TEST_F(RemoteDispatch, RepliesOfOtherTypes)
{
    // Load statistics: four numbers; a reply counted in between shows in the next.
    Reply s = run(SRVmessRequestLoadStats, "");
    ASSERT_EQ(s.type, SRVmessRRequestLoadStats);
    ASSERT_EQ(s.payload.size(), 16u);
    Reply again = run(SRVmessRequestLoadStats, "");
    EXPECT_EQ(BYTEgetLongBE(reinterpret_cast<const uint8_t*>(again.payload.data())), 0u);
    run(SRVmessDisconnect, packedList({{"1", "5", "5"}}));
    again = run(SRVmessRequestLoadStats, "");
    EXPECT_EQ(BYTEgetLongBE(reinterpret_cast<const uint8_t*>(again.payload.data())), 1u);

    struct Case {
        const char* what;
        uint16_t type;
        std::string payload;
        uint16_t replyType;
        std::string reply;
    } cases[] = {
        {"disconnect of an unknown task", SRVmessDisconnect, packedList({{"1", "77", "3", "0", "", "", "x"}}),
         SRVmessError, SRVTtext(RTtextNoTask)},
        {"disconnect naming no task", SRVmessDisconnect, packedList({}), SRVmessError, SRVTtext(RTtextNoTask)},
        {"close subform gets its reply", SRVmessCloseSubform, packedList({{"1", "0", "0"}}), SRVmessRCloseSubform, ""},
        {"an event for no task", SRVmessEvent, packedList({{"1", "0", "0"}}), SRVmessError, SRVTtext(RTtextNoTask)},
        {"an unknown type", 40, "", SRVmessError, SRVTtext(TASKtextNotHandled)},
        {"a page request naming no class", SRVmessHTML, "a=1", SRVmessError, "503 " + SRVTtext(RTtextNoClass)},
    };
    for (const auto& c : cases) {
        Reply r = run(c.type, c.payload);
        EXPECT_EQ(r.type, c.replyType) << c.what;
        EXPECT_EQ(r.payload, c.reply) << c.what;
    }
    // A list that cannot be read: text 1706 with the list error's text.
    Reply bad = run(SRVmessDisconnect, "not a list at all");
    EXPECT_EQ(bad.type, SRVmessError);
    std::string head = SRVTtext(RTtextListFailed);
    EXPECT_EQ(bad.payload.substr(0, head.find('$')), head.substr(0, head.find('$')));
}

TEST_F(RemoteDispatch, ProtocolTraceWritesARequestAndAReplyLine)
{
    std::string list = packedList({{"1", "9", "9"}});
    run(SRVmessDisconnect, list);
    EXPECT_TRUE(SRVTlog().empty());
    RTsetProtocolTrace(true);
    run(SRVmessDisconnect, list);
    ASSERT_EQ(SRVTlog().size(), 1u);  // the error reply (99) has no trace line of its own
    std::string request = SRVTtext(RTtextTraceFirst + 1) + " | " + SRVTtext(RTtextTraceRequestLength);
    request.replace(request.find('$'), 1, std::to_string(list.size()));
    EXPECT_EQ(SRVTlog()[0], request);
    SRVTlog().clear();
    run(SRVmessCloseSubform, list);
    ASSERT_EQ(SRVTlog().size(), 2u);
    std::string reply = SRVTtext(RTtextTraceFirst + 11) + SRVTtext(RTtextTraceReply) + " | " +
                        SRVTtext(RTtextTraceReplyLength);
    reply.replace(reply.find('$'), 1, "0");
    EXPECT_EQ(SRVTlog()[1], reply);
}

TEST_F(RemoteDispatch, TimeOutsUnregisterIdleAndOldTasksButNotBusyOnes)
{
    int32_t cls = makeClass("Shop", INSTkindRemoteTask);
    auto* idle = dynamic_cast<remotetaskinst*>(open(cls, "idle"));
    auto* old = dynamic_cast<remotetaskinst*>(open(cls, "old"));
    auto* busy = dynamic_cast<remotetaskinst*>(open(cls, "busy"));
    auto* fresh = dynamic_cast<remotetaskinst*>(open(cls, "fresh"));
    ASSERT_TRUE(idle && old && busy && fresh);
    uint32_t now = TIMEticks();
    idle->idleTime = 60;
    idle->lastRequestTicks = now - 600;
    old->lifeTime = 60;
    old->createdTicks = now - 600;
    busy->idleTime = 60;
    busy->lastRequestTicks = now - 600;
    busy->busy = 1;
    fresh->idleTime = 6000;
    fresh->lifeTime = 6000;
    RTtimeouts();
    EXPECT_EQ(idle->taskId, -1);
    EXPECT_EQ(old->taskId, -1);
    EXPECT_GE(busy->taskId, 0);
    EXPECT_GE(fresh->taskId, 0);
    EXPECT_EQ(TASKregisteredCount(), 2);
}

TEST_F(RemoteDispatch, TimedOutTasksCloseWhenTheBatonIsNextHandedOut)
{
    int32_t cls = makeClass("Shop", INSTkindRemoteTask);
    auto* idle = dynamic_cast<remotetaskinst*>(open(cls, "idle"));
    auto* gone = dynamic_cast<remotetaskinst*>(open(cls, "gone"));
    auto* fresh = dynamic_cast<remotetaskinst*>(open(cls, "fresh"));
    ASSERT_TRUE(idle && gone && fresh);
    uint32_t idleSerial = idle->serial, goneSerial = gone->serial;
    for (remotetaskinst* t : {idle, gone}) {
        t->idleTime = 60;
        t->lastRequestTicks = TIMEticks() - 600;
    }
    RTtimeouts();
    // Unregistered at once, still open until the close events run.
    EXPECT_TRUE(INSTisValid(idle, idleSerial));
    // One closes by other means meanwhile: its close event finds it gone and does nothing.
    gone->close(false);
    ran.clear();
    CTXqueueTaskCloses();  // no workers: on the main context
    EXPECT_EQ(dispatch(), 0);
    EXPECT_FALSE(INSTisValid(idle, idleSerial));
    EXPECT_FALSE(INSTisValid(gone, goneSerial));
    EXPECT_TRUE(INSTisValid(fresh, fresh->serial));
    // Its destruction method ran (the close asked for it), once.
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, int>>{{"idle", INSTmethodDestruct}}));
    // Nothing waits any more.
    CTXqueueTaskCloses();
    EXPECT_EQ(main->head(), nullptr);
}

// The trace log names a method position by library, class, method and line (a real library's
// class with stored method code).
TEST_F(RemoteDispatch, APositionsTextNamesTheClassTheMethodAndItsLine)
{
    int32_t cls = shopClass("Shop", INSTkindRemoteTask);
    int16_t method = 0;
    {
        int error = 0;
        INSTFMT f(shop, cls, error);
        ASSERT_EQ(error, 0);
        method = int16_t(f.allocateMethod(0));
        f.setPosition(0, method);
        f.setMethodName(text("$go"));
        handle block = methodOf({{.command = 1835}, {.command = 1836}});
        INSTcode code;
        code.bytes.assign(reinterpret_cast<const char*>(block.data()), size_t(block.size()));
        ASSERT_EQ(f.setLineData(code, false), 0);
        f.saveClass(true);
    }
    str255 place, line;
    DBGmethodLineText(DBGposition{shop, cls, 0, method, 2}, true, place, &line);
    std::string where = textOf(place);
    EXPECT_EQ(where, "SHOP.Shop/$go");
    EXPECT_EQ(textOf(line), SRVTtext(3836).substr(0, SRVTtext(3836).find('~')));
    // In one text: after a tab. Without line text, or beyond the last line, the place alone.
    DBGmethodLineText(DBGposition{shop, cls, 0, method, 1}, true, place, nullptr);
    EXPECT_EQ(textOf(place), where + "\t" + SRVTtext(3835).substr(0, SRVTtext(3835).find('~')));
    DBGmethodLineText(DBGposition{shop, cls, 0, method, 1}, false, place, nullptr);
    EXPECT_EQ(textOf(place), where);
    DBGmethodLineText(DBGposition{shop, cls, 0, method, 9}, true, place, &line);
    EXPECT_EQ(textOf(line), "");
    // A class the library lacks names nothing.
    DBGmethodLineText(DBGposition{shop, cls + 50, 0, 0, 1}, true, place, nullptr);
    EXPECT_EQ(textOf(place), "");
}

TEST_F(RemoteDispatch, WindowInstanceIsARegisteredHandleNamedOnlyInProcess)
{
    shopClass("Shop", INSTkindRemoteTask);
    int windowA = 0, windowB = 0;
    EXPECT_EQ(RTwindowRegister(nullptr), 0u);
    uint32_t a = RTwindowRegister(&windowA), b = RTwindowRegister(&windowB);
    ASSERT_NE(a, 0u);
    ASSERT_NE(a, b);
    std::string sink;
    srvrequest inProcess, fromSocket;
    inProcess.replySink = &sink;
    EXPECT_EQ(RTwindowFind(inProcess, std::to_string(a)), &windowA);
    EXPECT_EQ(RTwindowFind(inProcess, std::to_string(b)), &windowB);
    // A socket's request never reaches a window; numbers that are no registered handle name none.
    EXPECT_EQ(RTwindowFind(fromSocket, std::to_string(a)), nullptr);
    const std::string address = std::to_string(reinterpret_cast<uintptr_t>(&windowA));
    for (const std::string& bad : {std::string(), std::string("0"), std::string("-1"), std::string("1x"),
                                   std::string(" 1"), std::string("99999999999"), std::to_string(b + 1), address})
        EXPECT_EQ(RTwindowFind(inProcess, bad), nullptr) << bad;

    // A connect naming the handle links the task and the window both ways; an address links nothing.
    ASSERT_EQ(connect("Shop", "SHOP", std::to_string(a)).type, SRVmessRConnect);
    int32_t cursor = -1;
    remotetaskinst* task = TASKnextRegistered(cursor);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(RTtaskWindow(task->taskId, task->serial), &windowA);
    uint32_t serial = 0;
    EXPECT_EQ(RTwindowTask(a, &serial), task->taskId);
    EXPECT_EQ(serial, task->serial);
    ASSERT_EQ(connect("Shop", "SHOP", address).type, SRVmessRConnect);
    remotetaskinst* second = TASKnextRegistered(cursor);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(RTtaskWindow(second->taskId, second->serial), nullptr);
    EXPECT_EQ(RTwindowTask(b), -1);

    // A window that went away is no longer found, nor linked.
    RTwindowUnregister(a);
    RTwindowUnregister(b);
    EXPECT_EQ(RTwindowFind(inProcess, std::to_string(a)), nullptr);
    EXPECT_EQ(RTtaskWindow(task->taskId, task->serial), nullptr);
    EXPECT_EQ(RTwindowTask(a), -1);
}
