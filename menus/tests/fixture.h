// The menu tests' fixture: a table of numbered texts and command states of the test's own, the
// application's mode, busy and modal flags as the test sets them, text widths of 7 pixels per
// character, and fatal errors thrown instead of ending the process. Every test starts with an
// empty menu table and bar.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/command.h"
#include "core/errors.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "menus/tests/services_support.h"
#include "menus/menu.h"
#include "menus/menubar.h"
#include "menus/menustates.h"

namespace menutest {

struct Fatal {
    int number;
};

// A command factory that makes plain application commands and counts what it made.
struct Factory : menumaker {
    int* made;
    explicit Factory(int* counter) : made(counter) {}
    qevent* makeCommand(int32_t command) override
    {
        ++*made;
        return new qcmdevent(command);
    }
};

inline int32_t commandOf(qevent* e)
{
    int32_t c = e ? e->commandId() : -1;
    delete e;
    return c;
}

struct State {
    bool disabled = false, hidden = false, checked = false;
};

// The built text module, opened once for the test binary.
inline REStextModule* textModule()
{
    static REStextModule* module = [] {
        int err = 0;
        REStextModule* m = RESopenModule(ZV_TEXT_MODULE, err);
        RESsetTextModule(m);
        return m;
    }();
    return module;
}

class Menus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(textModule(), nullptr);
        MENUdestroyAll();
        menutest::realServices();
        MENUrefreshRestriction();
        MNUservices h = MNUserviceTable();
        h.text = [this](int id) {
            auto it = texts.find(id);
            if (it != texts.end())
                return it->second;
            str255 s;
            RESloadString(id, s);
            return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
        };
        h.commandState = [this](int32_t command, bool& d, bool& hid, bool& c) {
            State s = states[command];
            d = s.disabled, hid = s.hidden, c = s.checked;
        };
        h.measure = [](const std::string& text, uint8_t) { return int32_t(text.size()) * 7; };
        h.mode = [this] { return mode; };
        h.busy = [this] { return busy; };
        h.modal = [this] { return modal; };
        MNUsetServices(std::move(h));
        ERRsetFatalHandler([](int number) { throw Fatal{number}; });
    }
    void TearDown() override
    {
        ERRsetFatalHandler({});
        MENUdestroyAll();
        menutest::realServices();
        MENUrefreshRestriction();
    }
    // A menu of its own number with plain lines (command, text) appended.
    qmenuref make(int32_t builtin, std::initializer_list<std::pair<int32_t, const char*>> lines = {})
    {
        qmenuref ref;
        MENUcreate(ref, builtin, "&Menu");
        for (const auto& [command, text] : lines)
            MENUappendLine(ref, command, text);
        return ref;
    }
    std::string text(int id)
    {
        str255 s;
        RESloadString(id, s);
        return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
    }

    std::map<int, std::string> texts;
    std::map<int32_t, State> states;
    uint16_t mode = MENUmodeDesign;
    bool busy = false, modal = false;
};

}  // namespace menutest
