// Member items of classes over a real library: their kinds, child lists and idents, and how they
// find their member again after the class's lines were renumbered.
#include <memory>
#include <utility>
#include <vector>

#include "library/classformat.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/memberitems.h"
#include "notation/methoditem.h"
#include "notation/tests/libfixture.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

class MemberItems : public LibNotation {
protected:
    // A class of the kind whose line list holds these idents (line n has idents[n - 1]) and whose
    // second line list (background objects) holds the second idents.
    int32_t classWithLines(const std::string& name, int kind, const std::vector<int32_t>& idents,
                           const std::vector<int32_t>& second = {})
    {
        int32_t number = makeClass(lib, name, kind);
        int error = 0;
        APPFMT f(lib, number, error);
        EXPECT_EQ(error, 0);
        for (size_t i = 0; i < idents.size(); ++i)
            f.setLineLong(int(i + 1), idents[i]);
        for (size_t i = 0; i < second.size(); ++i)
            f.setLineLong(FMTsecondBase + int(i + 1), second[i]);
        f.saveClass(true);
        return number;
    }
    std::unique_ptr<classfielditem> member(int32_t number, int kind, int16_t n)
    {
        return std::make_unique<classfielditem>(lib, number, kind, n, nullptr, 0);
    }
    // Moves line 1 of a class to the end: every other line's number drops by one.
    void rotateLines(int32_t number, int count)
    {
        int error = 0;
        APPFMT f(lib, number, error);
        for (int row = 1; row < count; ++row)
            f.swapLines(row, row + 1);
        f.saveClass(true);
    }
};

TEST_F(MemberItems, KindChildListAndIdentByClassKind)
{
    struct kindCase {
        int classKind;
        int32_t itemKind;
        int ownIds;     // ids after the common head
        int32_t ident;  // of member 2 when line 2 holds ident 2002
    };
    const kindCase cases[] = {
        {2, 16, 240, 2002},   // window field
        {33, 16, 240, 2002},  // remote form field: as a window field
        {3, 17, 65, 2002},    // report field
        {4, 18, 13, 2},       // search line: its number
        {5, 61, 19, 2002},    // menu line
        {8, 72, 20, 2002},    // toolbar control
        {9, 77, 8, 2002},     // schema column
        {12, 83, 5, 2002},    // query column
        {6, 16, 0, 0},        // a task class holds no members: kind 16, common list, no ident
        {11, 16, 0, 0},
    };
    for (const kindCase& c : cases) {
        int32_t cls = classWithLines("k" + std::to_string(c.classKind), c.classKind, {1001, 2002, 3003});
        auto m = member(cls, c.classKind, 2);
        EXPECT_EQ(m->kind(), c.itemKind) << c.classKind;
        EXPECT_EQ(NOTchildCount(m->children()), NOTcommonHeadCount + c.ownIds) << c.classKind;
        EXPECT_EQ(m->ident(), c.ident) << c.classKind;
        EXPECT_EQ(m->member(), 2);
        EXPECT_FALSE(m->byNumber()) << "cleared by the constructor";
        if (c.ownIds == 0) {
            EXPECT_EQ(m->children(), NOTcommonChildList()) << c.classKind;
        }
    }
}

TEST_F(MemberItems, OwnIdsAreAcceptedOthersNot)
{
    int32_t w = classWithLines("w", 2, {1001});
    int32_t m = classWithLines("m", 5, {1001});
    auto field = member(w, 2, 1);
    auto line = member(m, 5, 1);
    struct idCase {
        classfielditem* item;
        int id;
        bool accepted;
    };
    const idCase cases[] = {
        {field.get(), 153, true}, {field.get(), 1177, true}, {field.get(), 1, true},   {field.get(), 570, false},
        {line.get(), 900, true},  {line.get(), 1091, true},  {line.get(), 441, false}, {line.get(), 25, true},
    };
    for (const idCase& c : cases)
        EXPECT_EQ(NOTchildPosition(c.item->children(), c.id) != 0, c.accepted) << c.id;
}

