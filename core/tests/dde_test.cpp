// DDE conversations between two open libraries of the program: channel numbers, the server
// switched on and off by its accept flags, connections by application and topic, requests of
// lists and values, pokes, executes, advise loops, pasted links and their channel numbers, the
// "System" topic and pending values.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/clipboard.h"
#include "core/dde.h"
#include "core/textmodule.h"
#include "os/clipboard.h"
#include "os/dde.h"

namespace {

// The default type 21 is the character type, so an item set without a type holds plain text.
struct Item {
    int type = 21;
    DDEvalue value;
};

// A library whose values are a map of names; names not in the map are not offered.
class library : public ddelibrary {
public:
    explicit library(std::string name) : name_(std::move(name)) {}
    std::string name() const override { return name_; }
    int valueType(const std::string& item) override
    {
        // Answers -1 for a name the map lacks; this is how the library says that it does not offer
        // the name.
        auto it = items.find(item);
        return it == items.end() ? -1 : it->second.type;
    }
    bool readValue(const std::string& item, DDEvalue& out) override
    {
        auto it = items.find(item);
        if (it == items.end())
            return false;
        out = it->second.value;
        return true;
    }
    bool assignValue(const std::string& item, const DDEvalue& value) override
    {
        // An unknown name is refused and not created, so a value arriving from a conversation can
        // never add an item. Accepted names are logged in assigned, in order of arrival.
        auto it = items.find(item);
        if (it == items.end())
            return false;
        it->second.value = value;
        assigned.push_back(item);
        return true;
    }
    int busyState() override { return busy; }
    bool execute(const std::string& text) override
    {
        executed.push_back(text);
        return true;
    }
    void set(const std::string& item, const std::string& text, int type = 21)
    {
        // operator[] creates a missing entry, so setting a name is also what makes the library
        // offer it. The whole value is replaced by a plain text one, and assigned is left alone
        // because this is the test's own change and did not come through a conversation.
        items[item].type = type;
        items[item].value = DDEvalue{false, {}, text};
    }
    // Reading a missing name here adds it with an empty value, and the library offers it from then
    // on. Ask only for names already set.
    std::string textOf(const std::string& item) { return items[item].value.text; }

    std::map<std::string, Item> items;
    std::vector<std::string> assigned, executed;
    int busy = 0;

private:
    std::string name_;
};

// Holds two open libraries in one process: orders plays the server and client the asking side. The
// DDE calls act for whichever library is current, so the tests switch with as() and come back to
// client before they request, poke or paste.
class Dde : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Servers are offered to other programs of the user too: a folder of its own keeps
        // tests that run at the same time from reaching each other.
        const char* t = std::getenv("ZV_TEST_TMP");
        runtime = std::filesystem::path(t ? t : "/tmp") / ("dde-run-" + std::to_string(::getpid()));
        std::filesystem::create_directories(runtime);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
        orders = std::make_shared<library>("orders.lbs");
        client = std::make_shared<library>("client.lbs");
        // The server's record is made first on purpose: with no library chosen, the first open one
        // is used, and the last fixture test expects that to be this record.
        server = DDEcreateRecord(orders);
        mine = DDEcreateRecord(client);
        as(client);
        // The pasted link test expects a paste to fail at first, so no link from an earlier test
        // may be left on the clipboard.
        os::clipboardEmpty();
    }
    void TearDown() override
    {
        // Takes out values that a test left waiting, so that the next test counts only its own.
        DDEpending p;
        while (DDEtakePending(p)) {
        }
        for (DDErecord* r : extra)
            DDEdestroyRecord(r);
        // mine may be null here: a test that destroys the record itself clears the pointer, so
        // that it is not destroyed twice.
        DDEdestroyRecord(mine);
        DDEdestroyRecord(server);
        // The module is taken out of use before it is closed, so the current text module never
        // points at a closed one.
        RESsetTextModule(nullptr);
        RESclose(module);
        std::filesystem::remove_all(runtime);
    }
    // A failed assertion here ends only this helper; the calling test runs on with the former
    // library still current.
    void as(const std::shared_ptr<library>& l) { ASSERT_TRUE(DDEsetServerLibrary(l->name())); }
    // Switches the server's accept flags, then comes back to the client.
    void serve(std::initializer_list<DDEaccept> on, const std::shared_ptr<library>& l = nullptr)
    {
        // Accept flags belong to the current library, hence the switch. Flags are only added: a
        // second call leaves those of the first one on.
        as(l ? l : orders);
        for (DDEaccept a : on)
            DDEsetAccept(a, true);
        as(client);
    }
    std::vector<DDEpending> pending()
    {
        // Empties the queue, so each waiting value is returned by one call only. Tests also call
        // this just to throw away values they do not check.
        std::vector<DDEpending> out;
        DDEpending p;
        while (DDEtakePending(p))
            out.push_back(p);
        return out;
    }

    std::filesystem::path runtime;
    REStextModule* module = nullptr;
    std::shared_ptr<library> orders, client;
    DDErecord *server = nullptr, *mine = nullptr;
    // Records that single tests open beyond the two above; TearDown destroys them.
    std::vector<DDErecord*> extra;
};

}  // namespace

