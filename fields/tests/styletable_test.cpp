// The style table of a library over real libraries: a new library's empty table, the table kept
// in "#STYLES" and read back, an older table moved out of the library values, a "#STYLES" class
// of another kind, style numbers, variants and their platforms, and copying between libraries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/byteorder.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/attributes.h"
#include "fields/bobj.h"
#include "fields/field.h"
#include "fields/styletable.h"
#include "fields/tests/stylelibs.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/systables.h"
#include "values/fldval.h"

namespace {

namespace fs = std::filesystem;

class Styles : public StyleLibraries {
protected:
    static std::string nameOf(fldstyletable& t, int32_t row)
    {
        std::string name;
        t.getStyleText(row, STYLEcolName, name);
        return name;
    }
};

TEST_F(Styles, ANewLibraryGetsAnEmptyTableThatIsKeptInItsClass)
{
    tqappfile* lib = make("one.lbs");
    ASSERT_TRUE(lib);
    fldstyletable& t = STYLEtable(*lib);
    EXPECT_EQ(t.styleCount(), 0);
    EXPECT_EQ(t.nextStyle, 1);
    EXPECT_EQ(t.nextPlatform, STYLEfirstUserPlatform);
    std::string block;
    ASSERT_EQ(LIBreadTableBlock(*lib, "#STYLES", block), 0);
    // The item header: its kind, the data offset and length low byte first; then the counters.
    ASSERT_GE(block.size(), 24u + 16u);
    EXPECT_EQ(block[0], 4);
    EXPECT_EQ(uint8_t(block[6]) | uint8_t(block[7]) << 8, 24);
    EXPECT_EQ(uint32_t(uint8_t(block[8])) | uint32_t(uint8_t(block[9])) << 8, block.size() - 24);
    EXPECT_EQ(BYTEgetLongBE(block.data() + 24), 1u);
    EXPECT_EQ(BYTEgetLongBE(block.data() + 28), 100u);

    // Styles, a user platform and variants survive the library's closing.
    int32_t row = 0;
    ASSERT_TRUE(t.addStyle("Heading", row, false));
    ASSERT_TRUE(t.setStyleLong(row, STYLEcolFlags, STYLEbackColour | STYLEfontName));
    ASSERT_TRUE(t.setVariantLong(row, 1, STYLEvarBackColour, 0x00FF00));
    ASSERT_TRUE(t.setVariantText(row, 1, STYLEvarFontName, "Sans"));
    int32_t platform = 0;
    ASSERT_TRUE(t.addPlatform("Kiosk", platform));  // saves the table
    close(lib);
    lib = open("one.lbs");
    ASSERT_TRUE(lib);
    fldstyletable& again = STYLEtable(*lib);
    ASSERT_EQ(again.styleCount(), 1);
    EXPECT_EQ(nameOf(again, 1), "Heading");
    EXPECT_EQ(again.nextStyle, 2);
    EXPECT_EQ(again.nextPlatform, 101);
    EXPECT_EQ(again.findPlatformByName("Kiosk"), 1);
    // A platform goes by its name, once.
    EXPECT_FALSE(again.deletePlatformByName("Till"));
    int32_t till = 0;
    ASSERT_TRUE(again.addPlatform("Till", till));
    EXPECT_TRUE(again.deletePlatformByName("Till"));
    EXPECT_FALSE(again.deletePlatformByName("Till"));
    EXPECT_EQ(again.findPlatformByName("Till"), 0);
    EXPECT_EQ(again.findPlatformByName("Kiosk"), 1);
    const qresolvedstyle& s = again.resolve(again.getStyleLong(1, STYLEcolNumber));
    EXPECT_EQ(s.number, 1);
    EXPECT_EQ(s.backColour, 0x00FF00u);
    EXPECT_EQ(s.fontName, "Sans");
}

TEST_F(Styles, AnOlderTableMovesOutOfTheLibraryValues)
{
    tqappfile* lib = make("old.lbs");
    ASSERT_TRUE(lib);
    // A table of the older form: a style list in value 24, the counters in 25 and 27.
    fldstyletable& t = STYLEtable(*lib);
    int32_t row = 0;
    ASSERT_TRUE(t.addStyle("Old", row, false));
    ASSERT_EQ(lib->deleteClass([&] {
        int32_t number = 0;
        int kind = 0;
        lib->findClassByName(str255("#STYLES", STRtagInternal), number, kind, true, true);
        return number;
    }()),
              0);
    auto put = [&](int slot, fldval& v, bool write) { ASSERT_EQ(lib->writeLibraryColumn(slot, v, write), 0); };
    fldvalbuf styles, platforms, nextStyle, nextPlatform;
    styles.setList(t.styles.get(), false, false);
    platforms.setList(t.platforms.get(), false, false);
    nextStyle.setLong(7);
    nextPlatform.setLong(103);
    put(24, styles, false);
    put(25, nextStyle, false);
    put(26, platforms, false);
    put(27, nextPlatform, true);
    close(lib);

    lib = open("old.lbs");
    ASSERT_TRUE(lib);
    fldstyletable& moved = STYLEtable(*lib);
    ASSERT_EQ(moved.styleCount(), 1);
    EXPECT_EQ(nameOf(moved, 1), "Old");
    EXPECT_EQ(moved.nextStyle, 7);
    EXPECT_EQ(moved.nextPlatform, 103);
    std::string block;
    EXPECT_EQ(LIBreadTableBlock(*lib, "#STYLES", block), 0);
    // The old copies are gone (the slots keep their type: an empty list is what 0 becomes there).
    for (int slot : {24, 26}) {
        fldvalbuf v;
        lib->readLibraryColumn(slot, v);
        EXPECT_EQ(v.getLong(), 0) << slot;
        if (v.type() == fftList) {
            qlist* rows = v.getList(false, true, false);
            EXPECT_TRUE(!rows || rows->rowCount() == 0) << slot;
        }
    }
}

TEST_F(Styles, AStylesClassOfAnotherKindRefusesEverySave)
{
    tqappfile* lib = make("kind.lbs");
    ASSERT_TRUE(lib);
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(lib->findClassByName(str255("#STYLES", STRtagInternal), number, kind, true, true));
    ASSERT_EQ(lib->deleteClass(number), 0);
    ASSERT_EQ(lib->createClass(str255("#STYLES", STRtagInternal), 1, number), 0);
    EXPECT_EQ(STYLEsave(*lib), STYLEerrTableKind);
    int32_t row = 0;
    EXPECT_TRUE(STYLEtable(*lib).addStyle("A", row, true));
    EXPECT_EQ(STYLEsave(*lib), STYLEerrTableKind);
    // Opening again keeps the class as it is and gives an empty table in memory.
    close(lib);
    lib = open("kind.lbs");
    ASSERT_TRUE(lib);
    EXPECT_EQ(STYLEtable(*lib).styleCount(), 0);
    ASSERT_TRUE(lib->findClassByName(str255("#STYLES", STRtagInternal), number, kind, true, true));
    EXPECT_EQ(kind, 1);
}

TEST_F(Styles, NumbersSkipThoseInUseAndNamesAreUnique)
{
    tqappfile* lib = make("numbers.lbs");
    ASSERT_TRUE(lib);
    fldstyletable& t = STYLEtable(*lib);
    int32_t row = 0;
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(t.addStyle(name, row, false));
    t.nextStyle = 2;
    ASSERT_TRUE(t.addStyle("D", row, false));
    EXPECT_EQ(t.getStyleLong(row, STYLEcolNumber), 4);
    EXPECT_EQ(t.nextStyle, 5);
    // A deleted number is not given again while the counter is past it.
    ASSERT_TRUE(t.deleteStyle(2));
    EXPECT_FALSE(t.deleteStyle(2));
    ASSERT_TRUE(t.addStyle("E", row, false));
    EXPECT_EQ(t.getStyleLong(row, STYLEcolNumber), 5);
    // Lookups compare the whole name, case and all, and only its first 80 characters.
    EXPECT_EQ(t.findStyleByName("a"), 0);
    EXPECT_EQ(t.findStyleByName("D"), t.findStyleByNumber(4));
    const std::string long1 = std::string(80, 'x') + "1", long2 = std::string(80, 'x') + "2";
    ASSERT_TRUE(t.addStyle(long1, row, false));
    EXPECT_EQ(t.findStyleByName(long2), row);
    // Renaming trims spaces and refuses an empty name or one another style has.
    const int32_t d = t.findStyleByName("D");
    EXPECT_FALSE(t.renameStyle(d, "   "));
    EXPECT_FALSE(t.renameStyle(d, "A"));
    EXPECT_TRUE(t.renameStyle(d, "  Dee "));
    EXPECT_EQ(nameOf(t, d), "Dee");
}

TEST_F(Styles, VariantsFollowThePlatformAndPlatformFourFallsBackToTwo)
{
    tqappfile* lib = make("variants.lbs");
    ASSERT_TRUE(lib);
    fldstyletable& t = STYLEtable(*lib);
    int32_t row = 0;
    ASSERT_TRUE(t.addStyle("Box", row, false));
    const int32_t number = t.getStyleLong(row, STYLEcolNumber);
    ASSERT_TRUE(t.setStyleLong(row, STYLEcolFlags, STYLEbackColour));
    ASSERT_TRUE(t.setVariantLong(row, 2, STYLEvarBackColour, 0x222222));
    EXPECT_FALSE(t.setVariantLong(row, 0, STYLEvarBackColour, 1));
    EXPECT_FALSE(t.setVariantLong(row + 1, 2, STYLEvarBackColour, 1));

    struct Case {
        int16_t platform;
        int32_t number;
        uint32_t colour;
    } cases[] = {{1, 0, 0}, {2, number, 0x222222}, {3, 0, 0}, {4, number, 0x222222}};
    for (const Case& c : cases) {
        t.currentPlatform = c.platform;
        const qresolvedstyle& s = t.resolve(number);
        EXPECT_EQ(s.number, c.number) << c.platform;
        EXPECT_EQ(s.backColour, c.colour) << c.platform;
    }
    // Its own variant wins on platform 4, and a change is seen at once.
    ASSERT_TRUE(t.setVariantLong(row, 4, STYLEvarBackColour, 0x444444));
    EXPECT_EQ(t.resolve(number).backColour, 0x444444u);
    ASSERT_TRUE(t.setVariantLong(row, 4, STYLEvarBackColour, 0x555555));
    EXPECT_EQ(t.resolve(number).backColour, 0x555555u);
    EXPECT_EQ(t.resolve(number + 7).number, 0);

    struct Letter {
        char letter;
        int32_t platform;
    } letters[] = {{'M', 2}, {'N', 1}, {'W', 1}, {'U', 3}, {'X', 4}, {'P', 0}, {'S', 0}, {'Q', 0}};
    for (const Letter& l : letters)
        EXPECT_EQ(STYLEplatformOfLetter(l.letter), l.platform) << l.letter;
}

// A background object takes a style's colours (a text also its text attributes), refuses what the
// style sets, and has exactly its own values back when the style goes.
TEST_F(Styles, ABackgroundObjectTakesAStyleAndGetsItsOwnValuesBack)
{
    tqappfile* lib = make("objects.lbs");
    ASSERT_TRUE(lib);
    fldstyletable& t = STYLEtable(*lib);
    t.currentPlatform = 1;
    int32_t row = 0;
    ASSERT_TRUE(t.addStyle("Marked", row, false));
    const int32_t number = t.getStyleLong(row, STYLEcolNumber);
    ASSERT_TRUE(t.setStyleLong(row, STYLEcolFlags, STYLEbackColour | STYLEfontSize | STYLEborderStyle));
    ASSERT_TRUE(t.setVariantLong(row, 1, STYLEvarBackColour, 0x0000FF));
    ASSERT_TRUE(t.setVariantLong(row, 1, STYLEvarFontSize, 20));
    ASSERT_TRUE(t.setVariantLong(row, 1, STYLEvarBorderStyle, 3));

    fldbobj box, text;
    box.kind = BOBJkindRect;
    text.kind = BOBJkindText;
    for (fldbobj* o : {&box, &text}) {
        o->back = 0x00FF00;
        o->font.size = 9;
        o->border.kind = 1;
        ASSERT_TRUE(STYLEtable(*lib).assignStyle(*o, number));
        ASSERT_TRUE(fldstyletable::applyStyle(*o, false));
        EXPECT_EQ(o->back, 0x0000FFu);
        EXPECT_EQ(o->border.kind, 3);
    }
    EXPECT_EQ(box.font.size, 9);  // only texts take the text attributes
    EXPECT_EQ(text.font.size, 20);
    fldval value, result;
    value.setLong(0x123456);
    EXPECT_TRUE(fldstyletable::refusesAttribute(box, 464, FLDopAssign, result));
    EXPECT_FALSE(fldstyletable::refusesAttribute(box, 416, FLDopAssign, result));
    EXPECT_FALSE(fldstyletable::refusesAttribute(box, 464, FLDopGet, result));
    // A change of the style reaches the objects; removing the style gives their own values back.
    ASSERT_TRUE(t.setVariantLong(row, 1, STYLEvarBackColour, 0xFF0000));
    for (fldbobj* o : {&box, &text}) {
        fldstyletable::restoreOriginals(*o, false);
        o->styleSlot.saved.reset();
        ASSERT_TRUE(STYLEtable(*lib).assignStyle(*o, number));
        fldstyletable::applyStyle(*o, false);
        EXPECT_EQ(o->back, 0xFF0000u);
        fldval none;
        none.setChar(str255(0, "", STRtagInternal), 0);
        EXPECT_TRUE(STYLEobjectStyleAttribute(*o, lib, FLDopAssign, &none, result));
        EXPECT_EQ(o->back, 0x00FF00u);
        EXPECT_EQ(o->font.size, 9);
        EXPECT_EQ(o->border.kind, 1);
        EXPECT_EQ(o->styleSlot.number, 0);
    }
    // A name that is no style of the library leaves the object without one.
    fldval missing;
    missing.setChar(str255(7, "Missing", STRtagInternal), 0);
    EXPECT_TRUE(STYLEobjectStyleAttribute(box, lib, FLDopAssign, &missing, result));
    EXPECT_EQ(result.getBool(), fvbNo);
    EXPECT_EQ(box.styleSlot.number, 0);
}

TEST_F(Styles, AStyleOfAClassShownUnderAnotherLibraryIsThatLibrarysStyleOfTheSameName)
{
    tqappfile* source = make("source.lbs");
    tqappfile* target = make("target.lbs");
    ASSERT_TRUE(source && target);
    auto add = [](tqappfile* lib, const char* name) {
        fldstyletable& t = STYLEtable(*lib);
        int32_t row = 0;
        EXPECT_TRUE(t.addStyle(name, row, false));
        return t.getStyleLong(row, STYLEcolNumber);
    };
    const int32_t body = add(source, "Body"), title = add(source, "Title"), note = add(source, "Note");
    const int32_t targetTitle = add(target, "Title"), targetBody = add(target, "Body");
    struct Case {
        int32_t number;
        tqappfile* from;
        int32_t expected;
    };
    const Case cases[] = {
        {body, source, targetBody},  // the same name at another number
        {title, source, targetTitle},
        {0, source, 0},        // no style stays none
        {body, target, body},  // one library: the number as it is
        {note, source, 0},     // the target has no style of that name
    };
    for (const Case& c : cases) {
        fldbobj o;
        o.kind = BOBJkindRect;
        EXPECT_EQ(STYLEsetSlotLibrary(o, c.number, target, c.from), c.expected) << c.number;
        EXPECT_EQ(o.styleSlot.library, target);
    }
}

TEST_F(Styles, ABoundStyleKeepsItsPropertyListAndAValuePerPlatform)
{
    tqappfile* lib = make("bound.lbs");
    ASSERT_TRUE(lib);
    fldstyletable& t = STYLEtable(*lib);
    t.currentPlatform = 2;
    int32_t row = 0, user = 0;
    ASSERT_TRUE(t.addStyle("Tall", row, false));
    ASSERT_TRUE(t.addPlatform("Kiosk", user));
    const int32_t kiosk = STYLEfirstUserPlatform;
    ASSERT_EQ(t.findPlatformByNumber(kiosk), user);
    ASSERT_TRUE(t.setBinding(row, 3, "", ""));
    EXPECT_TRUE(t.setBinding(row, 3, "", "")) << "the binding it has";
    EXPECT_NE(t.getStyleLong(row, STYLEcolFlags) & STYLEproperties, 0);
    EXPECT_EQ(t.getStyleLong(row, STYLEcolBoundKind), 4);

    fldval tall, font;
    tall.setLong(300);
    font.setChar(str255("Serif", STRtagInternal), 0);
    EXPECT_FALSE(t.addProperty(row, 0, 0, tall));
    ASSERT_TRUE(t.addProperty(row, 403, 0, tall));
    ASSERT_TRUE(t.addProperty(row, 1200, STYLEfontValueType, font));
    const std::vector<qstyleproperty> list = t.readPropertyList(row);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].id, 1200);
    EXPECT_EQ(list[1].type, STYLEfontValueType);
    // A new property reaches the variant of every platform, the user's included; one it has
    // already changes on the current platform only.
    fldval v;
    bool ok = false;
    for (int32_t platform : {1, 3, 4, kiosk}) {
        ASSERT_TRUE(t.getPropertyValue(row, platform, 403, v)) << platform;
        EXPECT_EQ(v.getLongConv(ok), 300) << platform;
    }
    fldval shorter;
    shorter.setLong(200);
    ASSERT_TRUE(t.addProperty(row, 403, 0, shorter));
    ASSERT_TRUE(t.getPropertyValue(row, 2, 403, v));
    EXPECT_EQ(v.getLongConv(ok), 200);
    ASSERT_TRUE(t.getPropertyValue(row, 1, 403, v));
    EXPECT_EQ(v.getLongConv(ok), 300);

    // Read back from its stored form.
    fldstyletable copy(nullptr);
    ASSERT_TRUE(STYLEunpackTable(STYLEpackTable(t), copy));
    copy.currentPlatform = 2;
    ASSERT_EQ(copy.readPropertyList(row).size(), 2u);
    ASSERT_TRUE(copy.getPropertyValue(row, 0, 403, v));
    EXPECT_EQ(v.getLongConv(ok), 200);

    // A component reads a font-valued property by its code: the style's place in the cache and
    // the property's index; codes past the limits are refused rather than read as another style.
    int32_t place = 0;
    const int32_t number = t.getStyleLong(row, STYLEcolNumber);
    ASSERT_EQ(t.resolve(number, &place).number, number);
    std::string text;
    ASSERT_TRUE(STYLEcomponentPropertyText(t, -(2 * STYLEcodeRows + place), text));
    EXPECT_EQ(text, "Serif");
    EXPECT_FALSE(STYLEcomponentPropertyText(t, -(3 * STYLEcodeRows + place), text)) << "no third property";
    EXPECT_FALSE(STYLEcomponentPropertyText(t, -((STYLEcodeProperties + 2) * STYLEcodeRows + place), text));

    // Removing a property and unbinding: the list goes, so do the bound kind and the flag.
    ASSERT_TRUE(t.removeProperty(row, 403));
    EXPECT_EQ(t.findProperty(row, 403), 0);
    EXPECT_EQ(t.findProperty(row, 1200), 1);
    ASSERT_TRUE(t.clearBinding(row));
    EXPECT_FALSE(t.clearBinding(row));
    EXPECT_EQ(t.getStyleLong(row, STYLEcolFlags) & STYLEproperties, 0);
    EXPECT_TRUE(t.readPropertyList(row).empty());
    EXPECT_TRUE(t.setBinding(row, 5, "", "")) << "unbound, it takes another kind";
}

