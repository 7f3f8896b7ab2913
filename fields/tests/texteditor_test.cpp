// The floating text editor: it opens on the object's text as the object's class item gives it, and
// ends by giving the typed text back through that item (Return for plain text, or the focus going
// to another window once the event is done), or without a change (Escape, or nothing typed); a
// text the class refuses keeps the editor open with the text it had. Its toolbar's commands act on
// its text, the style and justification going back with it; a selection takes whole bracketed
// calculations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/keys.h"
#include "fields/attributes.h"
#include "fields/entry.h"
#include "fields/fldnums.h"
#include "fields/richtext.h"
#include "fields/tests/fixture.h"
#include "fields/texteditor.h"
#include "fields/tree.h"
#include "notation/item.h"
#include "notation/params.h"
#include "platform/xwnd.h"
#include "values/fldval.h"

namespace {

// What the class keeps of the object: its text, whether it takes a new one, what it was given.
struct ClassText {
    std::string text = "Opening hours";
    bool refuse = false;
    std::vector<std::string> assigned;
    std::vector<std::pair<int, int32_t>> properties;  // the other properties assigned, in order
};

std::string textOf(fldval& v)
{
    const unsigned char* bytes = nullptr;
    int32_t n = 0;
    v.getCharData(STRtagOs, bytes, n);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), size_t(n)) : std::string();
}

// The object's class item: its text property read and assigned.
class textItem : public notationitem {
public:
    explicit textItem(ClassText& c) : notationitem(0, nullptr, 0), store(c) {}
    int callMethod(int m1, int m2, int, notationparams& params, fldval& result) override
    {
        if (m1 == TEDstyleProperty || m1 == TEDjustificationProperty) {
            fldval given;
            params.get(1, given);
            bool ok = false;
            store.properties.emplace_back(m1, given.getLongConv(ok));
            result.setBool(fvbYes, 0);
            return 1;
        }
        if (m1 != TEDtextProperty)
            return 0;
        if (m2 == FLDopGet) {
            result.setCharData(STRtagOs, store.text.data(), int32_t(store.text.size()), 0);
            return 1;
        }
        fldval given;
        params.get(1, given);
        store.assigned.push_back(textOf(given));
        if (!store.refuse)
            store.text = store.assigned.back();
        result.setBool(store.refuse ? fvbNo : fvbYes, 0);
        return 1;
    }
    ClassText& store;
};

// A design window as the editor sees one: it answers the class item of its fields.
class itemWindow : public fldtest::RecWindow {
public:
    itemWindow(const FLDCREATE* r, ClassText& c) : RecWindow(r), store(c) {}
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmFieldItem)
            return reinterpret_cast<intptr_t>(static_cast<notationitem*>(new textItem(store)));
        return RecWindow::eventProc(win, message, wp, lp, flag);
    }
    ClassText& store;
};

class TextEditor : public fldtest::Fields {
protected:
    ClassText store;
    fldbasic* object = nullptr;
    void SetUp() override
    {
        Fields::SetUp();
        FLDCREATE rec;
        rec.kind = FLDkindWindow;
        windows.push_back(std::make_unique<itemWindow>(&rec, store));
        fldbasic* w = windows.back().get();
        w->setDefaults();
        qrect r{10, 10, 409, 309};
        xwnd* o = XWNDcreateAt(new xwnd, w, &r, 0x100, 0);
        XWNDshow(o, 1);
        object = addField(w, 1, qrect{40, 40, 239, 59});
    }
    void TearDown() override
    {
        if (fldtexteditor* t = TEDcurrent())
            t->cancel();
        pumpMessages();
        Fields::TearDown();
    }
    static flded* editing(fldtexteditor* t) { return dynamic_cast<flded*>(t->editing); }
    static void key(fldtexteditor* t, uint8_t v)
    {
        t->editing->keyEvent(FLDgetHwnd(t->editing), FLDmKeyDown, qkey::qkeyVirtual(v, false, false, false), true);
    }
};

TEST_F(TextEditor, OpensOnTheClassTextAllOfItSelectedAndAtLeast300PixelsWide)
{
    fldtexteditor* t = TEDopen(false, object, qrect{100, 100, 199, 119});
    ASSERT_NE(t, nullptr);
    ASSERT_NE(editing(t), nullptr);
    EXPECT_EQ(editing(t)->str(), "Opening hours");
    EXPECT_EQ(FLDglobals().focus, t->editing);
    const qrect r = t->windowRect();
    EXPECT_GE(r.right - r.left, TEDminWidth + 2 * TEDframe);
    EXPECT_EQ(r.left, 100 - TEDframe);
    // A second editor ends the first one, which had nothing typed: the class is not asked.
    fldtexteditor* second = TEDopen(true, object, qrect{100, 100, 199, 119});
    EXPECT_EQ(TEDcurrent(), second);
    EXPECT_TRUE(t->closed);
    EXPECT_TRUE(store.assigned.empty());
}

