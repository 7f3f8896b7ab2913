// The styles of a library in the notation, over real libraries: the field styles group, style
// items (names, description, number, the attribute mask, copies, taking a field's property,
// copying into a field's library), the variants group and style variant items (names, attribute
// values, further properties, copies), and items whose library closed.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calc/constants.h"
#include "calc/valueref.h"
#include "fields/styletable.h"
#include "fields/styletableitems.h"
#include "fields/tests/stylelibs.h"
#include "library/libfile.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Plain item ids: 123 is built as a group under a library item, while 886 is passed as the first
// method number to a style item, with the operation second.
constexpr int idFieldStyles = 123, idVariants = 886;

// A field item as the window layer makes them (kind 25) over a few properties: each answers its
// value and whether it can be assigned; 433 answers the field's kind.
class fakefield : public notationitem {
public:
    // Held through a shared pointer, so the copies that clone() makes of a field see a later
    // change to these values too.
    struct facts {
        // Keyed by property id. Having a key here is what makes the field know the property; an id
        // without one falls through to the base class, for the value and for the question of
        // assignability alike.
        std::map<int, int32_t> values;
        // One answer for the whole field: the properties in values can either all be assigned or
        // none of them.
        bool assignable = true;
        int32_t kind = 0;
    };
    fakefield(notationitem* parent, std::shared_ptr<facts> f) : notationitem(25, parent, 0), facts_(std::move(f)) {}
    // Copies share the facts, so a test can change them after the items were handed out.
    notationitem* duplicate(uint32_t*) override { return new fakefield(nullptr, facts_); }
    // The second number picks the operation: 0 reads, 10 asks whether the property can be
    // assigned. With values {466: 14}, the call (466, 0) answers 14 and (466, 10) answers the
    // assignable flag. A return of 1 means answered.
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override
    {
        // Tested before the map, so the kind comes from its own member even if values had an entry
        // 433.
        if (m1 == 433 && m2 == 0) {
            result.setLong(facts_->kind);
            return 1;
        }
        auto at = facts_->values.find(m1);
        if (at != facts_->values.end() && m2 == 0) {
            result.setLong(at->second);
            return 1;
        }
        if (at != facts_->values.end() && m2 == 10) {
            NOTsetBool(result, facts_->assignable);
            return 1;
        }
        // Takes unknown ids as well as known ids with another operation, such as 9 for an
        // assignment; this field never changes its facts itself.
        return notationitem::callMethod(m1, m2, m3, params, result);
    }

private:
    std::shared_ptr<facts> facts_;
};

// The caller can keep the returned pointer and change the facts after the field was built from
// them.
std::shared_ptr<fakefield::facts> fieldFacts(int32_t kind, std::map<int, int32_t> values = {})
{
    auto f = std::make_shared<fakefield::facts>();
    f->kind = kind;
    f->values = std::move(values);
    return f;
}

class StyleItems : public StyleLibraries {
protected:
    // The base fixture goes first because make() is its method. A failed ASSERT leaves SetUp
    // before ctx is given a null library, and gtest then skips the test body.
    void SetUp() override
    {
        StyleLibraries::SetUp();
        lib = make("one.lbs");
        ASSERT_TRUE(lib);
        ctx.init(lib);
    }

