// The background objects of an open window on the headless display: built from the class chain
// (a superclass's beneath the class's own), walked, found by ident, added by kind, as copies and
// from a class's stored object, removed, and their properties through their items.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <limits>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/locale.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/attributes.h"
#include "fields/bobj.h"
#include "fields/scrollbox.h"
#include "fields/smallfields.h"
#include "fields/tests/fixture.h"
#include "libbuild/libsource.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/memberitems.h"
#include "notation/params.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/subwin.h"
#include "windows/subwinfield.h"
#include "windows/winbackground.h"
#include "windows/winnums.h"
#include "windows/winst.h"

namespace {

namespace fs = std::filesystem;

// Builds a library of three window classes, opens a wPlace window from it for each test, and wraps
// requests to the window's group of background objects. Tests go through group or call, which pack
// the parameters, and then compare the answer with the live list in window->background. That list
// is in drawing order, the lowest object first.
class WindowBackground : public ::testing::Test {
protected:
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        fldtest::startDisplay();
        const char* t = std::getenv("ZV_TEST_TMP");
        root = fs::path(t ? t : "/tmp") / ("winbobj-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        // The base draws a frame; the window adds a note and a line over it, and has one field.
        std::ofstream(root / "src" / "wBase.cls", std::ios::binary)
            << "class wBase\nkind window\nproperty 403 200\nproperty 404 300\nfield 71 bFrame 2 2 190 290\n";
        // The four numbers of a field are top, left, height and width: tNote has its top at 40 and
        // its left at 20. The order of the lines is the drawing order, and the line "in sBox" puts
        // the picture into the scroll box instead of the window.
        std::ofstream(root / "src" / "wPlace.cls", std::ios::binary)
            << "class wPlace\nkind window\nsuperclass wBase\nproperty 403 200\nproperty 404 300\n"
               "field 0 eName 10 20 24 150\nfield 74 tNote 40 20 16 120\ntext Hello\nfield 70 lRule 60 20 0 200\n"
               "field 17 sBox 100 20 60 200\nfield 72 bInBox 5 5 10 10\nin sBox\n";
        // A window whose group box holds a text object.
        std::ofstream(root / "src" / "wGroup.cls", std::ios::binary)
            << "class wGroup\nkind window\nproperty 403 200\nproperty 404 300\nfield 74 tOwn 5 5 12 100\ntext Own\n"
               "field 24 gBox 40 20 60 200\ntext Group\nfield 74 tInGroup 12 5 12 100\ntext Grouped\nin gBox\n";
        std::vector<LSclass> classes;
        LSerror error;
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "w.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "w.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        ctx.owner = library;
        int kind = 0;
        // Kept as a member, since a test also refers to the objects stored in this class.
        ASSERT_TRUE(CLASSREF::findByName(cls, str255("wPlace", STRtagInternal), library, false, &kind));
        EXPECT_EQ(WINSTopen(&ctx, WINSTcommandOpen, cls, str255("", STRtagInternal), WINSTposition{}, nullptr,
                            INSTnoParameters, window),
                  0);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // One test closes the windows itself, so these calls may also run with no window left.
        XWNDcloseAll();
        XWNDfreePending();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
        fs::remove_all(root);
    }
    // A member of the background group with the values as its parameters.
    bool group(int m2, std::vector<fldval*> values, fldval& result, int m3 = 0)
    {
        // The number of parameters is passed negated: two values give -2. An empty list goes as a
        // null pointer with NOTnoParams.
        notationparams params(nullptr, &ctx, values.empty() ? nullptr : values.data(),
                              values.empty() ? NOTnoParams : -int32_t(values.size()));
        return WINSTbackgroundGroup(*window, m2, m3, params, result);
    }
    // The object an answer refers to. It is null when the answer is not an item reference, when
    // the item is of another kind, and when the item's object is gone. The kind is checked before
    // the cast, which would not check it.
    static fldbobj* objectOf(fldval& result)
    {
        notationitem* it = result.type() == fftItemRef ? result.getItemRef(false, true) : nullptr;
        auto* item = it && it->kind() == WINkindBackgroundItem ? static_cast<winbobjitem*>(it) : nullptr;
        return item ? item->object() : nullptr;
    }
    // Wraps an object as the item a caller would pass. The first argument is the holder, either
    // the window or the field that keeps the object, and it decides which group accepts the item.
    static std::unique_ptr<fldval> refTo(fldbasic* w, fldbobj* o)
    {
        auto v = std::make_unique<fldval>();
        v->setItemRef(new winbobjitem(w, o, nullptr, 0), true);
        return v;
    }
    static std::unique_ptr<fldval> number(int32_t n)
    {
        auto v = std::make_unique<fldval>();
        v->setLong(n);
        return v;
    }
    // A group member whose parameters are the numbers given, after an object's item when given.
    fldbobj* call(int m2, fldbobj* at, std::vector<int32_t> numbers, bool* answered = nullptr)
    {
        // Owns the parameters until the request is done. Each sits in its own allocation, so its
        // address stays the same while the vector grows.
        std::vector<std::unique_ptr<fldval>> held;
        if (at)
            held.push_back(refTo(window, at));
        for (int32_t n : numbers)
            held.push_back(number(n));
        std::vector<fldval*> values;
        for (auto& v : held)
            values.push_back(v.get());
        fldval result;
        const bool ok = group(m2, values, result);
        if (answered)
            *answered = ok;
        return ok ? objectOf(result) : nullptr;
    }
    int32_t count()
    {
        fldval result;
        EXPECT_TRUE(group(NOTidCount, {}, result));
        return result.getLong();
    }
    // The kinds from the lowest object to the topmost, as one string, so that a single comparison
    // checks both what is there and its order.
    std::string kinds()
    {
        std::string out;
        for (auto& o : window->background)
            out += (out.empty() ? "" : " ") + std::to_string(o->kind);
        return out;
    }

