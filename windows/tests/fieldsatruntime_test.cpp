// Fields that methods add to an open window and remove from it, on the headless display: the
// group's add, insert and remove members, the numbers and names of the fields around them, the
// method line of a new field, and the requests that add nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/locale.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/attributes.h"
#include "fields/field.h"
#include "fields/names.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "libbuild/libsource.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/errnums.h"
#include "notation/memberitems.h"
#include "notation/params.h"
#include "os/window.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/fieldsatruntime.h"
#include "windows/subwinfield.h"
#include "windows/winfields.h"
#include "windows/winnums.h"
#include "windows/winst.h"

namespace {

namespace fs = std::filesystem;

// Notation takes a kind as a constant counted up from SUBWINkindFirstConst, so a kind has to go
// through here before setConst. The same number set as a plain long is not a kind, which the
// refused requests below rely on.
constexpr int16_t kindConst(int kind) { return int16_t(SUBWINkindFirstConst + kind); }

// Each test gets a library built from class text and one open window of wPlace with three fields:
// 1 eName, 2 eCity, 3 bGo. The helpers send requests through the window's fields group and read
// the outcome back from the field tree, so both views are compared.
class FieldsAtRunTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Characters, main context, data file and display come up in this order, before a library
        // or window needs them. A failed ASSERT in here skips the test body, but TearDown still
        // runs, so it has to cope with a half-made set-up.
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        fldtest::startDisplay();
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process id keeps test processes that run side by side out of each other's folder.
        // Tests within one process share the path, so it is emptied before use.
        root = fs::path(t ? t : "/tmp") / ("winadd-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        // The button is the class's third field and has an event method of its own.
        std::ofstream(root / "src" / "wPlace.cls", std::ios::binary)
            << "class wPlace\nkind window\nproperty 403 200\nproperty 404 300\n"
               "field 0 eName 10 20 24 150\nfield 0 eCity 40 20 24 150\nfield button bGo 70 20 24 80\n"
               "method $event\n  On evClick\n  Quit method\n";
        // A window whose entry field sits in a group box beside a field of the same number on
        // the window itself.
        std::ofstream(root / "src" / "wBoxed.cls", std::ios::binary)
            << "class wBoxed\nkind window\nproperty 403 200\nproperty 404 300\n"
               "field groupbox gBox 10 10 120 280\nfield 0 eInside 20 10 20 150\nin gBox\n"
               "method $event\n  On evClick\n  Quit method\n";
        // Both class files are written through temporary streams, which close at the end of their
        // statements, so the text is on disk by the time the folder is read.
        std::vector<LSclass> classes;
        LSerror error;
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "w.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "w.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        // The library becomes the owner in the context before any window opens, as the same
        // context goes with the open and with every group request.
        ctx.owner = library;
        int kind = 0;
        ASSERT_TRUE(CLASSREF::findByName(cls, str255("wPlace", STRtagInternal), library, false, &kind));
        window = open("");
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // Taken down from the top: windows first, then the ones waiting to be freed, then
        // instances, then the libraries holding their classes. The display, the data file and the
        // context go last, since the steps before may still use them.
        XWNDcloseAll();
        XWNDfreePending();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
        fs::remove_all(root);
    }
    // Opens a further window of wPlace. A failed open is recorded without ending the test, and w
    // starts as null, so callers check the pointer before they use it.
    fldwininst* open(const char* name)
    {
        fldwininst* w = nullptr;
        EXPECT_EQ(WINSTopen(&ctx, WINSTcommandOpen, cls, str255(name, STRtagInternal), WINSTposition{}, nullptr,
                            INSTnoParameters, w),
                  0);
        return w;
    }
    // A member of the fields group with the values as its parameters.
    bool group(fldwininst* w, int m2, std::vector<fldval*> values, fldval& result, int m3 = 0)
    {
        // The number of parameters is passed negated: five values give -5. An empty list passes a
        // null pointer with NOTnoParams instead. The array holds borrowed pointers, so the values
        // must live until the call returns.
        notationparams params(nullptr, &ctx, values.empty() ? nullptr : values.data(),
                              values.empty() ? NOTnoParams : -int32_t(values.size()));
        return WINSTfieldsGroup(*w, m2, m3, params, result);
    }
    // $add (or an insert with the field's item first) of a field of a kind and place.
    fldbasic* add(int m2, fldbasic* at, int kind, int32_t left, int32_t top, int32_t width, int32_t height)
    {
        // The values are owned here and the request sees plain pointers to them. An add sends five
        // (kind, left, top, width, height); an insert sends six, with the neighbouring field's
        // item in front.
        std::vector<std::unique_ptr<fldval>> held;
        std::vector<fldval*> values;
        if (at) {
            held.push_back(std::make_unique<fldval>());
            held.back()->setItemRef(new fielditem(at, nullptr, 0), true);
        }
        held.push_back(std::make_unique<fldval>());
        held.back()->setConst(kindConst(kind));
        // Left comes before top here, while a field line in the class text gives top first: bGo's
        // "70 20" is top 70, left 20.
        for (int32_t n : {left, top, width, height}) {
            held.push_back(std::make_unique<fldval>());
            held.back()->setLong(n);
        }
        for (auto& v : held)
            values.push_back(v.get());
        fldval result;
        if (!group(window, m2, values, result))
            return nullptr;
        // The member answers with an item for the new field. Any other kind of answer makes the
        // cast null, and the caller's check for null then fails. The field belongs to the window,
        // so the pointer stays good after the result value is gone.
        auto* item = dynamic_cast<fielditem*>(result.getItemRef(false, true));
        return item ? item->field() : nullptr;
    }
    bool remove(fldwininst* w, fldbasic* f)
    {
        fldval ref, result;
        ref.setItemRef(new fielditem(f, nullptr, 0), true);
        // Success needs both a request that was accepted and an answer of 1. The request has to
        // stand first, because it fills the result that is read after it.
        return group(w, NOTidRemove, {&ref}, result) && result.getLong() == 1;
    }
    int32_t count()
    {
        // Asks the group itself instead of walking the tree, so that the number a method would see
        // is the one tested.
        fldval result;
        EXPECT_TRUE(group(window, NOTidCount, {}, result));
        return result.getLong();
    }
    fldbasic* byNumber(int32_t n) { return FLDfindField(window, n, false, -1); }
    fldbasic* byName(const std::string& name)
    {
        return static_cast<fldbasic*>(SUBWINfindFieldByName(SUBWINfieldLayer(), window, name, nullptr, 0));
    }
    // The fields' names in tab order, with their numbers.
    std::string layout()
    {
        std::string out;
        // Walks the window's direct children in sibling order, so a field inside a group box would
        // not show up. Children numbered outside 1 to FLDlastNamedNumber are passed over. An
        // untouched window gives "1:eName 2:eCity 3:bGo".
        for (fldbasic* f = window->firstChild; f; f = f->nextSibling)
            if (f->number >= 1 && f->number <= FLDlastNamedNumber)
                out += (out.empty() ? "" : " ") + std::to_string(f->number) + ":" + FLDgetName(window, f);
        return out;
    }

