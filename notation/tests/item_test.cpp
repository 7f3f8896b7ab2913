// The item base: serials and the item test, chains and their copies, child lists, path text and
// stored tokens.
#include <gtest/gtest.h>

#include <cstring>

#include "core/threadrec.h"
#include "notation/childlists.h"
#include "notation/tests/support.h"
#include "notation/tokenwriter.h"

namespace {

// The counter is set just below the top, so three new items cross the wrap: 0xFFFFFFFF, then 1,
// then 2. Zero is skipped because a serial of 0 has to mean no item, as the live test below relies
// on.
TEST(NotationItem, SerialCounterWrapsToOneNeverZero)
{
    // The counter is shared by the whole process, so its value is kept here and put back at the
    // end. Otherwise later tests would go on from the low serials handed out here.
    uint32_t saved = NOTlastSerial();
    NOTsetLastSerial(0xFFFFFFFEu);
    uint32_t s1 = 0, s2 = 0, s3 = 0;
    auto* a = new notationitem(0, nullptr, 5, nullptr, &s1);
    auto* b = new notationitem(0, nullptr, 5, nullptr, &s2);
    auto* c = new notationitem(0, nullptr, 5, nullptr, &s3);
    EXPECT_EQ(s1, 0xFFFFFFFFu);
    EXPECT_EQ(s2, 1u);
    EXPECT_EQ(s3, 2u);
    EXPECT_EQ(b->serial(), 1u);
    EXPECT_EQ(NOTlastSerial(), 2u);
    delete a;
    delete b;
    delete c;
    NOTsetLastSerial(saved);
}

// A pointer alone does not identify an item, since its address may be used again after a delete.
// The live test therefore wants address and serial to match, and refuses a serial of 0 and a null
// pointer.
TEST(NotationItem, ItemTestNeedsTheSameLiveSerial)
{
    notationitem* item = NOTnewPlainItem(5);
    uint32_t serial = item->serial();
    EXPECT_TRUE(NOTisLiveItem(item, serial));
    EXPECT_TRUE(NOTisItem(item));
    EXPECT_FALSE(NOTisLiveItem(item, serial + 1));
    EXPECT_FALSE(NOTisLiveItem(item, 0));
    EXPECT_FALSE(NOTisLiveItem(nullptr, serial));
    delete item;
    EXPECT_FALSE(NOTisLiveItem(item, serial));
    EXPECT_FALSE(NOTisItem(item));
}

TEST(NotationItem, DeletingTheLastItemDeletesTheChain)
{
    // The ids are given from the top down and the last item comes back, while chainOf lists from
    // that item upwards. So items[2] is the 60 at the top and items[1] is the 68 below it.
    notationitem* last = plainChain({60, 68, 42});
    std::vector<notationitem*> items = chainOf(last);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2]->id(), 60);
    EXPECT_EQ(items[1]->parentSerial(), items[2]->serial());
    // An item owns the chain above it: deleting the 42 takes the 68 and the 60 with it, which is
    // why these tests delete only the last item.
    delete last;
    for (notationitem* it : items)
        EXPECT_FALSE(NOTisItem(it));
}

TEST(NotationItem, ADeadParentEndsTheChain)
{
    notationitem* parent = NOTnewPlainItem(68);
    notationitem* child = NOTnewPlainItem(42, parent);
    delete parent;  // behind the child's back
    // The child still holds the old pointer and serial. The serial no longer belongs to a live
    // item, so parent() answers null instead of the stale pointer.
    EXPECT_FALSE(child->parentIsLive());
    EXPECT_EQ(child->parent(), nullptr);
    fldvalbuf path;
    RECREF ctx;
    // Implicit steps are asked for, yet the path is the child's own name only, because the walk up
    // ends at the dead parent.
    child->fullPath(ctx, path, false, true, true);
    EXPECT_EQ(textOf(path), nameOf(42));
    // Invocation stops at the item: the common handler answers for its own id.
    fldvalbuf name;
    child->invoke(1, 0, 0, ctx, 127, 255, nullptr, -999, name, false);
    EXPECT_EQ(textOf(name), nameOf(42));
    delete child;
}

