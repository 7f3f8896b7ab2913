// The check of client-executed code: the three tables at their range edges, the walk over token
// streams (functions, external functions, references, what it passes over and where it stops),
// calculations from text, and notation chains with the rule for ids under an object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/memory.h"
#include "core/strings.h"
#include "ide/clientcheck.h"
#include "ide/idenums.h"
#include "ide/tests/dfmaintfixture.h"
#include "notation/item.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ClientCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }

    RECREF ctx;
    str255 message;

    bool tokens(const Bytes& b) { return CEVcheckTokens(ctx, b.data(), int32_t(b.size()), message); }
    bool calculation(const std::string& text)
    {
        return CEVcheckCalculation(ctx, 1, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()),
                                   message);
    }
    // Text n with its "$" replaced by name.
    static std::string withName(int n, const std::string& name)
    {
        std::string t = loadedText(n);
        size_t at = t.find('$');
        return at == std::string::npos ? t + name : t.replace(at, 1, name);
    }
    std::string said() const { return textOf(message); }
};

// An item that stands for an object, so that any member id may follow it.
class objectItem : public notationitem {
public:
    explicit objectItem(int16_t id) : notationitem(0, nullptr, id) {}
    bool getObjectRef(void**, CLASSREF*, bool) override { return true; }
};

// An item whose own check refuses it.
class refusingItem : public notationitem {
public:
    refusingItem(int16_t id, notationitem* parent) : notationitem(0, parent, id) {}
    bool checkUse(const RECREF&, strxxx& m) override
    {
        m.set("refused", STRtagInternal);
        return false;
    }
};

TEST_F(ClientCheck, TablesAtTheirEdges)
{
    struct Case {
        int n;
        bool function, hash, notation;
    };
    const Case cases[] = {
        {0, false, false, true},    {1, false, false, true},     {2, false, false, false},
        {14, false, false, false},  {15, true, false, false},    {19, false, false, false},
        {20, true, false, false},   {25, false, false, true},    {26, true, false, true},
        {27, true, false, false},   {39, false, false, false},   {42, false, false, true},
        {44, true, false, true},    {45, false, false, true},    {54, false, false, true},
        {55, false, false, false},  {57, false, false, false},   {58, true, false, false},
        {60, true, false, true},    {61, true, false, false},    {63, true, true, false},
        {79, true, false, true},    {80, false, false, false},   {87, false, false, true},
        {88, false, true, true},    {92, false, true, false},    {93, false, false, false},
        {94, false, false, false},  {95, true, false, false},    {96, false, false, false},
        {100, false, true, false},  {101, true, true, false},    {102, true, false, false},
        {103, true, false, false},  {104, false, false, false},  {109, false, true, false},
        {113, false, true, false},  {116, false, true, false},   {117, false, false, false},
        {118, false, true, false},  {124, false, true, false},   {126, false, true, false},
        {127, false, false, false}, {128, true, false, false},   {152, false, false, true},
        {153, false, false, false}, {154, true, false, false},   {156, false, false, false},
        {157, true, false, false},  {160, false, false, false},  {162, true, false, false},
        {164, false, false, false}, {173, false, false, false},  {174, true, false, false},
        {176, false, false, false}, {180, true, false, false},   {181, false, false, false},
        {183, true, false, false},  {187, false, false, false},  {189, true, false, false},
        {190, false, false, false}, {300, false, false, true},   {304, false, false, false},
        {340, false, false, true},  {363, false, false, true},   {364, false, false, false},
        {628, false, false, false}, {629, false, false, true},   {964, false, false, true},
        {1129, false, false, true}, {1130, false, false, false}, {-1, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CEVisClientFunction(c.n), c.function) << "function " << c.n;
        EXPECT_EQ(CEVisClientHashVar(c.n), c.hash) << "hash variable " << c.n;
        EXPECT_EQ(CEVisClientNotationId(c.n), c.notation) << "notation id " << c.n;
    }
}