TEST_F(MemberItems, IdentsOfMissingMembersAndClasses)
{
    int32_t w = classWithLines("w", 2, {1001, 2002}, {5005});
    int32_t s = classWithLines("schema", 9, {1001, 2002});
    struct identCase {
        int32_t cls;
        int kind;
        int16_t member;
        int32_t ident;
    };
    const identCase cases[] = {
        {w, 2, 1, 1001},
        {w, 2, 3, 0},                               // past the last field
        {w, 2, 0, 0},                               // no field 0
        {w, 2, -5, 0},                              // a negative number
        {w, 2, NOTfirstBackgroundField + 1, 5005},  // background object 1
        {w, 2, NOTfirstBackgroundField + 2, 0},     // no second background object
        {w, 2, 8192 + 1, 0},                        // between the lists: no field
        {s, 9, 40, 0},                              // past the columns
        {s, 9, 32000, 0},
    };
    for (const identCase& c : cases)
        EXPECT_EQ(member(c.cls, c.kind, c.member)->ident(), c.ident) << c.member;

    // Reading a column past the end does not grow the class.
    int error = 0;
    {
        APPFMT f(lib, s, error);
        EXPECT_EQ(f.lineCount(false), 2);
    }
    // A class that is gone: ident 0, the item is made all the same.
    ASSERT_EQ(lib->deleteClass(w), 0);
    auto gone = member(w, 2, 1);
    EXPECT_EQ(gone->kind(), 16);
    EXPECT_EQ(gone->ident(), 0);
    EXPECT_EQ(NOTrevalidateItem(gone.get()), 1) << "the stored number stands while the class is gone";
}

TEST_F(MemberItems, RevalidationFindsTheMemberAgain)
{
    struct moveCase {
        int kind;
        bool follows;  // false: the stored number stands
    };
    const moveCase cases[] = {{2, true}, {3, true}, {5, true}, {8, true}, {9, true}, {12, true}, {4, false}};
    for (const moveCase& c : cases) {
        int32_t cls = classWithLines("r" + std::to_string(c.kind), c.kind, {1001, 2002, 3003});
        auto m = member(cls, c.kind, 2);
        int32_t ident = m->ident();
        rotateLines(cls, 3);  // lines now hold 2002, 3003, 1001
        EXPECT_EQ(NOTrevalidateItem(m.get()), c.follows ? 1 : 2) << c.kind;
        EXPECT_EQ(m->member(), c.follows ? 1 : 2);
        EXPECT_EQ(m->ident(), ident) << "the ident stays";
    }
}

TEST_F(MemberItems, RevalidationOfDeletedAndSmallIdents)
{
    // A field whose line is gone revalidates to 0.
    int32_t w = classWithLines("w", 2, {1001, 2002});
    auto m = member(w, 2, 2);
    {
        int error = 0;
        APPFMT f(lib, w, error);
        f.deleteLine(2);
        f.saveClass(true);
    }
    EXPECT_EQ(NOTrevalidateItem(m.get()), 0);

    // Small idents are line numbers: a menu line with ident 3 in a class of 4 lines is line 3.
    int32_t menu = classWithLines("menu", 5, {7, 3, 3, 9});
    auto line = member(menu, 5, 2);
    EXPECT_EQ(line->ident(), 3);
    {
        int error = 0;
        APPFMT f(lib, menu, error);
        f.setLineLong(2, 8);
        f.saveClass(true);
    }
    EXPECT_EQ(NOTrevalidateItem(line.get()), 3);

    // A background object found by its ident in the second list.
    int32_t bw = classWithLines("bw", 2, {1001}, {5005, 6006});
    auto bg = member(bw, 2, int16_t(NOTfirstBackgroundField + 2));
    EXPECT_EQ(bg->ident(), 6006);
    {
        int error = 0;
        APPFMT f(lib, bw, error);
        f.swapLines(FMTsecondBase + 1, 2);
        f.saveClass(true);
    }
    EXPECT_EQ(NOTrevalidateItem(bg.get()), NOTfirstBackgroundField + 1);

    // Items that are no member items answer 0.
    std::unique_ptr<notationitem> plain(NOTnewPlainItem(5));
    EXPECT_EQ(NOTrevalidateItem(plain.get()), 0);
    EXPECT_EQ(NOTrevalidateItem(nullptr), 0);
}