    fs::path root;
    tqappfile* library = nullptr;
    RECREF ctx;
    CLASSREF cls;
    fldwininst* window = nullptr;
};

TEST_F(FieldsAtRunTime, AnAddedFieldTakesItsKindAndPlaceAndIsFoundLikeTheOthers)
{
    // Read before the add, so that a greater ident afterwards proves a fresh one was handed out
    // and no earlier field's ident was used again.
    const int32_t lastIdent = window->identCounter;
    fldbasic* made = add(NOTidAdd, nullptr, WRkindPushButton, 30, 110, 90, 26);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(FLDkindToType(made->kind), WRkindPushButton);
    qrect r;
    FLDgetRectInParent(made, r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 110);
    // The right and bottom edges belong to the rectangle. A field at left 30 with width 90 ends at
    // 119, and 119 - 30 + 1 gives 90 again; without the + 1 the sizes would come out one short.
    EXPECT_EQ(r.right - r.left + 1, 90);
    EXPECT_EQ(r.bottom - r.top + 1, 26);
    EXPECT_EQ(made->number, 4);
    EXPECT_GT(made->ident, lastIdent);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(byNumber(4), made);
    EXPECT_EQ(FLDfindFieldByIdent(window, made->ident), made);
    FLDsetName(window, made, "bNew");
    // Looked up in capitals on purpose: names are found whatever their case.
    EXPECT_EQ(byName("BNEW"), made);
    // It is drawn on the window like the class's fields.
    ASSERT_NE(FLDgetHwnd(made), os::Win(0));
    EXPECT_TRUE(os::winIsVisible(FLDgetHwnd(made)));
    EXPECT_EQ(os::winParent(FLDgetHwnd(made)), os::winParent(FLDgetHwnd(window->firstChild)));
    // The class is not changed: a second window of it has the class's three fields.
    fldwininst* second = open("second");
    ASSERT_NE(second, nullptr);
    int fields = 0;
    // Counted by hand because the count helper looks at the fixture's own window, not at this one.
    for (fldbasic* f = second->firstChild; f; f = f->nextSibling)
        fields += f->number >= 1 && f->number <= FLDlastNamedNumber ? 1 : 0;
    EXPECT_EQ(fields, 3);
}

