// The methods and member groups of class items over a real library: object values and references,
// the methods group, the menu bar, report sort levels, file columns, opening and finding window
// instances, the class record as binary data, the inherit position, and the class's own
// properties through its format. Member items, window opening and report sort fields are stand-ins.
#include "library/classformat.h"
#include "library/errnums.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/objects.h"
#include "library/services.h"
#include "notation/classitem.h"
#include "notation/classmethods.h"
#include "notation/classmenuitem.h"
#include "notation/errnums.h"
#include "notation/objectitem.h"
#include "notation/listitems.h"
#include "notation/params.h"
#include "notation/reportentryitem.h"
#include "notation/stepitems.h"
#include "notation/services.h"
#include "notation/tests/libfixture.h"
#include "rows/qlist.h"

namespace {

// A member item as the member item layer would make it: the class, kind and number it names.
class fakeMember : public notationitem {
public:
    fakeMember(const CLASSREF& c, int k, int32_t m, int32_t i, bool n, notationitem* parent = nullptr)
        : notationitem(1000 + k, parent, 0), cls(c), memberKind(k), member(m), item(i), byNumber(n)
    {}
    CLASSREF cls;
    int memberKind;
    int32_t member;
    int32_t item;
    bool byNumber;
};

// An instance item stand-in: it names its instance.
class fakeInstanceItem : public notationitem {
public:
    explicit fakeInstanceItem(void* i) : notationitem(52, nullptr, 0), instance(i) {}
    bool getObjectRef(void** out, CLASSREF*, bool flag) override
    {
        if (!out)
            return true;
        if (flag)
            return false;
        *out = instance;
        return true;
    }
    void* instance;
};

class ClassMethods : public LibNotation {
protected:
    void SetUp() override
    {
        LibNotation::SetUp();
        NOTservices n = NOTserviceTable();
        n.newMemberItem = [](const RECREF&, const CLASSREF& cls, int kind, int32_t member, int32_t item, void*,
                             bool byNumber, notationitem* parent) -> notationitem* {
            return new fakeMember(cls, kind, member, item, byNumber, parent);
        };
        n.memberOf = [](notationitem* it, CLASSREF& cls, int& kind, int32_t& member, int32_t& item) {
            auto* m = dynamic_cast<fakeMember*>(it);
            if (!m)
                return false;
            cls = m->cls;
            kind = m->memberKind;
            member = m->member;
            item = m->item;
            return true;
        };
        n.newInstanceItem = [](void* instance) -> notationitem* { return new fakeInstanceItem(instance); };
        n.reportEntries = [this](const CLASSREF&, std::vector<NOTreportEntry>& entries, bool write) {
            if (entries.size() != 9)
                entries.resize(9);
            for (size_t i = 0; i < 9; ++i) {
                if (write)
                    sortFields[i] = entries[i].name;
                else {
                    entries[i] = NOTreportEntry{};
                    entries[i].name = sortFields[i];
                }
            }
            return true;
        };
        n.addFileColumn = [this](const CLASSREF&, const strxxx& name, int32_t, int32_t, int32_t) {
            addedColumns.push_back(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())));
            return 0;
        };
        n.openWindow = [this](const CLASSREF& cls, const strxxx& name, int, notationitem*, notationparams&, int, int,
                              int& error) -> void* {
            error = 0;
            auto* w = new appinst(&cls, &name, INSTkindWindow, nullptr);
            windows.push_back(w);
            return w;
        };
        NOTsetServices(std::move(n));
    }
    void TearDown() override
    {
        for (appinst* w : windows)
            if (INSTisLive(w, 0, false, false))
                w->close(false);
        LibNotation::TearDown();
    }
    std::unique_ptr<notationitem> classItem(int32_t number, int kind)
    {
        return std::unique_ptr<notationitem>(APPFMTnewClassItem(ctx, lib, number, kind, nullptr, 0));
    }
    // The member a reference value names (null when none).
    static fakeMember* memberOf(fldval& v) { return dynamic_cast<fakeMember*>(itemOf(v)); }
    static reportentryitem* entryOf(fldval& v) { return dynamic_cast<reportentryitem*>(itemOf(v)); }
    static bool yes(fldval& v) { return v.type() == fftBool ? v.getBool() == fvbYes : v.getLong() != 0; }
    std::unique_ptr<fldvalbuf> memberValue(fakeMember* m)
    {
        return itemValue(new fakeMember(m->cls, m->memberKind, m->member, m->item, false));
    }

    std::vector<std::string> sortFields = std::vector<std::string>(10);
    std::vector<std::string> addedColumns;
    std::vector<appinst*> windows;
};

}  // namespace