TEST_F(MemberItems, DuplicateAndSameness)
{
    int32_t w = classWithLines("w", 2, {1001, 2002});
    auto m = member(w, 2, 2);
    m->setByNumber(true);
    m->setImplicit(true);
    std::unique_ptr<notationitem> copy(m->duplicate(nullptr));
    auto* d = dynamic_cast<classfielditem*>(copy.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind(), 16);
    EXPECT_EQ(d->member(), 2);
    EXPECT_EQ(d->ident(), 2002);
    EXPECT_TRUE(d->byNumber());
    EXPECT_TRUE(d->implicit());
    EXPECT_EQ(d->children(), m->children());
    EXPECT_TRUE(m->isSameItem(ctx, d));

    // The same field reached by another number after a renumbering is the same item.
    rotateLines(w, 2);
    auto again = member(w, 2, 1);
    EXPECT_TRUE(m->isSameItem(ctx, again.get()));
    auto other = member(w, 2, 2);
    EXPECT_FALSE(m->isSameItem(ctx, other.get()));
    // Another class with the same ident is another item.
    int32_t w2 = classWithLines("w2", 2, {1001, 2002});
    EXPECT_FALSE(m->isSameItem(ctx, member(w2, 2, 2).get()));
    // A plain item of the same kind is not a member item.
    std::unique_ptr<notationitem> plain(new notationitem(16, nullptr, 0));
    EXPECT_FALSE(m->isSameItem(ctx, plain.get()));
}

struct countedAttachment : memberattachment {
    explicit countedAttachment(int& n) : deleted(n) {}
    ~countedAttachment() override { ++deleted; }
    int& deleted;
};

TEST_F(MemberItems, AttachedObjectGoesWithTheItem)
{
    int32_t w = classWithLines("w", 2, {1001});
    int deleted = 0;
    {
        auto m = member(w, 2, 1);
        m->attach(new countedAttachment(deleted));
        std::unique_ptr<notationitem> copy(m->duplicate(nullptr));
        EXPECT_EQ(static_cast<classfielditem*>(copy.get())->attached(), nullptr) << "not copied";
        m->attach(new countedAttachment(deleted));
        EXPECT_EQ(deleted, 1) << "replaced";
    }
    EXPECT_EQ(deleted, 2);
}

TEST_F(MemberItems, IdentAndTypeAnswers)
{
    int32_t t = classWithLines("tb", 8, {1001, 2002});
    auto m = member(t, 8, 2);
    fldvalbuf out;
    ask(m.get(), 25, 0, 0, out);
    EXPECT_EQ(out.getLong(), 2002);
    ask(m.get(), 25, 11, 0, out);
    EXPECT_EQ(out.getBool(), fvbYes);
    ask(m.get(), 5, 0, 0, out);
    EXPECT_EQ(out.getLong(), 72) << "the subtype of an item reference is the item kind";
}

// $method (18) of a field of a window or remote form class is method 0 of the field's line, as a
// step of the path and as a property; a background object, a report field and a menu line have
// none. The method's group is the field's methods.
TEST_F(MemberItems, TheMethodStepOfAWindowFieldIsItsFirstMethod)
{
    int32_t w = classWithLines("wm", 2, {1001, 1002}, {5005});
    int32_t f = classWithLines("fm", 33, {1001});
    int32_t r = classWithLines("rm", 3, {1001});
    int32_t m = classWithLines("mm", 5, {1001});
    struct methodCase {
        int32_t cls;
        int kind;
        int16_t field;
        bool method;
    };
    const methodCase cases[] = {
        {w, 2, 2, true},
        {f, 33, 1, true},
        {w, 2, NOTfirstBackgroundField + 1, false},
        {r, 3, 1, false},
        {m, 5, 1, false},
    };
    for (const methodCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.field));
        auto owner = member(c.cls, c.kind, c.field);
        std::unique_ptr<notationitem> step(owner->makeChild(ctx, 18));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->parent(), owner.get());
        step->setParent(nullptr, false);  // the owner is the test's
        auto* asStep = dynamic_cast<methoditem*>(step.get());
        fldvalbuf out;
        ask(owner.get(), 18, 0, 0, out);
        auto* asValue = dynamic_cast<methoditem*>(itemOf(out));
        EXPECT_EQ(asStep != nullptr, c.method);
        EXPECT_EQ(asValue != nullptr, c.method);
        if (!asStep || !asValue)
            continue;
        for (methoditem* method : {asStep, asValue}) {
            EXPECT_EQ(method->itemNumber(), c.field);
            EXPECT_EQ(method->methodNumber(), 0);
            fldvalbuf group;
            ask(method, 24, 0, 0, group);
            ASSERT_NE(itemOf(group), nullptr);
            EXPECT_EQ(itemOf(group)->id(), 153);
            auto* field = dynamic_cast<classfielditem*>(itemOf(group)->parent());
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->member(), c.field);
        }
        EXPECT_EQ(asStep->id(), 18);
    }
}

