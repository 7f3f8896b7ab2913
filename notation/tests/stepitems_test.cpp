// Name, index, computed name, call and value steps.
#include <gtest/gtest.h>

#include <cstring>

#include "calc/fieldref.h"
#include "calc/services.h"
#include "core/threadrec.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/stepitems.h"
#include "notation/tests/groupfixture.h"
#include "notation/tokenwriter.h"
#include "rows/recdef.h"

namespace {

// Builds chains of path steps by hand and checks how they resolve, print themselves and write
// tokens. A step holds the one before it as its parent, so a chain is built from the root outwards
// and deleted through its last step. resolveChain reports success and hands back a result item, an
// error number and an error text; NOTgetChainValue gives the value of a chain directly. Small item
// classes answer a few method ids themselves and pass the others to their base. Tests that set
// calculation services or thread slots reset them before they end.
RECREF noContext;

// Returns the same static value from each call, so a result is valid until the next call and two
// results in one expression would be one value. A negative n means that the length is taken from
// the terminating zero.
fldvalbuf& text(const char* s, int32_t n = -1)
{
    static fldvalbuf v;
    v.setCharData(STRtagInternal, s, n < 0 ? int32_t(strlen(s)) : n, 0);
    return v;
}

// Gives the item's path as text. An implicit item is left out unless includeImplicit is set: the
// same chain reads Fred without it and $root.Fred with it.
std::string pathOf(notationitem* item, bool includeImplicit = false)
{
    fldvalbuf path;
    item->fullPath(noContext, path, false, includeImplicit, true);
    return textOf(path);
}

// A root whose member-by-name request knows one name: "Fred" is a value item named Fred below a
// copy of the root; others are not found.
class fredRoot : public testRoot {
public:
    notationitem* duplicate(uint32_t* serialOut) override
    {
        auto* d = new fredRoot;
        // The found item gets a clone of this root as its parent, and the test expects that parent
        // to be implicit still, so the copy has to carry the flag.
        d->setImplicit(implicit());
        if (serialOut)
            *serialOut = d->serial();
        return d;
    }
    // Answers request 40, whose first parameter is the name looked for. Found or not, it returns 1
    // for an answered call; a name that is not found is told by an empty plain item, id 0, as the
    // result.
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override
    {
        if (m1 != 40 || m2 != 0)
            return testRoot::callMethod(m1, m2, m3, params, result);
        fldvalbuf name;
        params.get(1, name);
        if (textOf(name) != "Fred") {
            result.setItemRef(NOTnewPlainItem(0), true);
            return 1;
        }
        fldvalbuf v;
        v.setLong(1);
        valueitem* found = NOTnewValueItem(v);
        str255 n("Fred");
        found->setName(n, nullptr);
        // The clone becomes the item's parent, so the result does not depend on the life of the
        // root that was asked.
        found->setParent(clone(), false);
        result.setItemRef(found, true);
        return 1;
    }
};

TEST(NameSteps, AFirstNameIsFoundBelowAnImplicitRoot)
{
    NOTservices s;
    // The chain below has no root of its own; the root it is resolved against comes from this
    // factory.
    s.newRoot = [] { return static_cast<notationitem*>(new fredRoot); };
    servicesScope scope(s);
    auto* path = new nameitem(text("Fred"));
    // A name step alone is not valid as an object; it first has to be resolved to one.
    EXPECT_FALSE(path->isValid(false));
    notationitem* result = nullptr;
    int error = 0;
    str255 errorText;
    ASSERT_TRUE(path->resolveChain(noContext, result, error, errorText));
    ASSERT_EQ(result->kind(), NOTkindValue);
    ASSERT_NE(result->parent(), nullptr);
    EXPECT_TRUE(result->parent()->implicit());
    EXPECT_EQ(pathOf(result), "Fred");
    EXPECT_EQ(pathOf(result, true), "$root.Fred");
    delete result;
    delete path;

    // A name that is the root's own name leaves the root explicit.
    auto* rooted = new nameitem(text("$ROOT"));
    // The name matches the root itself, although written in capitals. No further item is answered,
    // and the root is handed back through soFar, marked as explicit because the path spelled it
    // out.
    notationitem* soFar = nullptr;
    EXPECT_EQ(rooted->resolveNext(noContext, soFar, error, errorText), nullptr);
    ASSERT_NE(soFar, nullptr);
    EXPECT_FALSE(soFar->implicit());
    delete soFar;
    delete rooted;
}

TEST(NameSteps, ANameNotFoundFails)
{
    NOTservices s;
    s.newRoot = [] { return static_cast<notationitem*>(new fredRoot); };
    servicesScope scope(s);
    // Some failures are set directly on the thread record rather than returned, so the test
    // supplies a record whose errorCode it can read.
    qthreadrec record(nullptr, nullptr);
    THRVsetSlots(nullptr, &record, nullptr);
    int instance = 0;
    // One failing lookup and where its error must appear. With no step before the name, error is
    // NOTerrNoName and the record stays at 0; with a step before it, error is 1 and the precise
    // number is in the record.
    struct row {
        int before;  // the plain step before the name (0: none)
        bool withInstance;
        int error;     // the step's error number
        int32_t code;  // the error set directly
    } rows[] = {
        {0, false, NOTerrNoName, 0},
        {79, false, 1, NOTerrNotBelowTask},
        {79, true, 1, NOTerrNotBelowTaskOfInstance},
        {77, false, 1, NOTerrNotBelowTask},
    };
    for (const row& r : rows) {
        // The record is shared by the cases, so a code left by the case before would hide one that
        // was not set.
        record.errorCode = 0;
        auto* name = new nameitem(text("Barney"));
        if (r.before)
            name->setParent(NOTnewPlainItem(int16_t(r.before), new testRoot), false);
        RECREF ctx;
        // The two cases with step 79 differ in this pointer alone: null gives NOTerrNotBelowTask,
        // a set one NOTerrNotBelowTaskOfInstance.
        ctx.instance = r.withInstance ? &instance : nullptr;
        notationitem* result = nullptr;
        int error = 0;
        str255 errorText;
        // The empty plain item is what a lookup that found nothing leaves behind; a first name
        // starts with no item at all.
        notationitem* soFar = r.before ? NOTnewPlainItem(0) : nullptr;
        notationitem* answer = name->resolveNext(ctx, soFar, error, errorText);
        EXPECT_EQ(answer, nullptr);
        EXPECT_EQ(error, r.error) << r.before;
        if (r.error == NOTerrNoName) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(errorText.chars()), size_t(errorText.length())),
                      "Barney");
        }
        EXPECT_EQ(record.errorCode, r.code) << r.before;
        // resolveNext takes soFar by reference, so what it holds now is tested with NOTisItem
        // before it is deleted.
        if (soFar && NOTisItem(soFar))
            delete soFar;
        delete result;
        delete name;
    }
    // The record is a local, so the slots must let go of it before the function returns.
    THRVsetSlots(nullptr, nullptr, nullptr);
}