TEST_F(Styles, CopyingAVariantOfAUserPlatformMakesThatPlatformInTheTarget)
{
    tqappfile* one = make("source.lbs");
    tqappfile* two = make("target.lbs");
    ASSERT_TRUE(one && two);
    fldstyletable& source = STYLEtable(*one);
    fldstyletable& target = STYLEtable(*two);
    int32_t platform = 0, row = 0, other = 0;
    ASSERT_TRUE(source.addPlatform("Kiosk", platform));
    const int32_t kiosk = STYLEfirstUserPlatform;
    ASSERT_TRUE(source.addStyle("Big", row, false));
    ASSERT_TRUE(source.setStyleLong(row, STYLEcolFlags, STYLEfontSize));
    ASSERT_TRUE(source.setVariantLong(row, kiosk, STYLEvarFontSize, 24));
    ASSERT_TRUE(source.setVariantLong(row, 1, STYLEvarFontSize, 12));
    // The target already has a user platform of its own: the copied one gets the next number.
    ASSERT_TRUE(target.addPlatform("Desk", platform));
    ASSERT_TRUE(target.addStyle("Big", other, false));

    EXPECT_FALSE(fldstyletable::copyStyle(source, 1, target, 9, 0, 0));
    EXPECT_FALSE(fldstyletable::copyStyle(source, 1, target, 1, 3, 3));  // no variant for platform 3
    ASSERT_TRUE(fldstyletable::copyStyle(source, 1, target, 1, 0, 0));
    const int32_t made = target.findPlatformByName("Kiosk");
    ASSERT_NE(made, 0);
    fldvalbuf v;
    target.platforms->getColVal(made, 1, fftInteger, 0, v);
    EXPECT_EQ(v.getLong(), 101);
    int32_t size = 0;
    EXPECT_TRUE(target.getVariantLong(other, 101, STYLEvarFontSize, size));
    EXPECT_EQ(size, 24);
    EXPECT_TRUE(target.getVariantLong(other, 1, STYLEvarFontSize, size));
    EXPECT_EQ(size, 12);
    EXPECT_EQ(target.getStyleLong(other, STYLEcolFlags), STYLEfontSize);
    // A single variant goes into the target's variant of the platform asked for, made when the
    // style had no values for it; a user platform the target does not have is refused.
    ASSERT_TRUE(fldstyletable::copyStyle(source, 1, target, 1, 1, 3));
    EXPECT_TRUE(target.getVariantLong(other, 3, STYLEvarFontSize, size));
    EXPECT_EQ(size, 12);
    EXPECT_FALSE(fldstyletable::copyStyle(source, 1, target, 1, 1, 150));
    EXPECT_FALSE(target.getVariantLong(other, 150, STYLEvarFontSize, size));
    ASSERT_TRUE(target.setVariantLong(other, 2, STYLEvarFontSize, 9));
    ASSERT_TRUE(fldstyletable::copyStyle(source, 1, target, 1, 1, 2));
    EXPECT_TRUE(target.getVariantLong(other, 2, STYLEvarFontSize, size));
    EXPECT_EQ(size, 12);
}