TEST_F(FieldsAtRunTime, ANewFieldRunsNoMethodOfTheClassFieldWhoseNumberItTakes)
{
    // Once eName goes, the new field takes number 3, which was the button's class line.
    ASSERT_TRUE(remove(window, byNumber(1)));
    fldbasic* button = byName("bGo");
    ASSERT_EQ(button->number, 2);
    fldbasic* made = add(NOTidAdd, nullptr, WRkindPushButton, 10, 110, 80, 24);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->number, 3);
    EXPECT_GE(int32_t(made->classWord & 0x7FFF), INSTfirstDynamicId);
    SUBWINmethod found;
    // The button has moved from number 3 to 2 and still finds its $event, so methods are looked up
    // by the line kept in the field and not by its present number.
    EXPECT_TRUE(SUBWINfieldLayer().fieldMethod(window, button, SUBWINeventMethod, found));
    EXPECT_FALSE(SUBWINfieldLayer().fieldMethod(window, made, SUBWINeventMethod, found));
}

TEST_F(FieldsAtRunTime, InsertingAndRemovingRenumberTheFieldsBehind)
{
    // This pointer is used through all the inserts and removals below: renumbering changes the
    // field's number, not the field itself.
    fldbasic* city = byName("eCity");
    fldbasic* before = add(NOTidInsertBefore, city, WRkindEntry, 0, 0, 50, 20);
    ASSERT_NE(before, nullptr);
    FLDsetName(window, before, "eFirst");
    EXPECT_EQ(layout(), "1:eName 2:eFirst 3:eCity 4:bGo");
    fldbasic* after = add(NOTidInsertAfter, city, WRkindCheckBox, 0, 30, 50, 20);
    ASSERT_NE(after, nullptr);
    FLDsetName(window, after, "cAfter");
    EXPECT_EQ(layout(), "1:eName 2:eFirst 3:eCity 4:cAfter 5:bGo");
    // After the last field is at the end.
    fldbasic* last = add(NOTidInsertAfter, byName("bGo"), WRkindEntry, 0, 60, 50, 20);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->number, 6);

    // City has gone from number 2 to 3 by now and returns to 2 when the field before it is
    // removed. Its ident must find it all the same, which makes the ident the lasting way to refer
    // to a field.
    const int16_t ident = city->ident;
    ASSERT_TRUE(remove(window, before));
    ASSERT_TRUE(remove(window, last));
    EXPECT_EQ(layout(), "1:eName 2:eCity 3:cAfter 4:bGo");
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(FLDfindFieldByIdent(window, ident), city);
    // A field of the class goes the same way.
    ASSERT_TRUE(remove(window, byName("eName")));
    EXPECT_EQ(layout(), "1:eCity 2:cAfter 3:bGo");
}