TEST_F(Dde, ChannelNumbersRunFromOneToEight)
{
    EXPECT_EQ(DDEcurrentChannel(), 1);
    // 0, 9 and -1 are outside the range, while 1 is valid but already current. The answer is false
    // for it too, so false means that nothing changed, not that the number is bad.
    for (int n : {0, 9, -1, 1}) {
        EXPECT_FALSE(DDEsetChannel(n)) << n;
        EXPECT_EQ(DDEcurrentChannel(), 1) << n;
    }
    EXPECT_TRUE(DDEsetChannel(8));
    EXPECT_EQ(DDEcurrentChannel(), 8);
}

TEST_F(Dde, TheServerIsOffUntilAnAcceptFlagIsSetAndGoesWithTheLast)
{
    as(orders);
    EXPECT_FALSE(DDEserverRegistered());
    // The loop steps through the flags by number, so it relies on pokes being the first flag,
    // executes the last, and no gaps between them.
    for (int a = DDEacceptPokes; a <= DDEacceptExecutes; a++)
        EXPECT_FALSE(DDEaccepts(DDEaccept(a)));
    as(client);
    EXPECT_FALSE(DDEopenChannel("ZARVO|orders"));

    serve({DDEacceptRequests, DDEacceptPokes});
    as(orders);
    EXPECT_TRUE(DDEserverRegistered());
    as(client);
    ASSERT_TRUE(DDEopenChannel("ZARVO|orders"));
    orders->set("iTotal", "12");
    // The answer to a request is stored in the client's item of the same name, so the client needs
    // the item as well.
    client->set("iTotal", "");
    EXPECT_TRUE(DDErequest("iTotal"));

    // Every flag off: the service goes and the conversation with it.
    as(orders);
    DDEsetAccept(DDEacceptRequests, false);
    // One of the two flags is still on, which is enough to keep the service registered.
    EXPECT_TRUE(DDEserverRegistered());
    DDEsetAccept(DDEacceptPokes, false);
    EXPECT_FALSE(DDEserverRegistered());
    EXPECT_FALSE(os::ddeServiceRegistered("ZARVO"));
    as(client);
    EXPECT_FALSE(DDErequest("iTotal"));  // no channel left
    // One flag brings the service back, but the old conversation stays lost: the client has to
    // open a channel again.
    serve({DDEacceptRequests});
    EXPECT_TRUE(DDEopenChannel("ZARVO|orders"));
    EXPECT_TRUE(DDErequest("iTotal"));
}

TEST_F(Dde, ChannelsOpenByApplicationAndTopicEitherOfWhichMayBeEmpty)
{
    serve({DDEacceptRequests});
    orders->set("iTotal", "12");
    client->set("iTotal", "");
    struct Case {
        const char* text;
        bool opens;
    };
    const Case cases[] = {
        {"ZARVO|orders", true}, {"zarvo|ORDERS", true}, {"ZARVO|", true},  {"|orders", true},
        {"ZARVO|System", true}, {"ZARVO|stock", false}, {"OTHER|orders", false}, {"ZARVO", true},
    };
    // Names match without regard to case, the topic is the library's name without its extension,
    // and the bar may be left out. "stock" fails because no such library is open. Channels are
    // closed after each case, so that no case runs on top of an earlier conversation.
    for (const auto& c : cases) {
        EXPECT_EQ(DDEopenChannel(c.text), c.opens) << c.text;
        DDEcloseChannels(true);
    }
}