    fs::path root;
    tqappfile* library = nullptr;
    RECREF ctx;
    CLASSREF cls;
    fldwininst* window = nullptr;
};

TEST_F(WindowBackground, TheClassChainsObjectsAreBuiltInheritedFirstWithTheirIdentsAndText)
{
    // The frame of wBase comes first, beneath, followed by the note and the line in the order of
    // their source. The picture in the scroll box is not listed.
    EXPECT_EQ(kinds(), "71 74 70");
    EXPECT_EQ(count(), 3);
    // The field list holds only the entry field and the scroll box.
    int fields = 0;
    // The filter counts just the children that come from the class.
    for (fldbasic* f = window->firstChild; f; f = f->nextSibling)
        fields += f->isClassField() ? 1 : 0;
    EXPECT_EQ(fields, 2);
    fldbobj* note = window->background[1].get();
    EXPECT_EQ(note->content, "Hello");
    EXPECT_EQ(note->rect.left, 20);
    EXPECT_EQ(note->rect.top, 40);
    // Nonzero marks an object taken over from a superclass, zero one of the class's own.
    EXPECT_NE(window->background[0]->inheritedFrom, 0);
    EXPECT_EQ(note->inheritedFrom, 0);
    for (auto& o : window->background)
        EXPECT_GT(o->identifier, 0);
    EXPECT_NE(window->background[1]->identifier, window->background[2]->identifier);
}

TEST_F(WindowBackground, TheWalkAndTheSearchByIdentGiveTheLiveObjects)
{
    std::vector<fldbobj*> seen;
    fldbobj* o = call(NOTidFirst, nullptr, {});
    // The limit of 5 ends a walk that would go round in circles; the size check below then fails
    // instead of the test hanging.
    while (o && seen.size() < 5) {
        seen.push_back(o);
        o = call(NOTidNext, o, {});
    }
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(seen[i], window->background[i].get());
    fldbobj* rule = window->background[2].get();
    EXPECT_EQ(call(NOTidMember, nullptr, {rule->identifier}), rule);
    bool answered = false;
    // No object has an ident that far on, as the last one built is the line itself.
    EXPECT_EQ(call(NOTidMember, nullptr, {rule->identifier + 500}, &answered), nullptr);
    EXPECT_TRUE(answered);  // an empty reference, not a failed request
}

TEST_F(WindowBackground, ASmallNumberIsAPlaceInTheGroupAndALargeOneAnIdent)
{
    // $backgroundobjs.2 is the second object; numbers past the last place find nothing.
    ASSERT_EQ(window->background.size(), 3u);
    // Places count from 1 and the list from 0, so place 2 is background[1], the note.
    for (int32_t place = 1; place <= 3; ++place)
        EXPECT_EQ(call(NOTidMember, nullptr, {place}), window->background[size_t(place) - 1].get()) << place;
    // Zero, a negative number, the first place past the three objects, and the highest number that
    // is still taken as a place.
    const std::vector<int32_t> none = {0, -1, 4, SUBWINlastFieldNumber};
    for (int32_t n : none) {
        bool answered = false;
        EXPECT_EQ(call(NOTidMember, nullptr, {n}, &answered), nullptr) << n;
        EXPECT_TRUE(answered) << n;
    }
    // The objects' idents lie above the place numbers, so both ways reach every object.
    for (auto& o : window->background)
        EXPECT_GT(o->identifier, SUBWINlastFieldNumber);
}

TEST_F(WindowBackground, ExtremePlacesAndSizesAreKeptWithinTheWindowsRange)
{
    const int32_t most = std::numeric_limits<int32_t>::max(), least = std::numeric_limits<int32_t>::min();
    struct place {
        int32_t kind, left, top, width, height;
    };
    // Sizes that go past the range when added to the position: a left edge of most - 5 with a
    // width of 100 would end 94 above the largest int32_t. The cases that start at the least value
    // test the lower limit, since there the left or top edge itself must be brought in.
    const std::vector<place> cases = {{BOBJkindRect, most, most, most, most},
                                      {BOBJkindRect, most - 5, 10, 100, 20},
                                      {BOBJkindOval, least, least, most, most},
                                      {BOBJkindLine, most, least, most, most}};
    for (const place& c : cases) {
        fldbobj* o = call(NOTidAdd, nullptr, {c.kind, c.left, c.top, c.width, c.height});
        ASSERT_NE(o, nullptr) << c.left;
        const qrect r = o->rect;
        // Each edge is checked by itself, because one edge could be brought into range and the
        // other not.
        for (int32_t edge : {r.left, r.top, r.right, r.bottom}) {
            EXPECT_LE(edge, BOBJlargestCoordinate) << c.left;
            EXPECT_GE(edge, -BOBJlargestCoordinate) << c.left;
        }
        // The order of the edges is not asked of a line.
        if (c.kind != BOBJkindLine) {
            EXPECT_GE(r.right, r.left) << c.left;
            EXPECT_GE(r.bottom, r.top) << c.left;
        }
    }
}

TEST_F(WindowBackground, ObjectsAddedByKindTakeTheirPlaceAndANewIdent)
{
    // The counter before adding; a new ident must lie above it.
    const int32_t lastIdent = window->identCounter;
    // A request gives left, top, width and height, unlike the class source, which puts top before
    // left and height before width.
    fldbobj* oval = call(NOTidAdd, nullptr, {BOBJkindOval, 30, 100, 50, 20});
    ASSERT_NE(oval, nullptr);
    EXPECT_EQ(oval->kind, BOBJkindOval);
    EXPECT_EQ(oval->rect.left, 30);
    EXPECT_EQ(oval->rect.top, 100);
    // Right and bottom belong to the object, hence the + 1: left 30 with a width of 50 ends at 79,
    // and top 100 with a height of 20 at 119.
    EXPECT_EQ(oval->rect.right - oval->rect.left + 1, 50);
    EXPECT_EQ(oval->rect.bottom - oval->rect.top + 1, 20);
    EXPECT_GT(oval->identifier, lastIdent);
    EXPECT_EQ(count(), 4);
    // Before the first: it is drawn beneath all the others; after the note: just above it.
    ASSERT_NE(call(NOTidInsertBefore, window->background[0].get(), {BOBJkindRect, 0, 0, 10, 10}), nullptr);
    // The rectangle just put in front has moved the others up by one, so the note is now at index
    // 2. The sixth number makes the border hidden.
    ASSERT_NE(call(NOTidInsertAfter, window->background[2].get(), {BOBJkindBorder, 0, 0, 10, 10, 1}), nullptr);
    // From the bottom: the new rectangle, the frame, the note, the border, the line, and the oval
    // that was added on top.
    EXPECT_EQ(kinds(), "71 71 74 73 70 69");
    EXPECT_TRUE(window->background[3]->moreFlags & BOBJhidden);
    // What adds nothing: kinds that are not background objects (a component needs a library of
    // background components), too few numbers, a negative size.
    const std::vector<std::vector<int32_t>> refused = {
        {0, 1, 1, 10, 10}, {65, 1, 1, 10, 10}, {BOBJkindComponent, 1, 1, 10, 10}, {14, 1, 1, 10, 10},
        {BOBJkindRect, 1, 1, 10}, {BOBJkindRect, 1, 1, -5, 10}};
    for (const auto& numbers : refused)
        EXPECT_EQ(call(NOTidAdd, nullptr, numbers), nullptr) << numbers[0];
    // Three from the class, the oval and the two inserted; the refused requests have left nothing
    // behind.
    EXPECT_EQ(count(), 6);
    fldval result;
    // With NOTidAvailable the request asks whether the member can be used and needs no parameters.
    // Nothing is added.
    EXPECT_TRUE(group(NOTidAdd, {}, result, NOTidAvailable));
    EXPECT_EQ(result.getLong(), 1);
}

TEST_F(WindowBackground, ACopyAndAClassObjectAreNewObjectsOfTheSameLook)
{
    fldbobj* note = window->background[1].get();
    // The live object is changed before copying, so the checks below show that the copy takes the
    // present look and not the one stored in the class.
    note->back = 0x0000FF;
    note->font.size = 18;
    note->font.style = 1;
    auto source = refTo(window, note);
    fldval result;
    // A single item in place of a kind and four numbers asks for a copy of its object.
    ASSERT_TRUE(group(NOTidAdd, {source.get()}, result));
    fldbobj* copy = objectOf(result);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind, BOBJkindText);
    EXPECT_EQ(copy->content, "Hello");
    EXPECT_EQ(copy->back, 0x0000FFu);
    EXPECT_EQ(copy->font.size, 18);
    EXPECT_EQ(copy->font.style, 1);
    // note can still be used after the addition: the list holds pointers, so growing it does not
    // move the objects.
    EXPECT_EQ(copy->rect.left, note->rect.left);
    EXPECT_NE(copy->identifier, note->identifier);
    // The class's stored rule (its second background object), as a class field item gives it.
    fldval fromClass;
    fromClass.setItemRef(NOTnewFieldItem(ctx, library, cls.number, WRclassWindow, int16_t(WRsecondBase + 2),
                                         nullptr, 0),
                         true);
    fldval made;
    ASSERT_TRUE(group(NOTidAdd, {&fromClass}, made));
    fldbobj* rule = objectOf(made);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->kind, BOBJkindLine);
    // An ident of its own, above that of the line built with the window.
    EXPECT_GT(rule->identifier, window->background[2]->identifier);
    // A field of the first list is not a background object.
    fldval field;
    field.setItemRef(NOTnewFieldItem(ctx, library, cls.number, WRclassWindow, 1, nullptr, 0), true);
    fldval none;
    EXPECT_FALSE(group(NOTidAdd, {&field}, none));
    // The three from the class and the two added; the refused field adds nothing.
    EXPECT_EQ(count(), 5);
}