TEST_F(FieldsAtRunTime, AFieldsItemAddsACopyOfThatFieldAsItStands)
{
    fldbasic* city = byName("eCity");
    // The text is set on the open window and is not in the class, so a copy that shows it can only
    // have been taken from the live field.
    FLDsetText(city, STRtagInternal, "Paris", 5, false);
    fldval source, result;
    source.setItemRef(new fielditem(city, nullptr, 0), true);
    ASSERT_TRUE(group(window, NOTidAdd, {&source}, result));
    auto* item = dynamic_cast<fielditem*>(result.getItemRef(false, true));
    ASSERT_NE(item, nullptr);
    fldbasic* copy = item->field();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, city);
    EXPECT_EQ(copy->number, 4);
    EXPECT_NE(copy->ident, city->ident);
    EXPECT_EQ(copy->kind, city->kind);
    str255 text;
    ASSERT_TRUE(FLDgetText(copy, text));
    EXPECT_EQ(std::string(text.cstring(STRtagInternal), size_t(text.length())), "Paris");
    qrect a, b;
    FLDgetRectInParent(city, a);
    FLDgetRectInParent(copy, b);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.bottom - a.top, b.bottom - b.top);
    // The copy keeps the name as well, so two fields of one window may share a name; number and
    // ident tell them apart.
    EXPECT_EQ(FLDgetName(window, copy), "eCity");
    // Inserted before the first field, the copy of a field of another window.
    fldwininst* second = open("second");
    ASSERT_NE(second, nullptr);
    fldval first, other;
    first.setItemRef(new fielditem(byNumber(1), nullptr, 0), true);
    other.setItemRef(new fielditem(FLDfindField(second, 3, false, -1), nullptr, 0), true);
    // The first item says where to insert, the second what to copy. The copy of bGo takes number 1
    // and the four fields already there move up by one, the earlier copy of eCity from 4 to 5.
    ASSERT_TRUE(group(window, NOTidInsertBefore, {&first, &other}, result));
    EXPECT_EQ(layout(), "1:bGo 2:eName 3:eCity 4:bGo 5:eCity");
}

TEST_F(FieldsAtRunTime, AFieldOfAWindowClassAddsTheFieldAsTheClassStoresIt)
{
    fldbasic* button = byName("bGo");
    // Changes the live button alone. If the add read the open window instead of the stored class,
    // this text would turn up in the new field.
    FLDsetText(button, STRtagInternal, "Changed", 7, false);
    fldval source, result;
    // This item names a field by library, class, class kind and the field's number in the class,
    // so no open window is involved; 3 is bGo.
    source.setItemRef(new classfielditem(library, cls.number, WINclassKindWindow, 3, nullptr, 0), true);
    ASSERT_TRUE(group(window, NOTidAdd, {&source}, result));
    auto* item = dynamic_cast<fielditem*>(result.getItemRef(false, true));
    ASSERT_NE(item, nullptr);
    fldbasic* made = item->field();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->number, 4);
    EXPECT_EQ(made->kind, button->kind);
    EXPECT_EQ(FLDgetName(window, made), "bGo");
    qrect r;
    FLDgetRectInParent(made, r);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.left, 20);
    str255 text;
    FLDgetText(made, text);
    EXPECT_NE(std::string(text.cstring(STRtagInternal), size_t(text.length())), "Changed");
    // A field number the class does not have adds nothing.
    fldval missing;
    missing.setItemRef(new classfielditem(library, cls.number, WINclassKindWindow, 9, nullptr, 0), true);
    EXPECT_FALSE(group(window, NOTidAdd, {&missing}, result));
    // Three fields of the class and the one made above: the refused request left no half-made
    // field behind.
    EXPECT_EQ(count(), 4);
}

