// The program's own dialog windows on the headless display: fields built from dialog templates,
// the work-area rules, the message box family and error texts, the working message and the two
// modal windows (the prompt and the message window with its check box), answered with keys and
// clicks posted into their modal loops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <thread>
#include <vector>

#include "core/config.h"
#include "core/dialogsource.h"
#include "core/file.h"
#include "core/dialogtemplate.h"
#include "core/errors.h"
#include "core/threadrec.h"
#include "core/locale.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/buttons.h"
#include "fields/droplist.h"
#include "fields/entry.h"
#include "fields/fieldevent.h"
#include "fields/multiline.h"
#include "fields/tests/fixture.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/display.h"
#include "os/input.h"
#include "os/message.h"
#include "platform/msgbox.h"
#include "platform/wndcomponents.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/animdialog.h"
#include "windows/dialogfields.h"
#include "windows/libpassword.h"
#include "windows/messageboxes.h"
#include "windows/prompt.h"
#include "windows/resourcebitmap.h"
#include "windows/serversettings.h"
#include "windows/standins.h"
#include "windows/wincatalogues.h"
#include "windows/working.h"

namespace {

std::string osText(const strxxx& s)
{
    str255 copy(s);
    return std::string(copy.cstring(STRtagOs), size_t(copy.length()));
}

std::string fieldText(fldbasic* f)
{
    str255 t;
    return f && FLDgetText(f, t) ? osText(t) : std::string("<none>");
}

std::string word(int n)
{
    str255 w;
    LOCgetItem(n, w, STRtagOs, false);
    return osText(w);
}

std::string loaded(int n)
{
    str255 t;
    RESloadString(n, t);
    return osText(t);
}

// A window of the program's own on the headless display, with a fake clock for the working
// message's ticks.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        savedCore = SVCserviceTable();
        fldtest::startDisplay();
        TIMEsetClock([this] { return now; });
    }
    void TearDown() override
    {
        PRGclose();
        MSGsetAnswerer({});
        MSGsetSuppressed(false);
        MISCsetInteractive(-1);
        XWNDcloseAll();
        XWNDfreePending();
        TIMEsetClock({});
        fldtest::stopDisplay();
        SVCsetServices(savedCore);
        DMstop();
        CTXdeleteMain();
    }
    void advanceTicks(uint64_t ticks) { now += ticks * 1000 / 60 + 1; }

    // A window built from a template given in its text form.
    fldDialogWindow* build(const std::string& source, int& made)
    {
        std::vector<RESdialogSource> dialogs;
        std::vector<std::string> errors;
        EXPECT_TRUE(RESparseDialogs(source, "test", dialogs, errors)) << (errors.empty() ? "" : errors[0]);
        bytes = RESbuildDialog(dialogs.at(0));
        FLDCREATE rec;
        rec.kind = FLDkindWindow;
        auto* root = new fldDialogWindow(&rec);
        root->setDefaults();
        qrect r{10, 10, 409, 309};
        object = XWNDcreateAt(new xwnd, root, &r, 0x100, 0);
        RESreader reader;
        EXPECT_TRUE(RESopenMemory(reader, bytes.data(), bytes.size(), 0, 0, 0));
        made = WNDbuildFieldsFromTemplate(reader, root);
        RESclose(reader);
        return root;
    }

    SVCservices savedCore;
    uint64_t now = 5000000;
    std::vector<uint8_t> bytes;
    xwnd* object = nullptr;
};

// ---- the template builder

// Check boxes, radio buttons and single-line entries of a template are the field layer's own
// boxes and entries: style bit 29 greys them when disabled, bit 24 flags the start of a radio
// group, an entry's item text is its text, on one line or several. Radio buttons keep their
// template order, so checking a later radio of a group clears the earlier one and leaves the next
// group alone.
TEST_F(Dialogs, TemplateBoxesAndEntriesAreRealBoxesAndEntries)
{
    int made = 0;
    fldDialogWindow* root = build(R"(dialog 1 style=0x80C00040 rect=0,0,200,160 font=8,"Sans" title="T"
item tqfCheck id=1 style=0x50010000 rect=10,10,100,14 title="Plain box"
item tqfCheck id=2 style=0x70010000 rect=10,26,100,14 title="Grey box"
item tqfRadio id=3 style=0x51010000 rect=10,42,100,14 title="First"
item tqfRadio id=4 style=0x70010000 rect=10,58,100,14 title="Second"
item tqfRadio id=5 style=0x51010000 rect=10,74,100,14 title="Next group"
item tqfEdit id=6 style=0x50010000 rect=10,90,100,14 title="start"
item tqfEditMul id=7 style=0x50010000 rect=10,106,100,30 title="lines"
end
)",
                                  made);
    EXPECT_EQ(made, 7);
    struct Case {
        int32_t number;
        int32_t kind;
        bool grey, groupStart;
    };
    const Case cases[] = {{1, FLDkindCheckBox, false, false}, {2, FLDkindCheckBox, true, false},
                          {3, FLDkindRadio, false, true},     {4, FLDkindRadio, true, false},
                          {5, FLDkindRadio, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        auto* box = dynamic_cast<fldcheck*>(WNDfieldByNumber(root, c.number));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->kind, c.kind);
        EXPECT_EQ(box->style, PUSHstyleNone);  // no face: the box is drawn
        EXPECT_EQ(bool(box->pushFlags & fldpush::greyWhenDisabled), c.grey);
        EXPECT_EQ(bool(box->settingFlags & FLDtStartsGroup), c.groupStart);
    }

    auto* entry = dynamic_cast<flded*>(WNDfieldByNumber(root, 6));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, FLDkindEntry);
    EXPECT_EQ(entry->str(), "start");
    auto* lines = dynamic_cast<fldedmul*>(WNDfieldByNumber(root, 7));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->kind, FLDkindMultiLine);
    EXPECT_EQ(lines->str(), "lines");

    fldradio* first = FLDasRadio(WNDfieldByNumber(root, 3));
    fldradio* second = FLDasRadio(WNDfieldByNumber(root, 4));
    fldradio* next = FLDasRadio(WNDfieldByNumber(root, 5));
    ASSERT_TRUE(first && second && next);
    EXPECT_EQ(first->nextSibling, second);
    EXPECT_EQ(second->nextSibling, next);
    EXPECT_TRUE(RADIOsameGroup(first, second));
    EXPECT_FALSE(RADIOsameGroup(second, next));
    next->setTicked(true);
    first->setTicked(true);
    second->setTicked(true);
    EXPECT_FALSE(first->isTicked());
    EXPECT_TRUE(second->isTicked());
    EXPECT_TRUE(next->isTicked());
    EXPECT_EQ(first->indexInGroup(), 0);
    EXPECT_EQ(second->indexInGroup(), 1);
}

// Every field of a template is linked in template order, at the top and inside each group box,
// and the window's focus starts on the first field able to take it: a static text takes none,
// or it would come to the front over the fields a window makes in its place.
TEST_F(Dialogs, TemplateFieldsRunInTemplateOrderAndStaticTextsTakeNoFocus)
{
    int made = 0;
    fldDialogWindow* root = build(R"(dialog 1 style=0x80C00040 rect=0,0,200,160 font=8,"Sans" title="T"
item tqfStatic id=1 style=0x50000000 rect=0,0,100,100
item tqfStatic id=2 style=0x50000000 rect=0,100,100,10 title="label"
item tqfGroupBox id=10 style=0x50000000 rect=10,10,180,70 title="Options"
item tqfCheck id=11 style=0x50010000 rect=20,20,60,10 title="a"
item tqfEdit id=12 style=0x50010000 rect=20,32,60,12
item tqfStatic id=13 style=0x50000000 rect=20,46,60,10 title="b"
item tqfEndGroupBox id=14 style=0x50000000 rect=0,0,1,1
item tqfEdit id=3 style=0x50010000 rect=10,120,100,12
item tqfGroupBox id=20 style=0x50000000 rect=10,10,80,40 title="Second"
item tqfCheck id=21 style=0x50010000 rect=20,20,40,8 title="c"
item tqfEndGroupBox id=22 style=0x50000000 rect=0,0,1,1
item tqfPush id=254 style=0x50010000 rect=130,140,50,14
end
)",
                                  made);
    EXPECT_EQ(made, 10);
    const auto numbers = [](fldbasic* parent) {
        std::vector<int32_t> list;
        for (fldbasic* f = parent->firstChild; f; f = f->nextSibling)
            list.push_back(f->number);
        return list;
    };
    EXPECT_EQ(numbers(root), (std::vector<int32_t>{1, 2, 10, 3, 20, 254}));
    EXPECT_EQ(numbers(WNDfieldByNumber(root, 10)), (std::vector<int32_t>{11, 12, 13}));
    EXPECT_EQ(numbers(WNDfieldByNumber(root, 20)), (std::vector<int32_t>{21}));
    for (int32_t n : {1, 2, 13}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(WNDfieldByNumber(root, n)->windowFlags & FLDwNoFocus);
    }
    EXPECT_FALSE(WNDfieldByNumber(root, 3)->windowFlags & FLDwNoFocus);
    EXPECT_EQ(object->focusField, WNDfieldByNumber(root, 11));
}