TEST_F(ClassMethods, ObjectValuesAndReferencesOnlyInTheCallForm)
{
    int32_t o = makeClass(lib, "obj", INSTkindObject);
    auto item = classItem(o, INSTkindObject);
    auto one = longValue(1);
    {
        fldvalbuf value;
        ASSERT_EQ(call(item.get(), 920, 0, 0, {one.get()}, value), 1);
        ASSERT_EQ(value.type(), fftObject);
        objinst* object = value.getObjectInst();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->cls.number, o);
        EXPECT_TRUE(object->flags & INSTready);
    }
    fldvalbuf reference;
    ASSERT_EQ(call(item.get(), 1077, 0, 0, {one.get()}, reference), 1);
    ASSERT_EQ(reference.type(), fftObjRef);
    objinst* referenced = reference.getObjectInst();
    ASSERT_NE(referenced, nullptr);
    EXPECT_TRUE(referenced->referenced);

    // 1081: the objects of the class that were ever referenced.
    fldvalbuf list;
    ASSERT_EQ(ask(item.get(), 1081, 0, 0, list), 1);
    qlist* rows = list.getList(false, true, false);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->rowCount(), 1);
    OBJrelease(referenced);

    // Without a parameter list neither makes an object; a class of another kind neither.
    for (int id : {920, 1077}) {
        fldvalbuf out;
        call(item.get(), id, 0, 0, {}, out);  // a count of 0: the step has no parameter list
        EXPECT_NE(out.type(), fftObject) << id;
        EXPECT_EQ(out.getObjectInst(), nullptr) << id;
    }
    int32_t w = makeClass(lib, "win", INSTkindWindow);
    auto window = classItem(w, INSTkindWindow);
    fldvalbuf out;
    call(window.get(), 920, 0, 0, {one.get()}, out);
    EXPECT_EQ(out.getObjectInst(), nullptr);
}

TEST_F(ClassMethods, TheMethodGroupHoldsAtMost501Methods)
{
    int32_t o = makeClass(lib, "obj", INSTkindObject);
    auto item = classItem(o, INSTkindObject);
    fldvalbuf out;
    ASSERT_EQ(ask(item.get(), 153, 44, 11, out), 1);
    EXPECT_TRUE(yes(out));
    ask(item.get(), 153, 45, 11, out);
    EXPECT_FALSE(yes(out));

    for (int i = 0; i <= APPFMTmaxMethodNumber; ++i) {
        auto name = textValue("$m" + std::to_string(i));
        fldvalbuf added;
        call(item.get(), 153, 44, 0, {name.get()}, added);
        ASSERT_NE(memberOf(added), nullptr) << i;
        EXPECT_EQ(memberOf(added)->memberKind, 19);
    }
    auto extra = textValue("$extra");
    call(item.get(), 153, 44, 0, {extra.get()}, out);
    EXPECT_EQ(memberOf(out), nullptr);
    // A name the class holds already is not added again.
    auto again = textValue("$m7");
    call(item.get(), 153, 44, 0, {again.get()}, out);
    EXPECT_EQ(memberOf(out), nullptr);

    // Find, walk, remove.
    call(item.get(), 153, 40, 0, {again.get()}, out);
    ASSERT_NE(memberOf(out), nullptr);
    int32_t seven = memberOf(out)->member;
    auto current = memberValue(memberOf(out));
    call(item.get(), 153, 47, 0, {current.get()}, out);
    ASSERT_NE(memberOf(out), nullptr);
    EXPECT_EQ(memberOf(out)->member, seven + 1);
    fldvalbuf removed;
    call(item.get(), 153, 49, 0, {current.get()}, removed);
    EXPECT_TRUE(yes(removed));
    call(item.get(), 153, 40, 0, {again.get()}, out);
    EXPECT_EQ(memberOf(out), nullptr);
    auto beyond = longValue(501);
    call(item.get(), 153, 41, 0, {beyond.get()}, out);
    EXPECT_EQ(memberOf(out), nullptr);
}