// A group that also answers 41: the member at a number, or an empty plain item.
class numberedGroup : public fakeGroup {
public:
    using fakeGroup::fakeGroup;
    notationitem* duplicate(uint32_t*) override { return new numberedGroup(members); }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override
    {
        if (m1 != 41)
            return fakeGroup::callMethod(m1, m2, m3, params, result);
        fldvalbuf n;
        params.get(1, n);
        // Member numbers start at 1 and the vector at 0: in the group {7, 9} number 2 reads
        // members[1], which is 9. Numbers below 1 or above the size get the empty plain item.
        int32_t at = n.getLong();
        if (at >= 1 && at <= int32_t(members.size()))
            result.setItemRef(new memberItem(members[size_t(at - 1)]), true);
        else
            result.setItemRef(NOTnewPlainItem(0), true);
        return 1;
    }
};

TEST(IndexSteps, SelectAMemberByNumber)
{
    auto* group = new numberedGroup({7, 9});
    auto* step = new numberitem(2);
    EXPECT_TRUE(step->byValue());
    // The step takes the group as its parent and frees it when it is deleted, which is why step is
    // deleted last: the group is still cloned below.
    step->setParent(group, false);
    notationitem* result = nullptr;
    int error = 0;
    str255 errorText;
    ASSERT_TRUE(step->resolveChain(noContext, result, error, errorText));
    EXPECT_EQ(memberNumber(result), 9);
    EXPECT_TRUE(result->byValue());
    delete result;

    auto* missing = new numberitem(3);
    // A clone, since the group already belongs to step and two owners would delete it twice.
    missing->setParent(group->clone(), false);
    // Number 3 is past the two members. The failed resolve still hands back an item, the empty
    // plain one, which the caller has to delete; the error text is the number that was asked for.
    EXPECT_FALSE(missing->resolveChain(noContext, result, error, errorText));
    EXPECT_EQ(error, NOTerrNoMember);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(errorText.chars()), size_t(errorText.length())), "3");
    EXPECT_TRUE(result->isEmptyPlain());
    delete result;
    delete missing;
    // Without an object before it, nothing.
    auto* alone = new numberitem(1);
    // result still holds the pointer deleted above, so the delete that follows relies on
    // resolveChain setting result when it fails too.
    EXPECT_FALSE(alone->resolveChain(noContext, result, error, errorText));
    delete result;
    delete alone;
    delete step;
}