// Bits 8 to 11 of an item's style: without bit 15 how the field follows its window's edges, with
// it the text option instead (the field then does not float).
TEST_F(Dialogs, TemplateStyleBitsEightToElevenFloatTheFieldOrGiveItsTextOption)
{
    int made = 0;
    fldDialogWindow* root = build(R"(dialog 1 style=0x80C00040 rect=0,0,200,100 font=8,"Sans" title="T"
item tqfStatic id=1 style=0x50000300 rect=10,10,50,10 title="Moves"
item tqfStatic id=2 style=0x50000200 rect=10,30,50,10 title="Stretches"
item tqfStatic id=3 style=0x50008200 rect=10,50,50,10 title="Option"
item tqfStatic id=4 style=0x50000000 rect=10,70,50,10 title="Stays"
end
)",
                                  made);
    ASSERT_EQ(made, 4);
    struct Case {
        int32_t number;
        uint32_t floating, textOption;
    };
    for (const Case& c : {Case{1, 3, 0}, Case{2, 2, 0}, Case{3, 0, 32}, Case{4, 0, 0}}) {
        SCOPED_TRACE(c.number);
        fldbasic* f = WNDfieldByNumber(root, c.number);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(WNDgetFloat(f->fieldWindow), c.floating);
        EXPECT_EQ(f->textSpec.property, c.textOption);
    }
}

// An entry a window makes in the place of a template's item keeps the item's edge and caption;
// one made over an item without an edge has none.
TEST_F(Dialogs, AnEntryMadeInAStandInsPlaceKeepsItsEdge)
{
    int made = 0;
    fldDialogWindow* root = build(R"(dialog 1 style=0x80C00040 rect=0,0,200,100 font=8,"Sans" title="T"
item tqfEdit id=1 style=0x50010000 rect=10,10,100,14 title="typed"
item tqfStatic id=2 style=0x50000000 rect=10,30,100,14 title="shown"
end
)",
                                  made);
    ASSERT_EQ(made, 2);
    struct Case {
        int32_t number;
        int16_t edge;
        const char* text;
    };
    for (const Case& c : {Case{1, 32, "typed"}, Case{2, 0, "shown"}}) {
        SCOPED_TRACE(c.number);
        fldbasic* standIn = WNDfieldByNumber(root, c.number);
        auto* entry = WNDreplaceStandIn<flded>(root, c.number);
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(static_cast<fldbasic*>(entry), standIn);
        EXPECT_EQ(WNDfieldByNumber(root, c.number), entry);
        WNDborderStruct edge;
        WNDgetBorderSpec(entry->fieldWindow, &edge);
        EXPECT_EQ(edge.kind, c.edge);
        EXPECT_EQ(entry->str(), c.text);
    }
}

TEST_F(Dialogs, TemplateItemsBecomeFieldsWithTheirCaptionsGroupsAndButtonRoles)
{
    int made = 0;
    fldDialogWindow* root = build(R"(dialog 1 style=0x80C00040 rect=0,0,200,120 font=8,"Sans" title="T"
item tqfPush id=254 style=0x50010000 rect=10,90,50,14
item tqfPush id=255 style=0x50010000 rect=70,90,50,14
item tqfPush id=253 style=0x50010000 rect=130,90,50,14 title="Apply"
item tqfGroupBox id=20 style=0x50000000 rect=10,10,180,70 title="Options"
item tqfCheck id=21 style=0x50010000 rect=20,20,60,10 title="short~Long caption"
item #128 id=22 style=0x50010000 rect=20,30,60,10 title="ordinal"
item tqfNothing id=23 style=0x50010000 rect=20,40,60,10 title="unknown"
item tqfStatic id=24 style=0x50000000 rect=20,50,60,10 title="inside"
item tqfEndGroupBox id=25 style=0x50000000 rect=0,0,1,1
item tqfStatic id=26 style=0x50000000 rect=10,80,60,8 title="outside"
item tqfGroupBox id=30 style=0x50000000 rect=10,10,80,40 title="First"
item tqfGroupBox id=31 style=0x50000000 rect=100,10,80,40 title="Second"
item tqfStatic id=32 style=0x50000000 rect=110,20,40,8 title="in second"
end
)",
                                 made);
    // The ordinal, the unknown class and the end of the group make nothing; the rest is built.
    EXPECT_EQ(made, 10);
    EXPECT_EQ(WNDfieldByNumber(root, 22), nullptr);
    EXPECT_EQ(WNDfieldByNumber(root, 23), nullptr);

    fldbasic* ok = WNDfieldByNumber(root, 254);
    fldbasic* cancel = WNDfieldByNumber(root, 255);
    fldbasic* apply = WNDfieldByNumber(root, 253);
    ASSERT_TRUE(ok && cancel && apply);
    EXPECT_EQ(fieldText(ok), word(WNDwordOk));
    EXPECT_EQ(ok->buttonType, 1);
    EXPECT_EQ(fieldText(cancel), word(WNDwordCancel));
    EXPECT_EQ(cancel->buttonType, 2);
    EXPECT_EQ(fieldText(apply), "Apply");
    EXPECT_EQ(apply->buttonType, 0);

    fldbasic* group = WNDfieldByNumber(root, 20);
    fldbasic* check = WNDfieldByNumber(root, 21);
    ASSERT_TRUE(group && check);
    EXPECT_EQ(check->parent, group);
    EXPECT_EQ(WNDfieldByNumber(root, 24)->parent, group);
    EXPECT_EQ(WNDfieldByNumber(root, 26)->parent, root);
    // "short~caption": the caption shows, the short text is kept beside it.
    EXPECT_EQ(fieldText(check), "Long caption");
    EXPECT_EQ(WNDsecondTextOf(check), "short");
    EXPECT_EQ(WNDsecondTextOf(WNDfieldByNumber(root, 24)), "");
    // A second group box without an end lies inside the first and replaces it as the current group.
    EXPECT_EQ(WNDfieldByNumber(root, 31)->parent, WNDfieldByNumber(root, 30));
    EXPECT_EQ(WNDfieldByNumber(root, 32)->parent, WNDfieldByNumber(root, 31));
}

