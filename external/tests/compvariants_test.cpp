// Component fields on the built-in fields: the field each base kind makes, the line and item
// records the list-like variants hand their component (and the base's drawing when it declines),
// the line height a component sets, the drop list's closed line box, and the plain field of a
// background component.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "external/callbacks.h"
#include "external/compapi.h"
#include "external/compfield.h"
#include "external/compstore.h"
#include "external/compvariants.h"
#include "external/extnums.h"
#include "external/tests/compfixture.h"
#include "fields/tests/fixture.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/scrollbar.h"
#include "platform/wndpaint.h"
#include "platform/wndstate.h"
#include "fields/fldnums.h"
#include "rows/lsthandle.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "fields/picture.h"

namespace {

// One component of each base kind, ids 1 to 8 named by their kind.
const char* const kindNames[] = {"", "Plain", "Picture", "List", "Push", "Check", "Radio", "DropList", "Icons"};

class ComponentVariants : public ComponentTest, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        frame = fldtest::startDisplay();
        CALLBACKsetComponentFieldProc(EXTFLDdefaultProc);
        lib = EXTTfakeLibrary("kinds.so");
        lib->name.set("KINDS", STRtagOs);
        lib->flags |= ECOflagActive;
        for (int kind = EXTbasePlain; kind <= EXTbaseIconArray; ++kind) {
            extcompentry* e = EXTCOMPgetComponent(*lib, kind, false, false);
            e->name.set(kindNames[kind], STRtagOs);
            e->flags = uint8_t(kind);
        }
        EXTCOMPappendLibrary(lib);
        EXTTscript().answer = [this](uint32_t message, intptr_t wParam, EXTCompInfo& info) {
            seen.push_back(message);
            return answer ? answer(message, wParam, info) : 0;
        };
        window = openWindow();
    }
    void TearDown() override
    {
        windows.clear();
        fldtest::stopDisplay();
        CALLBACKsetComponentFieldProc(nullptr);
        ComponentTest::TearDown();
    }
    extcomphost* make(const char* component, const char* library = "KINDS", int stored = EXTbasePlain)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.rect = qrect{10, 10, 129, 89};
        rec.style |= FLDstyleVisible;
        extcomphost* f = EXTFLDmakeHost(rec, str80(library, STRtagOs), str80(component, STRtagOs), stored);
        EXTFLDopen(*f, rec, nullptr);
        made.push_back(&f->hostField());
        return f;
    }
    // A list of one character column with the lines.
    static qlist* linesOf(const std::vector<std::string>& lines)
    {
        auto* list = new qlist;
        fftdesc type;
        type.type = fftChar;
        type.length = 40;
        int column = 0;
        list->defineColumn(column, nullptr, &type, nullptr, nullptr, false);
        for (const std::string& text : lines) {
            int32_t row = 0;
            list->addRow(&row);
            fldval v;
            v.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
            list->putColVal(row, 1, v);
        }
        return list;
    }

    extcomplib* lib = nullptr;
    fldbasic* window = nullptr;
    os::Win frame = 0;
    std::vector<fldbasic*> made;
    std::vector<uint32_t> seen;
    std::function<int32_t(uint32_t, intptr_t, EXTCompInfo&)> answer;
};

