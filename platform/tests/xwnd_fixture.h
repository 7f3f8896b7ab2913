// Test support for window objects: the real layers registered, a visible frame window on the
// headless display, and fakes of the field layer (root fields are plain markers whose kind the
// test chooses) that record what reached them, beside the application events the objects send.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/appevent.h"
#include "core/errors.h"
#include "core/services.h"
#include "core/textmodule.h"
#include "os/clock.h"
#include "os/input.h"
#include "os/tests/wm_fixture.h"
#include "os/window.h"
#include "platform/appinit.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"

namespace xwndtest {

// A root field: a marker with a kind.
struct Root {
    int32_t kind = 700;
};

class XwndTest : public ::testing::Test {
protected:
    os::Win frame = 0;
    std::vector<std::string> log;  // what the fakes saw, in order
    std::vector<int> fieldEvents;  // field events the application events became
    std::vector<int> icons;        // icons taken from the icon cache
    std::map<fldbasic*, fldbasic*> mainWindowOwner;
    std::map<fldbasic*, xwnd*> mainWindow;
    std::function<void(qappevent&, int32_t)> onFieldEvent;
    bool refuseClose = false;
    REStextModule* module = nullptr;
    SVCservices savedCore;
    PLATservices savedPlatform;

    static fldbasic* field(Root& r) { return reinterpret_cast<fldbasic*>(&r); }

    void SetUp() override
    {
        savedCore = SVCserviceTable();
        savedPlatform = PLATserviceTable();
        os::clockUseTest(true);
        wmtest::drainQueue();
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
        APPregisterLayers();
        SVCappEvents hooks = SVCserviceTable().appEvents;
        hooks.fieldEvent = [this](qappevent& e, int32_t code, bool) {
            fieldEvents.push_back(code);
            if (onFieldEvent)
                onFieldEvent(e, code);
        };
        SVCservices core = SVCserviceTable();
        core.appEvents = hooks;
        SVCsetServices(core);
        PLATservices p = PLATserviceTable();
        p.fields = fieldFakes();
        // Root fields are markers here: no template fields are built into them.
        p.windows.buildFromTemplate = {};
        p.windows.windowIcon = [this](int32_t id, void*) {
            icons.push_back(id);
            return intptr_t(id);
        };
        PLATsetServices(p);
        ERRsetFatalHandler([](int n) { throw n; });
        appshell shell;
        ASSERT_EQ(APPregisterClasses(shell), 0);
        os::ClassInfo c;
        c.name = "ZvTestFrame";
        c.proc = os::winDefProc;
        os::classRegister(c);
        os::CreateInfo ci;
        ci.className = "ZvTestFrame";
        ci.style = os::ws::popup | os::ws::visible;
        ci.width = 800;
        ci.height = 600;
        frame = os::winCreate(ci);
        APPshell().frame = frame;
        os::activeSet(frame);
    }

    void TearDown() override
    {
        XWNDreset();
        WOBreset();
        APPshell().frame = 0;
        ERRsetFatalHandler({});
        wmtest::destroyTopWindows();
        wmtest::drainQueue();
        RESsetTextModule(nullptr);
        RESclose(module);
        SVCsetServices(savedCore);
        PLATsetServices(savedPlatform);
    }

    SHELLfields fieldFakes()
    {
        SHELLfields f;
        f.kind = [](fldbasic* root) { return reinterpret_cast<Root*>(root)->kind; };
        f.createWindow = [this](fldbasic*, xwnd*, os::Win, const qrect& client, int border, bool grip) -> os::Win {
            log.push_back("root window " + std::to_string(client.right) + "x" + std::to_string(client.bottom) +
                          " border " + std::to_string(border) + (grip ? " grip" : ""));
            return 0;
        };
        f.canClose = [this](fldbasic*, int) { return !refuseClose; };
        f.windowClosed = [this](fldbasic* root) { log.push_back("closed " + name(root)); };
        f.closeOwner = [this](fldbasic* owner) { log.push_back("owner closed " + name(owner)); };
        f.mainWindowOf = [this](fldbasic* owner) { return mainWindow.count(owner) ? mainWindow[owner] : nullptr; };
        f.destroy = [this](fldbasic* root) { log.push_back("freed " + name(root)); };
        return f;
    }

    std::map<fldbasic*, std::string> names;
    std::string name(fldbasic* f) { return names.count(f) ? names[f] : "?"; }

    // A listed window object of a kind word at a rectangle, with a named root of a field kind.
    xwnd* open(Root& root, const char* rootName, uint16_t kind = 0x100, uint8_t floating = 0,
               qrect r = qrect{10, 10, 209, 109})
    {
        names[field(root)] = rootName;
        return XWNDcreateAt(new xwnd, field(root), &r, kind, floating);
    }

    std::vector<xwnd*> iteration()
    {
        std::vector<xwnd*> all;
        for (xwnd* o = nullptr; XWNDnextWindow(o);)
            all.push_back(o);
        return all;
    }
};

}  // namespace xwndtest
