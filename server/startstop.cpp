// The servers' start and stop as the program sees them: see startstop.h.
#include "server/startstop.h"

#include <cstdint>

#include "core/config.h"
#include "core/file.h"
#include "core/strings.h"
#include "core/texts.h"
#include "platform/frame.h"
#include "server/errnums.h"
#include "server/polling.h"
#include "server/pool.h"
#include "server/server.h"
#include "server/tracelog.h"
#include "server/wslog.h"

namespace {

// The key of the server a test starts.
int testServerOwner = 0;

std::string dotted(uint32_t a)
{
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) + "." +
           std::to_string(a & 0xFF);
}

}  // namespace

// The server is created only when none is registered under the test key. A later call reuses it,
// so the marker file decides the trace setting at creation only.
int SRVstartTestServer(int slots)
{
    void* owner = &testServerOwner;
    if (!SRVfindServer(owner)) {
        str255 name, marker;
        RESloadString(SRVtextAutoServerName, name);
        marker.set("SERVER_TRACE", STRtagOs);
        FILEprogramRelative(marker);
        if (int e = SRVcreateServer(owner, name, FILEexists(marker) ? 1 : 0))
            return e;
    }
    // Looked up again because creation hands back just an error code; this one lookup serves a new
    // server and an existing one alike.
    srvserver* server = SRVfindServer(owner);
    if (!server)
        return SRVerrNoServer;
    SRVserverLimits(*server).bindAddress = 0x7F000001;
    return SRVstartListening(*server, str15("0", STRtagOs), slots);
}

std::string SRVclientAddress()
{
    // The test server listens on port "0", so the port really in use has to be asked for.
    if (SRVisListening(&testServerOwner)) {
        uint32_t address = 0;
        uint16_t port = 0;
        SRVaddressAndPort(&testServerOwner, address, port);
        return dotted(address) + ":" + std::to_string(port);
    }
    str255 port, none;
    CFGgetText(SRVcfgGroup, SRVcfgPort, port, none);
    // Trimmed first, so a setting of blanks alone counts as no port.
    port.trim(true, true);
    if (port.isEmpty())
        return {};
    return dotted(SRVlocalAddress()) + ":" + std::string(port.cstring(STRtagInternal), size_t(port.length()));
}

void SRVremoteTaskTimers(bool start)
{
    if (start)
        FRMstartRemoteTaskTimers();
    else
        FRMstopRemoteTaskTimers();
}

void SRVstopAll()
{
    POOLdestroy();
    SRVshutdownAll();
    SRVcloseWebServiceLog();
    POLLstop();
    // Tracing goes off last, so it stays enabled while the steps above run.
    DBGsetTraceEnabled(false);
}