TEST_F(Dde, RequestsAnswerListsAsTabbedRowsAndOnlyNamesTheLibraryOffers)
{
    serve({DDEacceptRequests});
    orders->items["lLines"].type = DDEtypeList;
    // The cells hold the very characters that separate columns and rows, to show what becomes of
    // them on the way.
    orders->items["lLines"].value = DDEvalue{true, {{"A1", "two\twords"}, {"line\r\nbreak", "x\ny"}}, ""};
    orders->set("cNote", "one\rtwo");
    client->items["lLines"].type = DDEtypeList;
    client->set("cNote", "");
    client->set("cSecret", "");
    ASSERT_TRUE(DDEopenChannel("ZARVO|orders"));

    std::vector<uint8_t> text = DDEvalueToText(orders->items["lLines"].value);
    // Each tab, CR or LF inside a cell turns into one space, so the CR LF in "line\r\nbreak"
    // leaves two. The length of 32 is given so that the closing zero byte is compared too: 14
    // bytes for the first row, 17 for the second, then the zero.
    EXPECT_EQ(std::string(text.begin(), text.end()), std::string("A1\ttwo words\r\nline  break\tx y\r\n\0", 32));
    ASSERT_TRUE(DDErequest("lLines"));
    const DDEvalue& got = client->items["lLines"].value;
    ASSERT_TRUE(got.isList);
    // The cells come back with the spaces: the replaced tabs and line ends cannot be recovered
    // from the text.
    EXPECT_EQ(got.rows, (std::vector<std::vector<std::string>>{{"A1", "two words"}, {"line  break", "x y"}}));
    ASSERT_TRUE(DDErequest("cNote"));
    // Outside lists line ends are kept, but a lone CR arrives as CR LF.
    EXPECT_EQ(client->textOf("cNote"), "one\r\ntwo");

    EXPECT_FALSE(DDErequest("cSecret"));  // not offered by the server's library
    EXPECT_FALSE(DDErequest(std::string(300, 'x')));
    as(orders);
    // Pokes go on before requests go off. With no flag left the service would close the
    // conversation, and the request below would fail for want of a channel instead of being
    // refused by the flag.
    DDEsetAccept(DDEacceptPokes, true);
    DDEsetAccept(DDEacceptRequests, false);
    as(client);
    EXPECT_FALSE(DDErequest("cNote"));  // requests refused now
    // A picture moves in no format that carries data.
    orders->set("pLogo", "bytes", DDEtypePicture);
    client->set("pLogo", "", DDEtypePicture);
    EXPECT_FALSE(DDErequest("pLogo"));
}

TEST_F(Dde, PokesAndExecutesAreTakenOnlyWhenAccepted)
{
    serve({DDEacceptRequests});
    orders->set("iTotal", "1");
    client->set("iTotal", "42");
    ASSERT_TRUE(DDEopenChannel("ZARVO|orders"));
    EXPECT_FALSE(DDEpoke("iTotal"));
    EXPECT_FALSE(DDEexecute("Do $cinst.$go()"));
    EXPECT_TRUE(orders->executed.empty());

    // The channel opened before stays usable, and the new flags take effect on it at once.
    serve({DDEacceptPokes, DDEacceptExecutes});
    EXPECT_TRUE(DDEpoke("iTotal"));
    EXPECT_TRUE(DDEexecute("Do $cinst.$go()"));
    EXPECT_EQ(orders->executed, (std::vector<std::string>{"Do $cinst.$go()"}));
    // A poke waits as a pending value until the program is idle.
    EXPECT_EQ(orders->textOf("iTotal"), "1");
    std::vector<DDEpending> p = pending();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, 3);
    // The value goes into orders, the library that was poked, although client is the current one.
    EXPECT_TRUE(DDEapplyPending(p[0]));
    EXPECT_FALSE(DDEapplyPending(p[0]));  // applied once
    EXPECT_EQ(orders->textOf("iTotal"), "42");

    // Opening another library drops the values not yet applied.
    EXPECT_TRUE(DDEpoke("iTotal"));
    p = pending();
    ASSERT_EQ(p.size(), 1u);
    // The value has already been taken from the queue, yet it can no longer be applied once
    // another library opens.
    extra.push_back(DDEcreateRecord(std::make_shared<library>("third.lbs")));
    EXPECT_FALSE(DDEapplyPending(p[0]));
}