TEST_F(WindowBackground, ARemovedObjectIsGoneAndItsItemAnswersNothing)
{
    fldbobj* note = window->background[1].get();
    // The item is made before the removal, to see what it answers once its object is gone.
    auto item = refTo(window, note);
    fldval result;
    ASSERT_TRUE(group(NOTidRemove, {item.get()}, result));
    EXPECT_EQ(result.getLong(), 1);
    EXPECT_EQ(kinds(), "71 70");
    // The item itself lives on and answers null, so whoever keeps an item must ask for the object
    // again instead of keeping the pointer.
    auto* held = static_cast<winbobjitem*>(item->getItemRef(false, true));
    EXPECT_EQ(held->object(), nullptr);
    fldval again;
    EXPECT_FALSE(group(NOTidRemove, {item.get()}, again));
    // Down to none: the count is 0 and there is no first.
    while (!window->background.empty()) {
        // The list shrinks on each round, so a new item is made for whatever is last now. A
        // refused removal ends the test through the ASSERT, so the loop cannot run for ever.
        auto last = refTo(window, window->background.back().get());
        fldval r;
        ASSERT_TRUE(group(NOTidRemove, {last.get()}, r));
    }
    EXPECT_EQ(count(), 0);
    bool answered = false;
    EXPECT_EQ(call(NOTidFirst, nullptr, {}, &answered), nullptr);
    EXPECT_TRUE(answered);
}