    // Builds a fresh chain at each call, the group item with a library item as its parent. Taking
    // the library as a parameter lets one test work on the groups of two libraries.
    std::unique_ptr<notationitem> group(tqappfile* library)
    {
        return std::unique_ptr<notationitem>(
            NOTnewPlainItem(idFieldStyles, NOTnewLibraryItem(ctx, library, nullptr, 0)));
    }
    // Runs a method with parameters. The parameters are raw pointers, so the values behind them
    // must live until the call returns, and their count goes in negated: two values pass -2, an
    // empty list passes 0.
    int call(notationitem* item, int m1, int m2, int m3, std::vector<fldval*> params, fldval& out)
    {
        // Clears what an earlier call left in out. An item that answers nothing then leaves the
        // character type, which take() turns into null and which a test can check for directly.
        out.setEmptyChar(0);
        return item->invoke(m1, m2, m3, ctx, 127, 255, params.data(), -int32_t(params.size()), out, false);
    }
    // Like call(), but with a null parameter pointer and NOTnoParams as the count, which is not
    // the same as the 0 that call() passes for an empty list.
    int ask(notationitem* item, int m1, int m2, fldval& out)
    {
        out.setEmptyChar(0);
        return item->invoke(m1, m2, 0, ctx, 127, 255, nullptr, NOTnoParams, out, false);
    }
    // Starts from an empty value, so an empty answer and no answer both come back as "".
    std::string askText(notationitem* item, int m1)
    {
        fldvalbuf v;
        ask(item, m1, 0, v);
        return textOf(v);
    }
    int32_t askLong(notationitem* item, int m1)
    {
        fldvalbuf v;
        ask(item, m1, 0, v);
        return v.getLong();
    }
    // Operation 9 on property m1. The result is what the item reports, not proof of a change: a
    // style renamed to a name in use reports 1 and keeps its old name, so tests read the property
    // back as well.
    int32_t assign(notationitem* item, int m1, fldval& value)
    {
        fldvalbuf out;
        call(item, m1, 9, 0, {&value}, out);
        return out.getLong();
    }
    // A style added through the group; the item (owned by the test).
    std::unique_ptr<notationitem> addStyle(tqappfile* library, const std::string& name)
    {
        // The group lives only as long as this function; the item handed back is a clone from
        // take(), so it does not hang on g or out. A refused name gives null.
        auto g = group(library);
        auto n = text(name);
        fldvalbuf out;
        call(g.get(), 44, 0, 0, {n.get()}, out);
        return take(out);
    }
    // Method 41 of the variants group goes by the variant's number, not by its place: 100 finds
    // the library's first own variant, although it comes fifth in a walk.
    std::unique_ptr<notationitem> variant(notationitem* style, int32_t v)
    {
        auto n = number(v);
        fldvalbuf out;
        call(style, idVariants, 41, 0, {n.get()}, out);
        return take(out);
    }

    // Returned on the heap so that a test can keep the value in a local and pass its address to
    // several calls.
    static std::unique_ptr<fldvalbuf> text(const std::string& s)
    {
        auto v = std::make_unique<fldvalbuf>();
        v->setChar(str255(s.c_str(), STRtagInternal), 0);
        return v;
    }
    static std::unique_ptr<fldvalbuf> number(int32_t n)
    {
        auto v = std::make_unique<fldvalbuf>();
        v->setLong(n);
        return v;
    }
    // The value gets its own clone, so the reference can still be passed after the item it was
    // made from has been replaced, as the walking loops do.
    static std::unique_ptr<fldvalbuf> ref(notationitem* item)
    {
        auto v = std::make_unique<fldvalbuf>();
        v->setItemRef(item->clone(), true);
        return v;
    }
    // Builds the string from the stored length and so does not depend on a terminator.
    static std::string textOf(fldval& v)
    {
        str255 t;
        v.getChar(t);
        return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    }
    // The item a reference value holds, as a copy the caller owns (null for none).
    static std::unique_ptr<notationitem> take(fldval& v)
    {
        // The type is checked before the item is asked for, so a character or number answer gives
        // null instead of being read as a reference.
        notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
        // A reference to an empty plain item counts as none too; a search without a match and the
        // end of a walk both have to end up as null here.
        if (!it || !NOTisItem(it) || it->isEmptyPlain())
            return nullptr;
        // A clone, because out still holds its item and the next call() clears out.
        return std::unique_ptr<notationitem>(it->clone());
    }
    // The kind is checked before the cast, since an item of another class must not be read as a
    // styleitem. Null or another kind gives 0, so a failed lookup shows up as a number mismatch
    // and not as a crash.
    static int32_t styleNumber(notationitem* it)
    {
        return it && it->kind() == STYLEkindStyleItem ? static_cast<styleitem*>(it)->number() : 0;
    }
    static int32_t variantNumber(notationitem* it)
    {
        return it && it->kind() == STYLEkindVariantItem ? static_cast<stylevariantitem*>(it)->variant() : 0;
    }

    // Not owned here. After APPcloseLibrary the pointer is stale and has to be set again from
    // open() before further use.
    tqappfile* lib = nullptr;
    RECREF ctx;
};