TEST(StepTokensAndText, EachStepWritesItsOwnToken)
{
    notationitem* root = new testRoot;
    // Being implicit, the root is missing from the path text below, which starts at Fred.
    root->setImplicit(true);
    auto* name = new nameitem(text("Fred"));
    name->setParent(root, false);
    auto* index = new numberitem(5);
    index->setParent(name, false);
    // The call's parameter list: one calculation, the number 5.
    std::vector<uint8_t> list = paramList({numberTokens("5")});
    fldvalbuf tokens;
    tokens.setCharData(STRtagInternal, list.data(), int32_t(list.size()), 0);
    // The call step receives its parameters as the raw bytes of the list, not as values.
    auto* call = new callitem(tokens);
    call->setParent(index, false);
    EXPECT_EQ(pathOf(call), "Fred.5(5)");

    uint8_t buffer[64];
    int32_t used = 0;
    ASSERT_TRUE(call->writeChainTokens(noContext, sizeof buffer, buffer, used, true));
    int32_t measured = 0;
    // A null buffer makes the same call measure without writing, so a caller can size its buffer
    // first; both passes must agree on the length.
    ASSERT_TRUE(call->writeChainTokens(noContext, sizeof buffer, nullptr, measured, true));
    EXPECT_EQ(measured, used);
    std::vector<uint8_t> expected = {126, 0, 4, 0x48, 60, 0x24, 'F', 'r', 'e', 'd', 0x8F, 5};
    ASSERT_EQ(list.size(), 4u);  // short enough for its length in the head
    // The head byte of a call holds the length of a short list in the bits from 3 up: 4 << 3 adds
    // 32 to the token, and the four list bytes follow directly.
    expected.push_back(uint8_t(NOTtokenCall | 4 << 3));
    expected.insert(expected.end(), list.begin(), list.end());
    ASSERT_EQ(used, int32_t(expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + used), expected);
    // Frees the whole chain: call holds index, index holds name and name holds root.
    delete call;
}

// An object whose value is 100 times its parameter count plus its first parameter.
class echoItem : public notationitem {
public:
    echoItem() : notationitem(3, nullptr, 0) {}
    notationitem* duplicate(uint32_t*) override { return new echoItem; }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override
    {
        if (m1 != 0 || m2 != 0)
            return notationitem::callMethod(m1, m2, m3, params, result);
        fldvalbuf first;
        params.get(1, first);
        // One parameter of 7 gives 1 * 100 + 7 = 107, so the answer shows both that the parameter
        // arrived and that it was counted once.
        result.setLong(params.count() * 100 + first.getLong());
        return 1;
    }
};