TEST_F(ClassMethods, TheMenuBarTakesMenuClassesOnceAndAtMost24)
{
    int32_t w = makeClass(lib, "win", INSTkindWindow);
    auto item = classItem(w, INSTkindWindow);
    fldvalbuf out;
    for (int i = 1; i <= 25; ++i) {
        makeClass(lib, "menu" + std::to_string(i), 5);
        auto name = textValue("menu" + std::to_string(i));
        call(item.get(), 111, 44, 0, {name.get()}, out);
        EXPECT_EQ(yes(out), i <= APPFMTmaxMenuBar) << i;
        if (i == 1) {
            call(item.get(), 111, 44, 0, {name.get()}, out);
            EXPECT_FALSE(yes(out));  // already in the list
        }
    }
    makeClass(lib, "notamenu", INSTkindWindow);
    auto window = textValue("notamenu");
    auto unknown = textValue("nothing");
    auto star = textValue("*File");
    for (fldval* v :
         {static_cast<fldval*>(window.get()), static_cast<fldval*>(unknown.get()), static_cast<fldval*>(star.get())}) {
        call(item.get(), 111, 44, 0, {v}, out);
        EXPECT_FALSE(yes(out));
    }
    auto third = textValue("menu3");
    call(item.get(), 111, 40, 0, {third.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    // The entry item answers its number and the name of its menu.
    fldvalbuf number, name;
    call(itemOf(out), 25, 0, 0, {}, number);
    EXPECT_EQ(number.getLong(), 3);
    call(itemOf(out), 1, 0, 0, {}, name);
    str255 text;
    name.getChar(text);
    EXPECT_EQ(std::string(text.cstring(STRtagInternal)), "menu3");
    // Another entry's name is refused; its own is taken again.
    auto first = textValue("menu1");
    fldvalbuf renamed;
    call(itemOf(out), 1, 9, 0, {first.get()}, renamed);
    EXPECT_FALSE(yes(renamed));
    call(itemOf(out), 1, 9, 0, {third.get()}, renamed);
    EXPECT_TRUE(yes(renamed));
    fldvalbuf removed;
    call(item.get(), 111, 49, 0, {&out}, removed);
    EXPECT_TRUE(yes(removed));
    call(item.get(), 111, 40, 0, {third.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    // Room again for one more.
    auto last = textValue("menu25");
    call(item.get(), 111, 44, 0, {last.get()}, out);
    EXPECT_TRUE(yes(out));
}

// An entry of the menu bar hangs under the class's menu group, however it was made: its group is
// that step under the class, its path names the class, and past the list's end it names nothing.
TEST_F(ClassMethods, AMenuBarEntryBelongsToItsClassesMenuGroup)
{
    int32_t w = makeClass(lib, "win", INSTkindWindow);
    makeClass(lib, "mFile", 5);
    makeClass(lib, "mEdit", 5);
    auto item = classItem(w, INSTkindWindow);
    fldvalbuf out;
    for (const char* m : {"mFile", "mEdit"}) {
        auto name = textValue(m);
        call(item.get(), 111, 44, 0, {name.get()}, out);
        ASSERT_TRUE(yes(out)) << m;
    }
    auto second = longValue(2);
    call(item.get(), 111, 41, 0, {second.get()}, out);
    auto* found = dynamic_cast<classmenuitem*>(itemOf(out));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind(), NOTkindClassMenu);
    std::unique_ptr<notationitem> alone(NOTnewClassMenuItem(ctx, lib, w, 2, nullptr, 0));
    for (notationitem* entry : {static_cast<notationitem*>(found), alone.get()}) {
        fldvalbuf group, path, name, count;
        ask(entry, 24, 0, 0, group);
        ASSERT_NE(itemOf(group), nullptr);
        EXPECT_EQ(itemOf(group)->id(), 111);
        ASSERT_NE(itemOf(group)->parent(), nullptr);
        CLASSREF of{};
        auto* owner = dynamic_cast<APPFMTclassItem*>(itemOf(group)->parent());
        ASSERT_NE(owner, nullptr);
        of = owner->ref();
        EXPECT_EQ(of.number, w);
        ask(itemOf(group), NOTidCount, 0, 0, count);
        EXPECT_EQ(count.getLong(), 2);
        entry->fullPath(ctx, path, false, false, true);
        EXPECT_NE(text(path).find("win"), std::string::npos) << text(path);
        ask(entry, 444, 0, 0, name);
        EXPECT_EQ(text(name), "mEdit");
    }
    // The first entry removed: the item of entry 2 is past the end and answers no name.
    call(item.get(), 111, 42, 0, {}, out);
    auto first = itemValue(itemOf(out)->clone());
    call(item.get(), 111, 49, 0, {first.get()}, out);
    EXPECT_TRUE(yes(out));
    fldvalbuf gone;
    ask(alone.get(), 444, 0, 0, gone);
    EXPECT_EQ(text(gone), "");
}

TEST_F(ClassMethods, ASortFieldWithoutLevelTakesTheLowestFreeLevel)
{
    int32_t r = makeClass(lib, "rep", 3);
    auto item = classItem(r, 3);
    sortFields[0] = "one";
    sortFields[2] = "three";
    auto field = textValue("two");
    fldvalbuf out;
    call(item.get(), 532, 44, 0, {field.get()}, out);
    ASSERT_NE(entryOf(out), nullptr);
    EXPECT_EQ(entryOf(out)->entryNumber(), 2);
    EXPECT_EQ(sortFields[0], "one");
    EXPECT_EQ(sortFields[1], "two");
    EXPECT_EQ(sortFields[2], "");
    EXPECT_EQ(sortFields[3], "three");

    // Removing level 1 moves the others down.
    auto levelOne = longValue(1);
    call(item.get(), 532, 41, 0, {levelOne.get()}, out);
    ASSERT_NE(entryOf(out), nullptr);
    auto first = itemValue(entryOf(out)->clone());
    call(item.get(), 532, 49, 0, {first.get()}, out);
    EXPECT_TRUE(yes(out));
    EXPECT_EQ(sortFields[0], "two");
    EXPECT_EQ(sortFields[2], "three");

    // Every level used: nothing is added.
    for (int i = 0; i < 9; ++i)
        sortFields[size_t(i)] = "f" + std::to_string(i);
    auto more = textValue("more");
    call(item.get(), 532, 44, 0, {more.get()}, out);
    EXPECT_EQ(entryOf(out), nullptr);
    EXPECT_EQ(sortFields[8], "f8");
    auto ten = longValue(10);
    call(item.get(), 532, 41, 0, {ten.get()}, out);
    EXPECT_EQ(entryOf(out), nullptr);
}

TEST_F(ClassMethods, FileColumnsAreAlwaysAppended)
{
    int32_t f = makeClass(lib, "file", 1);
    auto item = classItem(f, 1);
    fldvalbuf out;
    struct row {
        int m2;
        bool can;
    };
    for (row r : {row{44, true}, row{45, false}, row{46, false}}) {
        ask(item.get(), 581, r.m2, 11, out);
        EXPECT_EQ(yes(out), r.can) << r.m2;
    }
    // 45 takes the name from parameter 2 and appends too: the position given is not used.
    auto col = textValue("first");
    call(item.get(), 581, 44, 0, {col.get()}, out);
    fakeMember where(CLASSREF{lib, f}, 22, 1, 0, false);
    auto at = memberValue(&where);
    auto second = textValue("second");
    call(item.get(), 581, 45, 0, {at.get(), second.get()}, out);
    EXPECT_EQ(addedColumns, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ClassMethods, FirstOpenInstanceIsFoundAndOpenAlwaysOpensANewOne)
{
    int32_t w = makeClass(lib, "win", INSTkindWindow);
    auto item = classItem(w, INSTkindWindow);
    auto name = textValue("w");
    fldvalbuf out;
    call(item.get(), 922, 0, 0, {name.get()}, out);
    ASSERT_EQ(windows.size(), 1u);
    auto* found = dynamic_cast<fakeInstanceItem*>(itemOf(out));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->instance, windows[0]);
    call(item.get(), 922, 0, 0, {name.get()}, out);
    EXPECT_EQ(windows.size(), 1u);
    ASSERT_NE(dynamic_cast<fakeInstanceItem*>(itemOf(out)), nullptr);
    EXPECT_EQ(dynamic_cast<fakeInstanceItem*>(itemOf(out))->instance, windows[0]);
    call(item.get(), 820, 0, 0, {name.get()}, out);
    EXPECT_EQ(windows.size(), 2u);
    // The instance group sees both.
    ask(item.get(), 159, 42, 0, out);
    ASSERT_NE(dynamic_cast<fakeInstanceItem*>(itemOf(out)), nullptr);
    EXPECT_EQ(dynamic_cast<fakeInstanceItem*>(itemOf(out))->instance, windows[0]);
    // Without a parameter list 820 opens nothing.
    call(item.get(), 820, 0, 0, {}, out);
    EXPECT_EQ(windows.size(), 2u);
}

TEST_F(ClassMethods, TheClassRecordAsBinaryAndItsChangeCheck)
{
    int32_t o = makeClass(lib, "obj", INSTkindObject);
    auto item = classItem(o, INSTkindObject);
    auto words = textValue("kept");
    fldvalbuf out;
    call(item.get(), OBJpropText, 9, 0, {words.get()}, out);
    EXPECT_TRUE(yes(out));
    fldvalbuf record;
    ASSERT_EQ(ask(item.get(), 154, 0, 0, record), 1);
    ASSERT_EQ(record.type(), fftBinary);
    EXPECT_GT(record.getDataSize(), 0);
    call(item.get(), OBJpropText, 9, 0, {textValue("changed").get()}, out);

    // The saved record replaces the class record again.
    call(item.get(), 154, 9, 0, {&record}, out);
    EXPECT_TRUE(yes(out));
    ask(item.get(), OBJpropText, 0, 0, out);
    EXPECT_EQ(text(out), "kept");

    // Damaged bytes, a record of another kind and an empty value are refused.
    fldvalbuf junk;
    junk.setData(fftBinary, "\x01\x02\x03", 3, 0);
    call(item.get(), 154, 9, 0, {&junk}, out);
    EXPECT_FALSE(yes(out));
    int32_t w = makeClass(lib, "win", INSTkindWindow);
    auto window = classItem(w, INSTkindWindow);
    fldvalbuf windowRecord;
    ask(window.get(), 154, 0, 0, windowRecord);
    call(item.get(), 154, 9, 0, {&windowRecord}, out);
    EXPECT_FALSE(yes(out));

    // A hidden class refuses every change (1551).
    ASSERT_EQ(lib->setClassFlags(o, LIBflagHidden), 0);
    call(item.get(), 154, 9, 0, {&record}, out);
    EXPECT_FALSE(yes(out));
    call(item.get(), OBJpropText, 9, 0, {textValue("again").get()}, out);
    EXPECT_FALSE(yes(out));
    call(item.get(), 153, 44, 0, {textValue("$new").get()}, out);
    EXPECT_EQ(memberOf(out), nullptr);
}

TEST_F(ClassMethods, ACellsReferenceNamesItsObjectOnlyWhileItLives)
{
    int32_t o = makeClass(lib, "obj", INSTkindObject);
    auto item = classItem(o, INSTkindObject);
    fldvalbuf reference;
    ASSERT_EQ(call(item.get(), 1077, 0, 0, {longValue(1).get()}, reference), 1);
    objinst* object = reference.getObjectInst();
    ASSERT_NE(object, nullptr);
    qlist* list = OBJREFnewList();
    int32_t row = 0;
    ASSERT_EQ(list->addRow(&row), 0);
    ASSERT_EQ(list->assignCell(row, 1, reference), 0);
    fldvalbuf value;
    value.setList(list, true, false);
    fldval* place = &value;
    std::unique_ptr<notationitem> cell(LSTnewCellItem(*list, 1, row, NOTnewValueRefItem(&place, false)));
    auto isValid = [&] {
        fldvalbuf out;
        notationparams none(cell.get(), &ctx, nullptr, NOTnoParams);
        EXPECT_EQ(cell->callMethod(1083, 0, 0, none, out), 1);
        return yes(out);
    };
    EXPECT_TRUE(isValid());
    // Let go through another holder: the cell still holds the reference, to nothing.
    OBJrelease(object);
    EXPECT_FALSE(isValid());
}

TEST_F(ClassMethods, InheritPositionAndInheritedProperties)
{
    int32_t base = makeClass(lib, "base", INSTkindObject);
    int32_t derived = makeClass(lib, "derived", INSTkindObject);
    auto plain = classItem(base, INSTkindObject);
    fldvalbuf out;
    ask(plain.get(), 434, 10, 0, out);
    EXPECT_FALSE(yes(out));
    call(plain.get(), 434, 9, 0, {longValue(3).get()}, out);
    EXPECT_FALSE(yes(out));

    fldvalbuf super;
    super.setChar(internal("base"), 0);
    ASSERT_EQ(lib->writeClassColumn(derived, LIBcolSuperclass, super), 0);
    auto item = classItem(derived, INSTkindObject);
    ask(item.get(), 434, 10, 0, out);
    EXPECT_TRUE(yes(out));
    call(item.get(), 434, 9, 0, {longValue(-4).get()}, out);
    EXPECT_TRUE(yes(out));
    ask(item.get(), 434, 0, 0, out);
    EXPECT_EQ(out.getLong(), 0);

    // A property the class takes from its superclass cannot be assigned.
    {
        int error = 0;
        APPFMT f(lib, derived, error);
        f.setInherited(OBJpropText, true, false);
        f.saveClass(true);
    }
    call(item.get(), OBJpropText, 9, 0, {textValue("own").get()}, out);
    EXPECT_EQ(out.getLong(), 0);
}

TEST_F(ClassMethods, ObjectValuesAnswerTheirOwnProperties)
{
    int32_t o = makeClass(lib, "obj", INSTkindObject);
    int32_t other = makeClass(lib, "other", INSTkindObject);
    auto item = classItem(o, INSTkindObject);
    fldvalbuf out;
    call(item.get(), OBJpropValue, 9, 0, {longValue(17).get()}, out);
    EXPECT_TRUE(yes(out));
    fldvalbuf value;
    ASSERT_EQ(call(item.get(), 920, 0, 0, {longValue(1).get()}, value), 1);
    objinst* object = value.getObjectInst();
    ASSERT_NE(object, nullptr);
    notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
    ASSERT_EQ(NOTobjectAttribute(*object, OBJpropValue, 0, 0, none, out), 1);
    EXPECT_EQ(out.getLong(), 17);
    ASSERT_EQ(NOTobjectAttribute(*object, OBJpropPrivateCopy, 0, 0, none, out), 1);
    EXPECT_FALSE(yes(out));
    // Property 20 belongs to the base unless the object runs a private class.
    EXPECT_EQ(NOTobjectAttribute(*object, OBJpropClass, 10, 0, none, out), 0);
    // No reference made yet: a null reference; afterwards one to the object itself.
    ASSERT_EQ(NOTobjectAttribute(*object, OBJpropFirstReference, 0, 0, none, out), 1);
    EXPECT_EQ(out.getObjectInst(), nullptr);
    objref made(object, true);
    NOTobjectAttribute(*object, OBJpropFirstReference, 0, 0, none, out);
    EXPECT_EQ(out.getObjectInst(), object);

    // An object of a class with private copies moves to a copy of another object class.
    call(item.get(), OBJpropPrivateCopy, 9, 0, {longValue(1).get()}, out);
    fldvalbuf privateValue;
    call(item.get(), 920, 0, 0, {longValue(1).get()}, privateValue);
    objinst* own = privateValue.getObjectInst();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->privateClass);
    auto target = itemValue(APPFMTnewClassItem(ctx, lib, other, INSTkindObject, nullptr, 0));
    fldval* parameters[] = {target.get()};
    notationparams one(nullptr, &ctx, parameters, -1);
    ASSERT_EQ(NOTobjectAttribute(*own, OBJpropClass, 9, 0, one, out), 1);
    EXPECT_TRUE(yes(out));
    EXPECT_TRUE(tqappfile::isCacheOnlyNumber(own->cls.number));
    EXPECT_EQ(lib->getClassKind(own->cls.number), INSTkindObject);
}