// Every base kind makes its variant over its base field, with the component field's kind; a
// component that is missing leaves a field of the stored base kind without instance.
TEST_F(ComponentVariants, EachBaseKindMakesItsVariantOnItsBaseField)
{
    struct {
        const char* component;
        int kind;
        bool (*isVariant)(fldbasic*);
    } cases[] = {
        {"Picture", EXTbasePicture, [](fldbasic* f) { return dynamic_cast<extcomppictfld*>(f) != nullptr; }},
        {"List", EXTbaseList, [](fldbasic* f) { return dynamic_cast<extcomplistfld*>(f) != nullptr; }},
        {"Push", EXTbasePushButton, [](fldbasic* f) { return dynamic_cast<extcomppushfld*>(f) != nullptr; }},
        {"Check", EXTbaseCheckBox, [](fldbasic* f) { return dynamic_cast<extcompcheckfld*>(f) != nullptr; }},
        {"Radio", EXTbaseRadio, [](fldbasic* f) { return dynamic_cast<extcompradiofld*>(f) != nullptr; }},
        {"DropList", EXTbaseDropList, [](fldbasic* f) { return dynamic_cast<extcompdlistfld*>(f) != nullptr; }},
        {"Icons", EXTbaseIconArray, [](fldbasic* f) { return dynamic_cast<extcompiconsfld*>(f) != nullptr; }},
    };
    for (const auto& c : cases) {
        extcomphost* h = make(c.component);
        fldbasic& f = h->hostField();
        EXPECT_TRUE(c.isVariant(&f)) << c.component;
        EXPECT_EQ(f.kind, WNDkindComponentField) << c.component;
        ASSERT_NE(h->instance, nullptr) << c.component;
        EXPECT_EQ(WNDsendMessage(f.fieldWindow, EXTmsgFieldQuery, EXTqueryBaseKind, 0), c.kind) << c.component;
        EXPECT_EQ(EXTFLDhostOf(&f), h);
    }
    // The library is not there: the stored kind decides, and the field has no component.
    extcomphost* missing = make("List", "NOSUCHLIB", EXTbaseDropList);
    EXPECT_NE(dynamic_cast<extcompdlistfld*>(&missing->hostField()), nullptr);
    EXPECT_EQ(missing->instance, nullptr);
    EXPECT_EQ(missing->rememberedComponent, "List");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), uint32_t(eECOmessConstruct)), 7);
}

// The list hands each line to its component with the line's text, number, rectangle and a
// wrapper through which the list table reads the field's list; the base draws a line only when
// the component declines it.
TEST_F(ComponentVariants, AListLineGoesToTheComponentWithItsRecordAndTheBaseDrawsWhatItDeclines)
{
    auto* field = dynamic_cast<extcomplistfld*>(&make("List")->hostField());
    ASSERT_NE(field, nullptr);
    field->setList(linesOf({"alpha", "beta"}), true);
    struct got {
        int32_t line;
        qrect rect;
        std::string text;
        int32_t rows;
        uint8_t flag;
    };
    std::vector<got> records;
    // The record is the lParam the component is given.
    answer = [&](uint32_t message, intptr_t, EXTCompInfo& info) -> int32_t {
        const intptr_t lParam = EXTTscript().lParams.back();
        if (message != eECOmessDrawListLine)
            return 0;
        ECOlineRecord r;
        std::memcpy(&r, reinterpret_cast<const void*>(lParam), sizeof r);
        got g{r.line, qrect{r.left, r.top, r.right, r.bottom}, {}, -1, r.flag};
        if (EXTParamInfo* p = info.params; p && p->value) {
            str255 s;
            static_cast<fldval*>(p->value)->getChar(s);
            s.convertCharset(STRtagOs);
            g.text.assign(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
        }
        auto* wrapper = static_cast<lsthandle**>(r.list);
        if (wrapper && *wrapper && (*wrapper)->list())
            g.rows = (*wrapper)->list()->rowCount();
        records.push_back(g);
        return r.line == 1 ? 1 : 0;  // draws the first line itself
    };
    auto dc = os::Dc::memory();
    field->drawn.clear();
    field->drawLineContent(dc.get(), qrect{0, 0, 99, 15}, 1, true);
    field->drawLineContent(dc.get(), qrect{0, 16, 99, 31}, 2, false);
    answer = nullptr;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].line, 1);
    EXPECT_EQ(records[0].text, "alpha");
    EXPECT_EQ(records[0].rows, 2);
    EXPECT_EQ(records[0].flag, 1);
    EXPECT_EQ(records[1].text, "beta");
    EXPECT_EQ(records[1].rect.top, 16);
    EXPECT_EQ(records[1].rect.bottom, 31);
    // Line 1 was the component's; line 2 the base drew.
    EXPECT_EQ(field->drawn.count(1), 0u);
    ASSERT_EQ(field->drawn.count(2), 1u);
    EXPECT_EQ(field->drawn[2].text, "beta");
    // The record keeps the list wrapper unaligned after the flag byte, packed.
    EXPECT_EQ(offsetof(ECOlineRecord, list), sizeof(void*) + 16 + 4 + 1);
    EXPECT_EQ(sizeof(ECOlineRecord), 2 * sizeof(void*) + 16 + 4 + 2);
}