TEST(CallSteps, TheValueOfTheObjectBeforeWithTheParameters)
{
    std::vector<uint8_t> list = paramList({numberTokens("7")});
    fldvalbuf tokens;
    tokens.setCharData(STRtagInternal, list.data(), int32_t(list.size()), 0);
    auto* call = new callitem(tokens);
    call->setParent(new echoItem, false);
    notationitem* result = nullptr;
    int error = 0;
    str255 errorText;
    ASSERT_TRUE(call->resolveChain(noContext, result, error, errorText));
    ASSERT_EQ(result->kind(), NOTkindValue);
    // The cast is sound because the kind was asserted to be NOTkindValue just before.
    EXPECT_EQ(static_cast<valueitem*>(result)->value().getLong(), 107);
    delete result;
    delete call;
}

// An item whose value is a reference to itself, not owned (as a group's or a definition's is).
class selfItem : public notationitem {
public:
    // Stands for an object whose value is itself: method 0 answers a reference without ownership,
    // so the reference is good for as long as this item lives.
    selfItem() : notationitem(3, nullptr, 0) {}
    notationitem* duplicate(uint32_t*) override { return new selfItem; }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override
    {
        if (m1 != 0 || m2 != 0)
            return notationitem::callMethod(m1, m2, m3, params, result);
        result.setItemRef(this, false);
        return 1;
    }
};

// A chain that must be resolved first gives a value that refers to the item it resolved to: the
// value keeps a copy of that item, which outlives the resolved chain.
TEST(CallSteps, AValueReferringToTheResolvedItemOwnsACopyOfIt)
{
    std::vector<uint8_t> list = paramList({});
    fldvalbuf tokens;
    tokens.setCharData(STRtagInternal, list.data(), int32_t(list.size()), 0);
    auto* call = new callitem(tokens);
    call->setParent(new selfItem, false);
    fldvalbuf result;
    NOTgetChainValue(call, noContext, 127, 255, nullptr, NOTnoParams, result, false);
    ASSERT_EQ(result.type(), fftItemRef);
    notationitem* held = result.getItemRef(false, true);
    // The selfItem asked may be a resolved copy that is already gone; the reference must hold a
    // live item all the same.
    ASSERT_TRUE(NOTisItem(held));
    EXPECT_TRUE(result.owns());
    EXPECT_EQ(held->kind(), 3);
    delete call;
}

TEST(CallSteps, AMethodAnsweringANotationNameAnswersAReferenceToIt)
{
    // root.$names.$first(): the first name the root accepts, as a reference that still names it.
    auto* call = new callitem(fldvalbuf());
    // The chain reads from the inside out: the root, then item 27, then item 42, which the call
    // step runs without parameters.
    call->setParent(NOTnewPlainItem(42, NOTnewPlainItem(27, new testRoot)), false);
    fldvalbuf answer;
    NOTgetChainValue(call, noContext, 127, 255, nullptr, NOTnoParams, answer, false);
    ASSERT_EQ(answer.type(), fftItemRef);
    notationitem* held = answer.getItemRef(false, true);
    ASSERT_NE(held, nullptr);
    // The expected id is read from the root's child list, so the test does not depend on which
    // name comes first.
    const int first = NOTchildAt(NOTrootChildList(), 1);
    EXPECT_EQ(held->id(), first);
    fldvalbuf name;
    // The new step takes its parent over, while held still belongs to answer, so the step gets a
    // clone.
    NOTgetChainValue(NOTnewPlainItem(1, held->clone()), noContext, 127, 255, nullptr, NOTnoParams, name, false);
    EXPECT_EQ(textOf(name), nameOf(first));
    // A step after the call reads on from the name as before.
    auto* after = NOTnewPlainItem(1, call);
    fldvalbuf inPlace;
    NOTgetChainValue(after, noContext, 127, 255, nullptr, NOTnoParams, inPlace, false);
    EXPECT_EQ(textOf(inPlace), nameOf(first));
    delete after;
}