// The sequence matters: the walk expects both styles in the order they were added, and the removal
// at the end relies on "Heading" being one of exactly two.
TEST_F(StyleItems, TheGroupAddsFindsWalksAndRemovesStyles)
{
    auto heading = addStyle(lib, "Heading");
    ASSERT_TRUE(heading);
    ASSERT_TRUE(heading->parent());
    EXPECT_EQ(heading->parent()->id(), idFieldStyles) << "a member hangs under the group";
    EXPECT_FALSE(addStyle(lib, "Heading")) << "a name in use";
    EXPECT_FALSE(addStyle(lib, ""));
    auto body = addStyle(lib, "Body");
    ASSERT_TRUE(body);
    EXPECT_NE(styleNumber(body.get()), styleNumber(heading.get()));

    auto g = group(lib);
    fldvalbuf out;
    auto name = text("Body");
    call(g.get(), 40, 0, 0, {name.get()}, out);
    // The temporary item from take() lives to the end of the full expression, long enough for its
    // number to be read.
    EXPECT_EQ(styleNumber(take(out).get()), styleNumber(body.get()));
    auto missing = text("Footer");
    call(g.get(), 40, 0, 0, {missing.get()}, out);
    EXPECT_FALSE(take(out));
    auto second = number(2);
    call(g.get(), 41, 0, 0, {second.get()}, out);
    ASSERT_EQ(out.type(), fftItemRef);
    // Asked of the answer itself and not of the clone that take() makes from it.
    EXPECT_TRUE(out.getItemRef(false, true)->byValue()) << "an entry taken by its number";
    auto byNumber = take(out);
    ASSERT_TRUE(byNumber);
    EXPECT_EQ(askText(byNumber.get(), 1), "Body");

    std::vector<std::string> walked;
    // 42 answers the first member and 47 the one after the member passed in; past the last there
    // is no item and take() ends the loop. The limit of 5 stops a walk that never ends, and the
    // comparison below then fails.
    ask(g.get(), 42, 0, out);
    for (auto at = take(out); at && walked.size() < 5; at = take(out)) {
        walked.push_back(askText(at.get(), 1));
        auto current = ref(at.get());
        call(g.get(), 47, 0, 0, {current.get()}, out);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"Heading", "Body"}));

    // Made once and used for both removals: the second passes a reference to a style that is no
    // longer there and must answer 0 without touching "Body".
    auto gone = ref(heading.get());
    call(g.get(), 49, 0, 0, {gone.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    EXPECT_EQ(STYLEtable(*lib).styleCount(), 1);
    call(g.get(), 49, 0, 0, {gone.get()}, out);
    EXPECT_EQ(out.getLong(), 0) << "its style is gone already";
    EXPECT_NE(askText(heading.get(), 1), "Heading") << "an item of a deleted style answers through the base";
}

TEST_F(StyleItems, NameDescriptionAndNumberAreKeptAndARenameToATakenNameChangesNothing)
{
    auto heading = addStyle(lib, "Heading");
    auto body = addStyle(lib, "Body");
    ASSERT_TRUE(heading && body);
    struct rename {
        std::string to, then;
    };
    // In order: "Heading" is taken, so "Body" stays; the empty name is refused, so "Body" stays;
    // "Text" is free and takes effect. All three report 1, so only the name read back tells them
    // apart.
    for (const rename& r : std::vector<rename>{{"Heading", "Body"}, {"", "Body"}, {"Text", "Text"}}) {
        auto n = text(r.to);
        EXPECT_EQ(assign(body.get(), 1, *n), 1) << r.to;
        EXPECT_EQ(askText(body.get(), 1), r.then) << r.to;
    }
    // A stored path keeps a style step as a number token of the style's number, a variant step
    // as one of the variant's number.
    uint8_t token[8] = {};
    int32_t used = 0;
    ASSERT_TRUE(body->writeTokens(ctx, sizeof token, token, used));
    EXPECT_EQ(used, 2);
    EXPECT_EQ(token[0] & 7, 3) << "a number token";
    // The number is in the byte after the tag, which makes the two bytes counted in used.
    EXPECT_EQ(token[1], styleNumber(body.get()));
    auto third = variant(body.get(), 3);
    used = 0;
    ASSERT_TRUE(third->writeTokens(ctx, sizeof token, token, used));
    EXPECT_EQ(token[1], 3);

    auto about = text("For the running text");
    EXPECT_EQ(assign(body.get(), 2, *about), 1);
    // The 2 is the row of "Body", the second style added. Rows of the table and style numbers are
    // different things: the table's getters take the row, the items keep the number.
    EXPECT_EQ(askLong(body.get(), 25), STYLEtable(*lib).getStyleLong(2, STYLEcolNumber));
    fldvalbuf parent;
    ask(body.get(), 24, 0, parent);
    auto up = take(parent);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->id(), idFieldStyles);

    // Written back at once: the library read again has them.
    const int32_t number = styleNumber(body.get());
    ASSERT_TRUE(APPcloseLibrary(lib, false));
    EXPECT_NE(askText(body.get(), 1), "Text") << "a closed library answers through the base";
    lib = open("one.lbs");
    ASSERT_TRUE(lib);
    // Built straight from the number with no parent, so the name and description can only come
    // from what was stored.
    auto again = std::unique_ptr<notationitem>(NOTnewStyleItem(ctx, lib, number, nullptr, 0));
    EXPECT_EQ(askText(again.get(), 1), "Text");
    EXPECT_EQ(askText(again.get(), 2), "For the running text");
}