TEST_F(WindowBackground, AnItemReadsAndSetsItsObjectsProperties)
{
    fldbobj* note = window->background[1].get();
    winbobjitem item(window, note, nullptr, 0);
    notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
    fldval top;
    // callMethod returns 1 when the item has answered the request; the value itself comes back in
    // the last argument. The top of 40 is the one in the class source.
    ASSERT_EQ(item.callMethod(FLDpropTop, FLDopGet, 0, none, top), 1);
    EXPECT_EQ(top.getLong(), 40);
    fldval ident;
    ASSERT_EQ(item.callMethod(NOTidIdent, 0, 0, none, ident), 1);
    EXPECT_EQ(ident.getLong(), note->identifier);
    // Its name is its class's; an object made at run time is known by its ident.
    fldval name;
    ASSERT_EQ(item.callMethod(NOTidName, 0, 0, none, name), 1);
    str255 text;
    name.getChar(text);
    EXPECT_EQ(std::string(text.cstring(STRtagInternal), size_t(text.length())), "tNote");
    fldbobj* made = call(NOTidAdd, nullptr, {BOBJkindRect, 1, 1, 5, 5});
    ASSERT_NE(made, nullptr);
    winbobjitem madeItem(window, made, nullptr, 0);
    fldval madeName;
    ASSERT_EQ(madeItem.callMethod(NOTidName, 0, 0, none, madeName), 1);
    madeName.getChar(text);
    // The rectangle comes from no class field that could give it a name, so its name is the ident
    // written as digits.
    EXPECT_EQ(std::string(text.cstring(STRtagInternal), size_t(text.length())), std::to_string(made->identifier));
    fldval v;
    v.setLong(120);
    fldval* values[] = {&v};
    // One value, so the count is -1.
    notationparams one(nullptr, &ctx, values, -1);
    fldval done;
    ASSERT_EQ(item.callMethod(FLDpropLeft, FLDopAssign, 0, one, done), 1);
    // The assignment has reached the live object, not a copy held by the item.
    EXPECT_EQ(note->rect.left, 120);
    // Once its window closes the item answers nothing of its own.
    XWNDcloseAll();
    XWNDfreePending();
    EXPECT_EQ(item.object(), nullptr);
}

