// Combo boxes: the lines Up and Down step through, the line the typed text picks when the list
// drops down, a choice and Escape and the focus leaving while the list is open, one open drop-down
// for the whole program, the fixed contents and the properties of the window-class combo box.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/keys.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/attributes.h"
#include "fields/combo.h"
#include "fields/dropdown.h"
#include "fields/droplist.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "platform/shell.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int textHash = 64;  // #S1

class Combos : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        window = openWindow(qrect{10, 10, 409, 309});
        popup.install();
    }
    void TearDown() override
    {
        popup.remove();
        Fields::TearDown();
        DMstop();
        CTXdeleteMain();
    }
    fldcombobound* make(std::initializer_list<const char*> texts, int32_t current, int32_t top = 10)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, top, 129, top + 21};
        auto* c = new fldcombobound(&rec);
        c->updateFlags |= FLDuClassField;
        c->setDefaults();
        c->createWindow(rec);
        std::vector<std::string> given(texts.begin(), texts.end());
        c->setLinesFromStrings(given);
        c->getList()->setCurRow(current);
        c->showCurrentLine(true);
        return c;
    }
    void focus(fldcombo* c)
    {
        FLDsetFocusField(c);
        settle();
    }
    static void key(fldcombo* c, uint8_t vchar, bool alt = false)
    {
        c->keyEvent(FLDgetHwnd(c), FLDmKeyDown, qkey::qkeyVirtual(vchar, false, alt, false), true);
    }
    static void type(fldcombo* c, const std::string& text)
    {
        for (char ch : text)
            c->keyEvent(FLDgetHwnd(c), FLDmKeyDown, qkey::qkeyChar(uint32_t(ch), false, false, false), true);
    }
    static void press(fldcombo* c)
    {
        qkey none;
        c->mouseEvent(FLDgetHwnd(c), FLDmLeftDown, none, qpoint{112, 5}, true);
    }
    int32_t checkedLine() const
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].checked)
                return int32_t(i) + 1;
        return 0;
    }
    static int32_t current(fldcombo* c) { return c->getList()->curRow(); }
    static bool assign(fldcombo* c, int id, fldval& v)
    {
        fldval done;
        EXPECT_TRUE(FLDattribute(c, id, FLDopAssign, &v, done)) << id;
        return done.getBool() == fvbYes;
    }
    static bool assignNumber(fldcombo* c, int id, int32_t n)
    {
        fldval v;
        v.setLong(n);
        return assign(c, id, v);
    }
    static bool assignText(fldcombo* c, int id, const std::string& s)
    {
        fldval v;
        v.setCharData(STRtagOs, s.data(), int32_t(s.size()), 0);
        return assign(c, id, v);
    }
    static int32_t readNumber(fldcombo* c, int id)
    {
        fldval r;
        EXPECT_TRUE(FLDattribute(c, id, FLDopGet, nullptr, r)) << id;
        return r.type() == fftBool ? int32_t(r.getBool()) : r.getLong();
    }
    static std::string readText(fldcombo* c, int id)
    {
        fldval r;
        EXPECT_TRUE(FLDattribute(c, id, FLDopGet, nullptr, r)) << id;
        str255 t;
        r.getChar(t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    }

    fldtest::RecWindow* window = nullptr;
    fldtest::DropDownLines popup;
    std::vector<FLDpopupLine>& lines = popup.lines;
    int32_t& choose = popup.choose;
    int& opened = popup.opened;
    std::function<void()>& whileOpen = popup.whileOpen;
};

TEST_F(Combos, UpAndDownStepThroughTheLinesShowingAndReportingEachChange)
{
    fldcombo* c = make({"red", "green", "blue"}, 1);
    focus(c);
    key(c, VCHup);  // on line 1: nothing
    key(c, VCHdown);
    EXPECT_EQ(c->entryText(), "green");
    key(c, VCHdown);
    key(c, VCHdown);      // on the last line: nothing
    key(c, VCHup, true);  // Alt+Up does nothing
    EXPECT_EQ(current(c), 3);
    EXPECT_EQ(c->entryText(), "blue");
    EXPECT_EQ(clickLines(), (std::vector<int32_t>{2, 3}));
    // With no current line Up does nothing and Down takes line 1.
    c->getList()->setCurRow(0);
    key(c, VCHup);
    EXPECT_EQ(current(c), 0);
    key(c, VCHdown);
    EXPECT_EQ(current(c), 1);
    EXPECT_EQ(clickLines().back(), 1);
    EXPECT_EQ(opened, 0);
    // A disabled box takes no keys.
    c->stateFlags |= FLDsDisabled;
    key(c, VCHdown);
    EXPECT_EQ(current(c), 1);
    delete c;
}