TEST_F(Dialogs, BorderStylesOfTheStyleWord)
{
    struct Case {
        uint32_t style;
        int code;
        int border;
    };
    const Case cases[] = {
        {0x50000001, WNDcodeStatic, 1},     {0x50000005, WNDcodeStatic, 5},   {0x5000000C, WNDcodeStatic, 12},
        {0x5000000D, WNDcodeStatic, 0},     {0x50000021, WNDcodeStatic, 33},  {0x50000024, WNDcodeStatic, 0},
        {0x500000FF, WNDcodeStatic, 255},   {0x50000003, WNDcodePushButton, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WNDborderStyleOf(c.style, c.code), c.border) << std::hex << c.style;
}

TEST_F(Dialogs, WindowsAreCentredOnlyWhenSmallerAndKeptOnTheWorkArea)
{
    const qrect area{0, 0, 800, 600};
    // Smaller in both directions: centred (inclusive coordinates).
    qrect centred = WNDcentredRect(qrect{0, 0, 199, 99}, area);
    EXPECT_EQ(centred.left, 300);
    EXPECT_EQ(centred.top, 250);
    EXPECT_EQ(centred.right - centred.left, 199);
    // Wider or higher than the work area: left where it is.
    for (const qrect& big : {qrect{5, 7, 904, 106}, qrect{5, 7, 104, 706}}) {
        qrect r = WNDcentredRect(big, area);
        EXPECT_EQ(r.left, big.left);
        EXPECT_EQ(r.top, big.top);
    }
    // A window partly outside the work area goes to its top-left corner with its size.
    const qrect work = WNDworkArea();
    qrect outside{work.right - 50, work.bottom - 50, work.right + 150, work.bottom + 50};
    WNDkeepOnWorkArea(outside);
    EXPECT_EQ(outside.left, work.left);
    EXPECT_EQ(outside.top, work.top);
    EXPECT_EQ(outside.right - outside.left, 200);
    EXPECT_EQ(outside.bottom - outside.top, 100);
}

TEST_F(Dialogs, FollowingTheWorkAreaMovesOrStretchesAndNeverStoresASizeBelowOne)
{
    int32_t w = 100, h = 50;
    // Both horizontal bits move, one stretches; the vertical pair likewise.
    qrect moved = WNDfollowRect(qrect{10, 10, 110, 60}, 0x3, 30, 20, w, h);
    EXPECT_EQ(moved.left, 40);
    EXPECT_EQ(moved.right, 140);
    EXPECT_EQ(moved.top, 10);
    w = 100, h = 50;
    qrect stretched = WNDfollowRect(qrect{10, 10, 110, 60}, 0x1 | 0x4, 30, 20, w, h);
    EXPECT_EQ(stretched.left, 10);
    EXPECT_EQ(stretched.right, 140);
    EXPECT_EQ(stretched.bottom, 80);
    // A shrinking work area that would leave no size: the move uses 20 pixels, and the stored
    // size stays 1 so that the window can grow back.
    w = 100, h = 50;
    qrect shrunk = WNDfollowRect(qrect{10, 10, 110, 60}, 0x1 | 0x4, -150, -80, w, h);
    EXPECT_EQ(shrunk.right, 30);
    EXPECT_EQ(shrunk.bottom, 30);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

TEST_F(Dialogs, IconEscapesGoInFrontOfTheText)
{
    str255 text("Hello", STRtagOs);
    WNDprependIconEscapes(text, 0x1A2B);
    EXPECT_EQ(osText(text), std::string("\x1b\x09") + "00001A2B#" + "\x1b\x03" + "00000020#Hello");
}

// ---- message boxes and error texts

TEST_F(Dialogs, ErrorTextsByNumber)
{
    ERRsetComposed(str255("composed text", STRtagOs), 5000);
    const std::string with8 = [] {
        std::string t = loaded(1499);
        size_t d = t.find('$');
        return d == std::string::npos ? t : t.replace(d, 1, "8");
    }();
    const std::string with70000 = [] {
        std::string t = loaded(1499);
        size_t d = t.find('$');
        return d == std::string::npos ? t : t.replace(d, 1, "70000");
    }();
    struct Case {
        int number;
        std::string text;
    };
    const Case cases[] = {
        {100008, with8}, {8, with8}, {100101, "composed text"}, {70000, with70000},
        {65535, loaded(65535)}, {0, ""}, {2915, loaded(2915)},
    };
    for (const Case& c : cases) {
        str255 out;
        ERRgetText(c.number, nullptr, out);
        EXPECT_EQ(osText(out), c.text) << c.number;
    }
    // A text given with a number wins unless it is empty.
    str255 given("own words", STRtagOs), none, out;
    ERRgetText(2915, &given, out);
    EXPECT_EQ(osText(out), "own words");
    ERRgetText(2915, &none, out);
    EXPECT_EQ(osText(out), loaded(2915));
}

TEST_F(Dialogs, SuppressedBoxesGoToTheTraceLogAndAnswerTheirDefault)
{
    std::vector<std::pair<std::string, std::string>> trace;
    SVCservices core = SVCserviceTable();
    core.debugger.addTraceLine = [&](const strxxx& head, const strxxx& text, bool, bool) {
        trace.emplace_back(osText(head), osText(text));
    };
    SVCsetServices(core);
    int shown = 0;
    MSGsetAnswerer([&](const MSGbox&) { return ++shown, WNDidNo; });
    MSGsetSuppressed(true);
    str255 text("Replace the file?", STRtagOs);
    EXPECT_TRUE(MSGyesNo(text, false));
    EXPECT_FALSE(MSGnoYes(text, true));
    EXPECT_FALSE(MSGok(text, false));
    EXPECT_TRUE(MSGyesNoCancelIcon(text, false));
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[0].first, loaded(MSGsuppressedText));
    EXPECT_EQ(trace[0].second, "Replace the file?");
}

TEST_F(Dialogs, BoxesTellYesNoAndCancelApartAndCarryTheirKindCaptionAndText)
{
    std::vector<MSGbox> boxes;
    int answer = WNDidYes;
    MSGsetAnswerer([&](const MSGbox& b) {
        boxes.push_back(b);
        return answer;
    });
    str255 text("Save the changes?", STRtagOs);
    EXPECT_TRUE(MSGyesNoCancelIcon(text, true));
    EXPECT_FALSE(MSGlastCancelled());
    answer = WNDidCancel;
    EXPECT_FALSE(MSGnoYesCancelIcon(text, false));
    EXPECT_TRUE(MSGlastCancelled());
    answer = WNDidNo;
    EXPECT_FALSE(MSGyesNoText(2915, false));
    EXPECT_FALSE(MSGlastCancelled());
    // An OK box answers false whatever is chosen.
    answer = WNDidYes;
    EXPECT_FALSE(MSGokIcon(text, false));
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].kind, MSGkindYesNo);
    EXPECT_TRUE(boxes[0].icon && boxes[0].beep && boxes[0].withCancel);
    EXPECT_EQ(boxes[1].kind, MSGkindNoYes);
    EXPECT_EQ(boxes[2].message, loaded(2915));
    EXPECT_EQ(boxes[3].kind, MSGkindOk);
    str255 product;
    MSGcaption(product);
    EXPECT_EQ(boxes[0].caption, osText(product));
    // The message commands' own caption replaces the product name; an empty one does not.
    boxes.clear();
    MSGshowTexts(MSGkindOk, str255("Orders", STRtagOs), text, false, false, false);
    MSGshowTexts(MSGkindOk, str255(), text, false, false, false);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Orders");
    EXPECT_EQ(boxes[1].caption, osText(product));
}

// The message commands' boxes answer the line's flag: an OK box true unless it offered Cancel
// and Cancel was pressed, a Yes/No box true for Yes only.
TEST_F(Dialogs, TheMessageCommandsBoxAnswersOkUnlessCancelled)
{
    int answer = WNDidOk;
    MSGsetAnswerer([&](const MSGbox&) { return answer; });
    str255 text("Go on?", STRtagOs);
    const struct {
        int kind, answer;
        bool withCancel, flag;
    } cases[] = {
        {MSGkindOk, WNDidOk, false, true},      {MSGkindOk, WNDidOk, true, true},
        {MSGkindOk, WNDidCancel, true, false},  {MSGkindYesNo, WNDidYes, false, true},
        {MSGkindYesNo, WNDidNo, false, false},  {MSGkindNoYes, WNDidCancel, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.answer);
        answer = c.answer;
        EXPECT_EQ(MSGshowCommandBox(c.kind, str255(), text, false, false, c.withCancel), c.flag);
    }
}

TEST_F(Dialogs, TheDataManagersQuestionsAreNoYesBoxesWithTheIcon)
{
    const auto ask = MSGdataQuestion;
    std::vector<MSGbox> boxes;
    int answer = WNDidYes;
    MSGsetAnswerer([&](const MSGbox& b) {
        boxes.push_back(b);
        return answer;
    });
    str255 text("Convert the file?", STRtagOs);
    EXPECT_TRUE(ask(text));
    answer = WNDidNo;
    EXPECT_FALSE(ask(text));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, MSGkindNoYes);
    EXPECT_TRUE(boxes[0].icon);
    EXPECT_FALSE(boxes[0].beep || boxes[0].withCancel);
    EXPECT_EQ(boxes[0].message, "Convert the file?");
    // Unattended work answers the default button, No, without asking.
    MSGsetSuppressed(true);
    answer = WNDidYes;
    EXPECT_FALSE(ask(text));
    EXPECT_EQ(boxes.size(), 2u);
}

