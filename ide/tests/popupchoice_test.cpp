// The choice list popup: the lines a range gives and which start checked, the popup a set-valued
// property opens (sized to at most six lines, a scroll bar beyond), the exclusive first line,
// the list's menu, and leaving it by a click outside or the Return key.
#include <gtest/gtest.h>

#include "core/keys.h"
#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "ide/popups/popupchoice.h"
#include "ide/popups/popupeditors.h"
#include "ide/popups/popupgrids.h"
#include "external/compfield.h"
#include "external/compstore.h"
#include "rows/qlist.h"
#include "os/window.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "values/fldval.h"

namespace {

class ChoicePopup : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 409, 309});
    }
    void TearDown() override
    {
        POPcloseGridPopup();
        XWNDfreePending();
        windows.clear();
        Fields::TearDown();
    }
    // Opens the property's popup on a value; the open list, or null.
    fldchoicelist* open(int property, int32_t value)
    {
        shown.setLong(value);
        qpropedit record;
        record.propertyId = int16_t(property);
        record.value = &shown;
        record.x = 40;
        record.y = 50;
        if (!POPopenEditor(record, POPfactoryOf(property), false))
            return nullptr;
        return openList();
    }
    static fldchoicelist* openList()
    {
        auto* w = dynamic_cast<fldwindow*>(POPopenGridPopup());
        return w ? dynamic_cast<fldchoicelist*>(w->firstChild) : nullptr;
    }
    static void clickBox(fldchoicelist* l, int32_t line)
    {
        const qrect r = l->lineRect(line);
        const qpoint at{2, (r.top + r.bottom) / 2};
        l->mouseEvent(FLDgetHwnd(l), FLDmLeftDown, qkey{}, at, false);
        l->mouseEvent(FLDgetHwnd(l), FLDmLeftUp, qkey{}, at, false);
    }
    static std::vector<std::string> texts(const std::vector<POPchoiceLine>& lines)
    {
        std::vector<std::string> out;
        for (const auto& l : lines)
            out.push_back(l.text);
        return out;
    }

    fldtest::RecWindow* window = nullptr;
    fldval shown;
};

TEST_F(ChoicePopup, ARangeGivesItsLinesCheckedByTheValue)
{
    // The numbered bits: 32 lines, each its bit; 5 checks the first and third.
    const auto bits = POPchoiceLines(POPchoiceBits, POPchoiceBits, 5);
    ASSERT_EQ(bits.size(), 32u);
    EXPECT_EQ(bits[0].text, "Bit 1");
    EXPECT_EQ(bits[31].text, "Bit 32");
    EXPECT_EQ(bits[31].data, 0x80000000u);
    std::vector<int> checked;
    for (size_t n = 0; n < bits.size(); ++n)
        if (bits[n].checked)
            checked.push_back(int(n) + 1);
    EXPECT_EQ(checked, (std::vector<int>{1, 3}));
    // Constants: their names and values, checked where a bit is shared; a constant of value 0
    // is never checked, and ids without a text give no line.
    const auto styles = POPchoiceLines(160, 163, 5);
    EXPECT_EQ(texts(styles), (std::vector<std::string>{"kPlain", "kBold", "kItalic", "kUnderline"}));
    EXPECT_EQ(styles[3].data, 4u);
    EXPECT_FALSE(styles[0].checked);
    EXPECT_TRUE(styles[1].checked);
    EXPECT_FALSE(styles[2].checked);
    EXPECT_TRUE(styles[3].checked);
    EXPECT_EQ(texts(POPchoiceLines(781, 783, 0)), (std::vector<std::string>{"kCtrlKey", "kShiftKey", "kAltKey"}));
    EXPECT_TRUE(POPchoiceLines(1490, 1494, 0).empty());
}