TEST_F(Combos, TheDropDownOpensOnTheLineTheTypedTextPicks)
{
    struct Case {
        const char* typed;
        int32_t line;
        const char* shown;
    } cases[] = {
        {"gr", 2, "green"},        // the first line that begins with it
        {"GREY", 4, "grey"},       // the whole text wins over an earlier line beginning with it; case ignored
        {"b", 5, "blue"},
        {"purple", 0, "purple"},   // no line: none current, the text stays
    };
    for (const Case& k : cases) {
        fldcombo* c = make({"red", "green", "greyish", "grey", "blue"}, 1);
        focus(c);
        key(c, VCHbackspace);  // the whole text is selected: it goes
        type(c, k.typed);
        EXPECT_EQ(current(c), 0) << "typing leaves no line current";
        choose = 0;
        opened = 0;
        key(c, VCHdown, true);  // Alt+Down opens it
        ASSERT_EQ(opened, 1) << k.typed;
        EXPECT_EQ(checkedLine(), k.line) << k.typed;
        EXPECT_EQ(current(c), k.line) << k.typed;
        EXPECT_EQ(c->entryText(), k.shown) << k.typed;
        EXPECT_FALSE(c->dropped);
        seen.clear();
        delete c;
    }
}

TEST_F(Combos, AChoiceIsShownAndReportedAndEscapePutsTheOpeningLineBackAndStillReportsIt)
{
    fldcombo* c = make({"red", "green", "blue"}, 2);
    focus(c);
    choose = 3;
    press(c);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(checkedLine(), 2);
    EXPECT_EQ(current(c), 3);
    EXPECT_EQ(c->entryText(), "blue");
    EXPECT_EQ(clickLines(), std::vector<int32_t>{3});
    // The mouse moved over line 1, then Escape: line 3 again, reported.
    choose = 0;
    whileOpen = [c] { c->getList()->setCurRow(1); };
    press(c);
    EXPECT_EQ(current(c), 3);
    EXPECT_EQ(c->entryText(), "blue");
    EXPECT_EQ(clickLines(), (std::vector<int32_t>{3, 3}));
    // Opened on no line and left after a line became current: no line, and an empty entry.
    key(c, VCHbackspace);
    type(c, "zz");
    press(c);
    EXPECT_EQ(current(c), 0);
    EXPECT_EQ(c->entryText(), "");
    EXPECT_EQ(clickLines().back(), 0);
    // A disabled box opens nothing.
    c->stateFlags |= FLDsDisabled;
    press(c);
    EXPECT_EQ(opened, 3);
    delete c;
}

TEST_F(Combos, LosingTheFocusWhileOpenPutsTheLineBackWithoutAReport)
{
    fldcombo* c = make({"red", "green", "blue"}, 1);
    fldbasic* other = addField(window, 2, qrect{10, 100, 129, 121});
    focus(c);
    choose = 3;  // what the popup would have answered had it not been closed
    whileOpen = [&] {
        c->getList()->setCurRow(2);
        FLDsetFocusField(other);
        settle();
    };
    press(c);
    EXPECT_FALSE(c->dropped);
    EXPECT_EQ(current(c), 1);
    EXPECT_EQ(c->entryText(), "red");
    EXPECT_TRUE(clickLines().empty());
    delete c;
}

TEST_F(Combos, OnlyOneDropDownIsOpenInTheWholeProgram)
{
    fldcombo* first = make({"red", "green"}, 1);
    fldcombo* second = make({"small", "large"}, 1, 60);
    bool sawDropped = false;
    whileOpen = [&] {
        whileOpen = nullptr;
        sawDropped = COMBOanyDropped() && first->dropped;
        press(second);  // ignored while the first one's list is open
    };
    press(first);
    EXPECT_TRUE(sawDropped);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(COMBOanyDropped());
    press(second);  // once it closed, another opens
    EXPECT_EQ(opened, 2);
    delete second;
    delete first;
}

TEST_F(Combos, FixedContentsAreLinesBetweenCarriageReturns)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\rb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"", {}},
    };
    for (const Case& k : cases) {
        fldcombobound* c = make({"old"}, 1);
        ASSERT_TRUE(assignText(c, COMBOpropFixed, k.text));
        std::vector<std::string> got;
        for (int32_t n = 1; n <= c->lineCount(); ++n)
            got.push_back(c->lineText(n, false));
        EXPECT_EQ(got, k.lines) << k.text;
        EXPECT_EQ(readText(c, COMBOpropFixed), k.text);
        delete c;
    }
}