// The kernel's OK box of an error report: a box with the icon where someone answers it; on the
// headless display nobody does, so the report keeps its own numbered line. Any other text sent
// to that box is not shown.
TEST_F(Dialogs, AnErrorReportIsAnOkBoxWithTheIconOrItsOwnLineWhereNobodyAnswers)
{
    SVCservices core = SVCserviceTable();
    core.windows.showMessage = MSGshowMessage;
    core.events.sendErrorEvent = nullptr;
    SVCsetServices(core);
    std::vector<MSGbox> boxes;
    MSGsetAnswerer([&](const MSGbox& b) {
        boxes.push_back(b);
        return WNDidOk;
    });
    str255 text("The order is locked", STRtagOs);
    EXPECT_EQ(ERRreportNoLocation(false, 1202, &text), 101202);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, MSGkindOk);
    EXPECT_TRUE(boxes[0].icon);
    EXPECT_FALSE(boxes[0].withCancel);
    EXPECT_EQ(boxes[0].message, "The order is locked");
    MSGshowMessage(str255("Not an error", STRtagOs));
    EXPECT_EQ(boxes.size(), 1u) << "only a report comes to the box";

    MSGsetAnswerer({});
    testing::internal::CaptureStderr();
    ERRreportNoLocation(false, 1202, &text);
    MSGshowMessage(str255("Not an error", STRtagOs));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zarvo: error 1202: The order is locked\n");
    EXPECT_EQ(boxes.size(), 1u);
    RTsetErrCode(0, nullptr);
}

// ---- the working message