TEST_F(WindowBackground, OnlyATextsItemTakesItsFontSizeStyleAndJustification)
{
    notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
    for (auto& o : window->background) {
        winbobjitem item(window, o.get(), nullptr, 0);
        for (int id : {FLDpropFontSize, FLDpropFontStyle, FLDpropJustification})
            EXPECT_EQ(NOTchildPosition(item.children(), id) != 0, o->isText()) << "kind " << o->kind << ", id " << id;
    }
    // The text's item reads and sets them; a value out of range leaves the size as it was.
    fldbobj* note = window->background[1].get();
    winbobjitem item(window, note, nullptr, 0);
    auto assign = [&](int id, fldval& v) {
        fldval* values[] = {&v};
        notationparams one(nullptr, &ctx, values, -1);
        fldval done;
        // The return value is 1 even when the value is refused. Whether it was taken is told by
        // the answer in done.
        EXPECT_EQ(item.callMethod(id, FLDopAssign, 0, one, done), 1);
        return done.getBool() == fvbYes;
    };
    fldval size, style, right;
    size.setLong(16);
    // Style and justification are given as constants and stored as the distance from the first of
    // their group, so the first + 1 is kept as 1.
    style.setConst(int16_t(FLDfirstStyleConstant + 1));
    right.setConst(int16_t(FLDfirstJustConstant + 1));
    EXPECT_TRUE(assign(FLDpropFontSize, size));
    EXPECT_TRUE(assign(FLDpropFontStyle, style));
    EXPECT_TRUE(assign(FLDpropJustification, right));
    EXPECT_EQ(note->font.size, 16);
    EXPECT_EQ(note->font.style, 1);
    EXPECT_EQ(note->justification, 1u);
    fldval tooBig;
    // The smallest value that is out of range.
    tooBig.setLong(BOBJlargestFontSize + 1);
    EXPECT_FALSE(assign(FLDpropFontSize, tooBig));
    fldval now;
    ASSERT_EQ(item.callMethod(FLDpropFontSize, FLDopGet, 0, none, now), 1);
    EXPECT_EQ(now.getLong(), 16);
}