TEST_F(Combos, PropertiesOfLinesShownHeightContentsAndDropped)
{
    fldcombo* c = make({"red", "green"}, 1);
    for (auto [given, shown] : {std::pair{0, 5}, std::pair{51, 5}, std::pair{1, 1}, std::pair{50, 50}}) {
        EXPECT_TRUE(assignNumber(c, COMBOpropLines, given));
        EXPECT_EQ(readNumber(c, COMBOpropLines), shown) << given;
    }
    // -3: three text lines high, with the entry's insets and the window's frame.
    qrect before, outer, client;
    FLDgetRectInParent(c, before);
    WNDgetWindowRect(FLDgetHwnd(c), &outer);
    WNDgetClientRect(FLDgetHwnd(c), &client);
    const int32_t frame = (outer.bottom - outer.top) - (client.bottom - client.top);
    qfnt font = FLDfontOf(c);
    EXPECT_TRUE(assignNumber(c, COMBOpropHeight, -3));
    qrect after;
    FLDgetRectInParent(c, after);
    EXPECT_EQ(after.bottom - after.top + 1, 3 * GDIfontHeight(&font) + 2 * COMBOentryInset + frame);
    EXPECT_EQ(after.top, before.top);
    EXPECT_TRUE(assignNumber(c, COMBOpropHeight, 2));  // below the smallest: 4
    FLDgetRectInParent(c, after);
    EXPECT_EQ(after.bottom - after.top + 1, FLDsmallestSize);
    EXPECT_EQ(readText(c, COMBOpropContents), "red");
    EXPECT_TRUE(assignText(c, COMBOpropContents, "anything"));
    EXPECT_EQ(c->entryText(), "anything");
    EXPECT_EQ(readNumber(c, COMBOpropDropped), int32_t(fvbNo));
    EXPECT_EQ(readNumber(c, COMBOpropFixedZero2), 0);
    fldval can;
    ASSERT_TRUE(FLDattribute(c, COMBOpropDropped, FLDopCanAssign, nullptr, can));
    EXPECT_EQ(can.getBool(), fvbNo);
    delete c;
}

TEST_F(Combos, EditCommandsWorkOnTheEntryAndATextChangeLeavesNoLineCurrent)
{
    fldcombo* c = make({"red", "green"}, 2);
    focus(c);
    constexpr uintptr_t editKind = 2;
    constexpr intptr_t cut = 2, selectAll = 6;
    c->eventProc(FLDgetHwnd(c), FLDmEditCommand, editKind, selectAll, 0);
    EXPECT_EQ(current(c), 2) << "selecting changes no text";
    c->eventProc(FLDgetHwnd(c), FLDmEditCommand, editKind, cut, 0);
    EXPECT_EQ(c->entryText(), "");
    EXPECT_EQ(current(c), 0);
    delete c;
}

TEST_F(Combos, TheWindowsDataEntryModeEnablesTheBoxAndItsEntryAndClosesAnOpenList)
{
    fldcombobound* c = make({"red", "green"}, 1);
    int32_t mode = 0;
    FLDservices s = FLDserviceTable();
    s.windowEntryState = [&mode](fldbasic*, bool& gate) {
        gate = false;
        return mode;
    };
    FLDsetServices(s);
    for (auto [given, disabled] : {std::pair{0, true}, std::pair{1, false}, std::pair{2, true}, std::pair{1, false}}) {
        mode = given;
        c->updateState();
        EXPECT_EQ(FLDisDisabled(c), disabled) << given;
        EXPECT_EQ(FLDisDisabled(c->entry), disabled) << given;
    }
    // A change of state while the list is open closes it with its current line, reported.
    focus(c);
    whileOpen = [&] {
        c->getList()->setCurRow(2);
        c->updateState();
    };
    press(c);
    EXPECT_FALSE(c->dropped);
    EXPECT_EQ(current(c), 2);
    EXPECT_EQ(c->entryText(), "green");
    EXPECT_EQ(clickLines(), std::vector<int32_t>{2});
    delete c;
}

TEST_F(Combos, APressInTheEntryGivesTheBoxTheFocusNotTheEntry)
{
    fldcombo* c = make({"red", "green"}, 1);
    fldbasic* other = addField(window, 2, qrect{10, 100, 129, 121});
    FLDsetFocusField(other);
    settle();
    c->entry->eventProc(FLDgetHwnd(c->entry), FLDmLeftDown, 0, os::longFromPoint(os::Point{3, 3}), 0);
    pumpMessages();
    EXPECT_EQ(FLDglobals().focus, c);
    EXPECT_EQ(opened, 0) << "the press in the entry opens no list";
    c->entry->eventProc(FLDgetHwnd(c->entry), FLDmLeftUp, 0, os::longFromPoint(os::Point{3, 3}), 0);
    delete c;
}

