// The component interface browser: the components of the active libraries in name order, the
// member kinds a component has, its members, the syntax shown for each kind of member, the
// button of members that may be handed back, and one window per request.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/queue.h"
#include "external/compapi.h"
#include "external/compstore.h"
#include "fields/droplist.h"
#include "fields/richtext.h"
#include "fields/tests/fixture.h"
#include "ide/components/compbrowser.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "listfields/listbase.h"
#include "os/display.h"
#include "os/window.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"

namespace {

str80 named(const std::string& s) { return str80(int(s.size()), s.data(), STRtagInternal); }

// value holds the type code in its low bits and flags above them; name may carry a note after a
// colon, and the syntax shown uses only the part before it, so "pAmount:How much" appears as
// pAmount.
struct param {
    const char* name;
    uint32_t value;  // type | flags
};

// A parameter block: optional count, count, then per parameter its value, number and name.
std::string paramBlock(std::initializer_list<param> params)
{
    // The first two bytes are the counts and start at zero; the loop raises them as it appends.
    // For the block of $fill they end as 1 optional of 2 in all, followed by records of 23 and 15
    // bytes (4 value, 2 number, 1 length, then the text), 40 bytes altogether.
    std::string block(2, '\0');
    for (const param& p : params) {
        block.append(reinterpret_cast<const char*>(&p.value), 4);
        block.append(2, '\0');
        block.push_back(char(std::strlen(p.name)));
        block += p.name;
        // 0x4000 marks a parameter as optional; the syntax then puts it in brackets together with
        // its comma.
        block[0] = char(block[0] + ((p.value & 0x4000) ? 1 : 0));
        block[1] = char(block[1] + 1);
    }
    return block;
}

// Registers a small set of component libraries before each test and drives the browser by calling
// its fill functions directly. The choose helpers set a selection and then refresh whatever
// depends on it, while the reading helpers turn the lists on screen into plain vectors to compare.
class ComponentBrowser : public idetest::DataMaintDisplayTest {
protected:
    void setUpTest() override
    {
        // GAUGES (active): Meter with two properties and two methods, Dial with an event only.
        gauges = addLibrary("GAUGES", ECOflagActive, {"Meter", "Dial"});
        extcompentry* meter = gauges->firstEntry;
        // item returns the row it appended, and a member range is a first and a last row, both
        // included. The two properties must therefore be appended one right after the other, which
        // makes level + 1 the row of $scale; another item between them would fall into the range.
        const int32_t level = item(*gauges, 1, "$level:How full it is", 26 | 0x1000);
        // Carries two more flag bits than $level; the tests expect this member, unlike $level, to
        // be noted as run time only and to show the button.
        item(*gauges, 2, "$scale:Its scale", 25 | 0x1000 | 0x0800 | 0x20000);
        meter->first[EXTmemberProperties] = level;
        meter->last[EXTmemberProperties] = level + 1;
        const std::string fill = paramBlock({{"pAmount:How much", 26}, {"pWhy:Why", 21 | 0x4000}});
        const int32_t methods = item(*gauges, 3, "$fill:Fills it", 22, &fill);
        // With 0x200000 added, type 26 is shown as "Reference to LONG" instead of "LONG".
        const std::string reset = paramBlock({{"pTo", 26 | 0x200000}});
        item(*gauges, 4, "$reset", 20, &reset);
        meter->first[EXTmemberMethods] = methods;
        meter->last[EXTmemberMethods] = methods + 1;
        extcompentry* dial = meter->next;
        const std::string turned = paramBlock({{"pAngle", 26}});
        const int32_t event = item(*gauges, 50, "evTurned:The needle moved", 0, &turned);
        // The item has no text of its own, so the name evActivate and the description the tests
        // expect have to come from its id, -1.
        item(*gauges, -1, "", 0);
        dial->first[EXTmemberEvents] = event;
        dial->last[EXTmemberEvents] = event + 1;
        // An inactive library and a multi-library file are not browsed.
        addLibrary("SLEEPY", 0, {"Asleep"});
        // This library is active too, so only the multi-library flag can keep Bundled out of the
        // list.
        addLibrary("BUNDLE", ECOflagActive | ECOflagMultiLibrary, {"Bundled"});
        // Appended last, yet its component must be listed first, which shows that the order
        // follows component names and not registration. Abacus gets no member ranges and serves as
        // the case without kinds.
        addLibrary("ALPHA", ECOflagActive, {"Abacus"});
    }

    // setUpTest registers the same libraries for each test; if they stayed, the next test would
    // find every component twice.
    void releaseAfterDisplay() override { EXTCOMPremoveAll(); }

