// Objects in the rows of a list: an object lives in its row's bytes; the instances read from the
// row are readings of it, whose going ends nothing; its end comes once, when its row is deleted,
// its cell given another object, the list cleared or the list gone.
#include <string>
#include <vector>

#include "rows/smartlist.h"
#include "rows/tests/listfixture.h"
#include "values/tests/support.h"

namespace {

// Stand-in objects stored as their names; every end and every instance let go is recorded.
std::vector<std::string> ended;
int released = 0;

FVALobjectOps storedObjects()
{
    FVALobjectOps o = fakeObjectOps();
    o.release = [](void* p) {
        ++released;
        delete static_cast<objinst*>(p);
    };
    o.storedSize = [](void* p) { return std::int32_t(static_cast<objinst*>(p)->name.size()); };
    o.writeStored = [](void* p, unsigned char* out) {
        const std::string& n = static_cast<objinst*>(p)->name;
        std::copy(n.begin(), n.end(), out);
    };
    o.fromStored = [](const unsigned char* data, std::int32_t length, int&) -> void* {
        auto* made = new objinst;
        made->name.assign(reinterpret_cast<const char*>(data), std::size_t(length));
        return made;
    };
    o.keep = [](objinst*) {};
    o.end = [](objinst* p) { ended.push_back(p->name); };
    return o;
}

class ListObjects : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        setValueServices(&FVALservices::objects, storedObjects());
        ended.clear();
        released = 0;
    }
    // A list of (integer, object) rows holding the named objects, each given up to its cell.
    qlist* make(const std::vector<std::string>& names)
    {
        auto* l = new qlist(LSTstandard);
        l->setRecordDefinition(makeDef({{fftInteger}, {fftObject}}), true, false);
        for (const std::string& n : names) {
            std::int32_t row = 0;
            EXPECT_EQ(l->addRow(&row), 0);
            put(*l, row, n);
        }
        return l;
    }
    static void put(qlist& l, std::int32_t row, const std::string& name)
    {
        auto* o = new objinst;
        o->name = name;
        fldval v;
        v.setObject(o, true);
        EXPECT_EQ(l.putColVal(row, 2, v, true), 0);
    }
    static std::string nameIn(qlist& l, std::int32_t row)
    {
        fldval* v = l.getColValRef(row, 2, false);
        objinst* o = v && v->storage() == fvsObject ? v->getObject(false) : nullptr;
        return o ? o->name : "";
    }
};

}  // namespace

TEST_F(ListObjects, ReadingRowsEndsNothing)
{
    qlist* l = make({"a", "b", "c"});
    for (int pass = 0; pass < 3; ++pass)
        for (std::int32_t row = 1; row <= 3; ++row)
            EXPECT_EQ(nameIn(*l, row), std::string(1, char('a' + row - 1)));
    // A row loaded for update and stored back is read again as it was.
    ASSERT_NE(l->getColValRef(2, 2, true), nullptr);
    EXPECT_EQ(nameIn(*l, 1), "a");
    EXPECT_EQ(nameIn(*l, 2), "b");
    EXPECT_TRUE(ended.empty());
    EXPECT_GT(released, 0) << "the readings were let go";
    delete l;
}

