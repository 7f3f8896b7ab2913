// The lists inside the drop-downs of drop lists and combo boxes, driven as the mouse and keys
// would: how many lines they show, the release of the opening click, hot tracking, a release over
// a line, a press outside, and Up, Down and Return given to the field while it is open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/keys.h"
#include "exec/context.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "fields/combo.h"
#include "fields/dropdown.h"
#include "fields/droplist.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "listfields/dropdownlist.h"
#include "platform/wndpaint.h"
#include "rows/qlist.h"

namespace {

class DropDownLists : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        window = openWindow(qrect{10, 10, 409, 309});
        saved = FLDserviceTable();
        FLDservices s = saved;
        s.makeDropDownList = LSTmakeDropDownList;
        FLDsetServices(s);
    }
    void TearDown() override
    {
        FLDsetServices(saved);
        Fields::TearDown();
        DMstop();
        CTXdeleteMain();
    }
    std::string numbered(int count) const
    {
        std::string text;
        for (int n = 1; n <= count; ++n)
            text += "Line " + std::to_string(n) + "\r";
        return text;
    }
    fldbasic* dropList(int count)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, 129, 31};
        auto* d = new flddlistbound(&rec);
        d->updateFlags |= FLDuClassField;
        d->setDefaults();
        d->createWindow(rec);
        d->setFixedContents(numbered(count));
        return d;
    }
    fldbasic* combo(int count)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, 129, 31};
        auto* c = new fldcombobound(&rec);
        c->updateFlags |= FLDuClassField;
        c->setDefaults();
        c->createWindow(rec);
        std::vector<std::string> lines;
        for (int n = 1; n <= count; ++n)
            lines.push_back("Line " + std::to_string(n));
        c->setLinesFromStrings(lines);
        c->getList()->setCurRow(1);
        c->showCurrentLine(true);
        return c;
    }
    static fldlist* shownList()
    {
        fldpopuplines* p = DROPopenPopup();
        return p ? LSTasList(p->popupList) : nullptr;
    }
    static void mouse(fldlist* l, uint32_t message, qpoint p)
    {
        l->mouseEvent(FLDgetHwnd(l), message, qkey{}, p, true);
    }
    static qpoint middleOf(fldlist* l, int32_t line)
    {
        const qrect r = l->lineRect(line);
        return qpoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    fldtest::RecWindow* window = nullptr;
    FLDservices saved;
};