TEST_F(MemberItems, TheValueIsAReferenceToTheSameMemberFoundAgain)
{
    // A member's value (ids 0 and 19) is an item reference to a fresh item for the same entry,
    // found again by its ident after its lines moved.
    for (int kind : {2, 5, 8}) {
        int32_t cls = classWithLines("v" + std::to_string(kind), kind, {1001, 2002, 3003});
        auto m = member(cls, kind, 2);
        rotateLines(cls, 3);  // lines now hold 2002, 3003, 1001
        for (int id : {0, 19}) {
            fldvalbuf out;
            ask(m.get(), id, 0, 0, out);
            ASSERT_EQ(out.type(), fftItemRef) << kind << " " << id;
            auto* fresh = dynamic_cast<classfielditem*>(out.getItemRef(false, true));
            ASSERT_NE(fresh, nullptr) << kind;
            EXPECT_EQ(fresh->ident(), 2002) << kind;
            EXPECT_EQ(fresh->member(), 1) << kind;
        }
    }
}

TEST_F(MemberItems, FieldItemsOnlyForFieldsThatExist)
{
    int32_t w = classWithLines("w", 2, {1001, 2002}, {5005});
    int32_t r = classWithLines("rep", 3, {1001});
    int32_t m = classWithLines("menu", 5, {1001});
    struct fieldCase {
        int32_t cls;
        int kind;
        int16_t field;
        bool made;
        int parentId;
    };
    const fieldCase cases[] = {
        {w, 2, 2, true, 151},
        {w, 2, 3, false, 0},
        {w, 2, 0, false, 0},
        {w, 2, NOTfirstBackgroundField + 1, true, 152},
        {w, 2, NOTfirstBackgroundField + 2, false, 0},
        {w, 33, 1, true, 151},
        {r, 3, 1, true, 151},
        {m, 5, 1, false, 0},  // a menu has lines, not fields
    };
    for (const fieldCase& c : cases) {
        std::unique_ptr<notationitem> item(NOTnewFieldItem(ctx, lib, c.cls, c.kind, c.field, nullptr, 0));
        EXPECT_EQ(item != nullptr, c.made) << c.cls << " " << c.field;
        if (!item)
            continue;
        ASSERT_NE(item->parent(), nullptr);
        EXPECT_EQ(item->parent()->id(), c.parentId);
        ASSERT_NE(item->parent()->parent(), nullptr);
        EXPECT_EQ(item->parent()->parent()->kind(), NOTkindClass);
    }
    // With a parent given, the item hangs under it.
    notationitem* parent = NOTnewPlainItem(151);
    std::unique_ptr<notationitem> item(NOTnewFieldItem(ctx, lib, w, 2, 1, parent, 7));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent(), parent);
    EXPECT_EQ(item->id(), 7);
    // A class that is gone gives no field item.
    ASSERT_EQ(lib->deleteClass(r), 0);
    EXPECT_EQ(NOTnewFieldItem(ctx, lib, r, 3, 1, nullptr, 0), nullptr);
}