TEST(ComputedNames, DisplayTextAndTheNameTheyGive)
{
    // "a", then the calculation 5 (its second form quoted), then "b".
    std::string plain = std::string("a\x01") + "5]" + "b";
    // The literals are split after \x01 because a hex escape takes in as many hex digits as
    // follow: a 5 written right behind it would become part of the escape.
    std::string quoted = std::string("a\x01") + NOTnameQuote() + "5]" + "b";
    // stored is the text as the item keeps it, display the text shown to a reader, name the result
    // once the calculation is worked out. In the quoted form the result 5 gets a quote on both
    // sides and \x1f separates it from the b after it; the plain form joins the parts as they are.
    struct row {
        std::string stored;
        std::string display;
        std::string name;
    } rows[] = {
        {plain, "a[5]b", "a5b"},
        {quoted, std::string("a[") + NOTnameQuote() + "5]b",
         std::string("a") + NOTnameQuote() + "5" + NOTnameQuote() + "\x1f" + "b"},
        {"$libs", "$libs", "$libs"},
    };
    for (const row& r : rows) {
        auto* item = new computednameitem(text(r.stored.data(), int32_t(r.stored.size())));
        fldvalbuf display, name;
        notationparams params(item, &noContext, nullptr, NOTnoParams);
        // Method 1 shows the stored text with the mark \x01 as an opening bracket and evaluates
        // nothing; buildName below does the evaluating.
        item->callMethod(1, 0, 0, params, display);
        EXPECT_EQ(textOf(display), r.display);
        EXPECT_EQ(item->buildName(noContext, name), 0);
        EXPECT_EQ(textOf(name), r.name);
        delete item;
    }
    // A calculation that is not closed fails.
    auto* open = new computednameitem(text("a\x01"
                                           "5"));
    fldvalbuf name;
    // A return other than 0 is failure: the text ends before the bracket that would close the
    // calculation.
    EXPECT_NE(open->buildName(noContext, name), 0);
    delete open;
}

TEST(ComputedNames, LiteralTextResolvesLikeAPathWrittenInFull)
{
    auto* step = new computednameitem(text("$libs"));
    step->setParent(new testRoot, false);
    notationitem* result = nullptr;
    int error = 0;
    str255 errorText;
    ASSERT_TRUE(step->resolveChain(noContext, result, error, errorText));
    // The text is parsed as a path, so the result is the item 68 below the root, not an item that
    // is called by the text.
    EXPECT_EQ(result->id(), 68);
    ASSERT_NE(result->parent(), nullptr);
    EXPECT_EQ(result->parent()->kind(), 1);
    delete result;
    delete step;

    // A name the object does not accept fails with the parser's error and the failing fragment.
    auto* bad = new computednameitem(text("$libs.$nope"));
    bad->setParent(new testRoot, false);
    // $libs is accepted and $nope is not, so the error text holds the second fragment alone
    // instead of the full path.
    EXPECT_FALSE(bad->resolveChain(noContext, result, error, errorText));
    EXPECT_EQ(error, NOTerrNotChild);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(errorText.chars()), size_t(errorText.length())), "$nope");
    delete result;
    delete bad;
}

TEST(ValueItems, OwnAndExternalValues)
{
    fldvalbuf external;
    external.setLong(5);
    // The item is given the address of this pointer, not the value, so cell and external are
    // declared before the items and outlive them.
    fldval* cell = &external;
    valueitem* ref = NOTnewValueRefItem(&cell, false);
    EXPECT_TRUE(ref->isExternal());
    fldvalbuf p;
    p.setCharData(STRtagInternal, "new", 3, 0);
    fldval* one[1] = {&p};
    fldvalbuf answer;
    // Method 9 assigns: the one parameter, counted as -1, replaces the 5 in external, and the
    // answer 1 reports success.
    ref->invoke(9, 0, 0, noContext, 127, 255, one, -1, answer, false);
    EXPECT_EQ(answer.getLong(), 1);
    // Assigning through the item changes the value held elsewhere.
    EXPECT_EQ(textOf(external), "new");

    // A copy shares the cell; taking over makes an own copy.
    auto* copy = static_cast<valueitem*>(ref->duplicate(nullptr));
    EXPECT_TRUE(copy->isExternal());
    // Both items refer to the same cell, which makes them the same item.
    EXPECT_TRUE(copy->isSameItem(noContext, ref));
    copy->takeOver();
    EXPECT_TRUE(copy->isExternal());  // it may not own what it points to
    // The second argument decides what takeOver may do: with true the item makes the value its
    // own, with false it stays external.
    auto* owning = NOTnewValueRefItem(&cell, true);
    owning->takeOver();
    EXPECT_FALSE(owning->isExternal());
    // Changing the cell after takeOver shows that the value is separate: owning still reads new,
    // not 99.
    external.setLong(99);
    EXPECT_EQ(textOf(owning->value()), "new");
    delete owning;
    delete copy;
    delete ref;
}