TEST_F(ChoicePopup, ATextStyleOpensItsChecksAndAClickOutsideLeavesIt)
{
    EXPECT_EQ(POPfactoryOf(467), POPtextStyleChoiceFactory);
    EXPECT_EQ(POPfactoryOf(246), POPbitChoiceFactory);
    fldchoicelist* l = open(467, 5);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getLineCount(), 3);
    EXPECT_EQ(l->selectedLines(), (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(WNDhasCapture(FLDgetHwnd(l), 1));
    // Three lines fit: no scroll bar, the list as high as its lines, 3 pixels in from the edge.
    qrect place;
    FLDgetRectInParent(l, place);
    const int32_t even = l->lineHeight + (l->lineHeight & 1);
    EXPECT_EQ(place.bottom - place.top + 1, 3 * even + 4);
    EXPECT_EQ(place.left, 3);
    clickBox(l, 2);
    EXPECT_EQ(l->checkedValue(), 7u);
    // A press outside the list ends the popup.
    l->mouseEvent(FLDgetHwnd(l), FLDmLeftDown, qkey{}, qpoint{-20, -20}, false);
    EXPECT_EQ(POPopenGridPopup(), nullptr);
    // A range without a line opens nothing.
    EXPECT_EQ(open(1118, 0), nullptr);
}

TEST_F(ChoicePopup, ManyLinesScrollAndShowSixAndTheMenuAndReturnWork)
{
    fldchoicelist* l = open(246, 0x80000001);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getLineCount(), 32);
    EXPECT_EQ(l->selectedLines(), (std::vector<int32_t>{1, 32}));
    qrect place;
    FLDgetRectInParent(l, place);
    const int32_t even = l->lineHeight + (l->lineHeight & 1);
    EXPECT_EQ(place.bottom - place.top + 1, 6 * even + 4);
    EXPECT_TRUE(os::winStyle(FLDgetHwnd(l)) & FLDstyleVScroll);
    // The menu's commands: check every line, uncheck every line.
    l->eventProc(FLDgetHwnd(l), FLDmCommand, POPchoiceCheckAll, 0, 0);
    EXPECT_EQ(l->checkedValue(), 0xFFFFFFFFu);
    l->eventProc(FLDgetHwnd(l), FLDmCommand, POPchoiceCheckAll + 1, 0, 0);
    EXPECT_EQ(l->checkedValue(), 0u);
    // Return leaves the list.
    l->keyEvent(FLDgetHwnd(l), FLDmKeyDown, qkey::qkeyVirtual(28, false, false, false), true);
    EXPECT_EQ(POPopenGridPopup(), nullptr);
}

TEST_F(ChoicePopup, TheBorderFlagsFirstLineStandsAlone)
{
    qpropedit record;
    shown.setLong(6);
    record.value = &shown;
    ASSERT_NE(POPopenChoice(record, 161, 163, true), 0);
    fldchoicelist* l = openList();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->selectedLines(), (std::vector<int32_t>{2, 3}));
    // Checking the first line clears the others; checking another clears the first.
    clickBox(l, 1);
    EXPECT_EQ(l->selectedLines(), (std::vector<int32_t>{1}));
    clickBox(l, 3);
    EXPECT_EQ(l->selectedLines(), (std::vector<int32_t>{3}));
    clickBox(l, 2);
    EXPECT_EQ(l->selectedLines(), (std::vector<int32_t>{2, 3}));
}

TEST_F(ChoicePopup, AComponentsEventsFollowTheTwoStandardOnesAndOKGivesTheirList)
{
    // A component with two events of its own: "changed" (21) and a built-in one (-905).
    extcomplib lib;
    lib.items = EXTCOMPnewItemList();
    for (int32_t number : {21, -905}) {
        fldval id;
        id.setLong(number);
        str80 text(number > 0 ? "changed:the value changed" : "", STRtagOs);
        EXTCOMPappendItem(lib, id, 0, nullptr, &text);
    }
    extcompentry* entry = EXTCOMPgetComponent(lib, 7, false, false);
    ASSERT_NE(entry, nullptr);
    entry->first[EXTmemberEvents] = 1;
    entry->last[EXTmemberEvents] = 2;
    extcompinst component(&lib, 7, entry, nullptr);
    const auto lines = POPeventLines(&component, {-6, 21});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(texts(lines)[0], "Click");
    EXPECT_EQ(int32_t(lines[0].data), -5);
    EXPECT_EQ(int32_t(lines[1].data), -6);
    EXPECT_EQ(lines[2].text, "changed");
    EXPECT_FALSE(lines[3].text.empty()) << "a built-in event goes by its constant's name";
    EXPECT_EQ(int32_t(lines[3].data), -905);
    std::vector<bool> checked;
    for (const auto& l : lines)
        checked.push_back(l.checked);
    EXPECT_EQ(checked, (std::vector<bool>{false, true, true, false}));
    // Without events of its own only the standard two.
    EXPECT_EQ(POPeventLines(nullptr, {}).size(), 2u);

    auto p = std::make_unique<popchoice>(0, 0, false);
    p->eventLines = lines;
    qpropedit record;
    record.x = 40;
    record.y = 50;
    POPcurrentEdit() = record;
    ASSERT_NE(POPopenFieldPopup(record, std::move(p)), 0);
    auto* events = dynamic_cast<fldeventlist*>(openList());
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->selectedLines(), (std::vector<int32_t>{2, 3}));
    fldval value;
    events->checkedEvents(value);
    ASSERT_EQ(value.type(), fftList);
    qlist* list = value.getList(false, true, false);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 2);
    fldval cell;
    list->getColVal(1, 1, fftInteger, 0, cell);
    EXPECT_EQ(cell.getLong(), -6);
    // None checked: an empty text.
    events->checkEvery(false);
    fldval none;
    events->checkedEvents(none);
    EXPECT_EQ(none.type(), fftChar);
    EXPECT_TRUE(FLDvalueText(none).empty());
}

}  // namespace
