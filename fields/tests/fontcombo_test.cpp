// The font combo boxes: the sizes offered for outline and other fonts, a name combo box over a
// library's font table (only its used entries, each with its index), the name a typed beginning
// selects, a typed size that has no line, and a background text's font chosen from the table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fields/attributes.h"
#include "fields/bobj.h"
#include "fields/fontcombo.h"
#include "fields/tests/fixture.h"
#include "fields/tests/stylelibs.h"
#include "library/systables.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

TEST(FontSizes, CandidatesStepBy1Then2Then6)
{
    EXPECT_EQ(FONTCOMBOcandidates(FONTCOMBOlargest),
              (std::vector<int32_t>{6, 7, 8, 9, 10, 12, 14, 16, 18, 20, 22, 24, 30, 36, 42, 48, 54, 60, 66, 72, 78, 84, 90, 96}));
}

TEST(FontSizes, AnOutlineFontOffersEverySizeAnotherOnlyWhereItsHeightChanges)
{
    // A font that exists in 8, 10 and 12 points: a size shows the largest of those not above it.
    auto fixed = [](int32_t size) { return size >= 12 ? 16 : size >= 10 ? 13 : size >= 8 ? 11 : 0; };
    EXPECT_EQ(FONTCOMBOofferedSizes(false, fixed, FONTCOMBOlargest), (std::vector<int32_t>{8, 10, 12}));
    // One that also grows at 9 offers 9.
    auto withNine = [&](int32_t size) { return size == 9 ? 12 : fixed(size); };
    EXPECT_EQ(FONTCOMBOofferedSizes(false, withNine, FONTCOMBOlargest), (std::vector<int32_t>{8, 9, 10, 12}));
    EXPECT_EQ(FONTCOMBOofferedSizes(true, fixed, 24), FONTCOMBOcandidates(24));
}

class FontCombos : public StyleLibraries, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        StyleLibraries::SetUp();
        fldtest::startDisplay();
        window = openWindow(qrect{10, 10, 409, 309});
        library = make("fonts.lbs");
        ASSERT_NE(library, nullptr);
        // The window font table: entries 1 to 16 of the stored table are the indexes 0 to 15.
        LIBfontTable& table = LIBtables(*library).fonts[0];
        table.loaded = true;
        for (auto& e : table.entries)
            e.name.set("", STRtagOs);
        const std::pair<int, const char*> used[] = {{1, "Times New Roman"}, {3, "Courier"}, {5, "Times"}, {16, "Helvetica"}};
        for (auto [number, name] : used)
            table.entries[size_t(number)].name.set(name, STRtagOs);
    }
    void TearDown() override
    {
        windows.clear();
        fldtest::stopDisplay();
        close(library);
        StyleLibraries::TearDown();
    }
    template <class Box, class... Flags>
    Box* make(int32_t kind, int32_t top, Flags... flags)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.kind = kind;
        rec.number = top;
        rec.rect = qrect{10, top, 129, top + 21};
        auto* c = new Box(&rec, flags...);
        c->setDefaults();
        c->createWindow(rec);
        return c;
    }
    fldfontnamecombo* names()
    {
        auto* n = make<fldfontnamecombo>(FONTCOMBOkindName, 10, false, false, false);
        n->setFontTable(library, false);
        return n;
    }
    static std::vector<std::string> linesOf(fldcombo* c)
    {
        std::vector<std::string> out;
        for (int32_t n = 1; n <= c->lineCount(); ++n)
            out.push_back(c->lineText(n, false) + "=" + std::to_string(c->lineValue(n)));
        return out;
    }
    using StyleLibraries::make;
    fldtest::RecWindow* window = nullptr;
    tqappfile* library = nullptr;
};

TEST_F(FontCombos, ANameComboOverAFontTableListsOnlyItsUsedEntriesWithTheirIndexes)
{
    fldfontnamecombo* n = names();
    EXPECT_EQ(linesOf(n), (std::vector<std::string>{"Times New Roman=0", "Courier=2", "Times=4", "Helvetica=15"}));
    n->selectIndex(2);
    EXPECT_EQ(n->entryText(), "Courier");
    EXPECT_EQ(n->currentLine(), 2);
    n->selectIndex(7);  // an unused entry: no line, and an empty entry
    EXPECT_EQ(n->currentLine(), 0);
    EXPECT_EQ(n->entryText(), "");
    // Its value property takes a number as an entry counted from 1, and gives the name.
    fldval v, done;
    v.setLong(16);
    ASSERT_TRUE(FLDattribute(n, COMBOpropContents, FLDopAssign, &v, done));
    fldval shown;
    ASSERT_TRUE(FLDattribute(n, COMBOpropContents, FLDopGet, nullptr, shown));
    str255 t;
    shown.getChar(t);
    EXPECT_EQ(std::string(t.cstring(STRtagOs), size_t(t.length())), "Helvetica");
    delete n;
}