TEST_F(StyleItems, MaskBitsAnswerUnderBothNamesAndOnlyAChangeReachesTheFields)
{
    auto style = addStyle(lib, "Calm");
    ASSERT_TRUE(style);
    fldstyletable& t = STYLEtable(*lib);
    const int32_t styleNo = styleNumber(style.get());
    auto on = number(1), off = number(0);
    EXPECT_EQ(askLong(style.get(), 466), 0);
    EXPECT_EQ(assign(style.get(), 466, *on), 1);
    // Compared with the whole mask and not with one bit, so a stray bit set by the assignment
    // would show.
    EXPECT_EQ(t.getStyleLong(1, STYLEcolFlags), STYLEfontSize);
    EXPECT_EQ(askLong(style.get(), 891), 1) << "the second name of the font size bit";
    EXPECT_EQ(assign(style.get(), 1028, *on), 1);
    EXPECT_EQ(askLong(style.get(), 494), 1) << "border style, set by its second name";

    // The fields learn of a style through its resolved values: setting a bit the mask has keeps
    // them, setting another one drops them.
    int32_t place = 0;
    // Gives the style a value on the running platform before it is resolved.
    ASSERT_TRUE(t.setVariantLong(1, t.currentPlatform, STYLEvarBackColour, 0x00FF00));
    // Puts the resolved style in the cache and its position in place, through which the next
    // checks watch the entry.
    ASSERT_EQ(t.resolve(styleNo, &place).number, styleNo);
    EXPECT_EQ(assign(style.get(), 466, *on), 1);
    ASSERT_TRUE(t.cached(place));
    EXPECT_EQ(t.cached(place)->number, styleNo) << "nothing changed, nothing told";
    EXPECT_EQ(assign(style.get(), 464, *on), 1);
    // The entry can still be reached at place, but its number is 0: that is how a dropped entry
    // looks.
    EXPECT_EQ(t.cached(place)->number, 0);
    EXPECT_EQ(assign(style.get(), 466, *off), 1);
    // The mask held font size, border style and then back colour; clearing 466 leaves the other
    // two.
    EXPECT_EQ(t.getStyleLong(1, STYLEcolFlags), STYLEbackColour | STYLEborderStyle);

    // The component bit: true changes nothing, false takes the component and its properties away.
    ASSERT_TRUE(t.setBinding(1, 3, "", ""));
    fldval tall;
    tall.setLong(300);
    ASSERT_TRUE(t.addProperty(1, 403, 0, tall));
    EXPECT_EQ(askLong(style.get(), 1030), 1);
    assign(style.get(), 1030, *on);
    // The column holds the kind plus one: binding to kind 3 stores 4, which leaves 0 free to mean
    // no component.
    EXPECT_EQ(t.getStyleLong(1, STYLEcolBoundKind), 4);
    EXPECT_EQ(assign(style.get(), 1030, *off), 1);
    EXPECT_EQ(t.getStyleLong(1, STYLEcolBoundKind), 0);
    EXPECT_EQ(askLong(style.get(), 1030), 0);
    // The property 403 added above went with the component, although only the bit was assigned.
    EXPECT_TRUE(t.readPropertyList(1).empty());
}

