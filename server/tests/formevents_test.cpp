// The events a client raises on a remote form's fields, and forms and tasks that close while a
// request runs, with the form's methods written as a developer writes them.
#include <gtest/gtest.h>

#include "exec/tasks.h"
#include "server/tests/formlists.h"
#include "server/tracelog.h"

namespace {

// A field's event method, written as a developer writes it, selects on the event the client
// raised and reads its parameters by their names: the code, and the parameters of the request's
// row 16 that name event parameters (others are not the event's).
class RemoteFormEvents : public RemoteFormSource {
protected:
    void SetUp() override
    {
        RemoteFormSource::SetUp();
        connectPage("events", {{"Remote.cls", "class Remote\nkind 32\n"},
                               {"Page.cls", "class Page\nkind 33\ntaskclass Remote\ninstancevar iSeen character 60\n"
                                            "field button bGo 10 20 24 80\nmethod $event\n"
                                            "  On evClick\n    Calculate iSeen as join('click ', pEventCode)\n"
                                            "  On evMouseDown\n    Calculate iSeen as join('down at ', pMouseX, ',', pMouseY)\n"
                                            "  On default\n    Calculate iSeen as join('other ', pEventCode)\n"
                                            "field 6 eQty 40 20 24 80\nmethod $event\n"
                                            "  On evLeave\n    If iSeen = 'refuse'\n"
                                            "      Do $cinst.$setcurfield('eQty')\n"
                                            "      Quit event handler (Discard event)\n    End If\n"
                                            "    If iSeen = 'answer false'\n      Quit method kFalse\n    End If\n"
                                            "    If iSeen = 'answer true'\n      Quit method kTrue\n    End If\n"}});
    }
    // A parameter list as a client sends it: a name and a value a row.
    static std::shared_ptr<qlist> parameters(const std::vector<std::pair<std::string, int32_t>>& rows)
    {
        static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0}, {fftBinary, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
        std::shared_ptr<qlist> list(qlist::newFromDef(columns));
        for (const auto& [name, value] : rows) {
            int32_t row = 0;
            list->addRow(&row);
            fldvalbuf n, v;
            n.setChar(text(name), 0);
            v.setLong(value);
            list->putColVal(row, 1, n);
            list->putColVal(row, 2, v);
        }
        return list;
    }
    std::string raise(int32_t code, std::shared_ptr<qlist> parameters = nullptr)
    {
        if (!parameters)
            parameters = RemoteFormEvents::parameters({});
        auto request = makeList({task, {RTrowEvent, formId, 1, code, Cell::of(parameters), 0}});
        auto reply = dispatch(SRVmessEvent, packed(*request));
        if (!reply)
            return "(no reply)";
        int32_t r = rowOf(*reply, FORMrowData);
        if (!r)
            return "(no row 6)";
        auto values = unpacked(bytesAt(*reply, r, 3));
        return values ? textAt(*values, 1, 1) : "(no values)";
    }
};

TEST_F(RemoteFormEvents, TheEventMethodSelectsOnTheCodeAndReadsTheParameters)
{
    EXPECT_EQ(raise(5), "click 5");
    EXPECT_EQ(raise(10, parameters({{"pMouseX", 12}, {"pmousey", 30}, {"pNotAParameter", 1}})), "down at 12,30");
    EXPECT_EQ(raise(6), "other 6");
}

// A leave event the method discards, or answers false, is refused: the rows behind it are not
// handled. The field it keeps current goes back flagged as named during a leave.
TEST_F(RemoteFormEvents, ADiscardedLeaveStopsTheRequest)
{
    // The variable after the request, and the focus row's field and flag ("" when none).
    auto leave = [&](const char* seen) {
        auto request = makeList({task, {FORMrowVariable, formId, 1, seen}, {RTrowChange, formId, 2, 0, 0},
                                 {FORMrowVariable, formId, 1, "after"}});
        auto reply = dispatch(SRVmessEvent, packed(*request));
        if (!reply)
            return std::string("(no reply)");
        int32_t focus = rowOf(*reply, FORMrowFocus);
        std::string named = focus && textAt(*reply, focus, 3) != ""
                                ? " focus " + textAt(*reply, focus, 3) + "," + textAt(*reply, focus, 5)
                                : "";
        int32_t r = rowOf(*reply, FORMrowData);
        auto values = r ? unpacked(bytesAt(*reply, r, 3)) : nullptr;
        return (values ? textAt(*values, 1, 1) : std::string("(no values)")) + named;
    };
    EXPECT_EQ(leave("refuse"), "refuse focus 2,1");
    EXPECT_EQ(leave("answer false"), "answer false");
    EXPECT_EQ(leave("answer true"), "after");
    EXPECT_EQ(leave("accept"), "after");
}

// An event or a method of the client whose method stops with an error is no event that passed:
// the client gets the error reply with the error's text, the rows behind it are not read, and what
// the method changed before it stopped reaches the client with the next reply.
class RemoteFormFailures : public RemoteFormSource {
protected:
    void SetUp() override
    {
        RemoteFormSource::SetUp();
        const std::string fails = "    Signal error 50010, 'The oven is cold'\n";
        connectPage("failures",
                    {{"Remote.cls", "class Remote\nkind 32\n"},
                     {"Page.cls", "class Page\nkind 33\ntaskclass Remote\ninstancevar iSeen character 60\n"
                                  "instancevar iAfter character 60\n"
                                  "method $seen\n  Quit method join(iSeen, '/', iAfter)\n"
                                  "method $fail\n  Calculate iSeen as 'method half way'\n" +
                                      fails.substr(2) +
                                      "  Calculate iSeen as 'method whole'\n"
                                      "field button bGo 10 20 24 80\nmethod $event\n"
                                      "  On evClick\n    Calculate iSeen as 'click half way'\n" +
                                      fails + "    Calculate iSeen as 'click whole'\n" +
                                      "  On default\n    Calculate iSeen as 'event half way'\n" + fails +
                                      "field 6 eQty 40 20 24 80\nmethod $event\n"
                                      "  On evLeave\n    Calculate iSeen as 'leave half way'\n" +
                                      fails}});
    }
};

TEST_F(RemoteFormFailures, TheClientGetsTheErrorAndTheRowsBehindAreNotRead)
{
    auto noParameters = makeList({{"pNone", 0}});
    auto failing = makeList({{0, "$fail", 0, 0, 0}});
    const struct {
        const char* what;
        Row row;
        const char* seen;
    } cases[] = {
        {"entering a field", {RTrowClick, formId, 1, 0, 0}, "event half way"},
        {"leaving a field", {RTrowChange, formId, 2, 0, 0}, "leave half way"},
        {"a click by its code", {RTrowEvent, formId, 1, 5, Cell::of(noParameters), 0}, "click half way"},
        {"a method call", {RTrowMethodCall, formId, 0, 8, Cell::of(failing)}, "method half way"},
    };
    for (const auto& c : cases) {
        auto request = makeList({task, c.row, {FORMrowVariable, formId, 2, "after"}});
        dispatchOnly(SRVmessEvent, packed(*request));
        EXPECT_EQ(lastReplyType(), SRVmessError) << c.what;
        EXPECT_EQ(lastPayload(), "The oven is cold") << c.what;
        // The next request is served, and its reply carries the change the method made.
        auto reply = call("$seen");
        ASSERT_TRUE(reply) << c.what;
        int32_t row = rowOf(*reply, RTrowMethodResult);
        std::unique_ptr<qlist> results = row ? listAt(*reply, row, 5) : nullptr;
        ASSERT_TRUE(results) << c.what;
        EXPECT_EQ(textAt(*results, 1, 1), std::string(c.seen) + "/") << c.what;
        int32_t data = rowOf(*reply, FORMrowData);
        auto values = data ? unpacked(bytesAt(*reply, data, 3)) : nullptr;
        ASSERT_TRUE(values) << c.what;
        EXPECT_EQ(textAt(*values, 1, 1), c.seen) << c.what;
    }
}

// A form that closes itself in a method the client called tells the client so: the reply carries
// its row 36, and only then is it gone.
class RemoteFormClose : public RemoteFormSource {
protected:
    void SetUp() override
    {
        RemoteFormSource::SetUp();
        connectPage("closing", {{"Remote.cls", "class Remote\nkind 32\n"},
                                {"Page.cls", "class Page\nkind 33\ntaskclass Remote\ninstancevar iN integer\n"
                                             "method $leave\nlocal lDone boolean\n"
                                             "  Calculate lDone as $cinst.$close()\n  Calculate iN as 7\n"
                                             "  Quit method lDone\n"
                                             "method $quit\n  Quit method $ctask.$close()\n"}});
    }
};

TEST_F(RemoteFormClose, AFormClosedDuringARequestGoesAtItsEndWithARow36)
{
    auto reply = call("$leave");
    ASSERT_TRUE(reply);
    int32_t closeRow = rowOf(*reply, FORMrowCloseForm);
    ASSERT_NE(closeRow, 0);
    EXPECT_EQ(integerAt(*reply, closeRow, 2), formId);
    // The method ran to its end on the form that was still there.
    int32_t data = rowOf(*reply, FORMrowData);
    ASSERT_NE(data, 0);
    auto values = unpacked(bytesAt(*reply, data, 3));
    ASSERT_TRUE(values);
    EXPECT_EQ(textAt(*values, 1, 1), "7");
    auto again = makeList({task, {RTrowEvent, formId, 0, 5, 0, 0}});
    std::string sink;
    std::string payload = packed(*again);
    srvrequest r;
    r.type = SRVmessEvent;
    r.payload = reinterpret_cast<const uint8_t*>(payload.data());
    r.payloadLength = uint32_t(payload.size());
    r.replySink = &sink;
    RTdispatch(r);
    ASSERT_GE(sink.size(), SRVreplyHeader);
    EXPECT_EQ(sink.substr(SRVreplyHeader), SRVTtext(RTtextNoForm));
}

// A task asked to close by its form's method answers yes, and goes once the request has been
// answered.
TEST_F(RemoteFormClose, ATaskClosedByItsFormGoesAfterTheReply)
{
    auto reply = call("$quit");
    ASSERT_TRUE(reply);
    int32_t row = rowOf(*reply, RTrowMethodResult);
    ASSERT_NE(row, 0);
    std::unique_ptr<qlist> results = listAt(*reply, row, 5);
    ASSERT_TRUE(results);
    EXPECT_EQ(integerAt(*results, 1, 1), 1);
    EXPECT_EQ(TASKfindById(task[1].n, uint32_t(task[2].n)), nullptr);
}

// A method the client calls hands back what it left in the parameters it declares as field
// references, a row each after the result: the number and the value. Plain parameters are copies
// and do not come back; a field reference the client did not pass has no row.
class RemoteFormReferences : public RemoteFormSource {
protected:
    void SetUp() override
    {
        RemoteFormSource::SetUp();
        connectPage("references",
                    {{"Remote.cls", "class Remote\nkind 32\n"},
                     {"Page.cls", "class Page\nkind 33\ntaskclass Remote\n"
                                  "method $scale\nparameter pFactor integer\nparameter pTotal fieldref\n"
                                  "parameter pCount fieldref\n"
                                  "  Calculate pTotal as pTotal * pFactor\n  Calculate pFactor as 0\n"
                                  "  Quit method pFactor + 1\n"
                                  "method $plain\nparameter pA integer\n  Calculate pA as 9\n  Quit method pA\n"}});
    }
    // The result rows after row 1, as (number, value) pairs.
    std::vector<std::pair<int32_t, int32_t>> handedBack(const std::vector<Row>& callRows, int32_t& result)
    {
        auto callList = makeList(callRows);
        auto request = makeList({task, {RTrowMethodCall, formId, 0, 8, Cell::of(callList)}});
        auto reply = dispatch(SRVmessMethod, packed(*request));
        std::vector<std::pair<int32_t, int32_t>> out;
        int32_t row = reply ? rowOf(*reply, RTrowMethodResult) : 0;
        std::unique_ptr<qlist> results = row ? listAt(*reply, row, 5) : nullptr;
        if (!results) {
            ADD_FAILURE() << "no results";
            return out;
        }
        result = integerAt(*results, 1, 1);
        for (int32_t r = 2; r <= results->rowCount(); ++r)
            out.emplace_back(integerAt(*results, r, 1), integerAt(*results, r, 2));
        return out;
    }
};

TEST_F(RemoteFormReferences, FieldReferenceParametersComeBackAfterTheResult)
{
    using pairs = std::vector<std::pair<int32_t, int32_t>>;
    struct Case {
        const char* what;
        std::vector<Row> call;
        int32_t result;
        pairs back;
    } cases[] = {
        {"both references passed", {{0, "$scale", 0, 0, 0}, {3}, {5}, {7}}, 1, {{2, 15}, {3, 7}}},
        {"the last reference not passed", {{0, "$scale", 0, 0, 0}, {4}, {6}}, 1, {{2, 24}}},
        {"no reference parameters", {{0, "$plain", 0, 0, 0}, {2}}, 9, {}},
    };
    for (const Case& c : cases) {
        int32_t result = -1;
        EXPECT_EQ(handedBack(c.call, result), c.back) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
}

// The root's group of remote forms holds the open forms that are no subform: found by name,
// walked with first and next; a method cannot close a form through it.
class RemoteFormsGroup : public RemoteFormSource {
protected:
    void SetUp() override
    {
        RemoteFormSource::SetUp();
        connectPage(
            "formsgroup",
            {{"Remote.cls", "class Remote\nkind 32\n"},
             {"Page.cls", "class Page\nkind 33\ntaskclass Remote\n"
                          "method $first\n  Quit method $root.$remoteforms.$first().$name\n"
                          "method $found\nparameter pName character\n"
                          "  Quit method $root.$remoteforms.$findname(pName).$name\n"
                          "method $count\n  Quit method $root.$remoteforms.$count()\n"
                          "method $after\n  Quit method join('[', $root.$remoteforms.$next($cinst).$name, ']')\n"
                          "method $removed\n  Quit method join('[', $root.$remoteforms.$remove($cinst), ']')\n"},
             {"Note.cls", "class Note\nkind 33\ntaskclass Remote\n"}});
    }
    // The task opens a second form beside the first.
    void openNote()
    {
        auto request = makeList({task, {3, "ZarvoLibrary", "formsgroup"}, {3, "ZarvoClass", "Note"}});
        ASSERT_TRUE(dispatch(SRVmessOpenAnotherForm, packed(*request)));
    }
    std::string answer(const std::vector<Row>& callRows)
    {
        // The parameters go in column 1, which a call list of the client holds values of any
        // type in.
        static const LSTcolumnDesc columns[] = {{fftBinary, 0, 0, 0},  {fftBinary, 0, 0, 0},  {fftInteger, 0, 0, 0},
                                                {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
        std::shared_ptr<qlist> callList(qlist::newFromDef(columns));
        for (const Row& r : callRows) {
            int32_t row = 0;
            callList->addRow(&row);
            for (size_t c = 0; c < r.size(); ++c) {
                fldvalbuf v;
                if (r[c].kind == Cell::text)
                    v.setChar(text(r[c].s), 0);
                else
                    v.setLong(r[c].n);
                callList->putColVal(row, int(c + 1), v);
            }
        }
        auto request = makeList({task, {RTrowMethodCall, formId, 0, 8, Cell::of(callList)}});
        auto reply = dispatch(SRVmessMethod, packed(*request));
        int32_t row = reply ? rowOf(*reply, RTrowMethodResult) : 0;
        std::unique_ptr<qlist> results = row ? listAt(*reply, row, 5) : nullptr;
        return results ? textAt(*results, 1, 1) : "(no results)";
    }
};

TEST_F(RemoteFormsGroup, TheOpenFormsAreItsMembers)
{
    struct Case {
        const char* what;
        std::vector<Row> call;
        std::string answer;
    } cases[] = {
        {"first", {{0, "$first", 0, 0, 0}}, "Page"},
        {"found by name in any case", {{0, "$found", 0, 0, 0}, {"PAGE"}}, "Page"},
        {"a name no form has", {{0, "$found", 0, 0, 0}, {"Other"}}, ""},
        {"counted", {{0, "$count", 0, 0, 0}}, "1"},
        {"nothing after the one form", {{0, "$after", 0, 0, 0}}, "[]"},
        {"nothing is removed", {{0, "$removed", 0, 0, 0}}, "[0]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answer(c.call), c.answer) << c.what;

    openNote();
    Case two[] = {
        {"two counted", {{0, "$count", 0, 0, 0}}, "2"},
        {"the second after the first", {{0, "$after", 0, 0, 0}}, "[Note]"},
        {"the second found", {{0, "$found", 0, 0, 0}, {"note"}}, "Note"},
    };
    for (const Case& c : two)
        EXPECT_EQ(answer(c.call), c.answer) << c.what;
}

// A method error the client reports goes to the trace log as one line that refers to the method's
// line; a method the form's class does not have leaves the log as it was. Either way the client
// has its acknowledgement.
class RemoteFormClientErrors : public RemoteFormSource {
protected:
    void SetUp() override
    {
        RemoteFormSource::SetUp();
        connectPage("clienterrors", {{"Remote.cls", "class Remote\nkind 32\n"},
                                     {"Page.cls", "class Page\nkind 33\ntaskclass Remote\n"
                                                  "method $first\n  Quit method 1\n"
                                                  "method $shown\n  Calculate #1 as 2\n  Quit method #1\n"}});
        DBGtraceReset();
        DBGsetTraceEnabled(true);
    }
    void TearDown() override
    {
        DBGtraceReset();
        RemoteFormSource::TearDown();
    }
    // Reports an error in the method (a name or a number) at a line; true when acknowledged.
    bool report(const Cell& method, int32_t line, int32_t number, const std::string& text)
    {
        auto where = makeList({{0, method, line, 0, 0, 0}});
        auto what = makeList({{number}});
        fldvalbuf t;
        t.setChar(::text(text), 0);
        what->putColVal(1, 2, t);
        auto request = makeList({task, {RTrowMethodError, formId, 0, Cell::of(where), Cell::of(what)}});
        auto reply = dispatch(SRVmessMethodError, packed(*request));
        return reply && rowOf(*reply, RTrowMethodErrorSeen) != 0;
    }
};

TEST_F(RemoteFormClientErrors, AReportedErrorIsOneTraceLineAtItsMethod)
{
    struct Case {
        const char* what;
        Cell method;
        int32_t line;
        bool logged;
        int16_t index;  // the method's index when logged
    } cases[] = {
        {"by name", Cell("$shown"), 2, true, 1},
        {"by number", Cell(1), 1, true, 0},
        {"a method the class has not", Cell("$nosuch"), 1, false, 0},
        {"a number past the last method", Cell(9), 1, false, 0},
    };
    for (const Case& c : cases) {
        DBGtraceReset();
        // 101697 stands for 1697; the client's line breaks do not start lines of their own.
        ASSERT_TRUE(report(c.method, c.line, 101697, "seen\nby the client")) << c.what;
        ASSERT_EQ(DBGtraceRowCount(), c.logged ? 1 : 0) << c.what;
        if (!c.logged)
            continue;
        std::string row = DBGtraceRowText(1);
        EXPECT_NE(row.find(SRVTtext(FORMtextClientMethodFailed)), std::string::npos) << c.what << ": " << row;
        EXPECT_NE(row.find(SRVTtext(FORMtextUnsupported)), std::string::npos) << c.what << ": " << row;
        EXPECT_EQ(row.find('\n'), std::string::npos) << c.what;
        DBGposition at;
        ASSERT_TRUE(DBGtraceRowPosition(1, at)) << c.what;
        EXPECT_EQ(at.method, c.index) << c.what;
        EXPECT_EQ(at.line, c.line) << c.what;
    }
}

}  // namespace