TEST(NotationItem, DuplicateAndClone)
{
    notationitem* root = NOTnewPlainItem(60);
    root->setImplicit(true);
    notationitem* mid = new notationitem(3, root, 26);  // kind 3: an item class of its own
    mid->setByValue(true);
    mid->setOsText(true);
    notationitem* last = NOTnewPlainItem(42, mid);

    // A duplicate is one item without its chain. It takes over kind, id and the by-value flag, but
    // not the parent, the OS-text flag or the child list.
    notationitem* d = mid->duplicate(nullptr);
    EXPECT_EQ(d->kind(), 3);
    EXPECT_EQ(d->id(), 26);
    EXPECT_EQ(d->parent(), nullptr);
    EXPECT_EQ(d->children(), NOTcommonChildList());  // not the full list id 26 has by default
    EXPECT_EQ(mid->children(), NOTfullChildList());
    EXPECT_TRUE(d->byValue());
    EXPECT_FALSE(d->osText());
    delete d;

    uint32_t serial = 0;
    // A clone copies every item up to the top and reports the serial of the last copy through the
    // argument.
    notationitem* copy = last->clone(&serial);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->serial(), serial);
    std::vector<notationitem*> a = chainOf(last), b = chainOf(copy);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NE(a[i], b[i]);
        EXPECT_NE(a[i]->serial(), b[i]->serial());
        EXPECT_EQ(a[i]->kind(), b[i]->kind());
        EXPECT_EQ(a[i]->id(), b[i]->id());
        EXPECT_EQ(a[i]->implicit(), b[i]->implicit());
        EXPECT_EQ(a[i]->byValue(), b[i]->byValue());
        if (i + 1 < b.size()) {
            // The copies must be linked to each other. A copy still pointing at an original parent
            // would make deleting one chain destroy part of the other.
            EXPECT_EQ(b[i]->parentSerial(), b[i + 1]->serial());
        }
    }
    RECREF ctx;
    EXPECT_TRUE(copy->isSameItem(ctx, last));
    delete copy;
    // Deleting the copy has to leave the original chain whole, so its top is still live here.
    EXPECT_TRUE(NOTisItem(root));
    delete last;
}

TEST(NotationItem, SameItemComparesKindsIdsAndLiveParents)
{
    RECREF ctx;
    notationitem* a = plainChain({60, 68, 42});
    notationitem* b = plainChain({60, 68, 42});
    // Differs from the other two only in the middle step, 69 for 68, so comparing just the last
    // items would wrongly find it equal to them.
    notationitem* c = plainChain({60, 69, 42});
    EXPECT_TRUE(a->isSameItem(ctx, b));
    EXPECT_FALSE(a->isSameItem(ctx, c));
    // Only the parent of b dies: one side has a live parent, the other not.
    notationitem* bParent = b->parent();
    // With true the old parent chain is deleted, here the 60. With false, on the next line, b only
    // lets go of its parent, which is then deleted by hand. Without these detaching steps b would
    // keep a stale link.
    bParent->setParent(nullptr, true);
    b->setParent(nullptr, false);
    delete bParent;
    EXPECT_FALSE(a->isSameItem(ctx, b));
    EXPECT_FALSE(b->isSameItem(ctx, a));
    delete a;
    delete b;
    delete c;
}