TEST_F(Combos, AQueuedClickNamingALineChoosesItAsTheDropDownWould)
{
    fldcombo* c = make({"red", "green", "blue"}, 1);
    EVsendFieldEvent(112, c, nullptr, nullptr, FLDgetHwnd(c), true, nullptr, 0, false, 2);
    EXPECT_EQ(current(c), 2);
    EXPECT_EQ(c->entryText(), "green");
    EXPECT_EQ(clickLines(), std::vector<int32_t>{2});
    EXPECT_FALSE(c->dropped);
    EXPECT_EQ(opened, 0);
    delete c;
}

// Both fields that drop a list down answer the queued clicks, the disabling while open and server
// mode alike; what differs is whether a cancelled drop-down still reports its line.
TEST_F(Combos, DropListsAndCombosAnswerQueuedClicksDisablingAndServerModeAlike)
{
    struct Field {
        const char* name;
        std::function<fldbasic*()> make;
        bool cancelReports;
    } kinds[] = {
        {"combo", [&] { return static_cast<fldbasic*>(make({"red", "green", "blue"}, 1)); }, true},
        {"drop list",
         [&] {
             FLDCREATE rec;
             rec.initFromParent(window, nullptr);
             rec.number = 1;
             rec.rect = qrect{10, 10, 129, 31};
             auto* d = new flddlistbound(&rec);
             d->updateFlags |= FLDuClassField;
             d->setDefaults();
             d->createWindow(rec);
             d->setFixedContents("red\rgreen\rblue");
             return static_cast<fldbasic*>(d);
         },
         false},
    };
    const bool wasServer = APPswitchState().serverMode;
    for (const Field& k : kinds) {
        SCOPED_TRACE(k.name);
        fldbasic* f = k.make();
        auto* owner = dynamic_cast<flddropowner*>(f);
        ASSERT_NE(owner, nullptr);
        const auto line = [&] { return owner->dropList()->curRow(); };
        const auto queued = [&](int code, int32_t value) {
            seen.clear();
            EVsendFieldEvent(code, f, nullptr, nullptr, FLDgetHwnd(f), true, nullptr, 0, false, value);
        };
        // A queued click opens the drop-down, which reports its own choice once.
        opened = 0;
        choose = 3;
        queued(FLDevQueuedClick, 0);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(line(), 3);
        EXPECT_EQ(clickLines(), std::vector<int32_t>{3});
        EXPECT_FALSE(owner->dropped);
        EXPECT_EQ(DROPopenPopup(), nullptr);
        // A queued click naming a line takes it without opening; a line the list lacks does nothing.
        queued(DROPevQueuedClickWithLine, 2);
        EXPECT_EQ(line(), 2);
        EXPECT_EQ(clickLines(), std::vector<int32_t>{2});
        queued(DROPevQueuedClickWithLine, 9);
        EXPECT_EQ(line(), 2);
        EXPECT_TRUE(clickLines().empty());
        EXPECT_EQ(opened, 1);
        // Disabled while open: it closes cancelled, the opening line back.
        whileOpen = [&] {
            owner->dropList()->setCurRow(1);
            EVsendFieldEvent(FLDevDisabled, f, nullptr, nullptr, FLDgetHwnd(f), true, nullptr, 0, false, 0);
        };
        queued(FLDevQueuedClick, 0);
        whileOpen = nullptr;
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(line(), 2);
        EXPECT_EQ(clickLines(), k.cancelReports ? std::vector<int32_t>{2} : std::vector<int32_t>{});
        EXPECT_FALSE(owner->dropped);
        // A disabled field opens nothing and takes no line.
        f->stateFlags |= FLDsDisabled;
        queued(FLDevQueuedClick, 0);
        queued(DROPevQueuedClickWithLine, 1);
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(line(), 2);
        f->stateFlags &= ~FLDsDisabled;
        // In server mode it opens as anywhere else.
        APPswitchState().serverMode = true;
        choose = 1;
        owner->dropDown(true);
        APPswitchState().serverMode = wasServer;
        EXPECT_EQ(opened, 3);
        EXPECT_EQ(line(), 1);
        delete f;
    }
}