TEST_F(Dde, AdviseLoopsDeliverEachChangeUntilStopped)
{
    serve({DDEacceptAdvises, DDEacceptRequests});
    orders->set("iTotal", "1");
    client->set("iTotal", "");
    EXPECT_FALSE(DDEadviseStart("iTotal"));  // no channel open on the current number
    ASSERT_TRUE(DDEopenChannel("ZARVO|orders"));
    ASSERT_TRUE(DDEadviseStart("iTotal"));
    for (const char* v : {"2", "3"}) {
        // Changing the value sends nothing by itself. DDEpostAdvise, called with the changed
        // library current, delivers it as one pending value of kind 2, which reaches the client's
        // item only when applied.
        orders->set("iTotal", v);
        as(orders);
        DDEpostAdvise();
        as(client);
        std::vector<DDEpending> p = pending();
        ASSERT_EQ(p.size(), 1u) << v;
        EXPECT_EQ(p[0].kind, 2);
        ASSERT_TRUE(DDEapplyPending(p[0]));
        EXPECT_EQ(client->textOf("iTotal"), v);
    }
    DDEadviseStop("iTotal", false);
    orders->set("iTotal", "4");
    as(orders);
    DDEpostAdvise();
    as(client);
    EXPECT_TRUE(pending().empty());
}

TEST_F(Dde, ANewerChannelOnTheSameNumberIsUsedUntilItCloses)
{
    auto stock = std::make_shared<library>("stock.lbs");
    extra.push_back(DDEcreateRecord(stock));
    serve({DDEacceptRequests});
    serve({DDEacceptRequests}, stock);
    orders->set("iCount", "orders");
    stock->set("iCount", "stock");
    client->set("iCount", "");
    // Both channels are opened on number 1. The later one hides the earlier one without closing
    // it.
    ASSERT_TRUE(DDEopenChannel("ZARVO|orders"));
    ASSERT_TRUE(DDEopenChannel("ZARVO|stock"));
    ASSERT_TRUE(DDErequest("iCount"));
    EXPECT_EQ(client->textOf("iCount"), "stock");
    // With false only the newest channel on the number closes: the first call uncovers orders
    // again, the second leaves nothing to ask.
    DDEcloseChannels(false);
    ASSERT_TRUE(DDErequest("iCount"));
    EXPECT_EQ(client->textOf("iCount"), "orders");
    DDEcloseChannels(false);
    EXPECT_FALSE(DDErequest("iCount"));
}

TEST_F(Dde, PastedLinksTakeChannelsFromNineThatAreNeverUsedAgain)
{
    auto stock = std::make_shared<library>("stock.lbs");
    extra.push_back(DDEcreateRecord(stock));
    serve({DDEacceptRequests, DDEacceptAdvises});
    serve({DDEacceptRequests, DDEacceptAdvises}, stock);
    orders->set("iTotal", "7");
    stock->set("iLevel", "3");
    client->set("iTotal", "");
    client->set("iLevel", "");
    // The counter never goes back, so its start depends on what ran earlier in the process. All
    // later checks are therefore relative to first.
    const int first = DDEnextPastedChannel();
    EXPECT_GE(first, 9);
    EXPECT_FALSE(DDElinkCommand(DDElinkPaste, "iTotal", false));  // no link on the clipboard

    as(orders);
    ASSERT_TRUE(DDElinkCommand(DDElinkCopyReplacing, "iTotal", false));
    as(client);
    EXPECT_TRUE(CLIPhasLink());
    ASSERT_TRUE(DDElinkCommand(DDElinkPaste, "iTotal", false));
    EXPECT_EQ(DDEnextPastedChannel(), first + 1);
    EXPECT_EQ(DDEcurrentChannel(), 1);  // the link's channel was current only for the while
    std::vector<DDEpending> p = pending();  // its current value, requested at once
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].channel, first);
    ASSERT_TRUE(DDEapplyPending(p[0]));
    EXPECT_EQ(client->textOf("iTotal"), "7");
    // Pasted again: the same application and topic keep their channel.
    ASSERT_TRUE(DDElinkCommand(DDElinkPaste, "iTotal", false));
    EXPECT_EQ(DDEnextPastedChannel(), first + 1);
    // Drops the value requested by the second paste, so that it is not counted in the checks
    // further down.
    pending();

    as(stock);
    ASSERT_TRUE(DDElinkCommand(DDElinkCopy, "iLevel", true));
    as(client);
    std::vector<uint8_t> text;
    EXPECT_TRUE(os::clipboardGet(os::ClipText, text));  // the link's text beside it
    ASSERT_TRUE(DDElinkCommand(DDElinkPaste, "iLevel", false));
    // stock is a new topic, so it took number first + 1 and the counter stands at first + 2.
    EXPECT_EQ(DDEnextPastedChannel(), first + 2);
    pending();

    // Removing the pasted links stops their loops; closed channels give their numbers back to no one.
    EXPECT_TRUE(DDElinkCommand(DDElinkRemove, "iTotal", false));
    orders->set("iTotal", "8");
    as(orders);
    DDEpostAdvise();
    as(client);
    EXPECT_TRUE(pending().empty());
    DDEcloseChannels(true);
    as(orders);
    ASSERT_TRUE(DDElinkCommand(DDElinkCopyReplacing, "iTotal", false));
    as(client);
    ASSERT_TRUE(DDElinkCommand(DDElinkPaste, "iTotal", false));
    // The same application and topic as the first paste, but their channel was closed, so the link
    // takes first + 2 and not the freed first. The counter moves on to first + 3.
    EXPECT_EQ(DDEnextPastedChannel(), first + 3);
}

