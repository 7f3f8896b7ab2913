// Test support for the field layer: the real layers registered on the headless display, a frame
// window, window objects whose root fields are window fields, and a recording event manager: every
// field event that reaches the methods is noted with its code, field and parameters, and a test may
// act in the "method" (delete the field, say).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/startup.h"
#include "core/errors.h"
#include "core/eventmessage.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/textmodule.h"
#include "datafile/dmforwards.h"
#include "exec/tests/support.h"
#include "fields/container.h"
#include "fields/field.h"
#include "fields/dropdown.h"
#include "fields/fieldevent.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "rows/qlist.h"
#include "os/clock.h"
#include "os/input.h"
#include "os/tests/wm_fixture.h"
#include "os/window.h"
#include "platform/appinit.h"
#include "platform/gdi.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"
#include "values/fldval.h"

namespace fldtest {

// A window field that notes the codes its children hand up to it.
class RecWindow : public fldwindow {
public:
    using fldwindow::fldwindow;
    std::vector<int32_t> handedUp;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        handedUp.push_back(event.code);
        fldwindow::handleChildEvent(child, event, result);
    }
};

// A field that notes its key operations and the messages it gets; a hook may answer a message.
class RecField : public fldbasic {
public:
    using fldbasic::fldbasic;
    std::vector<std::pair<uint32_t, uint32_t>> keys;  // message, character
    std::vector<std::pair<uint32_t, uintptr_t>> messages;
    std::vector<uint32_t> mouse;  // the messages of its mouse operation
    std::function<std::optional<intptr_t>(uint32_t, uintptr_t, intptr_t)> hook;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override
    {
        keys.emplace_back(message, key.isCharacter() ? key.getChar() : 0);
        return fldbasic::keyEvent(win, message, key, flag);
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        mouse.push_back(message);
        return fldbasic::mouseEvent(win, message, key, point, flag);
    }
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message > 1024)
            messages.emplace_back(message, wp);
        if (hook)
            if (auto r = hook(message, wp, lp))
                return *r;
        return fldbasic::eventProc(win, message, wp, lp, flag);
    }
};

// One event that reached the methods.
struct Seen {
    int32_t code;
    fldbasic* field;
    std::map<int, int32_t> ints;  // integer parameters by id
};

// The headless display with a frame window, and the field layer's globals reset around a test.
inline os::Win startDisplay()
{
    wmtest::drainQueue();
    if (!EVTmainQueue())
        EVTcreateMainQueue();
    appshell shell;
    EXPECT_EQ(APPregisterClasses(shell), 0);
    os::ClassInfo c;
    c.name = "ZvFieldFrame";
    c.proc = os::winDefProc;
    os::classRegister(c);
    os::CreateInfo ci;
    ci.className = "ZvFieldFrame";
    ci.style = os::ws::popup | os::ws::visible;
    ci.width = 800;
    ci.height = 600;
    os::Win frame = os::winCreate(ci);
    APPshell().frame = frame;
    os::activeSet(frame);
    GDI_init(nullptr, nullptr, 0, nullptr);
    WND_init(nullptr, nullptr, frame);
    FLDresetGlobals();
    return frame;
}

inline void stopDisplay()
{
    FLDresetGlobals();
    EVTmainQueue()->clear();
    XWNDreset();
    WOBreset();
    APPshell().frame = 0;
    os::captureRelease();
    os::inputFlush();
    wmtest::destroyTopWindows();
    wmtest::drainQueue();
    WND_term();
    GDI_term();
    FLDsetServices(FLDservices{});
}

// Windows and fields for a test.
class FieldHelpers {
public:
    // A window: a window object whose root is a window field with a layer window.
    std::vector<std::unique_ptr<RecWindow>> windows;
    RecWindow* openWindow(qrect r = qrect{10, 10, 309, 209})
    {
        FLDCREATE rec;
        rec.kind = FLDkindWindow;
        windows.push_back(std::make_unique<RecWindow>(&rec));
        RecWindow* w = windows.back().get();
        w->setDefaults();
        xwnd* o = XWNDcreateAt(new xwnd, w, &r, 0x100, 0);
        XWNDshow(o, 1);
        XWNDbringToFront(o, 1, 0);
        return w;
    }

    // A visible class field with a layer window under a parent.
    RecField* addField(fldbasic* parent, int32_t number, qrect r, int32_t kind = FLDkindEntry,
                       fldbasic* after = nullptr)
    {
        FLDCREATE rec;
        rec.initFromParent(parent, nullptr);
        rec.kind = kind;
        rec.number = number;
        rec.rect = r;
        rec.insertAfter = after;
        auto* f = new RecField(&rec);
        f->updateFlags |= FLDuClassField;
        f->setDefaults();
        f->createWindow(rec);
        return f;
    }