TEST(NotationItem, SetParentAndDeleteChainUpTo)
{
    notationitem* oldTop = NOTnewPlainItem(60);
    notationitem* oldMid = NOTnewPlainItem(68, oldTop);
    notationitem* last = NOTnewPlainItem(42, oldMid);
    notationitem* newParent = NOTnewPlainItem(69);

    uint32_t before = last->parentSerial();
    // The flag asks for the old chain to be deleted, but the old parent is also the new one.
    // Deleting it first would leave the item attached to a dead parent, so the call must do
    // nothing.
    last->setParent(oldMid, true);  // the same parent: nothing happens
    EXPECT_EQ(last->parentSerial(), before);
    EXPECT_TRUE(NOTisItem(oldMid));

    // Here the parent really changes, so the whole old chain goes, both the 68 and the 60 above
    // it.
    last->setParent(newParent, true);
    EXPECT_EQ(last->parent(), newParent);
    EXPECT_EQ(last->parentSerial(), newParent->serial());
    EXPECT_FALSE(NOTisItem(oldMid));
    EXPECT_FALSE(NOTisItem(oldTop));

    // Deleting up to a stop item leaves the stop item and what is above it.
    notationitem* top = NOTnewPlainItem(60);
    notationitem* mid = NOTnewPlainItem(68, top);
    notationitem* low = NOTnewPlainItem(42, mid);
    // The stop item comes first and the item to start from second. The 42 and the 68 go, and the
    // 60 stays for the caller to delete.
    notationitem::deleteChainUpTo(top, low);
    EXPECT_FALSE(NOTisItem(low));
    EXPECT_FALSE(NOTisItem(mid));
    EXPECT_TRUE(NOTisItem(top));
    delete top;
    delete last;
}

TEST(NotationItem, ChainQueries)
{
    notationitem* last = plainChain({60, 68, 61, 42});
    EXPECT_EQ(last->findAncestor(60, 60)->id(), 60);
    // Both 61 and 68 are on the chain and either would fit. The walk goes up from the 42, so the
    // nearer one, 61, is the answer.
    EXPECT_EQ(last->findAncestor(61, 68)->id(), 61);
    EXPECT_EQ(last->findAncestor(1000, 1100), nullptr);
    // The search begins with the item itself, not with its parent.
    EXPECT_EQ(last->findByKind(0), last);
    EXPECT_EQ(last->findByKind(9), nullptr);
    EXPECT_TRUE(last->isUnresolvedChain());
    // An unresolved 61 must be resolved first.
    EXPECT_FALSE(last->isChainValid(false));
    // Two steps up is the 68, whose chain holds only 68 and 60. Without the 61 in it, nothing is
    // left to resolve and it is valid.
    EXPECT_TRUE(last->parent()->parent()->isChainValid(false));
    EXPECT_FALSE(last->isEmptyPlain());
    notationitem* empty = NOTnewPlainItem(0);
    EXPECT_TRUE(empty->isEmptyPlain());
    delete empty;
    EXPECT_EQ(last->top()->id(), 60);
    // Gives the step directly below the passed ancestor, so for the 60 at the top it is the 68.
    EXPECT_EQ(last->childOf(last->top())->id(), 68);
    delete last;
}

TEST(NotationItem, ValidityById)
{
    // Validity depends on the id together with the item's kind and its parent. Id 13 needs a
    // parent, 77 is refused for kind 0 but accepted for kind 52, and 983 needs either kind 5 or a
    // parent of kind 94.
    struct row {
        int id;
        int32_t kind;
        int parentKind;  // -1: no parent
        bool valid;
    } rows[] = {
        {13, 0, -1, false},  {13, 0, 0, true},   {57, 0, 0, true},   {77, 0, 0, false}, {77, 52, 0, true},
        {1007, 0, 0, false}, {983, 0, 0, false}, {983, 0, 94, true}, {983, 5, 0, true}, {42, 0, -1, true},
    };
    for (const row& r : rows) {
        notationitem* parent = r.parentKind >= 0 ? new notationitem(r.parentKind, nullptr, 60) : nullptr;
        auto* item = new notationitem(r.kind, parent, int16_t(r.id));
        EXPECT_EQ(item->isValid(false), r.valid) << r.id << " kind " << r.kind;
        delete item;
    }
}

