// The plug-in's transport against the program's own web client server: a request frame the
// plug-in writes is read and queued by the server, and the server's reply passes the plug-in's
// reply check, over a real loopback connection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/strings.h"
#include "os/settingsfile.h"
#include "plugin/transport.h"
#include "server/errnums.h"
#include "server/server.h"
#include "server/tests/support.h"

namespace {

str255 text(const char* s)
{
    str255 t;
    t.set(s, STRtagOs);
    return t;
}

// Each test gets a server of its own, registered under the fixture's address, so every SRV call
// that needs to name it passes this. The members are constructed before SetUp runs, so the catcher
// and the unopened link exist before the server starts.
class PluginAgainstServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plug-in's setting of allowed ports goes to a folder of this run.
        std::string folder = std::string(ZV_TEST_TMP_DIR) + "/config";
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        SRVTcatchLog();
        ASSERT_EQ(SRVcreateServer(this, text("test"), 1), 0);
        server_ = SRVfindServer(this);
        ASSERT_NE(server_, nullptr);
        // Port 0 lets the system choose a free port, so runs side by side don't collide. The real
        // number is known only once the server listens, which is why it is read back afterwards
        // and then written to the plug-in's setting, before any test sends.
        ASSERT_EQ(SRVstartListening(*server_, text("0"), SRVmaxSlots), 0);
        str255 port;
        SRVportText(this, port);
        port_ = std::stoi(std::string(reinterpret_cast<const char*>(port.chars()), size_t(port.length())));
        ASSERT_TRUE(os::settingsWrite(PLGsettingsSection, PLGsettingLocalPorts, std::to_string(port_)));
    }
    void TearDown() override
    {
        // The plug-in's end closes while the server still runs. TearDown also follows a SetUp that
        // stopped at a failed assertion, so the link may never have been used here.
        PLGcloseTransport(link_);
        SRVshutdownAll();
    }

    srvserver* server_ = nullptr;
    int port_ = 0;
    srvtcatcher catcher_;
    tCommsLink link_;
};

}  // namespace

TEST_F(PluginAgainstServer, RequestAndReplyCrossTheWire)
{
    std::string url, script;
    // The blanks around the port number check that the plug-in accepts a padded value. 7 is the
    // length of "payload" without its terminating zero.
    ASSERT_EQ(PLGsendMessage(link_, url, script, " " + std::to_string(port_) + " ", nullptr, 0, SRVmessEvent,
                             "payload", 7, false, false),
              1);
    // The frame arrives over a socket, so the test pumps until the server has queued it. The
    // assertion ends the test on a timeout, before element 0 of an empty list could be read.
    ASSERT_TRUE(SRVTpumpUntil([&] { return !catcher_.requests().empty(); }));
    srvrequest* r = catcher_.requests()[0];
    EXPECT_EQ(r->type, SRVmessEvent);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->payload), r->payloadLength), "payload");
    ASSERT_EQ(SRVsendReply(*r, SRVmessREvent, reinterpret_cast<const uint8_t*>("answer"), 6), 0);
    tReplyRecord reply;
    ASSERT_TRUE(SRVTpumpUntil([&] { return PLGtakeReply(link_, reply); }));
    EXPECT_EQ(link_.error, eCommsNone);
    EXPECT_EQ(reply.type, SRVmessREvent);
    ASSERT_EQ(reply.length, 6);
    EXPECT_EQ(std::string(static_cast<const char*>(reply.data), 6), "answer");
}

TEST_F(PluginAgainstServer, AnEmptyReplyOfTheServer)
{
    std::string url, script;
    // A null payload with length 0 must still cross as a whole frame, and the null reply below
    // likewise.
    ASSERT_EQ(PLGsendMessage(link_, url, script, std::to_string(port_), nullptr, 0, SRVmessDisconnect, nullptr, 0,
                             false, false),
              1);
    ASSERT_TRUE(SRVTpumpUntil([&] { return !catcher_.requests().empty(); }));
    srvrequest* r = catcher_.requests()[0];
    EXPECT_EQ(r->type, SRVmessDisconnect);
    EXPECT_EQ(r->payloadLength, 0u);
    ASSERT_EQ(SRVsendReply(*r, SRVmessRDisconnect, nullptr, 0), 0);
    tReplyRecord reply;
    ASSERT_TRUE(SRVTpumpUntil([&] { return PLGtakeReply(link_, reply); }));
    EXPECT_EQ(reply.type, SRVmessRDisconnect);
    EXPECT_EQ(reply.length, 0);
}