TEST_F(ClientCheck, FunctionsByByteAndByWideCode)
{
    // abs (16) as a byte, then the wide form of a server-only function: the wide code decides.
    EXPECT_TRUE(tokens({16, '1', TOKclose}));
    EXPECT_TRUE(tokens({TOKfunction16, 0, 16, '1', TOKclose}));
    EXPECT_FALSE(tokens({16, TOKfunction16, 0, 42, '1', TOKclose, TOKclose}));
    EXPECT_EQ(said(), withName(CEVmsgFunction, "sys"));

    // The first offender is the one named.
    EXPECT_FALSE(tokens({82, 42, '1', TOKclose, TOKclose}));
    EXPECT_EQ(said(), withName(CEVmsgFunction, "eval"));

    // Code 19 in its wide form: its name is whatever text 30019 holds before "(".
    EXPECT_FALSE(tokens({TOKfunction16, 0, 19, TOKclose}));
    std::string t = loadedText(30019);
    std::string name = t.substr(t.find('~') == std::string::npos ? 0 : t.find('~') + 1);
    EXPECT_EQ(said(), withName(CEVmsgFunction, name.substr(0, name.find('('))));
}

TEST_F(ClientCheck, OperatorsLiteralsAndStoredNamesArePassedOver)
{
    // A string holding bytes that would be functions as tokens, a number with digits that are
    // function codes, operators, the separator and unary minus: nothing here is a function.
    Bytes b = {TOKname119, 3, 'a', 'b', 'c', TOKadd, TOKquote, '*', '9', 0x13, 0x7D, TOKquote, TOKadd,
               '1', '9', '.', '5', TOKsep, TOKneg, '4', '2'};
    EXPECT_TRUE(tokens(b));
    // The walk ends at the end of an embedded calculation and at the end byte.
    EXPECT_TRUE(tokens({16, '1', TOKclose, TOKembedEnd, 42, TOKclose}));
    EXPECT_TRUE(tokens({16, '1', TOKclose, TOKend, 42, TOKclose}));
    EXPECT_TRUE(tokens({}));
}

TEST_F(ClientCheck, ExternalFunctionNumbers)
{
    auto external = [](const std::string& digits) {
        Bytes b = {TOKexternal};
        b.insert(b.end(), digits.begin(), digits.end());
        b.push_back(TOKclose);
        return b;
    };
    EXPECT_TRUE(tokens(external("200271004")));
    EXPECT_TRUE(tokens(external("200271002")));
    for (const char* refused : {"200271003", "", "2002710040", "20027100", "999999999999999999999"}) {
        message.set("", STRtagInternal);
        EXPECT_FALSE(tokens(external(refused))) << refused;
        EXPECT_EQ(said(), loadedText(CEVmsgExternal)) << refused;
    }
}

TEST_F(ClientCheck, ReferenceKinds)
{
    struct Case {
        Bytes stored;
        bool allowed;
    };
    const Case cases[] = {
        {{0x80 | 100, 100}, true},           // hash variable 100
        {{0x80 | 100, 101}, true},           //
        {{0x80 | 100, 102}, false},          // not a client hash variable
        {{0x80 | 127, 3}, true},             // local
        {{0x80 | 126, 1}, true},             // instance
        {{0x80 | 119, 1}, true},             // parameter
        {{0x80 | 123, 1}, true},             // constant
        {{0x80 | 121, 1}, false},            // class variable
        {{0x80 | 125, 1}, false},            // task variable
        {{0x80 | 5, 1}, false},              // a file class column
        {{TOKlongRef, 0, 0, 0, 127, 0, 4}, true},
        {{TOKlongRef, 0, 0, 1, 0, 0, 4}, false},
    };
    for (const Case& c : cases) {
        message.set("", STRtagInternal);
        EXPECT_EQ(tokens(c.stored), c.allowed) << int(c.stored[0]) << " " << int(c.stored[1]);
        if (!c.allowed) {
            EXPECT_EQ(said().rfind(loadedText(CEVmsgVariable).substr(0, 10), 0), 0u) << said();
        }
    }
    // The reference after an allowed function is reached and refused.
    EXPECT_FALSE(tokens({16, 0x80 | 121, 1, TOKclose}));

    FVALREF hash(REFkindHash, 102);
    EXPECT_FALSE(CEVcheckReference(hash, message));
    FVALREF local(REFkindLocal, 1);
    EXPECT_TRUE(CEVcheckReference(local, message));
}

