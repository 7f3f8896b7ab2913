// The fixture of the tests that show menus: the drawing layer started, a frame window with a menu
// bar holding a "File" menu (Open 12, Save 13, a separator, Quit 14) and an "Edit" menu (Undo 21),
// and command objects that record that they ran.
#pragma once
#include "menus/popup.h"
#include "menus/tests/fixture.h"
#include "os/clock.h"
#include "os/display.h"
#include "os/input.h"
#include "os/menubar.h"
#include "os/services.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"

namespace menutest {

// A command object that notes its command when it runs.
struct Ran : qevent {
    // Points at the fixture's vector and doesn't own it, so the vector must outlive every command
    // object made.
    std::vector<int32_t>* log;
    int32_t command = 0;
    explicit Ran(std::vector<int32_t>* l) : qevent(EVTkindCommand), log(l) {}
    void setCommand(int32_t id, void*, int32_t) override { command = id; }
    int32_t commandId() const override { return command; }
    void run() override
    {
        log->push_back(command);
        // The object frees itself, so it must come from new, and nothing may touch it once run()
        // returns.
        delete this;
    }
};

struct RanFactory : menumaker {
    std::vector<int32_t>* log;
    explicit RanFactory(std::vector<int32_t>* l) : log(l) {}
    // The id argument goes unused: the new object reports 0 until setCommand gives it the number
    // that run() will log.
    qevent* makeCommand(int32_t) override { return new Ran(log); }
};

class Shown : public Menus {
protected:
    void SetUp() override
    {
        Menus::SetUp();
        os::clockUseTest(false);
        GDI_init(nullptr, nullptr, 0, nullptr);
        GDIreadSystemFonts();
        menutest::changeServices([](MNUservices& s) { s.measure = MENUmeasureText; });  // the real menu font
        os::Services bars;
        bars.menuBarHeight = MENUbarHeight;
        bars.paintMenuBar = MENUpaintBar;
        bars.pressMenuBar = MENUpressBar;
        os::setServices(bars);
        // SetUp runs again for each test while the window class stays registered, so the static
        // flag limits registration to once per process.
        static bool registered = false;
        if (!registered) {
            os::ClassInfo c;
            c.name = "ZvMenuTestFrame";
            c.proc = os::winDefProc;
            c.background = 6;
            os::classRegister(c);
            registered = true;
        }
        file = make(7001, {{12, "&Open"}, {13, "&Save"}, {0, ""}, {14, "&Quit"}});
        MENUsetTitle(file, "&File");
        // Both menus' factories log to the same vector, so choosing Save and then Undo leaves {13,
        // 21}.
        MENUsetItemObject(file, 0, new RanFactory(&ran));
        edit = make(7002, {{21, "&Undo"}});
        MENUsetTitle(edit, "&Edit");
        MENUsetItemObject(edit, 0, new RanFactory(&ran));
        // The lower position comes first on the bar: File at 10 has title index 0, Edit at 20 has
        // index 1.
        MENUsetMenuBarPosition(file, 10);
        MENUsetMenuBarPosition(edit, 20);
        MENUupdateBar(true);
    }
    void TearDown() override
    {
        // Still 0 in a test that never called openFrame. The window goes first, while the bar
        // callbacks and the drawing layer it paints with are still in place.
        if (frame)
            os::winDestroy(frame);
        os::setServices(os::Services{});
        Menus::TearDown();
        GDI_term();
    }
    void openFrame()
    {
        os::CreateInfo ci;
        ci.className = "ZvMenuTestFrame";
        ci.text = "Menus";
        ci.style = os::ws::overlappedWindow;
        ci.x = 40, ci.y = 40, ci.width = 400, ci.height = 300;
        frame = os::winCreate(ci);
        os::winSetMenuBar(frame, true);
        os::winShow(frame, os::show::normal);
        os::focusSet(frame);
        os::winUpdate(frame);
    }
    // Empties the message queue before each test of done, so done is asked at least once, even
    // with ms at 0. A condition that stays false simply pumps messages for ms milliseconds and
    // returns false.
    template <class Done>
    static bool runUntil(Done done, int ms = 5000)
    {
        uint64_t end = os::clockMs() + uint64_t(ms);
        for (;;) {
            os::Msg m;
            while (os::msgPeek(m)) {
                os::msgTranslate(m);
                os::msgDispatch(m);
            }
            if (done())
                return true;
            if (os::clockMs() >= end)
                return false;
            os::msgWait(20);
        }
    }

    os::Win frame = 0;
    qmenuref file, edit;
    std::vector<int32_t> ran;
};

}  // namespace menutest