    static extcomplib* addLibrary(const std::string& name, uint16_t flags, std::vector<std::string> components)
    {
        auto* lib = new extcomplib();
        lib->name = named(name);
        lib->fileName = named(name + ".so");
        lib->flags = flags;
        lib->items = EXTCOMPnewItemList();
        // tail points at the link to be filled next: firstEntry at first, then the next of the
        // newest entry. This keeps the given order, on which setUpTest relies when it takes
        // meter->next as Dial.
        extcompentry** tail = &lib->firstEntry;
        for (const std::string& c : components) {
            *tail = new extcompentry();
            (*tail)->name = named(c);
            tail = &(*tail)->next;
        }
        // The library is registered while it still has no items; setUpTest adds them and the
        // ranges through the returned pointer before a test opens a browser.
        EXTCOMPappendLibrary(lib);
        return lib;
    }
    static int32_t item(extcomplib& lib, int32_t id, const std::string& text, uint32_t flags,
                        const std::string* block = nullptr)
    {
        fldval v;
        v.setLong(id);
        str255 t(int(text.size()), text.data(), STRtagInternal);
        return EXTCOMPappendItem(lib, v, int32_t(flags), block, &t);
    }
    extcompbrowser& open()
    {
        extcompbrowser* w = EXTCOMPopenBrowser(library.get());
        EXPECT_NE(w, nullptr);
        return *w;
    }
    static std::vector<std::string> componentNames(extcompbrowser& w)
    {
        std::vector<std::string> names;
        for (int32_t r = 1; r <= w.components->rowCount(); ++r) {
            fldval v;
            w.components->getColVal(r, EXTbrowserColName, fftChar, 0, v);
            str255 t;
            v.getChar(t);
            names.push_back(textOf(t));
        }
        return names;
    }
    // Selects the row and then refreshes from the outside in: the kinds depend on the component,
    // the members on the kind, the syntax on the member. In another order a later step would work
    // from the previous component's data.
    static void chooseComponent(extcompbrowser& w, const std::string& name)
    {
        const std::vector<std::string> names = componentNames(w);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) {
                // Rows count from 1 and the vector from 0, so Meter at index 2 is row 3.
                w.components->setCurRow(int32_t(i + 1));
                EXTCOMPbrowserFillKinds(w);
                EXTCOMPbrowserFillMembers(w);
                EXTCOMPbrowserShowSyntax(w);
                return;
            }
        // A misspelt name fails the test here, instead of letting it go on with the component
        // chosen before.
        ADD_FAILURE() << "no component " << name;
    }
    static std::vector<std::string> kindLines(extcompbrowser& w)
    {
        std::vector<std::string> lines;
        // The field and its list are tested on each pass, so a browser lacking either gives an
        // empty result and not a crash.
        for (int32_t r = 1; w.kindField && w.kindField->getList() && r <= w.kindField->getList()->rowCount(); ++r)
            lines.push_back(w.kindField->lineText(r));
        return lines;
    }
    static void chooseKind(extcompbrowser& w, int32_t line)
    {
        w.kindField->setCurrentLine(line);
        w.kind = w.kinds[size_t(line - 1)];
        EXTCOMPbrowserFillMembers(w);
        EXTCOMPbrowserShowSyntax(w);
    }
    static std::vector<std::string> memberLines(extcompbrowser& w)
    {
        std::vector<std::string> lines;
        for (int32_t r = 1; r <= w.memberField->getLineCount(); ++r)
            lines.push_back(w.memberField->getLineText(r));
        return lines;
    }
    // A button that doesn't exist or has no window yet counts as not shown.
    static bool buttonShown(extcompbrowser& w)
    {
        fldbasic* b = WNDfieldByNumber(&w, EXTbrowserFieldSelect);
        return b && b->fieldWindow && WNDisWindowVisible(b->fieldWindow);
    }

    extcomplib* gauges = nullptr;
};

TEST_F(ComponentBrowser, ListsTheComponentsOfActiveLibrariesByNameAndTheKindsEachHas)
{
    extcompbrowser& w = open();
    EXPECT_EQ(componentNames(w), (std::vector<std::string>{"Abacus", "Dial", "Meter"}));
    chooseComponent(w, "Meter");
    EXPECT_EQ(kindLines(w), (std::vector<std::string>{"Properties", "Methods"})) << "no events, no line for them";
    EXPECT_EQ(memberLines(w), (std::vector<std::string>{"level", "scale"}));
    chooseKind(w, 2);
    EXPECT_EQ(w.kind, EXTbrowserMethods);
    EXPECT_EQ(memberLines(w), (std::vector<std::string>{"fill", "reset"}));
    // Another component keeps the kind while it has it, else takes its first.
    chooseComponent(w, "Dial");
    EXPECT_EQ(kindLines(w), (std::vector<std::string>{"Events"}));
    EXPECT_EQ(memberLines(w), (std::vector<std::string>{"evTurned", "evActivate"})) << "a standard event by its name";
    chooseComponent(w, "Abacus");
    EXPECT_TRUE(kindLines(w).empty());
    EXPECT_TRUE(memberLines(w).empty());
    EXPECT_TRUE(w.syntax.empty());
}