// A line height the component sets stays when a font change would make lines smaller, but not
// once the font outgrows it.
// A picture with scroll bars asked to recompute its ranges takes the extent its component gives,
// in its scroll units; a component that gives none leaves the ranges as they were.
TEST_F(ComponentVariants, APictureScrollsOverTheExtentItsComponentGives)
{
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.rect = qrect{10, 10, 129, 89};
    rec.style |= FLDstyleVisible | FLDstyleScrollBars;
    extcomphost* host = EXTFLDmakeHost(rec, str80("KINDS", STRtagOs), str80("Picture", STRtagOs), EXTbasePlain);
    EXTFLDopen(*host, rec, nullptr);
    made.push_back(&host->hostField());
    auto* picture = dynamic_cast<extcomppictfld*>(&host->hostField());
    ASSERT_NE(picture, nullptr);
    bool gives = true;
    // The component's content runs from (10, 20) to (409, 219): 400 by 200 pixels.
    answer = [&](uint32_t message, intptr_t, EXTCompInfo&) -> int32_t {
        if (message != eECOmessGetScrollExtent || !gives)
            return 0;
        auto* extent = reinterpret_cast<int32_t*>(EXTTscript().lParams.back());
        extent[0] = 10, extent[1] = 20, extent[2] = 409, extent[3] = 219;
        return 1;
    };
    picture->hUnit = 8;
    picture->vUnit = 4;
    ASSERT_TRUE(picture->componentScrollRanges());
    os::ScrollInfo h, v;
    ASSERT_TRUE(os::scrollGetInfo(picture->fieldWindow, os::bar::horz, h));
    ASSERT_TRUE(os::scrollGetInfo(picture->fieldWindow, os::bar::vert, v));
    EXPECT_EQ(h.max, 400 / 8);
    EXPECT_EQ(v.max, 200 / 4);
    // The component may ask for it itself.
    gives = true;
    EXPECT_EQ(WNDsendMessage(picture->fieldWindow, EXTmsgFieldQuery, EXTqueryScrollRanges, 0), 1);
    gives = false;
    EXPECT_FALSE(picture->componentScrollRanges());
}

TEST_F(ComponentVariants, ALineHeightTheComponentSetsSurvivesAFontChange)
{
    auto* field = dynamic_cast<extcomplistfld*>(&make("List")->hostField());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(WNDsendMessage(field->fieldWindow, EXTmsgFieldQuery, EXTqueryLineHeight, 40), 1);
    EXPECT_EQ(field->lineHeight, 40);
    EXPECT_TRUE(field->ownLineHeight);
    seen.clear();
    EXPECT_EQ(field->eventProc(field->fieldWindow, FLDmTextSpec, 0, 0, 0), 1);
    EXPECT_EQ(field->lineHeight, 40);
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), uint32_t(FLDmTextSpec)) == seen.end())
        << "the component is not asked";
}