TEST_F(FieldsAtRunTime, RequestsThatAddOrRemoveNothingLeaveTheWindowAsItWas)
{
    fldval kind, number, text, item, result;
    number.setLong(10);
    text.setChar(str255("wide", STRtagInternal), 0);
    // One row for each refused request. The parameter total is one more than params because the
    // kind goes first, so 3 numbers make the four parameters of the first row, one short of a full
    // add.
    struct request {
        const char* what;
        int m2;
        int16_t kind;  // 0: a number that is no kind's where the kind goes
        int params;    // the numbers after the kind
        bool textParam;
    } cases[] = {
        {"four parameters", NOTidAdd, kindConst(WRkindEntry), 3, false},
        {"a number that names no kind", NOTidAdd, 0, 4, false},
        {"a component without its library", NOTidAdd, kindConst(WRkindComponent), 4, false},
        {"a text for a number", NOTidAdd, kindConst(WRkindEntry), 4, true},
        {"an insert without a field", NOTidInsertBefore, kindConst(WRkindEntry), 4, false},
    };
    const std::string before = layout();
    for (const request& c : cases) {
        if (c.kind)
            kind.setConst(c.kind);
        else
            kind.setLong(63);
        // The list is built anew for each row from the same few values. For the row with a text,
        // the second number, which is the top, is replaced by it.
        std::vector<fldval*> values{&kind};
        for (int n = 0; n < c.params; ++n)
            values.push_back(c.textParam && n == 1 ? &text : &number);
        EXPECT_FALSE(group(window, c.m2, values, result)) << c.what;
        EXPECT_EQ(layout(), before) << c.what;
    }
    // Removing: a field of another window, a field already gone, a value that is no field.
    fldwininst* second = open("second");
    ASSERT_NE(second, nullptr);
    // The field is alive and valid, but a group removes its own window's fields and no others.
    EXPECT_FALSE(remove(window, second->firstChild));
    fldbasic* made = add(NOTidAdd, nullptr, WRkindEntry, 0, 0, 40, 20);
    ASSERT_NE(made, nullptr);
    // The item is made while the field still exists and is kept past its removal. The second
    // remove must notice that the field is gone and refuse, not act on the old pointer.
    fielditem* stale = new fielditem(made, nullptr, 0);
    item.setItemRef(stale, true);
    ASSERT_TRUE(remove(window, made));
    EXPECT_FALSE(group(window, NOTidRemove, {&item}, result));
    EXPECT_FALSE(group(window, NOTidRemove, {&number}, result));
    EXPECT_EQ(layout(), before);
}

TEST_F(FieldsAtRunTime, TheAddMembersSayTheyAreThere)
{
    for (int m2 : {NOTidAdd, NOTidInsertBefore, NOTidInsertAfter}) {
        fldval result;
        // With NOTidAvailable as the third member the request is a question about the member: it
        // succeeds without parameters, where a real insert without a field is refused.
        ASSERT_TRUE(group(window, m2, {}, result, NOTidAvailable)) << m2;
        EXPECT_EQ(result.getLong(), 1);
    }
}

TEST_F(FieldsAtRunTime, DynamicMethodNumbersAreHandedOutAgainOnceFree)
{
    // A field made by its kind takes a line of the instance's dynamic numbers; removing it frees
    // the line for the next.
    fldbasic* a = add(NOTidAdd, nullptr, WRkindEntry, 10, 100, 80, 20);
    ASSERT_NE(a, nullptr);
    const int32_t line = int32_t(a->classWord & 0x7FFF);
    ASSERT_GE(line, INSTfirstDynamicId);
    // Counted while the field still holds its line, so the removal must lower it by exactly one.
    const int before = INSTdynamicMethodCount();
    ASSERT_TRUE(remove(window, a));
    EXPECT_EQ(INSTdynamicMethodCount(), before - 1);
    fldbasic* b = add(NOTidAdd, nullptr, WRkindEntry, 10, 100, 80, 20);
    ASSERT_NE(b, nullptr);
    // Getting the same line again shows that it was really freed. Otherwise a window that keeps
    // adding and removing fields would use up new numbers each time.
    EXPECT_EQ(int32_t(b->classWord & 0x7FFF), line);
    SUBWINmethod found;
    EXPECT_FALSE(SUBWINfieldLayer().fieldMethod(window, b, SUBWINeventMethod, found)) << "it runs no method";
}