TEST_F(StyleItems, VariantsAreThePlatformsThenTheLibrarysOwn)
{
    auto style = addStyle(lib, "Calm");
    ASSERT_TRUE(style);
    // Goes through the style item itself, with 886 as the first number and 42 or 47 as the
    // operation, so no group item is built. The limit of 10 ends a walk that would not stop.
    auto walk = [&] {
        std::vector<int32_t> seen;
        fldvalbuf out;
        call(style.get(), idVariants, 42, 0, {}, out);
        for (auto at = take(out); at && seen.size() < 10; at = take(out)) {
            seen.push_back(variantNumber(at.get()));
            auto current = ref(at.get());
            call(style.get(), idVariants, 47, 0, {current.get()}, out);
        }
        return seen;
    };
    EXPECT_EQ(walk(), (std::vector<int32_t>{1, 2, 3, 4})) << "nothing after platform 4 without own variants";

    fldvalbuf out;
    auto kiosk = text("Kiosk");
    call(style.get(), idVariants, 44, 0, {kiosk.get()}, out);
    // The repeat must not use up a number: "Kiosk" is 100 and "Tablet" then gets 101, not 102.
    call(style.get(), idVariants, 44, 0, {kiosk.get()}, out);
    auto tablet = text("Tablet");
    call(style.get(), idVariants, 44, 0, {tablet.get()}, out);
    EXPECT_EQ(walk(), (std::vector<int32_t>{1, 2, 3, 4, 100, 101})) << "a name in use adds nothing";

    auto byName = text("Tablet");
    call(style.get(), idVariants, 40, 0, {byName.get()}, out);
    EXPECT_EQ(variantNumber(take(out).get()), 101);
    fldvalbuf classic;
    classic.setConst(651);  // the built-in constant of value 1
    call(style.get(), idVariants, 40, 0, {&classic}, out);
    // Platform constants count from 0 and variants from 1, so the constant of value 1 finds
    // variant 2.
    EXPECT_EQ(variantNumber(take(out).get()), 2);
    auto three = number(3);
    call(style.get(), idVariants, 41, 0, {three.get()}, out);
    ASSERT_EQ(out.type(), fftItemRef);
    EXPECT_TRUE(out.getItemRef(false, true)->byValue()) << "a variant taken by its number";
    auto third = take(out);
    ASSERT_TRUE(third);
    ASSERT_TRUE(third->parent());
    EXPECT_EQ(third->parent()->id(), idVariants);

    // Removing a variant of the library takes it from every style.
    fldstyletable& t = STYLEtable(*lib);
    // Gives the style a value in variant 100 first, so that the removal has something to take out
    // of it.
    ASSERT_TRUE(t.setVariantLong(1, 100, STYLEvarFontSize, 10));
    auto own = variant(style.get(), 100);
    auto gone = ref(own.get());
    call(style.get(), idVariants, 49, 0, {gone.get()}, out);
    EXPECT_EQ(walk(), (std::vector<int32_t>{1, 2, 3, 4, 101}));
    auto variants = t.variantsOf(1);
    // 0 means not found. The rows of the style are checked here because the walk above shows only
    // the list of variants.
    EXPECT_EQ(t.findVariant(*variants, 100), 0);
}