TEST(ValueItems, NamesTypesAndText)
{
    fldvalbuf v;
    v.setLong(12);
    valueitem* item = NOTnewValueItem(v);
    fldvalbuf answer;
    item->invoke(1, 0, 0, noContext, 127, 255, nullptr, NOTnoParams, answer, false);
    EXPECT_EQ(textOf(answer), "value");
    fldvalbuf t;
    bool separator = false, quote = false;
    item->getValue(noContext, t, separator, quote, false);
    // An item without a name shows its value and asks for quoting; once it is named it shows the
    // name, and quote is false.
    EXPECT_TRUE(quote);
    item->invoke(4, 0, 0, noContext, 127, 255, nullptr, NOTnoParams, answer, false);
    EXPECT_EQ(answer.getLong(), fftInteger);
    // Method 6 answers the length of the type: 0 for the integer, and 30 after setName has given a
    // character type of that length.
    item->invoke(6, 0, 0, noContext, 127, 255, nullptr, NOTnoParams, answer, false);
    EXPECT_EQ(answer.getLong(), 0);

    fftdesc type;
    type.type = fftChar;
    type.length = 30;
    str255 name("count");
    item->setName(name, &type);
    item->getValue(noContext, t, separator, quote, false);
    EXPECT_FALSE(quote);
    EXPECT_EQ(textOf(t), "count");
    item->invoke(6, 0, 0, noContext, 127, 255, nullptr, NOTnoParams, answer, false);
    EXPECT_EQ(answer.getLong(), 30);
    // Naming the item and giving it a type leaves the value alone, so it still reads 12.
    item->invoke(0, 0, 0, noContext, 127, 255, nullptr, NOTnoParams, answer, false);
    EXPECT_EQ(answer.getLong(), 12);
    // A value item accepts any child id; the child owns the item.
    notationitem* child = item->createChild(noContext, 1500, true);
    EXPECT_NE(child, nullptr);
    // Frees item as well, so item has no delete of its own.
    delete child;
}

TEST(ValueItems, SameItemByValueOrByHeldObject)
{
    fldvalbuf a, b;
    a.setLong(3);
    b.setLong(3);
    valueitem* x = NOTnewValueItem(a);
    valueitem* y = NOTnewValueItem(b);
    // Different items, but both hold the number 3, and for plain values equality is enough.
    EXPECT_TRUE(x->isSameItem(noContext, y));
    b.setLong(4);
    valueitem* z = NOTnewValueItem(b);
    EXPECT_FALSE(x->isSameItem(noContext, z));
    // Item references compare by the item they hold.
    notationitem* held = NOTnewPlainItem(42);
    fldvalbuf r1, r2;
    // The references do not own held, so it is deleted once, by hand, after the items that refer
    // to it.
    r1.setItemRef(held, false);
    r2.setItemRef(held, false);
    fldval* c1 = &r1;
    fldval* c2 = &r2;
    valueitem* p = NOTnewValueRefItem(&c1, false);
    valueitem* q = NOTnewValueRefItem(&c2, false);
    EXPECT_TRUE(p->isSameItem(noContext, q));
    // A reference and the integer 3 are never the same item, whatever the reference holds.
    EXPECT_FALSE(p->isSameItem(noContext, x));
    delete p;
    delete q;
    delete held;
    delete x;
    delete y;
    delete z;
}

}  // namespace