TEST_F(TextEditor, TheEditEndsWithTheTypedTextOrWithoutAChange)
{
    struct Case {
        const char* name;
        bool styled, refuse;
        uint8_t end;  // the key that ends it; 0: the focus goes to another window
        std::vector<std::string> assigned;
        const char* kept;
        bool open;
    } cases[] = {
        {"Return", false, false, VCHenter, {"Closed"}, "Closed", false},
        {"Escape", false, false, VCHescape, {}, "Opening hours", false},
        {"focus elsewhere", true, false, 0, {"Closed"}, "Closed", false},
        {"refused", false, true, VCHenter, {"Closed"}, "Opening hours", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        store = ClassText{};
        store.refuse = k.refuse;
        fldtexteditor* t = TEDopen(k.styled, object, qrect{100, 100, 199, 119});
        ASSERT_NE(t, nullptr);
        editing(t)->putText("Closed");
        if (k.end) {
            key(t, k.end);
        } else {
            FLDsetFocusField(object);
            // Nothing until the focus change is done.
            EXPECT_TRUE(store.assigned.empty());
            runQueue();
        }
        EXPECT_EQ(store.assigned, k.assigned);
        EXPECT_EQ(store.text, k.kept);
        EXPECT_EQ(TEDcurrent() != nullptr, k.open);
        // A refused text is put back in the editor, which stays.
        if (k.open)
            EXPECT_EQ(editing(t)->str(), "Opening hours");
        if (fldtexteditor* still = TEDcurrent())
            still->cancel();
        pumpMessages();
    }
}

TEST(TextEditorCalculations, ASelectionTakesWholeBracketedCalculations)
{
    struct Case {
        const char* text;
        int32_t from, to;
        bool ok;
        int32_t wantFrom, wantTo;
    } cases[] = {
        {"Total [sum(a)] now", 8, 16, true, 6, 16},   // starts inside: widened to the "["
        {"Total [sum(a)] now", 0, 9, true, 0, 14},    // ends inside: widened past the "]"
        {"Total [sum(a)] now", 0, 5, true, 0, 5},     // outside: as it was
        {"[a[b]c] d", 3, 4, true, 0, 7},              // a nested one takes the outer group
        {"[a] and [b]", 1, 9, true, 0, 11},           // both ends, in two groups
        {"Total [sum(a) now", 0, 3, false, 0, 3},     // a "[" without its "]"
        {"Total ] now", 0, 3, false, 0, 3},           // a "]" without its "["
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        int32_t from = k.from, to = k.to;
        EXPECT_EQ(TEDwidenToCalculations(k.text, from, to), k.ok);
        if (k.ok) {
            EXPECT_EQ(from, k.wantFrom);
            EXPECT_EQ(to, k.wantTo);
        }
    }
}

TEST_F(TextEditor, PlainTextTakesTheToolbarsStyleAndJustificationWithItsText)
{
    fldtexteditor* t = TEDopen(false, object, qrect{100, 100, 199, 119});
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->command(TEDcmdBold));
    EXPECT_TRUE(t->command(TEDcmdUnderline));
    EXPECT_TRUE(t->command(TEDcmdItalic));
    EXPECT_TRUE(t->command(TEDcmdItalic));  // twice: off again
    EXPECT_EQ(editing(t)->textSpec.style, 1 | 4);
    EXPECT_TRUE(t->command(TEDcmdRight));
    EXPECT_EQ(editing(t)->textSpec.property, TEDjustRight);
    EXPECT_FALSE(t->command(4));  // not a command of the toolbar
    // The object's own style is untouched until the edit ends.
    EXPECT_EQ(object->textSpec.style, 0);
    key(t, VCHenter);
    EXPECT_EQ(store.properties, (std::vector<std::pair<int, int32_t>>{{TEDjustificationProperty, int32_t(TEDjustRight)},
                                                                       {TEDstyleProperty, 1 | 4}}));
    EXPECT_TRUE(store.assigned.empty());  // the text itself did not change
    EXPECT_EQ(TEDcurrent(), nullptr);

    // Escape keeps the object as it was.
    store = ClassText{};
    t = TEDopen(false, object, qrect{100, 100, 199, 119});
    ASSERT_NE(t, nullptr);
    t->command(TEDcmdBold);
    key(t, VCHescape);
    EXPECT_TRUE(store.properties.empty());
}

TEST_F(TextEditor, StyledTextGetsTheStyleOnItsSelectionWidenedToWholeCalculations)
{
    store.text = "Sum [total] here";
    fldtexteditor* t = TEDopen(true, object, qrect{100, 100, 199, 119});
    ASSERT_NE(t, nullptr);
    auto* rich = dynamic_cast<fldedrch*>(t->editing);
    ASSERT_NE(rich, nullptr);
    rich->setSelection(6, 9);  // "ota", inside the calculation
    EXPECT_TRUE(t->command(TEDcmdBold));
    // The whole "[total]" is bold and nothing round it.
    const std::string styled = rich->str();
    const size_t open = styled.find('['), close = styled.find(']');
    ASSERT_NE(open, std::string::npos);
    EXPECT_EQ(RTinForce(styled, int32_t(open) + 1, RTkindStyle, 0) & 1, 1u);
    EXPECT_EQ(RTinForce(styled, int32_t(close), RTkindStyle, 0) & 1, 1u);
    EXPECT_EQ(RTinForce(styled, 1, RTkindStyle, 0) & 1, 0u);
    EXPECT_EQ(RTinForce(styled, int32_t(styled.size()) - 1, RTkindStyle, 0) & 1, 0u);
    // The style goes to the class with the text, in its stored form.
    EXPECT_TRUE(t->commit());
    ASSERT_EQ(store.assigned.size(), 1u);
    EXPECT_EQ(store.assigned.back(), RTcompact(styled));
    EXPECT_NE(store.assigned.back().find(RTmark(RTkindStyle, 1)), std::string::npos);

    t = TEDopen(true, object, qrect{100, 100, 199, 119});
    ASSERT_NE(t, nullptr);
    rich = dynamic_cast<fldedrch*>(t->editing);
    ASSERT_NE(rich, nullptr);
    // An unpaired bracket takes no command: the text stays as it is.
    rich->putText("Sum [total here");
    rich->setSelection(0, 3);
    const std::string before = rich->str();
    EXPECT_FALSE(t->command(TEDcmdItalic));
    EXPECT_EQ(rich->str(), before);
}

}  // namespace