// The drop list's closed line reaches the component in the box the base draws its text in,
// shrunk by one pixel all round, with the current line's text.
TEST_F(ComponentVariants, TheClosedLineOfADropListGoesToTheComponentInItsShrunkBox)
{
    EXPECT_EQ(EXTFLDclosedLineBox(qrect{0, 0, 119, 23}).left, 2);
    EXPECT_EQ(EXTFLDclosedLineBox(qrect{0, 0, 119, 23}).top, 2);
    EXPECT_EQ(EXTFLDclosedLineBox(qrect{0, 0, 119, 23}).right, 119 - DLISTbuttonWidth + 1 - DLISTbuttonGap - 2);
    EXPECT_EQ(EXTFLDclosedLineBox(qrect{0, 0, 119, 23}).bottom, 21);
    auto* field = dynamic_cast<extcompdlistfld*>(&make("DropList")->hostField());
    ASSERT_NE(field, nullptr);
    field->addLine("first");
    field->addLine("second");
    field->setCurrentLine(2);
    std::vector<std::pair<int32_t, qrect>> records;
    answer = [&](uint32_t message, intptr_t, EXTCompInfo&) -> int32_t {
        const intptr_t lParam = EXTTscript().lParams.back();
        if (message != eECOmessDrawDropListLine)
            return 0;
        ECOlineRecord r;
        std::memcpy(&r, reinterpret_cast<const void*>(lParam), sizeof r);
        records.push_back({r.line, qrect{r.left, r.top, r.right, r.bottom}});
        return 1;
    };
    auto dc = os::Dc::memory();
    WNDpaintStruct ps;
    ps.dc = dc.get();
    field->paint(field->fieldWindow, ps);
    answer = nullptr;
    qrect client;
    WNDgetClientRect(field->fieldWindow, &client);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].first, 2);
    const qrect box = EXTFLDclosedLineBox(client);
    EXPECT_EQ(records[0].second.left, box.left);
    EXPECT_EQ(records[0].second.right, box.right);
    EXPECT_EQ(records[0].second.bottom, box.bottom);
}

// Undo, cut, paste and copy of a picture go to its component first (message 1039, wParam 2, the
// command in lParam): the picture does the command only when the component answers 0 without
// having passed it on (a command passed on is done once); clear is the picture's alone, and a
// report field does none.
TEST_F(ComponentVariants, APicturesEditCommandsGoToItsComponentFirst)
{
    constexpr int cut = 2, clear = 5;
    const uint8_t bytes[] = {'P', 'I', 'C', 'T', 1, 2, 3, 4};
    const struct {
        const char* what;
        int command;
        uint8_t reportMode;
        int32_t componentAnswer;
        bool passesOn;
        bool componentAsked;
        bool emptied;
    } cases[] = {
        {"cut the component does", cut, 0, 1, false, true, false},
        {"cut the component declines", cut, 0, 0, false, true, true},
        {"cut passed on to the picture", cut, 0, 0, true, true, true},
        {"clear", clear, 0, 1, false, false, true},
        {"cut in a report", cut, 1, 1, false, false, false},
    };
    for (const auto& c : cases) {
        auto* picture = dynamic_cast<extcomppictfld*>(&make("Picture")->hostField());
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(FLDsetPicture(picture, bytes, int32_t(sizeof bytes), false));
        picture->reportMode = c.reportMode;
        std::vector<std::pair<intptr_t, intptr_t>> asked;
        answer = [&](uint32_t message, intptr_t wParam, EXTCompInfo&) -> int32_t {
            if (message != FLDmEditCommand)
                return 0;
            const intptr_t lParam = EXTTscript().lParams.back();
            asked.push_back({wParam, lParam});
            if (c.passesOn)
                picture->baseEventProc(picture->fieldWindow, message, uintptr_t(wParam), lParam, 0);
            return c.componentAnswer;
        };
        WNDsendMessage(picture->fieldWindow, FLDmEditCommand, 2, c.command);
        answer = nullptr;
        EXPECT_EQ(!asked.empty(), c.componentAsked) << c.what;
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].first, 2) << c.what;
            EXPECT_EQ(asked[0].second, c.command) << c.what;
        }
        EXPECT_EQ(picture->painter.picture.length() == 0, c.emptied) << c.what;
        // A command done once keeps the picture it emptied for undo.
        if (c.emptied)
            EXPECT_EQ(picture->painter.saved.length(), int32_t(sizeof bytes)) << c.what;
    }
}

