// The shortcut key popup: keys that can be shortcuts show their names, Delete and the clear button
// empty the entry, other keys beep, and OK hands the name on.
#include <gtest/gtest.h>

#include "ide/tests/idefixture.h"

#include <optional>

#include "app/startup.h"
#include "core/services.h"
#include "fields/attributes.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "ide/popups/popupeditors.h"
#include "ide/popups/popupkey.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"

namespace {

class KeyPopup : public idetest::DisplayOver<::testing::Test> {
protected:
    void setUpBeforeDisplay() override { APPregisterLayers(); }

    void setUpTest() override
    {
        saved = SVCserviceTable();
        SVCservices core = saved;
        core.shell.beep = [this] { ++beeps; };
        SVCsetServices(core);
    }

    void closeWindows() override
    {
        POPkeepPopupWindow(nullptr);
        SVCsetServices(saved);
    }
    // Opens the popup for a property with a value; what OK hands on goes to chosen.
    wndkeypopup* open(int16_t property, const char* value)
    {
        shown.setChar(str255(value, STRtagInternal), 0);
        qpropedit record;
        record.propertyId = property;
        record.value = &shown;
        record.x = 40;
        record.y = 40;
        record.target = this;
        record.callback = [this](void*, fldval* v) {
            chosen = v ? std::optional<std::string>(FLDvalueText(*v)) : std::nullopt;
            answered = true;
        };
        EXPECT_NE(POPopenEditor(record, POPfactoryOf(property), false), 0);
        return dynamic_cast<wndkeypopup*>(POPopenPopupWindow());
    }
    static void press(wndkeypopup* w, const qkey& key)
    {
        w->entry->keyEvent(FLDgetHwnd(w->entry), FLDmKeyDown, key, false);
    }
    static void send(wndkeypopup* w, int32_t code, fldbasic* from)
    {
        fldevent e(code, from, nullptr, nullptr, FLDgetHwnd(w), true, 0, nullptr);
        qevent* out = nullptr;
        w->handleChildEvent(from, e, out);
    }
    SVCservices saved;
    int beeps = 0;
    fldval shown;
    std::optional<std::string> chosen;
    bool answered = false;
};

TEST_F(KeyPopup, KeysThatCanBeShortcutsShowTheirNamesAndOtherKeysBeep)
{
    wndkeypopup* w = open(901, "Ctrl+O");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->entry, nullptr);
    EXPECT_FALSE(w->keyMode);
    EXPECT_EQ(w->entry->str(), "Ctrl+O");
    struct {
        qkey key;
        const char* shown;
    } cases[] = {
        {qkey::qkeyChar('s', false, false, true), "Ctrl+S"},
        {qkey::qkeyChar('s', true, false, true), "Ctrl+Shift+S"},
        {qkey::qkeyChar('x', false, true, false), "Alt+X"},
        {qkey::qkeyVirtual(5, false, false, false), "F5"},
        {qkey::qkeyVirtual(2, true, false, false), "Shift+F2"},
    };
    for (const auto& c : cases) {
        press(w, c.key);
        EXPECT_EQ(w->entry->str(), c.shown);
    }
    EXPECT_EQ(beeps, 0);
    // A letter alone, Shift and a letter, and a key that is no shortcut only beep.
    press(w, qkey::qkeyChar('a', false, false, false));
    press(w, qkey::qkeyChar('A', true, false, false));
    press(w, qkey::qkeyVirtual(VCHhome, false, false, false));
    press(w, qkey::qkeyVirtual(16, false, false, false));
    EXPECT_EQ(beeps, 4) << "F16 is no key a menu line keeps";
    EXPECT_EQ(w->entry->str(), "Shift+F2");
    // Delete empties the entry, and so does the clear button.
    press(w, qkey::qkeyVirtual(VCHdelete, false, false, false));
    EXPECT_EQ(w->entry->str(), "");
    press(w, qkey::qkeyVirtual(9, false, false, false));
    ASSERT_NE(WNDfieldByNumber(w, 3), nullptr);
    send(w, FLDevClick, WNDfieldByNumber(w, 3));
    EXPECT_EQ(w->entry->str(), "");
    EXPECT_NE(POPopenPopupWindow(), nullptr);
}

TEST_F(KeyPopup, OKHandsTheNameOnAndTheOtherEndingsCancel)
{
    wndkeypopup* w = open(984, "");
    ASSERT_NE(w, nullptr);
    press(w, qkey::qkeyVirtual(12, false, false, true));
    send(w, FLDevOk, w);
    EXPECT_TRUE(answered);
    EXPECT_EQ(chosen, std::optional<std::string>("Ctrl+F12"));
    EXPECT_EQ(POPopenPopupWindow(), nullptr);
    for (int32_t code : {int32_t(FLDevCancel), int32_t(FLDevClose), 42}) {
        answered = false;
        w = open(901, "F3");
        ASSERT_NE(w, nullptr);
        send(w, code, w);
        EXPECT_TRUE(answered) << code;
        EXPECT_FALSE(chosen.has_value()) << code;
        EXPECT_EQ(POPopenPopupWindow(), nullptr) << code;
    }
    // The key of platform 0 is caught in key mode; its names are this platform's where the text
    // module has none of its own.
    w = open(900, "");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->keyMode);
    press(w, qkey::qkeyChar('p', false, false, true));
    EXPECT_EQ(w->entry->str(), "Ctrl+P");
}

}  // namespace