TEST_F(ListObjects, EachObjectEndsOnceWithItsRowItsCellOrItsList)
{
    qlist* l = make({"a", "b", "c", "d"});
    EXPECT_EQ(l->deleteRow(2), 0);
    EXPECT_EQ(ended, std::vector<std::string>{"b"});
    put(*l, 1, "a2");  // another object in the cell
    EXPECT_EQ(ended, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(nameIn(*l, 1), "a2");
    EXPECT_EQ(l->setRowCount(2, false), 0);
    EXPECT_EQ(ended, (std::vector<std::string>{"b", "a", "d"}));
    l->clearAllRows();
    EXPECT_EQ(ended, (std::vector<std::string>{"b", "a", "d", "a2", "c"}));
    delete l;
    EXPECT_EQ(ended.size(), 5u) << "nothing is left to end";

    // A list that goes ends the objects of its rows, once.
    ended.clear();
    delete make({"x", "y"});
    EXPECT_EQ(ended, (std::vector<std::string>{"x", "y"}));

    // A copy's rows hold copies: they end with the copy, the original's with the original.
    ended.clear();
    qlist* original = make({"p"});
    qlist copy;
    EXPECT_EQ(copy.copyFrom(*original), 0);
    delete original;
    EXPECT_EQ(ended, std::vector<std::string>{"p"});
    EXPECT_EQ(nameIn(copy, 1), "p");
}

namespace {

void apply(qlist& l, int method)
{
    bool changed = false;
    l.partner()->applyStatusChange(method, changed, 0);
    if (changed)
        EXPECT_EQ(l.partner()->rebuildMap(true), 0);
}

}  // namespace

// A smart list keeps deleted rows and the old contents of changed ones: an object ends when the
// last of them holding it goes, and an undo brings it back instead.
TEST_F(ListObjects, ASmartListsObjectsEndWhenTheirLastHolderGoes)
{
    qlist* l = make({"a", "b", "c"});
    ASSERT_EQ(l->setSmart(true), 0);
    EXPECT_EQ(l->deleteRow(2), 0);
    EXPECT_TRUE(ended.empty()) << "a deleted row is kept";
    apply(*l, LSTcommitDeletes);
    EXPECT_EQ(ended, std::vector<std::string>{"b"});

    put(*l, 1, "a2");
    EXPECT_EQ(ended, std::vector<std::string>{"b"}) << "the old contents hold a";
    put(*l, 1, "a3");
    EXPECT_EQ(ended, (std::vector<std::string>{"b", "a2"}));
    apply(*l, LSTundoChanges);
    EXPECT_EQ(ended, (std::vector<std::string>{"b", "a2", "a3"}));
    EXPECT_EQ(nameIn(*l, 1), "a");

    // A change of another column leaves the object to its row; a replaced one goes with the
    // commit.
    fldval n;
    n.setLong(7);
    EXPECT_EQ(l->putColVal(1, 1, n), 0);
    put(*l, 2, "c2");
    apply(*l, LSTcommitChanges);
    EXPECT_EQ(ended, (std::vector<std::string>{"b", "a2", "a3", "c"}));
    EXPECT_EQ(nameIn(*l, 1), "a");
    EXPECT_EQ(nameIn(*l, 2), "c2");

    // An inserted row undone, and a changed row removed for good with its old contents.
    std::int32_t row = 0;
    ASSERT_EQ(l->addRow(&row), 0);
    put(*l, row, "d");
    apply(*l, LSTundoInserts);
    EXPECT_EQ(ended.back(), "d");
    put(*l, 2, "c3");
    EXPECT_EQ(l->deleteRow(2), 0);
    apply(*l, LSTcommitDeletes);
    EXPECT_EQ(ended, (std::vector<std::string>{"b", "a2", "a3", "c", "d", "c2", "c3"}));
    delete l;
    EXPECT_EQ(ended.back(), "a");
    EXPECT_EQ(ended.size(), 8u) << "each object ended once";
}

// Turning smart off, or clearing every row, drops the deleted rows and the old contents, and
// their objects with them.
TEST_F(ListObjects, ASmartListTurnedOffOrClearedEndsTheObjectsOnlyItKept)
{
    qlist* l = make({"a", "b"});
    ASSERT_EQ(l->setSmart(true), 0);
    put(*l, 1, "a2");
    EXPECT_EQ(l->deleteRow(2), 0);
    ASSERT_EQ(l->setSmart(false), 0);
    EXPECT_EQ(ended, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(nameIn(*l, 1), "a2");
    delete l;
    EXPECT_EQ(ended.back(), "a2");

    // Clearing every row ends the smart state, and every object the list kept.
    ended.clear();
    l = make({"x", "y"});
    ASSERT_EQ(l->setSmart(true), 0);
    put(*l, 1, "x2");
    EXPECT_EQ(l->deleteRow(2), 0);
    l->clearAllRows();
    EXPECT_FALSE(l->isSmart());
    EXPECT_EQ(ended, (std::vector<std::string>{"y", "x", "x2"}));
    delete l;
    EXPECT_EQ(ended.size(), 3u);
}

// An object reference put into an object column stays a reference to its object: made into an
// object of that column's type it would become a new, empty one and the object would be lost.
TEST_F(ListObjects, AReferenceInAnObjectColumnStaysAReference)
{
    setValueServices(&FVALservices::objectRefs, fakeObjRefOps());
    std::unique_ptr<qlist> l(make({"a"}));
    objinst target;
    target.name = "held";
    auto* reference = new objref;
    reference->instance = &target;
    fldval v;
    v.setObjRef(reference, true);
    ASSERT_EQ(l->putColVal(1, 2, v, true), 0);
    fldval* cell = l->getColValRef(1, 2, false);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->type(), fftObjRef);
    EXPECT_EQ(cell->getObjectInst(), &target);
    EXPECT_EQ(ended, std::vector<std::string>{"a"}) << "the object the cell held before ends";
}