TEST(NotationItem, CreateChildChecksTheChildList)
{
    RECREF ctx;
    // The root child list contains 68 but not 1500, so the checked call succeeds for the first and
    // gives null for the second.
    notationitem* root = new notationitem(1, nullptr, 60, NOTrootChildList());
    notationitem* child = root->createChild(ctx, 68, true);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent(), root);
    EXPECT_EQ(root->createChild(ctx, 1500, true), nullptr);
    notationitem* unchecked = root->createChild(ctx, 1500, false);
    ASSERT_NE(unchecked, nullptr);
    // The unchecked child hangs below the same root as the first child. It must be detached before
    // its delete, or the root would go with it and leave the first child without a live parent.
    unchecked->setParent(nullptr, false);
    delete unchecked;
    // 13 accepts any child.
    notationitem* thirteen = NOTnewPlainItem(13);
    notationitem* any = thirteen->createChild(ctx, 1500, true);
    ASSERT_NE(any, nullptr);
    // Takes the 13 above it along, just as deleting the first child takes the root.
    delete any;
    delete child;
}

TEST(NotationItem, ChildListsAreCountedAndSortedByName)
{
    EXPECT_EQ(NOTchildCount(NOTcommonChildList()), NOTcommonHeadCount);
    EXPECT_GE(NOTchildCount(NOTfullChildList()), NOTfullListCount);
    // Every named id may follow a variable, the last ids too, however many names there are.
    for (int id = 58; id <= 1178; ++id) {
        str255 name;
        if (NOTgetItemName(id, name) > 0)
            EXPECT_GT(NOTchildPosition(NOTfullChildList(), id), 0) << id;
    }
    EXPECT_EQ(NOTchildCount(NOTrootChildList()), NOTcommonHeadCount + 52);
    uint16_t* root = NOTrootChildList();
    // Entry 0 holds the count and the ids start at entry 1, so the first pair to compare is
    // entries 1 and 2.
    for (int i = 2; i <= root[0]; ++i) {
        str255 a, b;
        NOTgetItemName(root[i - 1], a);
        NOTgetItemName(root[i], b);
        // Both names are put in upper case because the order of the list ignores case.
        a.upper();
        b.upper();
        EXPECT_LE(a.compare(b), 0) << root[i - 1] << " before " << root[i];
    }
    // A list of its own: counted on first use; ids without names keep their stored order.
    static uint16_t list[] = {0, 68, 1900, 60, 1901, 42, 0};
    // Creating the item counts and sorts the array in place, so it has to be writable. The leading
    // 0 marks it as not yet counted and the last 0 ends it. Five ids lie between, and the two
    // without names, 1900 and 1901, move to the front.
    auto* item = new notationitem(0, nullptr, 0, list);
    EXPECT_EQ(list[0], 5);
    EXPECT_EQ(list[1], 1900);
    EXPECT_EQ(list[2], 1901);
    EXPECT_EQ(NOTchildPosition(list, 42), 3);  // $first
    EXPECT_EQ(NOTchildPosition(list, 68), 4);  // $libs
    EXPECT_EQ(NOTchildPosition(list, 60), 5);  // $root
    delete item;
}

TEST(NotationItem, NamesAndDescriptions)
{
    str255 name, description;
    EXPECT_EQ(NOTgetItemName(68, name), int(nameOf(68).size()));
    EXPECT_EQ(nameOf(68), "$libs");
    NOTgetItemDescription(46, description);
    // "~" stands for the parameter separator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(description.chars()), size_t(description.length())),
              "Adds a member after another (member,...)");
}

TEST(NotationItem, PathTextLeavesImplicitStepsOut)
{
    RECREF ctx;
    notationitem* last = plainChain({60, 68, 42});
    last->top()->setImplicit(true);
    fldvalbuf path;
    last->fullPath(ctx, path, false, false, true);
    EXPECT_EQ(textOf(path), "$libs.$first");
    last->fullPath(ctx, path, false, true, true);
    EXPECT_EQ(textOf(path), "$root.$libs.$first");
    // Without clear-first the text is appended after a separator.
    last->fullPath(ctx, path, false, false, false);
    // The path already held the full form from the call before, so the short form without the
    // implicit root is added behind it.
    EXPECT_EQ(textOf(path), "$root.$libs.$first.$libs.$first");
    delete last;
}