TEST_F(StyleItems, AVariantAnswersItsNameNumberAndAttributeValues)
{
    auto style = addStyle(lib, "Calm");
    ASSERT_TRUE(style);
    auto first = variant(style.get(), 1);
    auto second = variant(style.get(), 2);
    ASSERT_TRUE(first && second);
    // Variant 1 answers 0, the same shift by one as between the constants and the variants.
    EXPECT_EQ(askLong(first.get(), 25), 0);
    EXPECT_EQ(askText(second.get(), 1), "kStyleClassic") << "the constant whose value is 1";
    auto renamed = text("Mine");
    EXPECT_EQ(assign(second.get(), 1, *renamed), 0) << "a platform keeps its name";

    fldvalbuf out;
    auto kiosk = text("Kiosk");
    call(style.get(), idVariants, 44, 0, {kiosk.get()}, out);
    auto own = variant(style.get(), 100);
    ASSERT_TRUE(own);
    EXPECT_EQ(askText(own.get(), 1), "Kiosk");
    auto empty = text("");
    // Refused with 0, unlike an empty name for a style, which reports 1 and changes nothing.
    EXPECT_EQ(assign(own.get(), 1, *empty), 0);
    auto lobby = text("Lobby");
    EXPECT_EQ(assign(own.get(), 1, *lobby), 1);
    EXPECT_EQ(askText(own.get(), 1), "Lobby");

    // No values yet: 0 and an empty font name. Then each kind of value, kept in its column.
    EXPECT_EQ(askLong(second.get(), 466), 0);
    EXPECT_EQ(askText(second.get(), 690), "");
    fldstyletable& t = STYLEtable(*lib);
    auto size = number(12);
    // On a variant 466 is the font size itself, here 12; on a style the same id is the mask bit
    // that says whether the size applies.
    EXPECT_EQ(assign(second.get(), 466, *size), 1);
    auto font = text("Serif");
    // Set under 894 and read back below under 690: two ids for one font name.
    EXPECT_EQ(assign(second.get(), 894, *font), 1);
    fldvalbuf right;
    right.setConst(172);
    EXPECT_EQ(assign(second.get(), 468, right), 1);
    int32_t value = 0;
    ASSERT_TRUE(t.getVariantLong(1, 2, STYLEvarFontSize, value));
    EXPECT_EQ(value, 12);
    ASSERT_TRUE(t.getVariantLong(1, 2, STYLEvarAlign, value));
    // The column keeps the value of the constant, not its number 172; reading the property turns
    // it into a constant again, as the type check below shows.
    EXPECT_EQ(value, CALCconstValue(172));
    EXPECT_EQ(askText(second.get(), 690), "Serif");
    fldvalbuf align;
    ask(second.get(), 468, 0, align);
    EXPECT_EQ(align.type(), fftConstant);
    EXPECT_EQ(askLong(first.get(), 466), 0) << "another variant has its own values";

    // The alignments to choose from leave constant 173 out.
    fldvalbuf list;
    // Operation 29 asks for the choices of a property instead of its value.
    ask(second.get(), 468, 29, list);
    ASSERT_EQ(list.type(), fftList);
    qlist* l = list.getList(false, false, false);
    ASSERT_TRUE(l);
    // Without this an empty list would pass, since the loop below would check nothing.
    EXPECT_GT(l->rowCount(), 0);
    str255 skipped;
    CALCgetConstName(173, skipped);
    for (int32_t r = 1; r <= l->rowCount(); ++r) {
        fldvalbuf c;
        l->getColVal(r, 1, 127, 0, c);
        EXPECT_NE(textOf(c), std::string(reinterpret_cast<const char*>(skipped.chars()), size_t(skipped.length()))) << r;
    }
}

TEST_F(StyleItems, FurtherPropertiesAreReachedByIdAndByNameOnlyWhenTheStyleHasAComponent)
{
    auto style = addStyle(lib, "Tall");
    ASSERT_TRUE(style);
    auto second = variant(style.get(), 2);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->acceptsAnyChild()) << "no component: no names of its properties";
    fldstyletable& t = STYLEtable(*lib);
    ASSERT_TRUE(t.setBinding(1, 3, "", ""));
    fldval tall;
    tall.setLong(300);
    ASSERT_TRUE(t.addProperty(1, 403, 0, tall));
    // The same item as before the binding: it looks the component up when asked and keeps no
    // earlier answer.
    EXPECT_TRUE(second->acceptsAnyChild());

    EXPECT_EQ(askLong(second.get(), 403), 300);
    auto shorter = number(250);
    EXPECT_EQ(assign(second.get(), 403, *shorter), 1);
    EXPECT_EQ(askLong(second.get(), 403), 250);
    auto first = variant(style.get(), 1);
    // Variant 1 has no value of its own and still answers the 300 given with addProperty, so the
    // 250 was stored for variant 2 alone.
    EXPECT_EQ(askLong(first.get(), 403), 300) << "one variant changed";

    fldvalbuf names;
    ask(second.get(), 1138, 0, names);
    qlist* l = names.getList(false, false, false);
    ASSERT_TRUE(l);
    ASSERT_EQ(l->rowCount(), 1);
    fldvalbuf cell;
    l->getColVal(1, 1, 127, 0, cell);
    str255 expected;
    NOTgetItemName(403, expected);
    EXPECT_EQ(textOf(cell), std::string(reinterpret_cast<const char*>(expected.chars()), size_t(expected.length())));

    // By name, with or without the "$".
    notationparams none(second.get(), &ctx, nullptr, NOTnoParams);
    fldvalbuf answer;
    // Drops the first character, the "$", from the name in the list.
    std::string bare = textOf(cell).substr(1);
    auto name = text(bare);
    ASSERT_TRUE(NOTstyleVariantNameRequest(second.get(), *name, 0, none, answer));
    EXPECT_EQ(answer.getLong(), 250);
    auto unknown = text("nosuchproperty");
    EXPECT_FALSE(NOTstyleVariantNameRequest(second.get(), *unknown, 0, none, answer));
}