TEST_F(WindowBackground, AScrollBoxKeepsItsOwnObjectsInItsOwnGroup)
{
    fldbasic* box = nullptr;
    for (fldbasic* f = window->firstChild; f; f = f->nextSibling)
        if (FLDasScrollBox(f))
            box = f;
    ASSERT_NE(box, nullptr);
    BOBJarray& inside = FLDasScrollBox(box)->background;
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0]->kind, BOBJkindPicture);
    EXPECT_EQ(inside[0]->rect.left, 5);
    // The same packing as group, but the request is aimed at the box as the holder.
    auto ask = [&](int m2, std::vector<fldval*> values, fldval& result) {
        notationparams params(nullptr, &ctx, values.empty() ? nullptr : values.data(),
                              values.empty() ? NOTnoParams : -int32_t(values.size()));
        return NOTbackgroundGroupRequest(*window, *box, m2, 0, params, result);
    };
    fldval count;
    ASSERT_TRUE(ask(NOTidCount, {}, count));
    EXPECT_EQ(count.getLong(), 1);
    // Added to the box, not to the window; the window's search by ident reaches it only nested.
    auto kind = number(BOBJkindOval), left = number(1), top = number(2), width = number(30), height = number(8);
    fldval made;
    ASSERT_TRUE(ask(NOTidAdd, {kind.get(), left.get(), top.get(), width.get(), height.get()}, made));
    fldbobj* oval = objectOf(made);
    ASSERT_NE(oval, nullptr);
    // The box's list was taken by reference, so it shows the new oval. The window's list keeps its
    // three.
    EXPECT_EQ(inside.size(), 2u);
    EXPECT_EQ(window->background.size(), 3u);
    // With false the search stays in the window's own list. With true it goes into the fields as
    // well and reports in holder which one keeps the object.
    EXPECT_EQ(SUBWINfindBackgroundObject(*window, oval->identifier, false), nullptr);
    fldbasic* holder = nullptr;
    EXPECT_EQ(SUBWINfindBackgroundObject(*window, oval->identifier, true, &holder), oval);
    EXPECT_EQ(holder, box);
    // Its item, found from the window, is the box's: it answers for the object.
    auto ident = number(oval->identifier), nested = number(1);
    fldval viaWindow;
    ASSERT_TRUE(group(NOTidMember, {ident.get(), nested.get()}, viaWindow));
    EXPECT_EQ(objectOf(viaWindow), oval);
    // The window's group does not remove the box's object; the box's does.
    auto item = refTo(box, oval);
    fldval result;
    EXPECT_FALSE(group(NOTidRemove, {item.get()}, result));
    ASSERT_TRUE(ask(NOTidRemove, {item.get()}, result));
    EXPECT_EQ(inside.size(), 1u);
    // A field that keeps no objects has no group of them.
    fldval none;
    // The request fails for such a field, which is different from an answer of 0 objects.
    EXPECT_FALSE(NOTbackgroundGroupRequest(*window, *window->firstChild, NOTidCount, 0,
                                            *std::make_unique<notationparams>(nullptr, &ctx, nullptr, NOTnoParams),
                                            none));
}