TEST_F(FontCombos, ATypedBeginningSelectsTheFullNameAndAWholeNameWinsOverAnEarlierLongerOne)
{
    fldfontnamecombo* n = names();
    struct Case {
        const char* typed;
        int32_t line;
        const char* shown;
    } cases[] = {
        {"cou", 2, "Courier"},
        {"times", 3, "Times"},  // not the earlier "Times New Roman"
        {"times n", 1, "Times New Roman"},
        {"xyz", 0, "xyz"},
    };
    for (const Case& k : cases) {
        n->selectText(k.typed);
        EXPECT_EQ(n->currentLine(), k.line) << k.typed;
        EXPECT_EQ(n->entryText(), k.shown) << k.typed;
    }
    delete n;
}

TEST_F(FontCombos, ATypedSizeWithoutALineIsShownAndKeepsTheCurrentLine)
{
    auto* s = make<fldfontsizecombo>(FONTCOMBOkindSize, 40, false);
    s->setLinesFromStrings({"8", "10", "12"}, {8, 10, 12});
    s->selectSize(10);
    EXPECT_EQ(s->currentLine(), 2);
    s->setEntryText("11");
    s->applyEntry();
    EXPECT_EQ(s->entryText(), "11");
    EXPECT_EQ(s->currentLine(), 2);
    fldval v, done;
    v.setLong(12);
    ASSERT_TRUE(FLDattribute(s, COMBOpropContents, FLDopAssign, &v, done));
    EXPECT_EQ(s->currentLine(), 3);
    fldval shown;
    ASSERT_TRUE(FLDattribute(s, COMBOpropContents, FLDopGet, nullptr, shown));
    EXPECT_EQ(shown.getLong(), 12);
    delete s;
}

TEST_F(FontCombos, SiblingNameAndSizeBoxesLinkAndEitherMayGoFirst)
{
    for (bool nameGoesFirst : {true, false}) {
        auto* n = make<fldfontnamecombo>(FONTCOMBOkindName, 10, true, false, false);
        n->setFontTable(library, false);
        auto* s = make<fldfontsizecombo>(FONTCOMBOkindSize, 40, true);
        ASSERT_EQ(s->linkedName(), n);
        ASSERT_EQ(n->linkedSize(), s);
        n->selectText("cour");
        n->selectFromEntry();  // the sizes follow the chosen font
        EXPECT_GT(s->lineCount(), 0);
        EXPECT_GE(s->lineValue(1), FONTCOMBOsmallest);
        if (nameGoesFirst) {
            delete n;
            EXPECT_EQ(s->linkedName(), nullptr);
            s->rebuildSizes();  // from the default font now
            EXPECT_GT(s->lineCount(), 0);
            delete s;
        } else {
            delete s;
            EXPECT_EQ(n->linkedSize(), nullptr);
            n->selectFromEntry();
            delete n;
        }
    }
}

}  // namespace

// A background text's font goes by the same table: an entry or a name of it (in any case) gives
// the text that face in its own size, the entry reads back, and what names no font is refused.
TEST_F(FontCombos, ABackgroundTextTakesItsFontByEntryOrNameOfTheTableAndKeepsItsSize)
{
    window->library = library;
    fldbobj text;
    text.setDefaults();
    text.kind = BOBJkindText;
    text.owner = window;
    text.ownerSerial = FLDserialOf(window);
    text.font = GDIsystemFont;
    text.font.size = 14;
    auto faceOf = [&] {
        char name[256];
        return std::string(name, GDIgetFontName(&text.font, name, sizeof name));
    };
    fldval v, result;
    struct Case {
        const char* what;
        int32_t entry;
        const char* name;
        bool taken;
        const char* face;
    } cases[] = {
        {"entry 3", 3, nullptr, true, "Courier"},
        {"a name in another case", 0, "helvetica", true, "Helvetica"},
        {"an entry without a font", 2, nullptr, false, "Helvetica"},
        {"an entry past the table", 17, nullptr, false, "Helvetica"},
        {"a name the table has not", 0, "Nothing", false, "Helvetica"},
        {"entry 1", 1, nullptr, true, "Times New Roman"},
    };
    for (const Case& c : cases) {
        if (c.name)
            v.setCharData(STRtagOs, c.name, int32_t(std::strlen(c.name)), 0);
        else
            v.setLong(c.entry);
        ASSERT_TRUE(text.attribute(FLDpropFont, FLDopAssign, &v, result)) << c.what;
        EXPECT_EQ(result.getBool() == fvbYes, c.taken) << c.what;
        EXPECT_EQ(faceOf(), c.face) << c.what;
        EXPECT_EQ(text.font.size, 14) << c.what;
    }
    ASSERT_TRUE(text.attribute(FLDpropFont, FLDopGet, nullptr, result));
    EXPECT_EQ(result.getLong(), 1);
    // The design environment's undo puts entry 16 in and gives back the entry it replaced.
    v.setLong(16);
    ASSERT_TRUE(text.exchangeProperty(3, FLDpropFont, v));
    EXPECT_EQ(v.getLong(), 1);
    EXPECT_EQ(faceOf(), "Helvetica");
    ASSERT_TRUE(text.attribute(FLDpropFont, FLDopGet, nullptr, result));
    EXPECT_EQ(result.getLong(), 16);
}