TEST_F(FieldsAtRunTime, ACopyOrAClassFieldOfTheWindowsClassRunsThatFieldsMethods)
{
    fldbasic* button = byName("bGo");
    SUBWINmethod found;
    ASSERT_TRUE(SUBWINfieldLayer().fieldMethod(window, button, SUBWINeventMethod, found));
    fldval source, result;
    source.setItemRef(new fielditem(button, nullptr, 0), true);
    ASSERT_TRUE(group(window, NOTidAdd, {&source}, result));
    fldbasic* copy = dynamic_cast<fielditem*>(result.getItemRef(false, true))->field();
    ASSERT_NE(copy, nullptr);
    // Unlike a field made from a bare kind, a copy of bGo answers with bGo's own $event.
    EXPECT_TRUE(SUBWINfieldLayer().fieldMethod(window, copy, SUBWINeventMethod, found));
    fldval stored, made;
    stored.setItemRef(new classfielditem(library, cls.number, WINclassKindWindow, 3, nullptr, 0), true);
    ASSERT_TRUE(group(window, NOTidAdd, {&stored}, made));
    fldbasic* fromClass = dynamic_cast<fielditem*>(made.getItemRef(false, true))->field();
    ASSERT_NE(fromClass, nullptr);
    EXPECT_TRUE(SUBWINfieldLayer().fieldMethod(window, fromClass, SUBWINeventMethod, found));
    // Removing the copy leaves the class field's methods to the class field.
    ASSERT_TRUE(remove(window, copy));
    // The copy and the original share the class's methods, so removing one must not release what
    // the other still needs.
    EXPECT_TRUE(SUBWINfieldLayer().fieldMethod(window, button, SUBWINeventMethod, found));
    // A field of another class brings its methods: they run on a level of that class the window's
    // instance is given, one for every field of that class.
    CLASSREF boxed;
    int kind = 0;
    ASSERT_TRUE(CLASSREF::findByName(boxed, str255("wBoxed", STRtagInternal), library, false, &kind));
    fldval foreign, other;
    // The class numbers its fields straight through, group box or not: gBox is 1 and eInside is 2.
    // In an open window eInside is number 1 inside its box, so the two numberings must not be
    // mixed.
    foreign.setItemRef(new classfielditem(library, boxed.number, WINclassKindWindow, 2, nullptr, 0), true);
    ASSERT_TRUE(group(window, NOTidAdd, {&foreign}, other));
    fldbasic* alien = dynamic_cast<fielditem*>(other.getItemRef(false, true))->field();
    ASSERT_NE(alien, nullptr);
    EXPECT_GE(int32_t(alien->classWord & 0x7FFF), INSTfirstDynamicId);
    ASSERT_TRUE(SUBWINfieldLayer().fieldMethod(window, alien, SUBWINeventMethod, found));
    appinst* instance = window->liveInstance();
    std::vector<appinst::methodHit> hits = instance->findMethod(int(alien->classWord & 0x7FFF), SUBWINeventMethod, false);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].cls.number, boxed.number);
    EXPECT_EQ(hits[0].line, 2);
    EXPECT_EQ(hits[0].level, SUBWINforeignLevel(*instance, boxed));
    EXPECT_EQ(hits[0].level->instance, instance) << "its methods see the window as their instance";
    SUBWINfieldMethodHit hit;
    // The lookup that starts from the field must reach the same level, class and line as the one
    // through the instance above.
    ASSERT_TRUE(SUBWINfindFieldMethod(window, alien, SUBWINeventMethod, hit));
    EXPECT_EQ(hit.level, hits[0].level);
    EXPECT_EQ(hit.cls.number, boxed.number);
    EXPECT_EQ(hit.line, 2);
    // The window's own class line of a class field, and none for a construct it lacks.
    ASSERT_TRUE(SUBWINfindFieldMethod(window, button, SUBWINeventMethod, hit));
    EXPECT_EQ(hit.cls.number, cls.number);
    EXPECT_EQ(hit.line, 3);
    EXPECT_FALSE(SUBWINfindFieldMethod(window, button, INSTmethodConstruct, hit));
}