// A field inside a container field belongs to the container's fields: an item made for it hangs
// there, and its group is that one even when it was reached through the class's own fields. A
// record whose container numbers go round in a circle, or name the field itself, still gives a
// chain that ends.
TEST_F(MemberItems, AFieldInsideAContainerBelongsToTheContainersFields)
{
    int32_t w = classWithLines("boxes", 2, {1001, 1002, 1003, 1004, 1005});
    // Field 2 lies in field 1, field 3 in field 2; fields 4 and 5 name each other, 1 names itself.
    const std::pair<int, int32_t> containers[] = {{1, 1}, {2, 1}, {3, 2}, {4, 5}, {5, 4}};
    {
        int error = 0;
        APPFMT f(lib, w, error);
        ASSERT_EQ(error, 0);
        for (auto [field, container] : containers) {
            int made = 0;
            crb* record = new crb(made);
            ASSERT_EQ(made, 0);
            ASSERT_TRUE(record->growColumns(29));
            record->setLong(29, container | (1 << 16));
            fldval* cell = f.lineListAt(field, true)->getColValRef(field, 5, true);
            cell->setCrb(record, true);
        }
        f.saveClass(true);
    }
    // The chain of owners above a field item: the numbers of the fields it passes, 0 for the class.
    auto owners = [](notationitem* item) {
        std::vector<int> chain;
        for (notationitem* up = item->parent(); up; up = up->parent()) {
            EXPECT_EQ(up->id(), 151);
            notationitem* owner = up->parent();
            if (auto* m = dynamic_cast<classfielditem*>(owner)) {
                chain.push_back(m->member());
                up = owner;
            } else {
                EXPECT_EQ(owner ? owner->kind() : -1, NOTkindClass);
                chain.push_back(0);
                break;
            }
        }
        return chain;
    };
    struct chainCase {
        int16_t field;
        std::vector<int> chain;
    };
    const chainCase cases[] = {{1, {0}}, {2, {1, 0}}, {3, {2, 1, 0}}};
    for (const chainCase& c : cases) {
        std::unique_ptr<notationitem> item(NOTnewFieldItem(ctx, lib, w, 2, c.field, nullptr, 0));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(owners(item.get()), c.chain) << c.field;
    }
    std::unique_ptr<notationitem> circle(NOTnewFieldItem(ctx, lib, w, 2, 4, nullptr, 0));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(owners(circle.get()).back(), 0);

    // Field 3 reached through the class's fields: its group is field 2's fields.
    std::unique_ptr<notationitem> owner(APPFMTnewClassItem(ctx, lib, w, 2, nullptr, 0));
    notationitem* classFields = owner->clone()->createChild(ctx, 151, false);
    auto* inner = new classfielditem(lib, w, 2, 3, classFields, 0);
    std::unique_ptr<notationitem> path(inner);
    fldvalbuf group;
    ask(inner, 24, 0, 0, group);
    ASSERT_NE(itemOf(group), nullptr);
    EXPECT_EQ(itemOf(group)->id(), 151);
    auto* box = dynamic_cast<classfielditem*>(itemOf(group)->parent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->member(), 2);
    // Field 1 reached the same way keeps the class's fields as its group.
    auto* outer = new classfielditem(lib, w, 2, 1, owner->clone()->createChild(ctx, 151, false), 0);
    std::unique_ptr<notationitem> outerPath(outer);
    ask(outer, 24, 0, 0, group);
    ASSERT_NE(itemOf(group), nullptr);
    EXPECT_EQ(itemOf(group)->parent() ? itemOf(group)->parent()->kind() : -1, NOTkindClass);
}

}  // namespace

TEST_F(MemberItems, ALineFoundThroughItsGroupHangsBelowThatGroup)
{
    // A line kept or stored is written as its path: without the class and group above it, it
    // would stand alone and name nothing when read back.
    struct lineCase {
        int classKind;
        int m2;  // member by number, first
    };
    const lineCase cases[] = {{5, 41}, {5, 42}, {8, 41}, {8, 42}};
    for (const lineCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.classKind) + " " + std::to_string(c.m2));
        int32_t cls = classWithLines("g" + std::to_string(c.classKind) + "_" + std::to_string(c.m2), c.classKind,
                                     {1001, 2002});
        std::unique_ptr<notationitem> owner(APPFMTnewClassItem(ctx, lib, cls, c.classKind, nullptr, 0));
        // Asked on the class itself, and on the group step of a path, as a path asks it.
        notationitem* group = owner->clone()->createChild(ctx, 151, false);
        ASSERT_NE(group, nullptr);
        std::unique_ptr<notationitem> path(group);
        for (notationitem* asked : {owner.get(), group}) {
            auto one = longValue(1);
            fldvalbuf out;
            if (asked == group)
                call(asked, c.m2, 0, 0, {one.get()}, out);
            else
                call(asked, 151, c.m2, 0, {one.get()}, out);
            auto* line = dynamic_cast<classfielditem*>(itemOf(out));
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->member(), 1);
            notationitem* above = line->parent();
            ASSERT_NE(above, nullptr);
            EXPECT_EQ(above->id(), 151);
            EXPECT_EQ(above->kind(), 0);
            ASSERT_NE(above->parent(), nullptr);
            EXPECT_EQ(above->parent()->kind(), NOTkindClass);
            EXPECT_NE(above, group) << "a copy of the path, not the caller's own step";
        }
    }
}