TEST(NotationItem, ChainTokens)
{
    RECREF ctx;
    notationitem* last = plainChain({60, 68, 300});
    last->top()->setImplicit(true);
    last->setByValue(true);
    int32_t measured = 0;
    // A null buffer only measures. The length found must equal what the real write uses, so that a
    // caller can size its buffer first.
    ASSERT_TRUE(last->writeChainTokens(ctx, 100, nullptr, measured, true));
    uint8_t buffer[100];
    int32_t used = 0;
    ASSERT_TRUE(last->writeChainTokens(ctx, sizeof buffer, buffer, used, true));
    EXPECT_EQ(used, measured);
    // A head of three bytes ends in the token count, 3. Each token then starts with a byte holding
    // its length code in bits 3 to 5: 0x08 is a one-byte id, 0x10 a two-byte id. 0x40 marks the
    // implicit 60 and 0x80 the by-value 300, which is stored high byte first as 0x01 0x2C.
    const uint8_t expected[] = {126, 0, 3, 0x48, 60, 0x08, 68, 0x90, 0x01, 0x2C};
    ASSERT_EQ(used, int32_t(sizeof expected));
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
    // Too small: nothing counted as used.
    int32_t small = 0;
    EXPECT_FALSE(last->writeChainTokens(ctx, 6, buffer, small, true));
    EXPECT_EQ(small, 0);
    // The capacity counts even when only measuring: the three-byte head alone does not fit in 2.
    EXPECT_FALSE(last->writeChainTokens(ctx, 2, nullptr, small, true));
    delete last;
}

TEST(NotationItem, TokenLengthCodes)
{
    // Lengths up to 4 sit in the head byte, so 4 bytes take 5. From 5 on a length byte follows (5
    // takes 7), and from 256 on two of them (256 takes 259). The longest accepted is 65534. Kinds
    // of 8 and above do not fit the low three bits and take a byte of their own, so kind 9 with 3
    // bytes takes 5.
    struct row {
        int kind;
        int32_t length;
        int32_t size;  // -1: refused
        uint8_t head;
    } rows[] = {
        {1, 0, 1, 0x01},     {1, 4, 5, 0x21},         {1, 5, 7, 0x29},   {1, 255, 257, 0x29},
        {1, 256, 259, 0x31}, {1, 65534, 65537, 0x31}, {1, 65535, -1, 0}, {9, 3, 5, 0x1A},
    };
    std::vector<uint8_t> data(70000, 'x');
    for (const row& r : rows) {
        int32_t used = 0;
        bool ok = NOTputToken(100000, nullptr, used, r.kind, data.data(), r.length, false, false);
        EXPECT_EQ(ok, r.size >= 0) << r.length;
        if (!ok)
            continue;
        EXPECT_EQ(used, r.size) << r.length;
        std::vector<uint8_t> out(static_cast<size_t>(used), 0);
        int32_t written = 0;
        // The buffer has exactly the measured size, so this write succeeds only if measuring and
        // writing agree.
        ASSERT_TRUE(NOTputToken(used, out.data(), written, r.kind, data.data(), r.length, false, false));
        EXPECT_EQ(out[0], r.head) << r.length;
        if (r.kind >= 8) {
            EXPECT_EQ(out[1], r.kind);
        }
    }
    // One byte short of the capacity: refused, nothing used.
    int32_t used = 0;
    EXPECT_FALSE(NOTputToken(5, nullptr, used, 1, data.data(), 5, false, false));
    EXPECT_EQ(used, 0);
    // Ids take 1, 2 or 4 bytes.
    uint8_t out[8];
    // The sizes include the head byte. There is no three-byte form, so 65536 goes straight to four
    // bytes and takes 5.
    for (auto [value, size] : {std::pair<uint32_t, int32_t>{255, 2}, {256, 3}, {65535, 3}, {65536, 5}}) {
        used = 0;
        ASSERT_TRUE(NOTputIdToken(sizeof out, out, used, 7, value, true, false));
        EXPECT_EQ(used, size) << value;
        // 0x40 is the implicit flag and the low three bits hold the kind, 7. The mask leaves out
        // the length code, which differs from row to row.
        EXPECT_EQ(out[0] & 0x47, 0x47);
    }
}