// A component field hears that it becomes the hot field and stops being it (host events 152 and
// 153, then message 28681 with 1 or 0) and that it is redrawn (its redraw message, then host event
// 156); only the plain field is asked whether it wants a repaint on hot changes. A report field
// hears none of it.
TEST_F(ComponentVariants, AComponentHearsItsFieldBecomeHotAndBeRedrawn)
{
    struct heard {
        uint32_t message;
        intptr_t wParam;
    };
    std::vector<heard> got;
    answer = [&](uint32_t message, intptr_t wParam, EXTCompInfo&) -> int32_t {
        if (message == eECOmessHostEvent || message == EXTmsgHotChanged || message == eECOmessRedraw ||
            message == eECOmessWantsHotRedraw)
            got.push_back({message, wParam});
        return message == eECOmessWantsHotRedraw ? 1 : 0;
    };
    auto sequence = [&] {
        std::string s;
        for (const heard& h : got)
            s += (h.message == eECOmessHostEvent       ? "event " + std::to_string(h.wParam)
                  : h.message == EXTmsgHotChanged      ? "hot " + std::to_string(h.wParam)
                  : h.message == eECOmessRedraw        ? std::string("redraw")
                                                       : std::string("wants")) +
                 "; ";
        got.clear();
        return s;
    };
    extcomphost* list = make("List");
    fldbasic& field = list->hostField();
    got.clear();
    field.becomeHot();
    EXPECT_EQ(sequence(), "event 152; hot 1; ");
    EXPECT_TRUE(field.stateFlags & FLDsHot);
    field.loseHot();
    EXPECT_EQ(sequence(), "event 153; hot 0; ");
    EXPECT_FALSE(field.stateFlags & FLDsHot);
    field.redraw(true);
    EXPECT_EQ(sequence(), "redraw; event 156; ");
    field.redraw(false);
    EXPECT_EQ(sequence(), "");

    extcomphost* plain = make("Plain", "KINDS");
    ASSERT_NE(plain->instance, nullptr);
    got.clear();
    plain->hostField().becomeHot();
    EXPECT_EQ(sequence(), "event 152; wants; hot 1; ");
    EXPECT_TRUE(plain->hotRedraw);

    list->reportMode = 1;
    field.becomeHot();
    field.loseHot();
    field.redraw(true);
    EXPECT_EQ(sequence(), "");
}

// An icon array component that draws an item is asked for its label too (0x300000, the label's
// rectangle first), and the host draws the label when it declines; without labels it is not asked.
TEST_F(ComponentVariants, AnIconItemTheComponentDrewKeepsItsLabel)
{
    auto* icons = dynamic_cast<extcompiconsfld*>(&make("Icons")->hostField());
    ASSERT_NE(icons, nullptr);
    icons->setIconList(linesOf({"Alpha", "Beta"}), true, 0, 1);
    std::vector<std::pair<uint32_t, ECOitemRecord>> records;
    int32_t textAnswer = 0;
    answer = [&](uint32_t message, intptr_t, EXTCompInfo&) -> int32_t {
        if (message != eECOmessDrawIconItem && message != eECOmessDrawIconItemText)
            return 0;
        ECOitemRecord r;
        std::memcpy(&r, reinterpret_cast<const void*>(EXTTscript().lParams.back()), sizeof r);
        records.push_back({message, r});
        return message == eECOmessDrawIconItem ? 1 : textAnswer;
    };
    os::Handle bitmap = os::createBitmap(100, 100, 32);
    auto dc = os::Dc::memory();
    dc->selectObject(bitmap);
    const qrect item{0, 0, 79, 63}, icon{24, 4, 55, 35}, text{0, 40, 79, 55};
    auto inkInText = [&] {
        int dark = 0;
        for (int32_t y = text.top; y <= text.bottom; ++y)
            for (int32_t x = text.left; x <= text.right; ++x)
                dark += dc->getPixel(x, y) != dc->getPixel(99, 99) ? 1 : 0;
        return dark;
    };
    const struct {
        const char* what;
        bool labels;
        int32_t textAnswer;
        size_t messages;
        bool hostInk;
    } cases[] = {
        {"label declined", true, 0, 2, true},
        {"label drawn by the component", true, 1, 2, false},
        {"no labels", false, 0, 1, false},
    };
    for (const auto& c : cases) {
        dc->fillRect(os::Rect{0, 0, 100, 100}, os::stockObject(os::StockWhiteBrush));
        icons->iconMode = uint8_t(c.labels ? icons->iconMode | ICONSmLabels : icons->iconMode & ~ICONSmLabels);
        textAnswer = c.textAnswer;
        records.clear();
        icons->drawItem(dc.get(), 1, item, icon, text);
        ASSERT_EQ(records.size(), c.messages) << c.what;
        EXPECT_EQ(records[0].first, uint32_t(eECOmessDrawIconItem)) << c.what;
        EXPECT_EQ(records[0].second.item, 1) << c.what;
        EXPECT_EQ(records[0].second.second[1], icon.top) << c.what;
        if (c.messages == 2) {
            EXPECT_EQ(records[1].first, uint32_t(eECOmessDrawIconItemText)) << c.what;
            EXPECT_EQ(records[1].second.first[1], text.top) << c.what;
            EXPECT_EQ(records[1].second.first[3], text.bottom) << c.what;
        }
        EXPECT_EQ(inkInText() > 0, c.hostInk) << c.what;
    }
    answer = nullptr;
    dc.reset();
    os::deleteObject(bitmap);
}