TEST_F(Dde, TheSystemTopicNamesItsItemsTopicsFormatsAndStatus)
{
    serve({DDEacceptRequests});
    ASSERT_TRUE(DDEopenChannel("ZARVO|System"));
    DDErecord* r = DDEgetServerContext();
    ASSERT_NE(r, nullptr);
    auto ask = [&](const std::string& item) {
        // Items of the System topic are asked for as plain names of the client's library.
        client->set(item, "");
        return DDErequest(item) ? client->textOf(item) : std::string("<none>");
    };
    EXPECT_EQ(ask("SysItems"), "SysItems\tTopics\tFormats\tStatus");
    // Both libraries are open, but only orders accepts anything, so client is not listed.
    EXPECT_EQ(ask("Topics"), "orders");
    EXPECT_EQ(ask("Formats"), "TEXT\tMETAFILEPICT\tDIB\tBITMAP\tLink");
    // An idle library gives no status at all. The state is read at each request, so the changes of
    // busy below show on the same channel.
    EXPECT_EQ(ask("Status"), "<none>");
    orders->busy = 1;
    EXPECT_EQ(ask("Status"), "Busy");
    orders->busy = 2;
    EXPECT_EQ(ask("Status"), "Printing");
    EXPECT_EQ(ask("Nothing"), "<none>");
}

TEST_F(Dde, TheCurrentLibraryIsChosenByNameAndFallsBackToTheFirst)
{
    EXPECT_EQ(DDEgetServerLibrary(), "client.lbs");
    EXPECT_FALSE(DDEsetServerLibrary("nosuch.lbs"));
    // An empty name is accepted and clears the choice, unlike an unknown name, which is refused.
    EXPECT_TRUE(DDEsetServerLibrary(""));
    EXPECT_EQ(DDEgetServerLibrary(), "");
    EXPECT_EQ(DDEgetServerContext(), server);  // the first open library
    ASSERT_TRUE(DDEsetServerLibrary("CLIENT.LBS"));
    EXPECT_EQ(DDEgetServerContext(), mine);
    // Destroying the chosen library's record clears the choice as well, so the context falls back
    // to the first open library.
    DDEdestroyRecord(mine);
    mine = nullptr;
    EXPECT_EQ(DDEgetServerLibrary(), "");
    EXPECT_EQ(DDEgetServerContext(), server);
}

TEST(DdeText, TextBecomesListRowsAtAnyLineEnd)
{
    // The 21 bytes take in the zero in the middle, the word after it and the literal's own closing
    // zero.
    const std::string t = std::string("a\tb\r\nc\rd\ne\tf\0ignored", 21);
    DDEvalue v = DDEtextToValue(reinterpret_cast<const uint8_t*>(t.data()), t.size(), true);
    // CR LF counts as one line end, and a lone CR or LF as one too, so no empty rows appear.
    // Reading stops at the first zero byte.
    EXPECT_EQ(v.rows, (std::vector<std::vector<std::string>>{{"a", "b"}, {"c"}, {"d"}, {"e", "f"}}));
    DDEvalue plain = DDEtextToValue(reinterpret_cast<const uint8_t*>(t.data()), t.size(), false);
    // As plain text the same bytes are also cut at the zero, but the tabs and the mixed line ends
    // stay as they were.
    EXPECT_EQ(plain.text, "a\tb\r\nc\rd\ne\tf");
    EXPECT_TRUE(DDEtextToValue(nullptr, 0, true).rows.empty());
}