TEST_F(DropDownLists, ShowTheFieldsLinesUpToItsMostWithAScrollBarOnlyBeyond)
{
    struct Case {
        const char* name;
        bool isCombo;
        int count, most, rows;
        bool bar;
    } cases[] = {
        {"drop list of 3 showing 10", false, 3, 10, 3, false},
        {"drop list of 30 showing 5", false, 30, 5, 5, true},
        {"combo of 3 showing 10", true, 3, 10, 3, false},
        {"combo of 12 showing 4", true, 12, 4, 4, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fldbasic* f = k.isCombo ? combo(k.count) : dropList(k.count);
        auto* owner = dynamic_cast<flddropowner*>(f);
        owner->linesShown = k.most;
        owner->dropDown(true);
        fldpopuplines* p = DROPopenPopup();
        ASSERT_NE(p, nullptr);
        fldlist* l = shownList();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(p->headed(), !k.isCombo);
        EXPECT_EQ(p->rows, k.rows);
        EXPECT_EQ(p->scrollBar, k.bar);
        EXPECT_EQ(l->getLineCount(), k.count);
        EXPECT_EQ(l->getLineText(2), "Line 2");
        EXPECT_EQ(l->getCurrentLine(), 1);
        EXPECT_TRUE(WNDhasCapture(FLDgetHwnd(l), 1)) << "the list holds the mouse";
        // Under the field, at least as wide.
        qrect box, drop;
        WNDgetWindowRect(FLDgetHwnd(f), &box);
        WNDgetWindowRect(FLDgetHwnd(p->popupField), &drop);
        EXPECT_EQ(drop.left, box.left);
        EXPECT_GE(drop.top, box.bottom);
        EXPECT_GE(drop.right - drop.left, box.right - box.left);
        owner->cancelled = true;
        owner->dropDown(false);
        EXPECT_EQ(DROPopenPopup(), nullptr);
        delete f;
    }
}

TEST_F(DropDownLists, TheMouseChoosesOnAReleaseOverALineAndAPressOutsideCancels)
{
    for (bool isCombo : {false, true}) {
        SCOPED_TRACE(isCombo ? "combo" : "drop list");
        fldbasic* f = isCombo ? combo(8) : dropList(8);
        auto* owner = dynamic_cast<flddropowner*>(f);
        qlist* lines = owner->dropList();
        lines->setCurRow(1);
        seen.clear();
        owner->dropDown(true);
        fldlist* l = shownList();
        ASSERT_NE(l, nullptr);
        // The release of the click that opened it (over the field, above the list) takes nothing.
        mouse(l, FLDmLeftUp, qpoint{20, -10});
        ASSERT_TRUE(owner->dropped);
        EXPECT_TRUE(clickLines().empty());
        // The line under the pointer follows it; a release there takes it, once.
        mouse(l, FLDmMouseMove, middleOf(l, 3));
        EXPECT_EQ(l->getCurrentLine(), 3);
        mouse(l, FLDmLeftUp, middleOf(l, 3));
        EXPECT_FALSE(owner->dropped);
        EXPECT_EQ(DROPopenPopup(), nullptr);
        EXPECT_EQ(lines->curRow(), 3);
        EXPECT_EQ(clickLines(), std::vector<int32_t>{3});
        // Opened again, moved over line 5, then a press outside: line 3 back.
        seen.clear();
        owner->dropDown(true);
        l = shownList();
        ASSERT_NE(l, nullptr);
        mouse(l, FLDmMouseMove, middleOf(l, 5));
        mouse(l, FLDmLeftDown, qpoint{-40, 400});
        EXPECT_FALSE(owner->dropped);
        EXPECT_EQ(lines->curRow(), 3);
        // The combo box still reports its line after a cancel; the drop list reports nothing.
        EXPECT_EQ(clickLines(), isCombo ? std::vector<int32_t>{3} : std::vector<int32_t>{});
        delete f;
    }
}

TEST_F(DropDownLists, KeysGoToTheOpenListAndReturnChoosesItsLine)
{
    for (bool isCombo : {false, true}) {
        SCOPED_TRACE(isCombo ? "combo" : "drop list");
        fldbasic* f = isCombo ? combo(8) : dropList(8);
        FLDsetFocusField(f);
        settle();
        auto* owner = dynamic_cast<flddropowner*>(f);
        qlist* lines = owner->dropList();
        lines->setCurRow(2);
        if (auto* c = FLDasCombo(f))
            c->showCurrentLine(true);
        seen.clear();
        const auto press = [&](uint8_t v, bool alt = false) {
            f->keyEvent(FLDgetHwnd(f), FLDmKeyDown, qkey::qkeyVirtual(v, false, alt, false), true);
        };
        press(VCHdown, true);  // Alt+Down opens it
        ASSERT_TRUE(owner->dropped);
        ASSERT_NE(shownList(), nullptr);
        // Down moves the list's line: the field shows it and reports it at once.
        press(VCHdown);
        EXPECT_TRUE(owner->dropped);
        EXPECT_EQ(shownList()->getCurrentLine(), 3);
        EXPECT_EQ(lines->curRow(), 3);
        EXPECT_EQ(clickLines(), std::vector<int32_t>{3});
        if (auto* c = FLDasCombo(f))
            EXPECT_EQ(c->entryText(), "Line 3");
        press(VCHdown);
        press(VCHup);
        // Return takes the line and closes it.
        press(VCHenter);
        EXPECT_FALSE(owner->dropped);
        EXPECT_EQ(DROPopenPopup(), nullptr);
        EXPECT_EQ(lines->curRow(), 3);
        // Escape in an open drop-down closes it on the line it opened with.
        press(VCHdown, true);
        press(VCHdown);
        press(VCHescape);
        EXPECT_FALSE(owner->dropped);
        EXPECT_EQ(lines->curRow(), 4) << "a line the keys moved to counts as the opening line";
        delete f;
    }
}

}  // namespace
