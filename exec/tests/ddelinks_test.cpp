// The Edit menu's link commands on the focused field: Paste Link starts a hot link for the name
// the field shows and asks for its value at once, Remove Links stops it, and without a focused
// field (or one that shows nothing) neither does anything.
#include "exec/tests/support.h"

#include <memory>

#include "core/command.h"
#include "core/dde.h"
#include "core/errnums.h"
#include "datafile/dmforwards.h"
#include "exec/ddecommands.h"
#include "os/clipboard.h"
#include "values/fldval.h"

namespace {

int fieldMarker = 0;

// A library that offers every name, each with the value "7".
class anyName : public ddelibrary {
public:
    explicit anyName(std::string n) : own(std::move(n)) {}
    std::string name() const override { return own; }
    int valueType(const std::string&) override { return 21; }
    bool readValue(const std::string&, DDEvalue& out) override
    {
        out = DDEvalue{false, {}, "7"};
        return true;
    }
    bool assignValue(const std::string&, const DDEvalue&) override { return true; }
    std::string own;
};

class EditLinks : public ExecTest {
protected:
    void SetUp() override
    {
        changeServices = [this](EXECservices& s) {
            s.fields.focusedField = [this]() -> void* { return hasField ? &fieldMarker : nullptr; };
            s.fields.fieldDataRef = [this](void*, FVALREF& out) {
                if (!shows)
                    return false;
                out = hash(12);
                return true;
            };
        };
        ExecTest::SetUp();
        os::clipboardEmpty();
        serverLib = std::make_shared<anyName>("orders.lbs");
        clientLib = std::make_shared<anyName>("client.lbs");
        server = DDEcreateRecord(serverLib);
        client = DDEcreateRecord(clientLib);
        // The name the field shows, as the link carries it.
        fldval name;
        DMgetRefValue(hash(12), 1, name);
        str255 text;
        name.getChar(text);
        item.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
        ASSERT_FALSE(item.empty());
        ASSERT_TRUE(DDEsetServerLibrary("orders.lbs"));
        DDEsetAccept(DDEacceptRequests, true);
        DDEsetAccept(DDEacceptAdvises, true);
        ASSERT_TRUE(DDElinkCommand(DDElinkCopyReplacing, item, false));
        ASSERT_TRUE(DDEsetServerLibrary("client.lbs"));
    }
    void TearDown() override
    {
        drain();
        DDEdestroyRecord(client);
        DDEdestroyRecord(server);
        ExecTest::TearDown();
    }
    static int drain()
    {
        int n = 0;
        DDEpending p;
        while (DDEtakePending(p))
            ++n;
        return n;
    }
    static void run(int32_t command)
    {
        qcmdevent c(command);
        EXPECT_EQ(DDECMDeditLinkCommand(c), 0);
    }

    bool hasField = true, shows = true;
    std::string item;
    std::shared_ptr<anyName> serverLib, clientLib;
    DDErecord* server = nullptr;
    DDErecord* client = nullptr;
};

TEST_F(EditLinks, PasteLinkStartsAHotLinkForTheFocusedFieldAndRemoveLinksStopsIt)
{
    const int channel = DDEnextPastedChannel();
    run(ACMDpasteLink);
    EXPECT_EQ(DDEnextPastedChannel(), channel + 1) << "a pasted link's own channel";
    EXPECT_EQ(drain(), 1) << "the linked value, asked for at once";
    // The server's value changes: the hot link brings it.
    ASSERT_TRUE(DDEsetServerLibrary("orders.lbs"));
    DDEpostAdvise();
    ASSERT_TRUE(DDEsetServerLibrary("client.lbs"));
    EXPECT_EQ(drain(), 1);
    run(ACMDremovePastedLinks);
    ASSERT_TRUE(DDEsetServerLibrary("orders.lbs"));
    DDEpostAdvise();
    ASSERT_TRUE(DDEsetServerLibrary("client.lbs"));
    EXPECT_EQ(drain(), 0) << "the link was removed";
}

TEST_F(EditLinks, WithoutAFocusedFieldThatShowsANameNothingHappens)
{
    const int channel = DDEnextPastedChannel();
    for (auto [field, showing] : {std::pair{false, true}, std::pair{true, false}}) {
        hasField = field;
        shows = showing;
        run(ACMDpasteLink);
        run(ACMDremovePastedLinks);
        EXPECT_EQ(DDEnextPastedChannel(), channel);
        EXPECT_EQ(drain(), 0);
    }
}

}  // namespace