TEST_F(Dialogs, AnimationTextsParse)
{
    struct Case {
        const char* spec;
        bool ok;
        const char* title;
        int32_t first, last, period, maximum, delay;
        int error;
    };
    const Case cases[] = {
        {"Copying/1,4", true, "Copying", 1, 4, 50, 0, 0, 0},
        {"Copying/4,1;10;100;30", true, "Copying", 4, 1, 10, 100, 30, 0},
        {"Copying/1,80", false, "Copying", 1, 80, 50, 0, 0, PRGerrIconsApart},
        {"Copying/0,4", false, "Copying", 0, 4, 50, 0, 0, PRGerrZeroIcon},
        {"A/B/1,2", true, "A/B", 1, 2, 50, 0, 0, 0},
        {"Copying", true, "Copying", 0, 0, 50, 0, 0, 0},
        {"X/1,2;0", true, "X", 1, 2, 1, 0, 0, 0},    // a last period of 0 becomes 1
        {"X/1,2;0;", true, "X", 1, 2, 0, 0, 0, 0},   // one followed by ";" stays 0
        {"X/1,2;5;-3", true, "X", 1, 2, 5, 0, 0, 0}, // a maximum below 0 is 0
        {"X/1,[2", false, "X", 1, 0, 50, 0, 0, PRGerrBracket},
        {"", false, "", 0, 0, 50, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PRGspec s;
        EXPECT_EQ(PRGparseIconSpec(c.spec, s), c.ok) << c.spec;
        EXPECT_EQ(s.title, c.title) << c.spec;
        if (c.first || c.last) {
            EXPECT_EQ(s.first, c.first) << c.spec;
            EXPECT_EQ(s.last, c.last) << c.spec;
        }
        EXPECT_EQ(s.period, c.period) << c.spec;
        EXPECT_EQ(s.maximum, c.maximum) << c.spec;
        EXPECT_EQ(s.delay, c.delay) << c.spec;
        EXPECT_EQ(s.error, c.error) << c.spec;
    }
    EXPECT_EQ(PRGiconRange(4, 1), (std::vector<uint32_t>{4, 3, 2, 1}));
    // The icon list holds 65, whatever range the default animation gives.
    EXPECT_EQ(PRGiconRange(1, 500).size(), size_t(PRGmaxIcons));
    // The range check on its own: 64 apart in either order is the most, and an error already
    // noted stays.
    struct range {
        int32_t first, last;
        int error;
    } ranges[] = {{100, 164, 0}, {164, 100, 0}, {100, 165, PRGerrIconsApart}, {0, 4, PRGerrZeroIcon}, {4, 0, PRGerrZeroIcon}};
    for (const range& r : ranges) {
        int error = 0;
        EXPECT_EQ(PRGcheckIconRange(r.first, r.last, error), r.error == 0) << r.first << "," << r.last;
        EXPECT_EQ(error, r.error) << r.first << "," << r.last;
    }
    int kept = PRGerrBracket;
    EXPECT_FALSE(PRGcheckIconRange(0, 4, kept));
    EXPECT_EQ(kept, PRGerrBracket);
}

TEST_F(Dialogs, TheWorkingMessageOpensFromItsAnimationTextAndShowsAfterItsDelay)
{
    str255 spec("Copying/4,1;10;100;30", STRtagOs), text("Copying the files", STRtagOs);
    prgwindow* w = PRGopenEx(nullptr, true, true, 0, &text, &spec, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(PRGisActive());
    EXPECT_EQ(w->iconIds, (std::vector<uint32_t>{4, 3, 2, 1}));
    EXPECT_EQ(w->period, 10);
    EXPECT_EQ(w->maximum, 100);
    EXPECT_EQ(w->title, "Copying");
    str255 title;
    XWNDgetTitle(w->windowObject, title);
    EXPECT_EQ(osText(title), "Copying");
    EXPECT_NE(PRGcancelButton(), nullptr);
    EXPECT_EQ(fieldText(PRGcancelButton()), word(WNDwordCancel));
    // Hidden for 30 ticks: text changes meanwhile are lost.
    EXPECT_FALSE(w->shown);
    PRGsetText(str255("lost", STRtagOs));
    advanceTicks(29);
    PRGanimate();
    EXPECT_FALSE(w->shown);
    advanceTicks(2);
    PRGanimate();
    EXPECT_TRUE(w->shown);
    EXPECT_TRUE(os::winIsVisible(w->windowObject->window));
    EXPECT_EQ(w->message, "Copying the files");
    // Steps stop at the maximum.
    for (int i = 0; i < 120; ++i)
        PRGupdate(0, false, true);
    EXPECT_EQ(w->progress, 100);
    EXPECT_EQ(PRGupdate(0, false, false), 0);
    PRGclose();
    EXPECT_FALSE(PRGisActive());
    EXPECT_EQ(PRGcancelButton(), nullptr);
}

// The progress bar as drawn: the filled part from the left in the fill colour, the rest in the
// background colour, inside a frame of its own.
TEST_F(Dialogs, TheProgressBarFillsFromTheLeftAsTheCountGrows)
{
    str255 spec("Copying/4,1;10;4;0", STRtagOs), text("Copying the files", STRtagOs);
    prgwindow* w = PRGopenEx(nullptr, false, false, 0, &text, &spec, nullptr);
    ASSERT_NE(w, nullptr);
    const qrect a = w->progressArea;
    ASSERT_GT(a.right - a.left, 20);
    os::Handle canvas = os::createBitmap(a.right + 10, a.bottom + 10, 32);
    auto dc = os::Dc::memory();
    dc->selectObject(canvas);
    const uint32_t fill = GDIgetRealColor(0x8000001fu), back = GDIgetRealColor(0x80000033u);
    ASSERT_NE(fill, back);
    const int32_t inner = a.right - a.left - 2, middle = (a.top + a.bottom) / 2;
    struct Case {
        int steps;
        int32_t filled;  // pixels from the inner left
    };
    for (const Case c : {Case{0, 0}, Case{1, PRGprogressFill(1, 4, inner)}, Case{3, PRGprogressFill(3, 4, inner)},
                         Case{9, inner}}) {
        SCOPED_TRACE(c.steps);
        while (w->progress < std::min(c.steps, 4))
            PRGupdate(0, false, true);
        PRGdrawProgressBar(*w, dc.get());
        EXPECT_NE(dc->getPixel(a.left, middle), fill);  // the frame
        for (int32_t x = 0; x < inner; x += std::max(1, inner / 16))
            EXPECT_EQ(dc->getPixel(a.left + 1 + x, middle), x < c.filled ? fill : back) << "at " << x;
        EXPECT_EQ(dc->getPixel(a.left + 1 + inner - 1, middle), c.filled == inner ? fill : back);
    }
    os::deleteObject(canvas);
    PRGclose();
}

TEST_F(Dialogs, ABadAnimationTextOpensWithTheDefaultAnimationAndReportsItsError)
{
    const std::vector<uint32_t> defaults = PRGdefaultAnimation();
    ASSERT_FALSE(defaults.empty());
    struct Case {
        const char* spec;
        int error;
        const char* title;
    };
    for (const Case& c : {Case{"Copying/1,80", PRGerrIconsApart, "Copying"}, Case{"Copying/0,4", PRGerrZeroIcon, "Copying"},
                          Case{"A/B/1,2", 0, "A/B"}, Case{"Copying", 0, "Copying"}}) {
        str255 spec(c.spec, STRtagOs);
        prgwindow* w = PRGopenEx(nullptr, false, false, 2915, nullptr, &spec, nullptr);
        ASSERT_NE(w, nullptr) << c.spec;
        EXPECT_EQ(PRGupdate(1, false, false), c.error) << c.spec;
        EXPECT_EQ(w->title, c.title) << c.spec;
        if (c.error || std::string(c.spec) == "Copying") {
            EXPECT_EQ(w->iconIds, defaults) << c.spec;
        }
        // Without a Cancel option there is no button for the pump to watch.
        EXPECT_EQ(PRGcancelButton(), nullptr);
    }
    // A second opening closed the one before: one window is open.
    int open = 0;
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        open += o->window && os::winIsWindow(o->window) ? 1 : 0;
    EXPECT_EQ(open, 1);
}

TEST_F(Dialogs, CountsAreAppendedAndTheCounterIsRedrawnAtMostEveryTenTicks)
{
    str255 text("Importing", STRtagOs);
    prgwindow* w = PRGopen(nullptr, false, true, 0, &text);
    ASSERT_NE(w, nullptr);
    str255 name("Customers", STRtagOs);
    PRGshowCount(3, 10, name);
    EXPECT_EQ(w->message, "Importing (Customers 3/10)");
    EXPECT_EQ(fieldText(WNDfieldByNumber(w, PRGfieldMessage)), "Importing (Customers 3/10)");
    PRGshowCount(4, 10, name);
    EXPECT_EQ(w->message, "Importing (Customers 4/10)");
    PRGshowCount(0, 0, name);
    EXPECT_EQ(w->message, "Importing");

    fldbasic* counter = WNDfieldByNumber(w, PRGfieldCounter);
    for (int i = 0; i < 100; ++i)
        PRGupdate(1, true, false);
    EXPECT_EQ(w->counter, 100);
    EXPECT_EQ(fieldText(counter), "        1");
    advanceTicks(10);
    PRGupdate(1, true, false);
    EXPECT_EQ(fieldText(counter), "        1");
    advanceTicks(1);
    PRGupdate(1, true, false);
    EXPECT_EQ(fieldText(counter), "      102");
    PRGforceUpdate();
    PRGupdate(5, false, false);
    EXPECT_EQ(fieldText(counter), "        5");
    EXPECT_EQ(PRGcounterText(0), "         ");
    EXPECT_EQ(PRGcounterText(1234567890), "234567890");
}

TEST_F(Dialogs, TheWorkingMessageBelongsToTheMainThreadAndCanOpenOffTheScreen)
{
    str255 text("Busy", STRtagOs);
    std::string offscreen = std::string("\x01\x02") + "Hidden work";
    str255 hidden(offscreen.c_str(), STRtagOs);
    prgwindow* w = PRGopen(nullptr, false, false, 0, &hidden);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->message, "Hidden work");
    qrect r;
    XWNDgetWindowRect(w->windowObject, r);
    EXPECT_EQ(r.left, -2000);
    EXPECT_EQ(r.top, -2000);

    bool active = true, opened = true;
    int update = -1;
    std::thread other([&] {
        active = PRGisActive();
        opened = PRGopen(nullptr, false, false, 0, &text) != nullptr;
        update = PRGupdate(1, false, false);
        PRGclose();
    });
    other.join();
    EXPECT_FALSE(active);
    EXPECT_FALSE(opened);
    EXPECT_EQ(update, 0);
    EXPECT_EQ(PRGwindow(), w);
}

// ---- the modal windows

// A window of the test's own that runs a step when its message comes: posted before a modal run,
// it acts from inside the run's loop, in order with the keys posted around it.
class Stepper {
public:
    Stepper()
    {
        os::ClassInfo c;
        c.name = "ZvDialogStepper";
        c.proc = [](os::Win w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
            if (m == stepMessage && instance && wp < instance->steps.size()) {
                instance->steps[wp]();
                return 0;
            }
            return os::winDefProc(w, m, wp, lp);
        };
        os::classRegister(c);
        os::CreateInfo ci;
        ci.className = "ZvDialogStepper";
        ci.style = os::ws::popup;
        win = os::winCreate(ci);
        instance = this;
    }
    ~Stepper()
    {
        instance = nullptr;
        os::winDestroy(win);
    }
    void post(std::function<void()> step)
    {
        steps.push_back(std::move(step));
        os::msgPost(win, stepMessage, steps.size() - 1, 0);
    }
    static void key(uint32_t vk) { os::msgPost(0, os::msg::keyDown, vk, 0); }
    static void chars(const std::string& s)
    {
        for (char c : s)
            os::msgPost(0, os::msg::character, uint8_t(c), 0);
    }
    // A click on a field of the modal window.
    static void click(fldbasic* f)
    {
        ASSERT_NE(f, nullptr);
        os::msgPost(f->fieldWindow, os::msg::lButtonDown, 1, 0);
        os::msgPost(f->fieldWindow, os::msg::lButtonUp, 0, 0);
    }

    static constexpr uint32_t stepMessage = 0x7F00;
    static inline Stepper* instance = nullptr;
    std::vector<std::function<void()>> steps;
    os::Win win = 0;
};

// A prompt request that receives its answer into a value, its accept flag into a byte.
std::unique_ptr<MISCpromptRequest> promptFor(const char* text, fldval* value, uint32_t flags = 0,
                                             uint8_t* accepted = nullptr)
{
    auto r = std::make_unique<MISCpromptRequest>();
    r->text = text;
    r->value = value;
    r->flags = flags;
    r->accepted = accepted;
    return r;
}

TEST_F(Dialogs, APromptShowsItsPartsAndStoresWhatWasTyped)
{
    MISCsetInteractive(1);
    Stepper stepper;
    struct Seen {
        std::string title, message, entry;
        bool iconShown = true, cancelShown = true;
    } seen;
    stepper.post([&] {
        miscpromptwindow* w = MISCpromptWindow();
        ASSERT_NE(w, nullptr);
        str255 t;
        XWNDgetTitle(w->windowObject, t);
        seen.title = osText(t);
        seen.message = fieldText(w->messageField);
        seen.entry = fieldText(w->entryField);
        seen.iconShown = os::winIsVisible(WNDfieldByNumber(w, MISCfieldIcon)->fieldWindow);
        seen.cancelShown = os::winIsVisible(WNDfieldByNumber(w, WNDitemCancelButton)->fieldWindow);
    });
    // Typing replaces the selected first value; the entry takes 20 characters at most.
    Stepper::chars("abcdefghijklmnopqrstuvwxyz");
    Stepper::key(os::vk::enter);

    fldval answer;
    answer.setChar(str255("old", STRtagOs), 0);
    uint8_t accepted = 9;
    EXPECT_EQ(MISCrunPromptWindow(promptFor("Name?//Enter the customer name/New customer/0/20", &answer, 0, &accepted)), 0);
    EXPECT_EQ(seen.title, "New customer");
    EXPECT_EQ(seen.message, "Name?\r\nEnter the customer name");
    EXPECT_EQ(seen.entry, "old");
    EXPECT_FALSE(seen.iconShown);
    EXPECT_FALSE(seen.cancelShown);
    str255 out;
    answer.getChar(out);
    EXPECT_EQ(osText(out), "abcdefghijklmnopqrst");
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(MISCpromptWindow(), nullptr);
    EXPECT_EQ(XWNDfindById(int32_t(MISCpromptWindowId)), nullptr);

    MISCpromptParts parts = MISCsplitPrompt("Name?//Enter the customer name/New customer/0/20");
    EXPECT_EQ(parts.lines, (std::vector<std::string>{"Name?", "Enter the customer name"}));
    EXPECT_EQ(parts.title, "New customer");
    EXPECT_EQ(parts.icon, 0);
    EXPECT_EQ(parts.maxLength, 20);
    EXPECT_EQ(MISCsplitPrompt("Just ask").maxLength, 100000000);
    EXPECT_EQ(MISCsplitPrompt("Ask/T/0/0").maxLength, 100000000);
}

TEST_F(Dialogs, APromptUpperCasesRefusesThroughItsCheckAndCancelsOnlyWithItsButton)
{
    MISCsetInteractive(1);
    Stepper stepper;
    std::string shownFirst;
    int checks = 0;
    bool selectedAfterRefusal = false, openAfterRefusal = false;
    stepper.post([&] { shownFirst = fieldText(MISCpromptWindow()->entryField); });
    Stepper::key(os::vk::enter);  // refused: the window stays, its text selected
    stepper.post([&] {
        selectedAfterRefusal = MISCpromptWindow() && MISCpromptWindow()->selected;
        openAfterRefusal = XWNDfindById(int32_t(MISCpromptWindowId)) != nullptr;
    });
    Stepper::chars("xy");
    Stepper::key(os::vk::enter);

    fldval answer;
    answer.setChar(str255("abc", STRtagOs), 0);
    auto request = promptFor("Code?", &answer, MISCflagUpper);
    request->validate = [&](const std::string& v) { return ++checks > 1 && !v.empty(); };
    MISCrunPromptWindow(std::move(request));
    EXPECT_EQ(shownFirst, "ABC");
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(selectedAfterRefusal);
    EXPECT_TRUE(openAfterRefusal);
    str255 out;
    answer.getChar(out);
    EXPECT_EQ(osText(out), "XY");

    // Escape without a Cancel button only beeps; with one it closes and the value stays.
    const uint32_t beeps = os::displayBeepCount();
    Stepper::key(os::vk::escape);
    Stepper::key(os::vk::enter);
    uint8_t accepted = 9;
    MISCrunPromptWindow(promptFor("Again?", &answer, 0, &accepted));
    EXPECT_EQ(os::displayBeepCount(), beeps + 1);
    EXPECT_EQ(accepted, 1);

    Stepper::chars("zz");
    Stepper::key(os::vk::escape);
    MISCrunPromptWindow(promptFor("Again?", &answer, MISCflagCancel, &accepted));
    EXPECT_EQ(accepted, 0);
    answer.getChar(out);
    EXPECT_EQ(osText(out), "XY");
}

TEST_F(Dialogs, APromptWithNobodyToAnswerClosesAsCancelAndOnlyOneRunsAtATime)
{
    MISCsetInteractive(0);
    fldval answer;
    answer.setChar(str255("kept", STRtagOs), 0);
    uint8_t accepted = 9;
    EXPECT_EQ(MISCrunPromptWindow(promptFor("Name?", &answer, 0, &accepted)), 0);
    EXPECT_EQ(accepted, 0);
    str255 out;
    answer.getChar(out);
    EXPECT_EQ(osText(out), "kept");

    MISCsetInteractive(1);
    Stepper stepper;
    int inner = -1;
    stepper.post([&] {
        inner = MISCrunPromptWindow(promptFor("Second?", nullptr));
    });
    Stepper::key(os::vk::enter);
    EXPECT_EQ(MISCrunPromptWindow(promptFor("First?", nullptr)), 0);
    EXPECT_EQ(inner, 1);
}

// A library's password prompt: a wrong password keeps it open with a beep, the clerk's password
// typed in lower case grants the clerk's level; with nobody to answer the library closes.
TEST_F(Dialogs, ALibrarysPasswordPromptGrantsThePasswordsLevelOrClosesTheLibrary)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zv-password-" + std::to_string(::getpid()) + ".lbs");
    std::filesystem::remove(file);
    auto* library = new tqappfile;
    LIBopenArgs args;
    args.create = true;
    bool converted = false;
    ASSERT_EQ(library->open(str255(file.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
    ASSERT_EQ(library->setPasswordName(0, str255("MASTER", STRtagInternal)), 0);
    ASSERT_EQ(library->setPasswordName(2, str255("CLERK", STRtagInternal)), 0);
    ASSERT_EQ(library->setPasswordLevel(2, 2), 0);
    library->internalName.set("Vault", STRtagInternal);
    LIBappendOpenLibrary(library);
    library->accessLevel = -1;
    library->passwordIndex = -1;

    MISCsetInteractive(1);
    Stepper stepper;
    int levelWhileAsking = 9;
    bool openAfterWrong = false;
    Stepper::chars("guess");
    Stepper::key(os::vk::enter);
    stepper.post([&] {
        levelWhileAsking = library->accessLevel;
        openAfterWrong = MISCpromptWindow() != nullptr;
    });
    Stepper::chars("clerk");
    Stepper::key(os::vk::enter);
    const uint32_t beeps = os::displayBeepCount();
    EXPECT_EQ(LIBPWDprompt(library), 0);
    EXPECT_TRUE(openAfterWrong);
    EXPECT_EQ(levelWhileAsking, -1);
    EXPECT_EQ(os::displayBeepCount(), beeps + 1);
    EXPECT_EQ(library->accessLevel, 2);
    EXPECT_EQ(library->passwordIndex, 2);

    MISCsetInteractive(0);
    EXPECT_EQ(LIBPWDprompt(library), 0);
    EXPECT_FALSE(APPlibIsOpen(library));
    EXPECT_EQ(LIBPWDprompt(library), 1);  // not open any more
    std::filesystem::remove(file);

    // A library without passwords: nothing typed is the master level's password.
    auto* open = new tqappfile;
    ASSERT_EQ(open->open(str255(file.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
    open->internalName.set("Open", STRtagInternal);
    LIBappendOpenLibrary(open);
    open->accessLevel = -1;
    MISCsetInteractive(1);
    Stepper::key(os::vk::enter);
    EXPECT_EQ(LIBPWDprompt(open), 0);
    EXPECT_EQ(open->accessLevel, 0);
    APPcloseLibrary(open, false);
    std::filesystem::remove(file);
}

TEST_F(Dialogs, TheMessageWindowEndsOnlyWithAButtonAndReportsItsCheckBox)
{
    MISCsetInteractive(1);
    Stepper stepper;
    const uint32_t beeps = os::displayBeepCount();
    bool openAfterKeys = false;
    std::string title, label;
    bool singleShown = true;
    Stepper::key(os::vk::escape);
    stepper.post([&] {
        xwnd* o = XWNDfindById(int32_t(MISCmessageWindowId));
        ASSERT_NE(o, nullptr);
        // The close box asks the window whether it may close: it beeps and stays.
        os::msgSend(o->window, os::msg::close, 0, 0);
        openAfterKeys = XWNDfindById(int32_t(MISCmessageWindowId)) != nullptr;
        str255 t;
        XWNDgetTitle(o, t);
        title = osText(t);
        fldbasic* root = o->rootField;
        label = fieldText(WNDfieldByNumber(root, MISCfieldCheck));
        singleShown = os::winIsVisible(WNDfieldByNumber(root, MISCfieldSingle)->fieldWindow);
        Stepper::click(WNDfieldByNumber(root, MISCfieldCheck));
        Stepper::click(WNDfieldByNumber(root, MISCfieldSecond));
    });
    MISCmessageRequest request(str255("The class was changed elsewhere.", STRtagOs), MISCcheckLabelText);
    EXPECT_EQ(MISCrunModalWindow(request, nullptr), 2);
    EXPECT_EQ(request.result, 2);
    EXPECT_EQ(request.checked, 1);
    EXPECT_TRUE(openAfterKeys);
    EXPECT_GE(os::displayBeepCount(), beeps + 2);
    str255 product;
    MSGcaption(product);
    EXPECT_EQ(title, osText(product));
    EXPECT_EQ(label, loaded(MISCcheckLabelText));
    EXPECT_FALSE(singleShown);
    EXPECT_EQ(XWNDfindById(int32_t(MISCmessageWindowId)), nullptr);
}

}  // namespace

namespace {

// A packed 24-bit bitmap of 2 by 2: red and green on top, blue and white below (rows bottom up).
std::string twoByTwo()
{
    std::string b(40 + 2 * 8, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    put32(0, 40);
    put32(4, 2);
    put32(8, 2);
    b[12] = 1;
    b[14] = 24;
    const uint8_t rows[2][6] = {{255, 0, 0, 255, 255, 255}, {0, 0, 255, 0, 255, 0}};  // blue, green, red order
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 6; ++i)
            b[40 + size_t(r) * 8 + size_t(i)] = char(rows[r][i]);
    return b;
}

TEST_F(Dialogs, ResourceBitmapsDrawAtTheirSizeOrStretchedAndAnswerTenByTenWhenMissing)
{
    os::Handle canvas = os::createBitmap(10, 10, 32);
    auto dc = os::Dc::memory();
    dc->selectObject(canvas);
    const std::string bytes = twoByTwo();
    int32_t w = 0, h = 0;
    GDIdrawBitmapBytes(dc.get(), qrect{3, 4, 9, 9}, bytes, w, h, false);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(dc->getPixel(3, 4), os::rgb(255, 0, 0));
    EXPECT_EQ(dc->getPixel(4, 4), os::rgb(0, 255, 0));
    EXPECT_EQ(dc->getPixel(3, 5), os::rgb(0, 0, 255));
    EXPECT_NE(dc->getPixel(5, 5), os::rgb(255, 255, 255));  // not stretched beyond its size
    GDIdrawBitmapBytes(dc.get(), qrect{0, 0, 5, 5}, bytes, w, h, true);
    EXPECT_EQ(dc->getPixel(5, 5), os::rgb(255, 255, 255));
    EXPECT_EQ(dc->getPixel(0, 0), os::rgb(255, 0, 0));
    // Bytes that are no bitmap and a bitmap the text module lacks answer 10 by 10.
    GDIdrawBitmapBytes(dc.get(), qrect{0, 0, 5, 5}, bytes.substr(0, 20), w, h, false);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    w = h = 0;
    GDIdrawResourceBitmap(nullptr, qrect{0, 0, 5, 5}, 29999, w, h, false);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    dc.reset();
    os::deleteObject(canvas);
}

}  // namespace

// The root object's idle work keeps the run mode only while a window is on top, and start-up
// brings a window of an id to the front.
TEST_F(Dialogs, AWindowOnTopAndAWindowBroughtForwardById)
{
    EXPECT_FALSE(WINhasTopWindow());
    const char* source = R"(dialog 1 style=0x80C00040 rect=0,0,100,60 font=8,"Sans" title="T"
item tqfStatic id=24 style=0x50000000 rect=10,10,60,10 title="x"
end
)";
    int made = 0;
    build(source, made);
    xwnd* first = object;
    first->id = 28998;
    build(source, made);
    xwnd* second = object;
    second->id = 4711;
    XWNDbringToFront(first, 1, 0);  // as opening them does
    XWNDbringToFront(second, 1, 0);
    EXPECT_TRUE(WINhasTopWindow());
    ASSERT_EQ(XWNDtopWindow(), second);
    WINbringWindowToFront(28998);
    EXPECT_EQ(XWNDtopWindow(), first);
    WINbringWindowToFront(1);  // no window of that id: nothing moves
    EXPECT_EQ(XWNDtopWindow(), first);
    WINbringWindowToFront(4711);
    EXPECT_EQ(XWNDtopWindow(), second);
    XWNDclose(second, 1, 0);
    XWNDfreePending();
    EXPECT_TRUE(WINhasTopWindow());
    XWNDclose(first, 1, 0);
    XWNDfreePending();
    EXPECT_FALSE(WINhasTopWindow());
}

// ---- the working message's animation dialog

TEST_F(Dialogs, AnimationDefinitionsReadIntoTheDialogOrLeaveItAsItWas)
{
    std::vector<std::string> shown;
    MSGsetAnswerer([&](const MSGbox& b) {
        shown.push_back(b.message);
        return WNDidOk;
    });
    struct Case {
        const char* text;
        bool ok;
        const char* name;
        int32_t first, last, n1, n2, n3;
        int message;  // 0: none shown
    };
    // Each case starts from the values "Before/7,9;3;4;5".
    const Case cases[] = {
        {"Copying/1763,1764;50;0;0", true, "Copying", 1763, 1764, 50, 0, 0, 0},
        {"Copying", true, "Copying", 1763, 1764, 50, 0, 0, 0},  // a name alone: the defaults
        {"", true, "Before", 7, 9, 3, 4, 5, 0},                 // nothing read, nothing changed
        {"a/b/5,9;3;7;2", true, "a/b", 5, 9, 3, 7, 2, 0},
        {"C/5,9;6", true, "C", 5, 9, 6, 4, 5, 0},             // the rest is N1
        {"C/5,9;0", true, "C", 5, 9, 1, 4, 5, 0},             // ... and at least 1
        {"C/5,9", true, "C", 5, 9, 3, 4, 5, 0},
        {"C/5,9;2;-4", true, "C", 5, 9, 2, 0, 5, 0},          // a negative N2 is 0
        {"C/100,164;1;1;1", true, "C", 100, 164, 1, 1, 1, 0},
        {"C/164,100;1;1;1", true, "C", 164, 100, 1, 1, 1, 0},
        {"C/100,165;1;1;1", false, "Before", 7, 9, 3, 4, 5, PRGerrIconsApart},
        {"C/5,0", false, "Before", 7, 9, 3, 4, 5, PRGerrZeroIcon},
        {"C/5,[9", false, "Before", 7, 9, 3, 4, 5, PRGerrBracket},
        {"C/5,]9", false, "Before", 7, 9, 3, 4, 5, PRGerrUnusable},
        {"C/0,5", true, "C/0,5", 1763, 1764, 50, 0, 0, 0},    // no icon after the "/": a name
    };
    std::string text = "Before/7,9;3;4;5";
    bool accepted = true;
    fldanimdialog* d = WINSTopenAnimationDialog(text, nullptr, accepted);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(accepted);
    for (const Case& c : cases) {
        ASSERT_TRUE(WINSTparseAnimation(*d, "Before/7,9;3;4;5"));
        shown.clear();
        EXPECT_EQ(WINSTparseAnimation(*d, c.text), c.ok) << c.text;
        EXPECT_EQ(std::string(d->name.cstring(STRtagOs)), c.name) << c.text;
        EXPECT_EQ((std::vector<int32_t>{d->first, d->last, d->n1, d->n2, d->n3}),
                  (std::vector<int32_t>{c.first, c.last, c.n1, c.n2, c.n3}))
            << c.text;
        EXPECT_EQ(shown, c.message ? std::vector<std::string>{loaded(c.message)} : std::vector<std::string>{}) << c.text;
    }
    // The values written out read back the same.
    ASSERT_TRUE(WINSTparseAnimation(*d, "Copying/1763,1764;50;0;0"));
    EXPECT_EQ(d->definition(), "Copying/1763,1764;50;0;0");
    shown.clear();
    EXPECT_FALSE(WINSTcheckIconRange(0, 5));
    EXPECT_TRUE(WINSTcheckIconRange(100, 164));
    EXPECT_EQ(shown, std::vector<std::string>{loaded(PRGerrZeroIcon)});
}

TEST_F(Dialogs, TheAnimationDialogListsTheReadyMadeDefinitionsAndTheCallersOwn)
{
    EXPECT_EQ(WINSTanimationCount(), 2);
    std::string name, definition;
    ASSERT_TRUE(WINSTreadyAnimation(2, name, definition));
    EXPECT_EQ(name, "Searching");
    EXPECT_EQ(definition, "Searching/9,16;12");
    ASSERT_TRUE(WINSTreadyAnimation(7, name, definition));  // a missing entry: the first
    EXPECT_EQ(name, "Working");

    std::string text = "Mine/20,30;4;2;1";
    bool accepted = false;
    fldanimdialog* d = WINSTopenAnimationDialog(text, nullptr, accepted);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->list, nullptr);
    std::vector<std::string> rows;
    for (int32_t row = 1; row <= 3; ++row)
        rows.push_back(d->list->lineText(row));
    EXPECT_EQ(rows, (std::vector<std::string>{"Working", "Searching", loaded(WINSTanimOwnRowText)}));
    // The caller's row is current: its values are shown in the fields.
    std::vector<std::string> fields;
    for (int32_t number : {WINSTanimName, WINSTanimN1, WINSTanimN2, WINSTanimN3})
        fields.push_back(fieldText(WNDfieldByNumber(d, number)));
    EXPECT_EQ(fields, (std::vector<std::string>{"Mine", "4", "2", "1"}));
    EXPECT_EQ((std::vector<int32_t>{d->first, d->last}), (std::vector<int32_t>{20, 30}));
    // Choosing a ready-made row shows it; a name alone takes the default numbers.
    d->list->setCurrentLine(2);
    d->loadCurrentRow();
    EXPECT_EQ(fieldText(WNDfieldByNumber(d, WINSTanimName)), "Searching");
    EXPECT_EQ((std::vector<int32_t>{d->first, d->last, d->n1}), (std::vector<int32_t>{9, 16, 12}));
    EXPECT_FALSE(accepted);
    EXPECT_EQ(text, "Mine/20,30;4;2;1");

    // Without a text of the caller's there is no row of its own, and the first row is current.
    std::string none;
    XWNDcloseAll();
    XWNDfreePending();
    d = WINSTopenAnimationDialog(none, nullptr, accepted);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->hasOwnRow);
    EXPECT_EQ(d->list->lineText(3), "");
    EXPECT_EQ(fieldText(WNDfieldByNumber(d, WINSTanimName)), "Working");
}

TEST_F(Dialogs, TheAnimationDialogHandsBackWhatWasTypedOnlyWhenAccepted)
{
    MISCsetInteractive(1);
    std::vector<std::string> shown;
    MSGsetAnswerer([&](const MSGbox& b) {
        shown.push_back(b.message);
        return WNDidOk;
    });
    // The name and period typed over, then OK.
    Stepper stepper;
    stepper.post([] {
        fldanimdialog* d = WINSTanimationDialog();
        ASSERT_NE(d, nullptr);
        FLDsetText(WNDfieldByNumber(d, WINSTanimName), STRtagOs, "Saving", 6, true);
        FLDsetText(WNDfieldByNumber(d, WINSTanimN1), STRtagOs, "8", 1, true);
        Stepper::click(WNDfieldByNumber(d, WNDitemDefaultButton));
    });
    std::string text = "Mine/20,30;4;2;1";
    EXPECT_TRUE(WINSTeditAnimation(text, nullptr));
    EXPECT_EQ(text, "Saving/20,30;8;2;1");
    EXPECT_EQ(WINSTanimationDialog(), nullptr);
    XWNDfreePending();  // as the main loop does after an event

    // Cancel leaves the caller's text.
    stepper.post([] {
        fldanimdialog* d = WINSTanimationDialog();
        ASSERT_NE(d, nullptr);
        FLDsetText(WNDfieldByNumber(d, WINSTanimName), STRtagOs, "Lost", 4, true);
        Stepper::click(WNDfieldByNumber(d, WNDitemCancelButton));
    });
    EXPECT_FALSE(WINSTeditAnimation(text, nullptr));
    EXPECT_EQ(text, "Saving/20,30;8;2;1");
    XWNDfreePending();

    // Icons more than 64 apart are refused: the dialog stays open until Cancel.
    bool stayed = false;
    stepper.post([&] {
        fldanimdialog* d = WINSTanimationDialog();
        ASSERT_NE(d, nullptr);
        d->last = d->first + 65;
        Stepper::click(WNDfieldByNumber(d, WNDitemDefaultButton));
    });
    stepper.post([&] {
        stayed = WINSTanimationDialog() != nullptr;
        Stepper::click(WNDfieldByNumber(WINSTanimationDialog(), WNDitemCancelButton));
    });
    EXPECT_FALSE(WINSTeditAnimation(text, nullptr));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(shown, std::vector<std::string>{loaded(PRGerrIconsApart)});
    EXPECT_EQ(text, "Saving/20,30;8;2;1");

    // Where nobody can answer, the dialog closes at once as Cancel.
    MISCsetInteractive(0);
    EXPECT_FALSE(WINSTeditAnimation(text, nullptr));
}

TEST_F(Dialogs, TheAnimationTestRunsAWorkingMessageUntilAKeyAndAdvancesItsProgress)
{
    std::string text = "Mine/1,8;4;2;0";
    bool accepted = false;
    fldanimdialog* d = WINSTopenAnimationDialog(text, nullptr, accepted);
    ASSERT_NE(d, nullptr);
    // Five turns of 20 ticks go by before the key: the progress advanced twice (N2), the
    // message is text 2940 with the definition's title.
    struct Seen {
        std::string message, title;
        int32_t progress = -1;
        bool open = false;
    } seen;
    Stepper stepper;
    std::function<void()> turn;
    int turns = 0;
    turn = [&] {
        if (++turns <= 5) {
            advanceTicks(WINSTanimTestTurn);
            stepper.post(turn);
            return;
        }
        if (prgwindow* w = PRGwindow()) {
            seen.open = true;
            seen.message = w->message;
            seen.title = w->title;
            seen.progress = w->progress;
        }
        Stepper::key(os::vk::escape);
    };
    stepper.post(turn);
    d->testOrAccept(false);
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(seen.message, loaded(WINSTanimTestText));
    EXPECT_EQ(seen.title, "Mine");
    EXPECT_EQ(seen.progress, 2);
    EXPECT_EQ(d->testTurns, 5);
    EXPECT_FALSE(PRGisActive());
    EXPECT_FALSE(accepted);
}

// ---- the server settings window

TEST_F(Dialogs, ServerAddressOptions)
{
    const struct {
        const char* option;
        bool valid;
    } cases[] = {{"", true},          {"host", true},      {"host,8080", true}, {"host,8080:path", true},
                 {",8080", false},    {"a,b,c", false},    {"a,,b", false},     {"host,:path", false},
                 {"host,80:a:b", false}, {"host:1,80", true}};
    for (const auto& c : cases)
        EXPECT_EQ(SRVSETvalidAddress(c.option), c.valid) << c.option;
}

TEST_F(Dialogs, TheServerSettingsWindowRefusesBadEntriesAndStoresOnlyWhenConfirmed)
{
    MISCsetInteractive(1);
    std::vector<std::string> shown;
    MSGsetAnswerer([&](const MSGbox& b) {
        shown.push_back(b.message);
        return WNDidOk;
    });
    // A configuration file of the test's own.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zv-srvset-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    FILEsetProgramFolder(folder.string());
    ASSERT_EQ(CFGload(), 0);
    struct Forget {
        std::filesystem::path folder;
        ~Forget()
        {
            CFGclose();
            FILEsetProgramFolder("");
            std::filesystem::remove_all(folder);
        }
    } forget{folder};
    CFGsetValue(0, 1019, 5);
    CFGsetValue(0, 1023, 20);
    CFGsetText(0, SRVSETcfgAddressOption, str255("old", STRtagOs));
    auto type = [](int32_t number, const char* text) {
        srvsetwindow* w = SRVSETwindow();
        ASSERT_NE(w, nullptr);
        fldbasic* f = WNDfieldByNumber(w, number);
        ASSERT_NE(f, nullptr);
        FLDsetText(f, STRtagOs, text, int32_t(strlen(text)), true);
    };
    auto ok = [] { Stepper::click(WNDfieldByNumber(SRVSETwindow(), WNDitemDefaultButton)); };
    std::vector<std::string> opened;
    Stepper stepper;
    // Each step types and presses OK; the next one is queued behind that click.
    const std::vector<std::function<void()>> steps = {
        [&] {
            srvsetwindow* w = SRVSETwindow();
            ASSERT_NE(w, nullptr);
            for (int32_t n : {SRVSETworkers, SRVSETslice, SRVSETaddressOption})
                opened.push_back(fieldText(WNDfieldByNumber(w, n)));
            type(SRVSETworkers, "100");
        },
        [&] {
            type(SRVSETworkers, "99");
            type(SRVSETslice, "0");
        },
        [&] {
            type(SRVSETslice, "30");
            type(SRVSETaddressOption, ",8080");
        },
        [&] { type(SRVSETaddressOption, "host,8080:path"); },
    };
    std::function<void(size_t)> run = [&](size_t i) {
        steps[i]();
        ok();
        if (i + 1 < steps.size())
            stepper.post([&, i] { run(i + 1); });
    };
    stepper.post([&] { run(0); });
    EXPECT_EQ(SRVSETrun(), 0);
    EXPECT_EQ(opened, (std::vector<std::string>{"5", "20", "old"}));
    std::string workers = loaded(SRVSETtextWorkers);
    workers.replace(workers.find('$'), 1, "99");
    EXPECT_EQ(shown, (std::vector<std::string>{workers, loaded(SRVSETtextSlice), loaded(SRVSETtextAddress)}));
    EXPECT_EQ(SRVSETwindow(), nullptr);
    int32_t v = 0;
    CFGget(0, 1019, v, 0);
    EXPECT_EQ(v, 99);
    CFGget(0, 1023, v, 0);
    EXPECT_EQ(v, 30);
    str255 address;
    CFGgetText(0, SRVSETcfgAddressOption, address, str255());
    EXPECT_STREQ(address.cstring(STRtagOs), "host,8080:path");
    XWNDfreePending();

    // Cancel stores nothing of what was typed.
    stepper.post([&] {
        type(SRVSETworkers, "7");
        Stepper::click(WNDfieldByNumber(SRVSETwindow(), WNDitemCancelButton));
    });
    EXPECT_EQ(SRVSETrun(), 0);
    CFGget(0, 1019, v, 0);
    EXPECT_EQ(v, 99);
}