namespace {

// An item that takes assignments of its own value (17, 9) and keeps what it was given.
class assignableItem : public notationitem {
public:
    assignableItem() : notationitem(99, nullptr, 0) {}
    fldvalbuf given;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override
    {
        if (m1 != 17 || m2 != 9)
            return notationitem::callMethod(m1, m2, m3, params, result);
        params.get(1, given);
        // given is read after the call has returned, so it must not go on using data that belongs
        // to the parameter.
        given.makeOwnCopy();
        result.setLong(1);
        return 1;
    }
};

}  // namespace

TEST(ItemReferences, AssignedThroughAFieldReference)
{
    // Bound to an item: the item is told; a plain value arrives as a reference to a value item.
    auto* item = new assignableItem;
    FVALREF bound;
    bound.setItem(noContext, item, false, false);
    fldvalbuf five;
    five.setLong(5);
    EXPECT_TRUE(NOTassignItemRef(noContext, bound, five));
    // The value 5 reached the item wrapped: what it was given is an item reference, and the item
    // held is a value item.
    ASSERT_EQ(item->given.type(), fftItemRef);
    notationitem* held = item->given.getItemRef(false, true);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->kind(), NOTkindValue);
    // An empty value (an empty item reference variable read) names no value item: it stays empty.
    fldval nothing;
    nothing.setEmptyChar(0);
    ASSERT_EQ(nothing.storage(), fvsNone);
    // Wrapping this value would turn nothing into an object, so the item must get an item
    // reference with storage fvsNone.
    EXPECT_TRUE(NOTassignItemRef(noContext, bound, nothing));
    ASSERT_EQ(item->given.type(), fftItemRef);
    EXPECT_EQ(item->given.storage(), fvsNone) << item->given.storage();
    // The reference lets go of the item before the item is deleted.
    bound.releaseItem();
    delete item;

    // Not bound: a variable of the item reference type is assigned, reached through a reference
    // variable; any other type refuses.
    CALCservices saved = CALCserviceTable();
    // Changes go into a copy, so the table can be put back as it was; the entries not replaced
    // keep working.
    CALCservices calc = saved;
    int assigned = 0;
    // The variable's number chooses its type: 1 is a reference to another variable, 2 an item
    // reference, and other numbers are integers.
    calc.resolver.getRefType = [](const FVALREF& ref, int32_t& type, int& subtype, int32_t& length) {
        type = ref.number == 1 ? fftReference : ref.number == 2 ? fftItemRef : fftInteger;
        subtype = 0;
        length = 0;
        return true;
    };
    // Reading a variable gives a reference to local 2, which is how variable 1 leads to variable
    // 2.
    calc.data.read = [](dmtrans*, const FVALREF&, fldval& out) {
        FVALREF to(REFkindLocal, 2);
        FVALsetFieldRef(out, to);
    };
    calc.data.assign = [&](dmtrans*, const FVALREF& ref, fldval& value, int) {
        // Records the variable that was written, or -1 if the value did not arrive as an item
        // reference.
        assigned = value.type() == fftItemRef ? ref.number : -1;
        return 0;
    };
    CALCsetServices(calc);
    FVALREF viaReference(REFkindLocal, 1), plainInteger(REFkindLocal, 3);
    EXPECT_TRUE(NOTassignItemRef(noContext, viaReference, five));
    // Variable 1 is a reference, reading it gives local 2, and local 2 has the item reference
    // type, so the assignment lands there.
    EXPECT_EQ(assigned, 2);
    // Back to 0, so the check below proves that assign was not called for the integer variable.
    assigned = 0;
    EXPECT_FALSE(NOTassignItemRef(noContext, plainInteger, five));
    EXPECT_EQ(assigned, 0);
    // The assign callback refers to the local assigned, so it must be unregistered before the
    // function returns.
    CALCsetServices(saved);
}