// A group box, like a scroll box, keeps the objects placed in it: drawn by it, in its own group.
TEST_F(WindowBackground, AGroupBoxKeepsItsOwnObjectsInItsOwnGroup)
{
    CLASSREF other;
    int kind = 0;
    ASSERT_TRUE(CLASSREF::findByName(other, str255("wGroup", STRtagInternal), library, false, &kind));
    fldwininst* grouped = nullptr;
    // A second window beside the one SetUp has opened; TearDown closes both.
    ASSERT_EQ(WINSTopen(&ctx, WINSTcommandOpen, other, str255("", STRtagInternal), WINSTposition{}, nullptr,
                        INSTnoParameters, grouped),
              0);
    ASSERT_NE(grouped, nullptr);
    fldgbox* box = nullptr;
    for (fldbasic* f = grouped->firstChild; f; f = f->nextSibling)
        if (auto* g = dynamic_cast<fldgbox*>(f))
            box = g;
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->backgroundObjects.size(), 1u);
    EXPECT_EQ(box->backgroundObjects[0]->kind, BOBJkindText);
    EXPECT_EQ(box->backgroundObjects[0]->content, "Grouped");
    // The place is kept as the class gives it, measured within the box: 12, and not 52 with the
    // box's own top of 40 added.
    EXPECT_EQ(box->backgroundObjects[0]->rect.top, 12);
    // Not the window's: it keeps its own one.
    ASSERT_EQ(grouped->background.size(), 1u);
    EXPECT_EQ(grouped->background[0]->content, "Own");
    fldval count;
    notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
    ASSERT_TRUE(NOTbackgroundGroupRequest(*grouped, *box, NOTidCount, 0, none, count));
    EXPECT_EQ(count.getLong(), 1);
    fldbasic* holder = nullptr;
    // A nested search from the window finds it and names the group box as its holder, as it does
    // for a scroll box.
    EXPECT_EQ(SUBWINfindBackgroundObject(*grouped, box->backgroundObjects[0]->identifier, true, &holder),
              box->backgroundObjects[0].get());
    EXPECT_EQ(holder, box);
}

// The walks over a window's objects: the window's own first, then those of each field that keeps
// some; within one holder only its own.
TEST_F(WindowBackground, TheWalksGoThroughTheWindowsObjectsThenThoseOfItsFields)
{
    fldbasic* box = nullptr;
    for (fldbasic* f = window->firstChild; f; f = f->nextSibling)
        if (FLDasScrollBox(f))
            box = f;
    ASSERT_NE(box, nullptr);
    BOBJarray& inside = FLDasScrollBox(box)->background;
    ASSERT_EQ(inside.size(), 1u);
    ASSERT_FALSE(window->background.empty());

    // Null starts the walk, and the window itself is the first holder. The entry field keeps no
    // objects and is passed over, so the box comes next and then the end.
    EXPECT_EQ(SUBWINnextBackgroundWindow(*window, nullptr), window);
    EXPECT_EQ(SUBWINnextBackgroundWindow(*window, window), box);
    EXPECT_EQ(SUBWINnextBackgroundWindow(*window, box), nullptr);

    std::vector<fldbobj*> expected;
    for (auto& o : window->background)
        expected.push_back(o.get());
    expected.push_back(inside[0].get());
    std::vector<fldbobj*> walked;
    // Passing the last object gives the one after it. The limit of 20 stops a walk that never
    // ends.
    for (fldbobj* o = SUBWINnextBackgroundObject(*window, nullptr); o && walked.size() < 20;
         o = SUBWINnextBackgroundObject(*window, o))
        walked.push_back(o);
    EXPECT_EQ(walked, expected);
    // Within the box: its object alone; within the window: its own, not the box's.
    EXPECT_EQ(SUBWINnextBackgroundObject(*window, nullptr, box), inside[0].get());
    EXPECT_EQ(SUBWINnextBackgroundObject(*window, inside[0].get(), box), nullptr);
    // Limited to the window, the walk ends after its last object; without the limit the same step
    // goes on to the picture in the box.
    EXPECT_EQ(SUBWINnextBackgroundObject(*window, window->background.back().get(), window), nullptr);
    // An object of the window asked for within the box is not there.
    EXPECT_EQ(SUBWINnextBackgroundObject(*window, window->background.front().get(), box), nullptr);

    fldbasic* holder = nullptr;
    BOBJarray* array = nullptr;
    int at = -1;
    ASSERT_TRUE(SUBWINlocateBackgroundObject(*window, inside[0].get(), holder, array, at));
    EXPECT_EQ(holder, box);
    // The array handed back is the live list of the box, not a copy, and the place in it counts
    // from 0.
    EXPECT_EQ(array, &inside);
    EXPECT_EQ(at, 0);
    ASSERT_TRUE(SUBWINlocateBackgroundObject(*window, window->background.back().get(), holder, array, at));
    EXPECT_EQ(holder, window);
    EXPECT_EQ(at, int(window->background.size()) - 1);
    // An object that is in no list: it is not found, and neither is null.
    fldbobj stranger;
    EXPECT_FALSE(SUBWINlocateBackgroundObject(*window, &stranger, holder, array, at));
    EXPECT_FALSE(SUBWINlocateBackgroundObject(*window, nullptr, holder, array, at));
}

}  // namespace
