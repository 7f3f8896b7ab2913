// Component fields on the built-in fields: the field each base kind makes, the line and item
// records the list-like variants hand their component (and the base's drawing when it declines),
// the line height a component sets, and the drop list's closed line box.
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
#include "os/dc.h"
#include "os/scrollbar.h"
#include "platform/wndpaint.h"
#include "rows/lsthandle.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// One component of each base kind, ids 2 to 8 named by their kind.
const char* const kindNames[] = {"", "", "Picture", "List", "Push", "Check", "Radio", "DropList", "Icons"};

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
        for (int kind = EXTbasePicture; kind <= EXTbaseIconArray; ++kind) {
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

}  // namespace
