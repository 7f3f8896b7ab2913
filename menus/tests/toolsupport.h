// Test support for toolbars: texts measured 7 pixels per character, a frame client area of
// 800 x 600, the toolbar hooks recording commands and clicks, and the docking manager made fresh
// for every test (the screen margins it reserves are given back afterwards).
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "menus/menu.h"
#include "menus/tests/services_support.h"
#include "menus/tooldock.h"
#include "menus/tooltip.h"
#include "menus/toolwindow.h"
#include "platform/gdiscreen.h"

namespace tooltest {

class Toolbars : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 4; ++i)
            margins[i] = GDIgetScreenRestriction(i);
        menutest::realServices();
        menutest::changeServices([this](MNUservices& s) {
            s.measure = [](const std::string& text, uint8_t) { return int32_t(text.size()) * 7; };
            s.toolbarCommand = [this](int32_t command) { commands.push_back(command); };
            s.frameClient = [this] { return client; };
        });
        TOOLDOCKcreate();
        TOOLTIP() = TOOLTIPstate{};
    }
    void TearDown() override
    {
        TOOLTIPhide(false);  // its window goes with it
        TOOLDOCKdestroy();
        menutest::realServices();
        for (int i = 1; i <= 4; ++i)
            GDIrestrictScreenRect(i, margins[i]);
    }
    // A toolbar of n plain buttons with commands 1, 2, ... (owned by the test).
    toolwindow& buttons(int n, bool grip = true)
    {
        auto& t = owned.emplace_back(std::make_unique<toolwindow>());
        for (int i = 0; i < n; ++i) {
            auto b = std::make_unique<toolbutton>();
            b->command = int16_t(i + 1);
            b->labelFlags = 0;
            b->tooltipText = "Button " + std::to_string(i + 1);
            t->TOOLWINinsertControl(std::move(b), i + 1);
        }
        if (grip)
            t->flags |= TOOLWINgrip;
        return *t;
    }

    std::vector<int32_t> commands;
    std::vector<std::unique_ptr<toolwindow>> owned;
    qrect client{0, 0, 799, 599};
    int32_t margins[5] = {};
};

}  // namespace tooltest