TEST_F(ComponentBrowser, TheSyntaxShowsTypesParametersNotesAndTheDescription)
{
    // The rows are read from the ranges set up for each component, so the expectations hold
    // wherever the items landed in the list.
    const int32_t level = gauges->firstEntry->first[EXTmemberProperties];
    const int32_t fill = gauges->firstEntry->first[EXTmemberMethods];
    const int32_t turned = gauges->firstEntry->next->first[EXTmemberEvents];
    struct row {
        int32_t row;
        int kind;
        const char* shown;
    };
    // A carriage return parts the syntax from the quoted description; $reset has no description,
    // so its text ends with the closing bracket.
    for (const row& r : {row{level, EXTbrowserProperties, "level : LONG {the field's value}\r'How full it is'"},
                         row{level + 1, EXTbrowserProperties, "scale : FLOAT {the field's value,run time only}\r'Its scale'"},
                         row{fill, EXTbrowserMethods, "BOOLEAN fill(LONG pAmount[,CHARACTER pWhy])\r'Fills it'"},
                         row{fill + 1, EXTbrowserMethods, "NONE reset(Reference to LONG pTo)"},
                         row{turned, EXTbrowserEvents, "evTurned(LONG pAngle)\r'The needle moved'"},
                         row{turned + 1, EXTbrowserEvents, "evActivate()\r'The window became active'"}}) {
        const std::string styled = EXTCOMPbrowserSyntaxOf(*gauges, r.row, r.kind);
        EXPECT_EQ(fldedrch::stripMarks(styled), r.shown) << r.row;
    }
    // Type names are set bold, the description in its colour.
    const std::string styled = EXTCOMPbrowserSyntaxOf(*gauges, fill, EXTbrowserMethods);
    // The bold mark comes first because a method's syntax begins with its return type, here
    // BOOLEAN; a property begins with its name.
    EXPECT_EQ(styled.substr(0, RTmarkLength), RTmark(RTkindStyle, 1));
    EXPECT_NE(styled.find(RTmark(RTkindColour, 255) + "'Fills it'"), std::string::npos);
}

TEST_F(ComponentBrowser, OnlyMembersThatMayBeHandedBackShowTheButtonAndEachRequestOpensAWindow)
{
    extcompbrowser& w = open();
    chooseComponent(w, "Meter");
    EXPECT_FALSE(buttonShown(w)) << "level";
    w.memberField->setCurrentLine(2, true);
    EXTCOMPbrowserShowSyntax(w);
    EXPECT_TRUE(buttonShown(w)) << "scale";
    str255 shown;
    FLDgetText(w.syntaxField, shown);
    EXPECT_EQ(fldedrch::stripMarks(textOf(shown)).substr(0, 5), "scale");
    // On the screen the description stands in its own colour, red, below the syntax line.
    fldtest::FieldHelpers::pumpMessages();
    // The pixels are read from the topmost window's surface, so the field's corner is mapped into
    // that window's coordinates; area supplies only the width and height.
    os::Win top = w.syntaxField->fieldWindow;
    while (os::winParent(top))
        top = os::winParent(top);
    os::SurfaceRef pixels = os::displayWindowSurface(top);
    ASSERT_TRUE(pixels);
    qrect area;
    FLDgetRectInParent(w.syntaxField, area);
    qpoint corner{0, 0};
    WNDmapWindowPoint(w.syntaxField->fieldWindow, top, &corner);
    int red = 0, dark = 0;
    for (int32_t y = corner.y; y < corner.y + (area.bottom - area.top) && y < pixels->height(); ++y)
        for (int32_t x = corner.x; x < corner.x + (area.right - area.left) && x < pixels->width(); ++x) {
            const os::Pixel p = pixels->get(x, y);
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            // The comparison adds 0 or 1. Pure red (255, 0, 0) counts as red only and black as
            // dark only; no pixel can be both, since red needs r above 150 and dark needs r below
            // 90.
            red += r > 150 && g < 90 && b < 90;
            dark += r < 90 && g < 90 && b < 90;
        }
    // Lower bounds are enough to show that both texts were drawn; exact counts would change with
    // the font.
    EXPECT_GT(red, 20) << "the description";
    EXPECT_GT(dark, 40) << "the syntax";

    // The first window is still open here, so a browser that reused its window would return the
    // same address.
    extcompbrowser& second = open();
    EXPECT_NE(&second, &w);
    XWNDclose(second.windowObject, 1, 0);
    XWNDclose(w.windowObject, 1, 0);
}

}  // namespace