TEST_F(Combos, TheEntryShowsItsVariableAndWritesTheChosenOrTypedTextBackWhenLeft)
{
    const FVALREF colour(REFkindHash, textHash);
    auto put = [&](const char* t) {
        fldval v;
        v.setCharData(STRtagOs, t, int32_t(std::strlen(t)), 0);
        DMputFieldVal(colour, v);
    };
    auto held = [&] {
        fldval v;
        DMgetFieldVal(colour, 0, 0, v);
        str255 t;
        v.getChar(t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    };
    put("green");
    fldcombobound* c = make({"red", "green", "blue"}, 0);
    c->setDataRef(colour);
    EXPECT_EQ(c->entryText(), "green");
    EXPECT_EQ(readText(c, COMBOpropContents), "green");
    focus(c);
    auto leave = [&] {
        fldevent left(FLDevForward, c, nullptr, nullptr, 0, false, 0, nullptr);
        left.forwardedCode = FLDevTab;
        qevent* out = nullptr;
        c->sendEventToOwner(left, out);
        return out;
    };
    key(c, VCHdown);  // no line is current: Down takes line 1
    EXPECT_EQ(c->entryText(), "red");
    EXPECT_EQ(held(), "green") << "nothing is written before the field is left";
    EXPECT_EQ(leave(), nullptr);
    EXPECT_EQ(held(), "red");
    focus(c);
    key(c, VCHbackspace);
    type(c, "teal");
    EXPECT_EQ(leave(), nullptr);
    EXPECT_EQ(held(), "teal");
    // A box bound to nothing writes nothing.
    c->setDataRef(FVALREF{});
    focus(c);
    key(c, VCHdown);
    leave();
    EXPECT_EQ(held(), "teal");
    delete c;
}

// The box is left for a click on another field: the event that forwards the leaving names that
// field, yet the entry writes its typed text back all the same.
TEST_F(Combos, TheTypedTextIsWrittenBackWhenAClickElsewhereLeavesTheBox)
{
    const FVALREF town(REFkindHash, textHash);
    fldval v;
    v.setCharData(STRtagOs, "", 0, 0);
    DMputFieldVal(town, v);
    fldcombobound* c = make({"Airport", "Station"}, 0);
    fldtest::RecField* other = addField(window, 2, qrect{10, 60, 109, 79});
    c->setDataRef(town);
    focus(c);
    type(c, "Pier");
    fldevent left(FLDevForward, other, nullptr, nullptr, 0, false, 0, nullptr);
    left.forwardedCode = FLDevQueuedClick;
    qevent* out = nullptr;
    c->sendEventToOwner(left, out);
    EXPECT_EQ(out, nullptr);
    fldval held;
    DMgetFieldVal(town, 0, 0, held);
    str255 t;
    held.getChar(t);
    EXPECT_EQ(std::string(t.cstring(STRtagOs), size_t(t.length())), "Pier");
    delete c;
}

// Under the never-shown frame of server mode no field is hot: the box that is the focus field
// takes the typed keys as its entry would; outside server mode a box that is not hot takes none.
TEST_F(Combos, InServerModeTheFocusBoxTakesTheKeysThoughNoFieldIsHot)
{
    fldcombobound* c = make({"Airport", "Station"}, 0);
    const bool wasServer = APPswitchState().serverMode;
    for (bool server : {false, true}) {
        SCOPED_TRACE(server);
        APPswitchState().serverMode = server;
        focus(c);
        FLDsetHotField(nullptr);
        c->setEntryText("");
        type(c, "Gare");
        EXPECT_EQ(c->entryText(), server ? "Gare" : "");
    }
    APPswitchState().serverMode = wasServer;
    delete c;
}


// The combo box's tooltip shows over its entry too: asked there, the box answers in the entry's
// own coordinates, over the whole box.
TEST_F(Combos, TheEntryShowsTheBoxsTooltipOverTheWholeBox)
{
    fldcombo* c = make({"red", "green"}, 1);
    ASSERT_TRUE(FLDsetTooltipCalc(c, RECREF{}, "Colour [1+1]"));
    ASSERT_NE(c->entry, nullptr);
    FLDtipRequest r;
    r.x = 3;
    r.y = 3;
    c->entry->eventProc(FLDgetHwnd(c->entry), FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&r), 0);
    ASSERT_TRUE(r.ready);
    EXPECT_EQ(r.text, "Colour 2");
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, 3);
    // The box's client area, seen from the entry.
    qrect box;
    WNDgetClientRect(FLDgetHwnd(c), &box);
    qpoint at{box.left, box.top};
    WNDmapWindowPoint(FLDgetHwnd(c), FLDgetHwnd(c->entry), &at);
    EXPECT_EQ(r.left, at.x);
    EXPECT_EQ(r.top, at.y);
    EXPECT_EQ(r.right - r.left, box.right - box.left);
    EXPECT_EQ(r.bottom - r.top, box.bottom - box.top);
    EXPECT_LE(r.left, 0);
}

}  // namespace