TEST_F(Styles, ADamagedBlockIsNoTable)
{
    fldstyletable t(nullptr);
    t.initEmpty();
    int32_t row = 0;
    t.styles->addRow(&row);
    const std::string good = STYLEpackTable(t);
    std::vector<std::string> bad = {"", good.substr(0, 30), good.substr(0, good.size() - 1)};
    std::string longer = good;
    longer[11] = char(0x7F);  // a data length beyond the block
    bad.push_back(longer);
    for (const std::string& b : bad) {
        fldstyletable read(nullptr);
        EXPECT_FALSE(STYLEunpackTable(b, read)) << b.size();
        EXPECT_FALSE(read.styles);
    }
    fldstyletable read(nullptr);
    ASSERT_TRUE(STYLEunpackTable(good, read));
    EXPECT_EQ(read.styleCount(), 1);
}

}  // namespace

// A style's binding read back, a variant made for a user platform that carries its name, and the
// choices a further property offers (a table of ids: the kinds of 433, catalogue constants, the
// font table's names for a font-valued property, none for others).
namespace {

TEST_F(Styles, BindingsVariantsMadeOnDemandAndTheChoicesOfFurtherProperties)
{
    tqappfile* lib = make("choices.lbs");
    ASSERT_TRUE(lib);
    fldstyletable& t = STYLEtable(*lib);
    int32_t row = 0, user = 0;
    ASSERT_TRUE(t.addStyle("Wide", row, false));
    int32_t kind = 0;
    std::string library, component;
    EXPECT_FALSE(t.getBinding(row, kind, library, component));
    EXPECT_EQ(kind, 255);
    ASSERT_TRUE(t.setBinding(row, 14, "gauges", "dial"));
    ASSERT_TRUE(t.getBinding(row, kind, library, component));
    EXPECT_EQ(kind, 14);
    EXPECT_EQ(library, "gauges");
    EXPECT_EQ(component, "dial");

    // A variant for a user platform is made once and kept, with the platform's name.
    ASSERT_TRUE(t.addPlatform("Kiosk", user));
    std::unique_ptr<qlist> variants;
    const int32_t at = t.findOrAddVariant(row, STYLEfirstUserPlatform, variants);
    ASSERT_GT(at, 0);
    EXPECT_EQ(t.findOrAddVariant(row, STYLEfirstUserPlatform, variants), at) << "made once";
    EXPECT_EQ(t.variantsOf(row)->rowCount(), 1);
    fldvalbuf name;
    variants->getColVal(at, STYLEvarPlatformName, fftChar, 0, name);
    str255 text;
    name.getChar(text);
    EXPECT_EQ(std::string(text.cstring(STRtagInternal)), "Kiosk");
    EXPECT_EQ(t.findOrAddVariant(row, 0, variants), 0) << "no platform 0";
    EXPECT_EQ(t.findOrAddVariant(9, 1, variants), 0) << "no such style";

    // The choices.
    fldval value;
    value.setLong(1);
    ASSERT_TRUE(t.clearBinding(row));
    ASSERT_TRUE(t.setBinding(row, 0, "", ""));
    ASSERT_TRUE(t.addProperty(row, 700, STYLEfontValueType, value));
    struct Case {
        int16_t id;
        bool offers;
        int32_t firstValue;
    };
    for (const Case& c : {Case{470, true, 180}, Case{538, true, 730}, Case{278, false, 0}}) {
        qlist list;
        ASSERT_EQ(t.propertyChoices(row, c.id, list), c.offers) << c.id;
        if (!c.offers)
            continue;
        ASSERT_GT(list.rowCount(), 0) << c.id;
        fldvalbuf first;
        list.getColVal(1, 2, fftInteger, 0, first);
        EXPECT_EQ(first.getLong(), c.firstValue) << c.id;
        fldvalbuf label;
        list.getColVal(1, 1, fftChar, 0, label);
        str255 l;
        label.getChar(l);
        const std::string shown = l.cstring(STRtagInternal);
        EXPECT_FALSE(shown.empty()) << c.id;
        EXPECT_EQ(shown.find('~'), std::string::npos) << shown;
        EXPECT_EQ(shown.find(':'), std::string::npos) << shown;
    }
    // The kinds of 433 are named by their texts (none is left blank), at most seven of them.
    qlist kinds;
    ASSERT_TRUE(t.propertyChoices(row, 433, kinds));
    EXPECT_LE(kinds.rowCount(), 7);
    for (int32_t r = 1; r <= kinds.rowCount(); ++r) {
        fldvalbuf label;
        kinds.getColVal(r, 1, fftChar, 0, label);
        str255 l;
        label.getChar(l);
        EXPECT_GT(l.length(), 0) << r;
    }
    // A font-valued property offers the font table's names (this library's may have none).
    qlist fonts;
    EXPECT_TRUE(t.propertyChoices(row, 700, fonts));
    EXPECT_FALSE(t.propertyChoices(9, 433, fonts)) << "no such style";
}

// The lookups by name or number, the text attributes a report or component takes from a style, and
// the lists of styles that suit a kind: styles without a variant here and styles bound to another
// kind (or another component) are left out.
TEST_F(Styles, LookupsTextAttributesAndTheStylesThatSuitAKind)
{
    tqappfile* lib = make("suits.lbs");
    ASSERT_TRUE(lib);
    fldstyletable& t = STYLEtable(*lib);
    t.currentPlatform = 1;
    fldval one;
    one.setLong(1);
    auto add = [&](const char* name, int16_t platform) {
        int32_t row = 0;
        EXPECT_TRUE(t.addStyle(name, row, false));
        EXPECT_TRUE(t.setVariantLong(row, platform, STYLEvarFontSize, 9));
        return row;
    };
    const int32_t heading = add("Heading", 1);
    add("Elsewhere", 2);
    const int32_t forGrids = add("ForGrids", 1);
    ASSERT_TRUE(t.setBinding(forGrids, 3, "", ""));
    ASSERT_TRUE(t.addProperty(forGrids, 278, 1, one));
    const int32_t dial = add("Dial", 1);
    ASSERT_TRUE(t.setBinding(dial, 14, "gauges", "dial"));
    ASSERT_TRUE(t.addProperty(dial, 278, 1, one));
    add("Plain", 1);

    struct Case {
        int32_t kind;
        const char* componentLibrary;
        const char* component;
        std::vector<std::string> names;
    } cases[] = {
        {3, "", "", {"Heading", "ForGrids", "Plain"}},
        {5, "", "", {"Heading", "Plain"}},
        {14, "gauges", "dial", {"Heading", "Dial", "Plain"}},
        {14, "gauges", "needle", {"Heading", "Plain"}},
    };
    str255 none;
    RESloadStringConv(19504, none, STRtagInternal);
    for (const Case& c : cases) {
        qlist list;
        t.listStylesForKind(list, c.kind, c.componentLibrary, c.component);
        std::vector<std::string> names;
        for (int32_t r = 1; r <= list.rowCount(); ++r) {
            fldvalbuf v;
            list.getColVal(r, 1, fftChar, 0, v);
            str255 text;
            v.getChar(text);
            names.emplace_back(text.cstring(STRtagInternal));
        }
        ASSERT_FALSE(names.empty()) << c.kind;
        EXPECT_EQ(names.front(), std::string(none.cstring(STRtagInternal))) << c.kind;
        names.erase(names.begin());
        EXPECT_EQ(names, c.names) << c.kind << " " << c.component;
    }
    // A component object lists what its component takes.
    fldbobj gauge;
    gauge.kind = BOBJkindComponent;
    gauge.componentLibrary = "gauges";
    gauge.componentName = "needle";
    qlist forObject;
    t.listStylesForItem(forObject, gauge);
    EXPECT_EQ(forObject.rowCount(), 3) << "no style, Heading and Plain";
    // The same list is what its style property offers as its values.
    fldval offered;
    ASSERT_TRUE(STYLEobjectStyleAttribute(gauge, lib, FLDopValueList, nullptr, offered));
    qlist* values = offered.type() == fftList ? offered.getList(false, false, false) : nullptr;
    ASSERT_TRUE(values);
    EXPECT_EQ(values->rowCount(), 3);

    const int32_t number = t.getStyleLong(heading, STYLEcolNumber);
    EXPECT_EQ(t.numberOfName("Heading"), number);
    EXPECT_EQ(t.numberOfName("Missing"), 0);
    const int32_t elsewhere = t.numberOfName("Elsewhere");
    ASSERT_NE(elsewhere, 0);
    const qresolvedstyle* byName = t.resolveByNameOrNumber("Heading", elsewhere);
    ASSERT_TRUE(byName) << "a name wins over the number";
    EXPECT_EQ(byName->number, number);
    ASSERT_TRUE(t.resolveByNameOrNumber("", number));
    EXPECT_FALSE(t.resolveByNameOrNumber("", elsewhere)) << "no variant for this platform";
    EXPECT_FALSE(t.resolveByNameOrNumber("Missing", number));

    // Only what the style sets reaches the text attributes; the alignment only when asked for.
    ASSERT_TRUE(t.setStyleLong(heading, STYLEcolFlags, STYLEfontSize | STYLEfontStyle | STYLEalign | STYLEtextColour));
    ASSERT_TRUE(t.setVariantLong(heading, 1, STYLEvarFontSize, 20));
    ASSERT_TRUE(t.setVariantLong(heading, 1, STYLEvarFontStyle, 1));
    ASSERT_TRUE(t.setVariantLong(heading, 1, STYLEvarAlign, 2));
    ASSERT_TRUE(t.setVariantLong(heading, 1, STYLEvarTextColour, 0x0000FF));
    FLDtextSpec spec;
    spec.font = 3;
    spec.size = 9;
    spec.property = 7;
    ASSERT_TRUE(t.textSpecOf(number, 0, spec, false));
    EXPECT_EQ(spec.font, 3u);
    EXPECT_EQ(spec.size, 20);
    EXPECT_EQ(spec.style, 1);
    EXPECT_EQ(spec.property, 7u);
    EXPECT_EQ(spec.colour, 0x0000FFu);
    FLDtextSpec byRow;
    ASSERT_TRUE(t.textSpecOf(0, heading, byRow, true));
    EXPECT_EQ(byRow.property, 2u);
    FLDtextSpec untouched;
    untouched.size = 11;
    EXPECT_FALSE(t.textSpecOf(elsewhere, 0, untouched, true));
    EXPECT_FALSE(t.textSpecOf(number + 50, 0, untouched, true));
    EXPECT_EQ(untouched.size, 11);
}

}  // namespace