TEST_F(FieldsAtRunTime, FieldsAddedToAGroupBoxAreNumberedAndRemovedWithinIt)
{
    CLASSREF boxed;
    int kind = 0;
    ASSERT_TRUE(CLASSREF::findByName(boxed, str255("wBoxed", STRtagInternal), library, false, &kind));
    fldwininst* w = nullptr;
    // Opened directly, since the fixture's open helper makes windows of wPlace.
    ASSERT_EQ(WINSTopen(&ctx, WINSTcommandOpen, boxed, str255("", STRtagInternal), WINSTposition{}, nullptr,
                        INSTnoParameters, w),
              0);
    ASSERT_NE(w, nullptr);
    fldbasic* box = FLDfindField(w, 1, false, -1);
    ASSERT_NE(box, nullptr);
    fldbasic* inside = box->firstChild;
    ASSERT_NE(inside, nullptr);
    ASSERT_EQ(inside->number, 1);
    // Does for the group box what the fixture's group helper does for the window. Passing the box
    // as the container makes numbers, counts and inserts refer to its own children.
    auto call = [&](int m2, std::vector<fldval*> values, fldval& result) {
        notationparams params(nullptr, &ctx, values.empty() ? nullptr : values.data(),
                              values.empty() ? NOTnoParams : -int32_t(values.size()));
        return NOTfieldGroupRequest(*w, box, m2, 0, params, result);
    };
    // Number 1 of the box is its own field, not the window's field 1 (the box).
    fldval one, found;
    one.setLong(1);
    ASSERT_TRUE(call(NOTidMember, {&one}, found));
    auto* item = dynamic_cast<fielditem*>(found.getItemRef(false, true));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->field(), inside);
    // Before the box's field: it takes number 1 inside the box; the window keeps its one field.
    fldval at, kindValue, left, top, width, height;
    at.setItemRef(new fielditem(inside, nullptr, 0), true);
    kindValue.setConst(kindConst(WRkindEntry));
    left.setLong(5), top.setLong(50), width.setLong(100), height.setLong(20);
    fldval made;
    ASSERT_TRUE(call(NOTidInsertBefore, {&at, &kindValue, &left, &top, &width, &height}, made));
    auto* madeItem = dynamic_cast<fielditem*>(made.getItemRef(false, true));
    ASSERT_NE(madeItem, nullptr);
    fldbasic* added = madeItem->field();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->parent, box);
    EXPECT_EQ(added->number, 1);
    EXPECT_EQ(inside->number, 2);
    fldval count;
    ASSERT_TRUE(call(NOTidCount, {}, count));
    EXPECT_EQ(count.getLong(), 2);
    int onWindow = 0;
    // Walks the window's direct children and counts those that are class fields. The box is the
    // one; a field put on the window by mistake would make it two.
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        onWindow += f->isClassField() ? 1 : 0;
    EXPECT_EQ(onWindow, 1);
    // A field of the window is not the box's to remove or to insert before.
    fldval windowField, refused;
    windowField.setItemRef(new fielditem(box, nullptr, 0), true);
    // The box is a child of the window and not of itself, so its own group must refuse it, both as
    // the field to remove and as the place to insert before.
    EXPECT_FALSE(call(NOTidRemove, {&windowField}, refused));
    EXPECT_FALSE(call(NOTidInsertBefore, {&windowField, &kindValue, &left, &top, &width, &height}, refused));
    // Removing the new field gives the box's own field its number back.
    fldval gone, removed;
    gone.setItemRef(new fielditem(added, nullptr, 0), true);
    ASSERT_TRUE(call(NOTidRemove, {&gone}, removed));
    EXPECT_EQ(removed.getLong(), 1);
    EXPECT_EQ(inside->number, 1);
    // A field that holds no fields offers no group to add to.
    EXPECT_FALSE(SUBWINtakesFieldsInside(inside));
    EXPECT_TRUE(SUBWINtakesFieldsInside(box));
}

}  // namespace