// An item class of a higher layer that stands for a class of a library.
class classLikeItem : public notationitem {
public:
    classLikeItem(notationitem* parent, void* library) : notationitem(11, parent, 0), library_(library) {}
    // Filling the record and returning 1 tells the walk up the chain that the context was found at
    // this item.
    int contextOf(RECREF& out) override
    {
        out.setClass(library_, 7);
        return 1;
    }

private:
    void* library_;
};

TEST(NotationItem, ContextRecordComesFromTheFirstObjectUpTheChain)
{
    int current = 0, library = 0;
    NOTservices s;
    // This is the fallback, used when no item on the chain supplies a context of its own.
    s.currentLibrary = [&] { return static_cast<void*>(&current); };
    servicesScope scope(s);
    notationitem* plain = plainChain({60, 68});
    RECREF ctx;
    plain->getContextRecord(ctx, false);
    EXPECT_EQ(ctx.owner, &current);

    auto* cls = new classLikeItem(NOTnewPlainItem(60), &library);
    // A plain item has no context, so the walk passes it and takes the one from its parent, not
    // the current library.
    notationitem* below = NOTnewPlainItem(42, cls);
    below->getContextRecord(ctx, false);
    EXPECT_EQ(ctx.owner, &library);
    EXPECT_EQ(ctx.classId, REFbiasClass(7));
    delete below;
    delete plain;
}

// A data file item of a higher layer.
class dataFileItem : public notationitem {
public:
    dataFileItem(void* file, notationitem* parent) : notationitem(30, parent, 0), file(file) {}
    // Setting decided ends the search at this item, so its file is the answer even if an id
    // further up names another one.
    void* dataFileOf(bool& decided) override
    {
        decided = true;
        return file;
    }
    void* file;
};

TEST(NotationItem, DataFileOfAChain)
{
    int first = 0, current = 0;
    qthreadrec record(nullptr, nullptr);
    record.currentDataFile = &current;
    THRVsetSlots(nullptr, &record, nullptr);
    NOTservices s;
    s.newDataFileItem = [](void* file, notationitem* parent) -> notationitem* {
        return new dataFileItem(file, parent);
    };
    servicesScope scope(s);
    // Id 65 names the thread's current data file.
    notationitem* chain = plainChain({60, 65, 42});
    // The walk up from the 42 meets the 65, which stands for the file set in the thread record
    // above.
    EXPECT_EQ(chain->findDataFile(), &current);
    // Binding another file puts a data file item where the walk stopped; binding it again adds
    // nothing.
    chain->bindDataFile(&first);
    // The chain is now 60, 65, the data file item and 42. The new item lies nearer to the 42 than
    // the 65 does, so its file is found first.
    EXPECT_EQ(chain->findDataFile(), &first);
    EXPECT_EQ(chainOf(chain).size(), 4u);
    chain->bindDataFile(&first);
    EXPECT_EQ(chainOf(chain).size(), 4u);
    EXPECT_EQ(chain->parent()->kind(), 30);
    EXPECT_EQ(chain->parent()->parent()->id(), 65);
    // Property 22 answers a data file item for the file the chain names.
    notationitem* asking = NOTnewPlainItem(22, chain);
    fldvalbuf v;
    RECREF ctx;
    asking->invoke(0, 0, 0, ctx, 127, 255, nullptr, -999, v, false);
    notationitem* item = v.getItemRef(false, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(static_cast<dataFileItem*>(item)->file, &first);
    delete asking;
    // Without any: the thread's current data file.
    notationitem* plain = NOTnewPlainItem(22, plainChain({60, 42}));
    plain->invoke(0, 0, 0, ctx, 127, 255, nullptr, -999, v, false);
    item = v.getItemRef(false, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(static_cast<dataFileItem*>(item)->file, &current);
    delete plain;
    // The record is a local of this test, so the thread must let go of it before it goes out of
    // scope.
    THRVsetSlots(nullptr, nullptr, nullptr);
}

}  // namespace