TEST_F(StyleItems, StylesAndVariantsAreCopiedWithinAndBetweenLibraries)
{
    tqappfile* two = make("two.lbs");
    ASSERT_TRUE(two);
    auto source = addStyle(lib, "Alert");
    auto target = addStyle(two, "Plain");
    ASSERT_TRUE(source && target);
    fldstyletable& from = STYLEtable(*lib);
    fldstyletable& to = STYLEtable(*two);
    // Row 1 in both tables, since each library has just one style so far.
    ASSERT_TRUE(from.setStyleLong(1, STYLEcolFlags, STYLEbackColour));
    ASSERT_TRUE(from.setVariantLong(1, 2, STYLEvarBackColour, 0x0000FF));
    auto whole = ref(source.get());
    fldvalbuf out;
    // Here 9 is the first number, a method of the item that copies a whole style; assign() passes
    // 9 as the second, which sets a single property.
    call(target.get(), 9, 0, 0, {whole.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    EXPECT_EQ(askText(target.get(), 1), "Plain") << "the copy keeps its name";
    EXPECT_EQ(to.getStyleLong(1, STYLEcolFlags), STYLEbackColour);
    int32_t value = 0;
    ASSERT_TRUE(to.getVariantLong(1, 2, STYLEvarBackColour, value));
    EXPECT_EQ(value, 0x0000FF);
    auto notAStyle = text("Alert");
    call(target.get(), 9, 0, 0, {notAStyle.get()}, out);
    EXPECT_EQ(out.getLong(), 0);

    // One variant over another.
    ASSERT_TRUE(from.setVariantLong(1, 3, STYLEvarBackColour, 0x00FF00));
    // The numbers differ on purpose: the values of variant 3 land in variant 2 of the target and
    // replace the 0x0000FF copied before.
    auto sourceThird = variant(source.get(), 3);
    auto targetSecond = variant(target.get(), 2);
    auto one = ref(sourceThird.get());
    call(targetSecond.get(), 9, 0, 0, {one.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    ASSERT_TRUE(to.getVariantLong(1, 2, STYLEvarBackColour, value));
    EXPECT_EQ(value, 0x00FF00);

    // Into the library of a field: under the style's own name (made there), or a name given.
    auto field = std::make_unique<fakefield>(NOTnewLibraryItem(ctx, two, nullptr, 0), fieldFacts(3));
    // The parent is a library item of the second library; the copy is expected to land there
    // although the style belongs to the first.
    auto fieldRef = ref(field.get());
    call(source.get(), 1168, 0, 0, {fieldRef.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    // Gives the row, as the getters want it, or 0 for no such style.
    const int32_t alert = to.findStyleByName("Alert");
    ASSERT_NE(alert, 0);
    EXPECT_EQ(to.getStyleLong(alert, STYLEcolFlags), STYLEbackColour);
    auto other = text("Warning"), empty = text("");
    call(source.get(), 1168, 0, 0, {fieldRef.get(), other.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    EXPECT_NE(to.findStyleByName("Warning"), 0);
    // Counted before the two refused calls, so that a style made and left behind by either of them
    // would show.
    const int32_t before = to.styleCount();
    call(source.get(), 1168, 0, 0, {fieldRef.get(), empty.get()}, out);
    EXPECT_EQ(out.getLong(), 0);
    auto notAField = ref(target.get());
    call(source.get(), 1168, 0, 0, {notAField.get()}, out);
    EXPECT_EQ(out.getLong(), 0);
    EXPECT_EQ(to.styleCount(), before);
}

TEST_F(StyleItems, AStyleTakesAFieldsPropertyWhenTheFieldCanAssignItAndItsKindFits)
{
    auto style = addStyle(lib, "Taken");
    ASSERT_TRUE(style);
    fldstyletable& t = STYLEtable(*lib);
    auto facts = fieldFacts(3, {{466, 14}, {403, 120}});
    auto field = std::make_unique<fakefield>(NOTnewLibraryItem(ctx, lib, nullptr, 0), facts);
    // An item for one property of the field, with a clone of the field as its parent. The clone
    // shares the facts, so values changed later still reach it.
    auto property = [&](int id) { return std::unique_ptr<notationitem>(NOTnewPlainItem(int16_t(id), field->clone())); };

    // An attribute goes into the running platform's variant and sets its bit.
    auto size = property(466);
    auto sizeRef = ref(size.get());
    fldvalbuf out;
    call(style.get(), 44, 0, 0, {sizeRef.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    int32_t value = 0;
    ASSERT_TRUE(t.getVariantLong(1, t.currentPlatform, STYLEvarFontSize, value));
    EXPECT_EQ(value, 14);
    EXPECT_EQ(t.getStyleLong(1, STYLEcolFlags), STYLEfontSize);

    // A further property binds an unbound style to the field's kind; another kind is refused.
    auto height = property(403);
    auto heightRef = ref(height.get());
    call(style.get(), 44, 0, 0, {heightRef.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    // Kind 3 stored as 4, without setBinding being called: taking the property made the binding.
    EXPECT_EQ(t.getStyleLong(1, STYLEcolBoundKind), 4);
    EXPECT_EQ(t.findProperty(1, 403), 1);
    auto otherKind = std::make_unique<fakefield>(NOTnewLibraryItem(ctx, lib, nullptr, 0), fieldFacts(5, {{403, 90}}));
    auto foreign = std::unique_ptr<notationitem>(NOTnewPlainItem(403, otherKind->clone()));
    auto foreignRef = ref(foreign.get());
    call(style.get(), 44, 0, 0, {foreignRef.get()}, out);
    // call() had reset out to the character type, and a refused property leaves it so, while a
    // taken one answers 1.
    EXPECT_EQ(out.type(), fftChar) << "not taken: nothing answered";
    fldval kept;
    ASSERT_TRUE(t.getPropertyValue(1, 0, 403, kept));
    bool ok = false;
    // Still the 120 of the first field; the 90 of the field of kind 5 did not replace it.
    EXPECT_EQ(kept.getLongConv(ok), 120);

    // A property the field cannot assign is not taken.
    facts->assignable = false;
    // Differs from the 14 stored earlier, so a property taken in spite of the flag would be seen.
    facts->values[466] = 30;
    auto locked = property(466);
    auto lockedRef = ref(locked.get());
    call(style.get(), 44, 0, 0, {lockedRef.get()}, out);
    ASSERT_TRUE(t.getVariantLong(1, t.currentPlatform, STYLEvarFontSize, value));
    EXPECT_EQ(value, 14);
}

TEST_F(StyleItems, AStyleKeepsAtMostSixtyFourFurtherProperties)
{
    fldstyletable& t = STYLEtable(*lib);
    // Filled by addStyle with the row of the new style, which the calls below use.
    int32_t row = 0;
    ASSERT_TRUE(t.addStyle("Many", row, false));
    ASSERT_TRUE(t.setBinding(row, 3, "", ""));
    fldval v;
    v.setLong(1);
    // Ids run from 2001 up; with a limit of 64 the last is 2064, so 3000 below is a new one.
    for (int16_t id = 1; id <= STYLEcodeProperties; ++id)
        ASSERT_TRUE(t.addProperty(row, int16_t(2000 + id), 0, v)) << id;
    // Past the limit a font-valued property's code would name another style's value.
    EXPECT_FALSE(t.addProperty(row, 3000, STYLEfontValueType, v));
    EXPECT_EQ(t.readPropertyList(row).size(), size_t(STYLEcodeProperties));
    // The limit is on the count of properties, so a full style still accepts a value for an id it
    // already has.
    EXPECT_TRUE(t.addProperty(row, 2001, 0, v)) << "one it has takes a new value";
    std::string text;
    // The code is negative, and its remainder by STYLEcodeRows is the place of the style. Here
    // that remainder is 0, and as places start at 1 the lookup has to fail.
    EXPECT_FALSE(STYLEcomponentPropertyText(t, -(1 * STYLEcodeRows + 0), text)) << "no style has place 0";
}

}  // namespace