TEST_F(ClientCheck, CalculationsFromText)
{
    EXPECT_TRUE(calculation(""));
    EXPECT_TRUE(CEVcheckCalculation(ctx, 1, nullptr, 0, message));
    EXPECT_TRUE(calculation("abs(1)+len('sys(1)')"));
    EXPECT_FALSE(calculation("abs(sys(1))"));
    EXPECT_EQ(said(), withName(CEVmsgFunction, "sys"));
    EXPECT_FALSE(calculation("pos('a',eval('1'))"));
    EXPECT_EQ(said(), withName(CEVmsgFunction, "eval"));

    handle empty;
    EXPECT_TRUE(CEVcheckHandle(ctx, 1, &empty, message));
    EXPECT_TRUE(CEVcheckHandle(ctx, 1, nullptr, message));
    handle block;
    const std::string text = "len(sys(2))";
    tokbuf{&block, 0}.append(text.data(), int32_t(text.size()));
    EXPECT_FALSE(CEVcheckHandle(ctx, 1, &block, message));
    EXPECT_EQ(said(), withName(CEVmsgFunction, "sys"));
}

TEST_F(ClientCheck, NotationChains)
{
    str255 cline;
    NOTgetItemName(61, cline);
    str255 cmember;
    NOTgetItemName(57, cmember);

    // A high id without a parent is tested; so it is under a plain parent.
    notationitem* alone = NOTnewPlainItem(61);
    EXPECT_FALSE(CEVcheckNotationChain(alone, ctx, message));
    EXPECT_EQ(said(), withName(CEVmsgNotation, textOf(cline)));
    delete alone;
    notationitem* underRoot = NOTnewPlainItem(61, NOTnewPlainItem(60));
    EXPECT_FALSE(CEVcheckNotationChain(underRoot, ctx, message));
    delete underRoot;

    // Under an object a high id is a member of its class and passes; a low id is still tested.
    notationitem* member = NOTnewPlainItem(61, new objectItem(60));
    EXPECT_TRUE(CEVcheckNotationChain(member, ctx, message));
    delete member;
    notationitem* low = NOTnewPlainItem(57, new objectItem(60));
    EXPECT_FALSE(CEVcheckNotationChain(low, ctx, message));
    EXPECT_EQ(said(), withName(CEVmsgNotation, textOf(cmember)));
    delete low;

    // Every live parent is walked: an allowed step under a refused one fails on the parent.
    notationitem* deep = NOTnewPlainItem(53, NOTnewPlainItem(41, NOTnewPlainItem(61, NOTnewPlainItem(60))));
    EXPECT_FALSE(CEVcheckNotationChain(deep, ctx, message));
    EXPECT_EQ(said(), withName(CEVmsgNotation, textOf(cline)));
    delete deep;

    // Id 0 skips the table but not the item's own check.
    notationitem* zero = NOTnewPlainItem(0);
    EXPECT_TRUE(CEVcheckNotationChain(zero, ctx, message));
    delete zero;
    notationitem* refused = new refusingItem(41, NOTnewPlainItem(60));
    EXPECT_FALSE(CEVcheckNotationChain(refused, ctx, message));
    EXPECT_EQ(said(), "refused");
    delete refused;
}

TEST_F(ClientCheck, ReferenceBoundToAnItemChecksItsChain)
{
    FVALREF ref;
    ref.setItem(ctx, NOTnewPlainItem(61, NOTnewPlainItem(60)), true, false);
    ASSERT_TRUE(ref.itemValid());
    EXPECT_FALSE(CEVcheckReference(ref, message));
    str255 cline;
    NOTgetItemName(61, cline);
    EXPECT_EQ(said(), withName(CEVmsgNotation, textOf(cline)));

    FVALREF allowed;
    allowed.setItem(ctx, NOTnewPlainItem(53, NOTnewPlainItem(60)), true, false);
    EXPECT_TRUE(CEVcheckReference(allowed, message));
}

}  // namespace