namespace {

// Gives the target field another field as its value. It answers false when no replacement can be
// made, and true when a field is given itself, although nothing changes then.
bool assignTo(fldwininst& w, fldbasic* target, const fldval& value) { return SUBWINassignField(w, target, value); }

}  // namespace

TEST_F(FieldsAtRunTime, AFieldGivenAnotherFieldTakesItsCopyInItsOwnPlaceAndIdent)
{
    fldbasic* city = byName("eCity");
    fldbasic* button = byName("bGo");
    ASSERT_NE(city, nullptr);
    // Noted before the assignment, because the field it is read from is replaced further down.
    const int32_t ident = city->ident;
    fldval self, number, other;
    self.setItemRef(new fielditem(city, nullptr, 0), true);
    number.setLong(3);
    other.setItemRef(new fielditem(button, nullptr, 0), true);
    // Itself and a value that is no field change nothing.
    EXPECT_TRUE(assignTo(*window, city, self));
    EXPECT_FALSE(assignTo(*window, city, number));
    EXPECT_EQ(layout(), "1:eName 2:eCity 3:bGo");
    ASSERT_TRUE(assignTo(*window, city, other));
    // The copy brings its name along, so number 2 is now called bGo as well, while the number
    // stays that of the replaced field.
    EXPECT_EQ(layout(), "1:eName 2:bGo 3:bGo");
    // Fetched again by number, since the old city pointer no longer stands for the field in that
    // place.
    fldbasic* made = byNumber(2);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, button);
    // A copy made by $add gets an ident of its own; one made by assignment takes over the ident of
    // the field it replaces, so whatever refers to the field by ident reaches the new one.
    EXPECT_EQ(made->ident, ident);
    EXPECT_EQ(FLDfindFieldByIdent(window, ident), made);
    EXPECT_EQ(count(), 3);
}

TEST_F(FieldsAtRunTime, AFieldInAGroupBoxIsReplacedInsideItAndAFieldThatCannotBeMadeKeepsTheOld)
{
    CLASSREF boxed;
    int kind = 0;
    ASSERT_TRUE(CLASSREF::findByName(boxed, str255("wBoxed", STRtagInternal), library, false, &kind));
    fldwininst* w = nullptr;
    ASSERT_EQ(WINSTopen(&ctx, WINSTcommandOpen, boxed, str255("", STRtagInternal), WINSTposition{}, nullptr,
                        INSTnoParameters, w),
              0);
    ASSERT_NE(w, nullptr);
    fldbasic* box = FLDfindField(w, 1, false, -1);
    ASSERT_NE(box, nullptr);
    fldbasic* inside = box->firstChild;
    ASSERT_NE(inside, nullptr);
    fldval from;
    // The source is in the fixture's wPlace window, so the copy crosses both window and class on
    // its way into the box.
    from.setItemRef(new fielditem(byName("eName"), nullptr, 0), true);
    ASSERT_TRUE(assignTo(*w, inside, from));
    ASSERT_NE(box->firstChild, nullptr);
    EXPECT_EQ(box->firstChild->number, 1);
    // No second child: the old field was replaced inside the box, not joined by the copy.
    EXPECT_EQ(box->firstChild->nextSibling, nullptr);
    // The window itself cannot be copied: the box keeps its field.
    fldbasic* kept = box->firstChild;
    fldval whole;
    whole.setItemRef(new fielditem(w, nullptr, 0), true);
    EXPECT_FALSE(assignTo(*w, kept, whole));
    // Compares the pointer and not just the number: the old field has to be the very same one, so
    // it may be given up only once its replacement has been made.
    EXPECT_EQ(box->firstChild, kept);
}