    // The display's messages, the main queue and the deferred field work, until all are quiet.
    static void pumpMessages()
    {
        for (int turn = 0; turn < 200; ++turn) {
            os::Msg m;
            bool any = false;
            while (os::msgPeek(m)) {
                os::msgTranslate(m);
                os::msgDispatch(m);
                any = true;
            }
            EVTmainQueue()->process();
            if (!any && !FLDdoDeferredWork(true, false, true))
                return;
        }
    }

    // The deferred field work until nothing changes.
    static void settle()
    {
        for (int i = 0; i < 10 && FLDdoDeferredWork(true, false, true); ++i) {}
    }
};

// The menu layer's popup of lines played by the test: it notes what it was offered and answers the
// line the test chose (0: none). install puts it in the service table, remove the table back.
struct PopupLines {
    FLDservices saved;
    std::vector<FLDpopupLine> lines;
    int32_t choose = 0;
    int opened = 0;
    void install()
    {
        saved = FLDserviceTable();
        FLDservices s = saved;
        s.trackPopupLines = [this](const std::vector<FLDpopupLine>& offered, int32_t, int32_t, int32_t, int32_t) {
            ++opened;
            lines = offered;
            return choose;
        };
        FLDsetServices(s);
    }
    void remove() { FLDsetServices(saved); }
};

// The list of a drop-down played by the test: it notes the lines it was given (the one it starts
// on checked), lets the test act while it is open (as the mouse over its lines would), then ends
// with the line the test chose (0: Escape, none). install puts it in the service table.
struct DropDownLines {
    FLDservices saved;
    std::vector<FLDpopupLine> lines;
    int32_t choose = 0;
    int opened = 0;
    std::function<void()> whileOpen;
    void install()
    {
        saved = FLDserviceTable();
        FLDservices s = saved;
        s.makeDropDownList = [this](fldpopuplines& controller, fldwindow*, bool) {
            ++opened;
            lines.clear();
            qlist* l = controller.list;
            for (int32_t n = 1; l && n <= l->rowCount(); ++n)
                lines.push_back(FLDpopupLine{controller.owner->dropLineText(n), n == controller.listLine});
            if (std::function<void()> hook = whileOpen)
                hook();
            controller.finish(choose, false);
            return true;
        };
        FLDsetServices(s);
    }
    void remove() { FLDsetServices(saved); }
};

// The value of a variable as a number, and a number put into it.
inline int32_t valueOf(const FVALREF& ref)
{
    fldval v;
    DMgetFieldVal(ref, 0, 0, v);
    return v.getLong();
}
inline void setValue(const FVALREF& ref, int32_t n)
{
    fldval v;
    v.setLong(n);
    DMputFieldVal(ref, v);
}

class Fields : public ::testing::Test, public FieldHelpers {
protected:
    os::Win frame = 0;
    SVCservices savedCore;
    PLATservices savedPlatform;
    std::vector<Seen> seen;
    // Runs as the event method of every event that reaches the methods.
    std::function<void(evtmessage&)> method;

    void SetUp() override
    {
        savedCore = SVCserviceTable();
        savedPlatform = PLATserviceTable();
        os::clockUseTest(true);
        SVCservices core = SVCserviceTable();
        // Window objects' application events (a click on a frame that brings a window forward)
        // are not the field layer's subject here: they would add their own field events.
        core.appEvents.fieldEvent = {};
        core.events.fieldHandler = [](evtmessage& m, EVThandler& out, int16_t& stage) {
            if (stage > 0) {
                stage = 6;
                return false;
            }
            stage = 1;
            out.instance = m.liveField();
            return true;
        };
        core.events.makeHandlerCall = [this](const EVThandler&, evtmessage& m) -> qevent* {
            Seen s{m.code, m.liveField(), {}};
            for (int i = 1; i < m.paramCount; ++i)
                if (m.params[i])
                    s.ints[m.paramKind[i]] = m.params[i]->getLong();
            seen.push_back(s);
            if (method)
                method(m);
            return nullptr;
        };
        SVCsetServices(core);
        frame = startDisplay();
    }

    void TearDown() override
    {
        windows.clear();
        stopDisplay();
        SVCsetServices(savedCore);
        PLATsetServices(savedPlatform);
        os::clockUseTest(false);
    }

    std::vector<int32_t> codes() const
    {
        std::vector<int32_t> out;
        for (const Seen& s : seen)
            out.push_back(s.code);
        return out;
    }

    // Runs what is queued on the main event queue.
    void runQueue() { EVTmainQueue()->process(); }

    // The lines the clicks (event 5) that reached the methods carried, in order (-1: none).
    std::vector<int32_t> clickLines() const
    {
        std::vector<int32_t> out;
        for (const Seen& s : seen)
            if (s.code == FLDevClick)
                out.push_back(s.ints.count(FLDparLine) ? s.ints.at(FLDparLine) : -1);
        return out;
    }
};

}  // namespace fldtest