// A component of a library of background components lies in a transparent window without the
// border its record asked for, and its window is painted by the host: the component gets the
// paint's device context and the client rectangle (0x230000), never the window paint itself. A
// component of another library gets its border and the paint.
TEST_F(ComponentVariants, ABackgroundComponentHasNoBorderAndIsPaintedThroughItsDrawMessage)
{
    extcomplib* washes = EXTTfakeLibrary("washes.so");
    washes->name.set("WASHES", STRtagOs);
    washes->flags |= ECOflagActive | ECOflagBackground;
    EXTCOMPgetComponent(*washes, 1, false, false)->name.set("Wash", STRtagOs);
    EXTCOMPgetComponent(*washes, 1, false, false)->flags = EXTbasePlain;
    EXTCOMPappendLibrary(washes);
    std::vector<ECOdcDrawRecord> draws;
    answer = [&](uint32_t message, intptr_t, EXTCompInfo&) -> int32_t {
        if (message == eECOmessDrawToDC) {
            ECOdcDrawRecord r;
            std::memcpy(&r, reinterpret_cast<const void*>(EXTTscript().lParams.back()), sizeof r);
            draws.push_back(r);
        }
        return 0;
    };
    const struct {
        const char* library;
        const char* component;
        bool background;
    } cases[] = {{"WASHES", "Wash", true}, {"KINDS", "Plain", false}};
    for (const auto& c : cases) {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.rect = qrect{10, 10, 129, 89};
        rec.style |= FLDstyleVisible;
        rec.border.kind = 1;
        extcomphost* f = EXTFLDmakeHost(rec, str80(c.library, STRtagOs), str80(c.component, STRtagOs), EXTbasePlain);
        EXTFLDopen(*f, rec, nullptr);
        made.push_back(&f->hostField());
        const os::Win win = f->hostField().fieldWindow;
        ASSERT_NE(win, 0u) << c.library;
        const WNDrecord* record = WND_record(win);
        ASSERT_NE(record, nullptr) << c.library;
        EXPECT_EQ((record->flags & WNDflagTransparent) != 0, c.background) << c.library;
        qrect outer, inner;
        WNDgetWindowRect(win, &outer);
        WNDgetClientRect(win, &inner);
        EXPECT_EQ(outer.right - outer.left == inner.right - inner.left, c.background) << c.library << ": border";

        draws.clear();
        EXTTscript().received.clear();
        WNDinvalidateRect(win, nullptr);
        WNDupdateWindow(window->fieldWindow);
        WNDupdateWindow(win);
        EXPECT_EQ(EXTTscript().count(FLDmPaint) > 0, !c.background) << c.library;
        if (c.background) {
            ASSERT_FALSE(draws.empty());
            const ECOdcDrawRecord& d = draws.back();
            EXPECT_NE(d.dc, nullptr);
            EXPECT_EQ(d.flag, 0);
            EXPECT_EQ(d.left, inner.left);
            EXPECT_EQ(d.top, inner.top);
            EXPECT_EQ(d.right, inner.right);
            EXPECT_EQ(d.bottom, inner.bottom);
        } else {
            EXPECT_TRUE(draws.empty());
        }
    }
    answer = nullptr;
}

}  // namespace
