// Method line items: what an item of a line answers while its class is there and after it went,
// and the item that the step of the running method's line ($cline) gives.
#include <string>

#include "library/instance.h"
#include "notation/methodlineitem.h"
#include "notation/resolve.h"
#include "notation/services.h"
#include "notation/tests/libfixture.h"

namespace {

class MethodLines : public LibNotation {
protected:
    void SetUp() override
    {
        LibNotation::SetUp();
        cls = makeClass(lib, "Orders", INSTkindObject);
        NOTservices s = NOTserviceTable();
        s.methodLineText = [this](void* library, int32_t number, int16_t item, int16_t method, int16_t line,
                                  strxxx& out) {
            if (library != lib || number != cls || item != 0 || method != 3 || line != 7)
                return false;
            out.set("Calculate lTotal as 1", STRtagInternal);
            return true;
        };
        s.runningMethodLine = [this](const RECREF& c, void*& library, int32_t& number, int16_t& item,
                                     int16_t& method, int16_t& line) {
            if (!c.methodCall)
                return false;
            library = lib;
            number = cls;
            item = 0;
            method = 3;
            line = 7;
            return true;
        };
        NOTsetServices(std::move(s));
    }
    int32_t cls = 0;
};

TEST_F(MethodLines, ALineAnswersItsNumberTypeAndText)
{
    std::unique_ptr<notationitem> line(NOTnewMethodLineItem(lib, cls, 0, 3, 7, nullptr, 0));
    fldvalbuf out;
    ASSERT_EQ(ask(line.get(), 1, 0, 0, out), 1);
    EXPECT_EQ(text(out), "7") << "the name of a line is its number";
    ASSERT_EQ(ask(line.get(), 25, 0, 0, out), 1);
    EXPECT_EQ(out.getLong(), 7);
    ASSERT_EQ(ask(line.get(), 444, 0, 0, out), 1);
    EXPECT_EQ(text(out), "Calculate lTotal as 1");
    ASSERT_EQ(ask(line.get(), 444, 10, 0, out), 1);
    EXPECT_EQ(out.getLong(), 1) << "the text of a line of an open class can be replaced";
    ASSERT_EQ(ask(line.get(), 4, 0, 0, out), 1);
    fldvalbuf self;
    ASSERT_EQ(ask(line.get(), 0, 0, 0, self), 1);
    notationitem* copy = itemOf(self);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind(), NOTkindMethodLine);
    EXPECT_TRUE(copy->isSameItem(ctx, line.get()));

    // Another line of the method is not the same item, and a line the method has not got has
    // no text.
    std::unique_ptr<notationitem> other(NOTnewMethodLineItem(lib, cls, 0, 3, 8, nullptr, 0));
    EXPECT_FALSE(other->isSameItem(ctx, line.get()));
    ASSERT_EQ(ask(other.get(), 444, 0, 0, out), 1);
    EXPECT_EQ(text(out), "");
}

// The group of a line is the method's lines group: the one the line was found under, or, for a
// line made alone (as the running line is), a new one under the method's item.
TEST_F(MethodLines, TheGroupOfALineIsItsMethodsLines)
{
    std::unique_ptr<notationitem> alone(NOTnewMethodLineItem(lib, cls, 0, 3, 7, nullptr, 0));
    fldvalbuf out;
    ASSERT_EQ(ask(alone.get(), 24, 11, 0, out), 1);
    EXPECT_EQ(out.getLong(), 1);
    ASSERT_EQ(ask(alone.get(), 24, 0, 0, out), 1);
    notationitem* group = itemOf(out);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->id(), 587);
    ASSERT_NE(group->parent(), nullptr);
    fldvalbuf method;
    ASSERT_EQ(ask(group->parent(), 1, 0, 0, method), 1);
    EXPECT_EQ(text(method), "3") << "the method whose lines they are";
    // Under a group, that group itself is answered.
    std::unique_ptr<notationitem> under(NOTnewMethodLineItem(lib, cls, 0, 3, 2, group->clone(), 0));
    fldvalbuf again;
    ASSERT_EQ(ask(under.get(), 24, 0, 0, again), 1);
    EXPECT_EQ(itemOf(again), under->parent());
}

TEST_F(MethodLines, ALineFoundByNumberIsStoredAsItsNumberAndOwnersTellLinesApart)
{
    std::unique_ptr<notationitem> line(NOTnewMethodLineItem(lib, cls, 0, 3, 7, nullptr, 0));
    line->setByValue(true);
    uint8_t buffer[16] = {};
    int32_t used = 0;
    ASSERT_TRUE(line->writeTokens(ctx, int32_t(sizeof buffer), buffer, used));
    // A number token (kind 3) of one byte, written by its value, holding the line number.
    ASSERT_EQ(used, 2);
    EXPECT_EQ(buffer[0], 3 | (1 << 3) | 0x80);
    EXPECT_EQ(buffer[1], 7);

    // The same line reached through an instance is another item than the one of the class.
    int ownerStandIn = 0;
    std::unique_ptr<notationitem> owned(NOTnewMethodLineItem(lib, cls, 0, 3, 7, nullptr, 0, &ownerStandIn, 12));
    std::unique_ptr<notationitem> plain(NOTnewMethodLineItem(lib, cls, 0, 3, 7, nullptr, 0));
    EXPECT_FALSE(owned->isSameItem(ctx, plain.get()));
    EXPECT_FALSE(plain->isSameItem(ctx, owned.get()));
    std::unique_ptr<notationitem> copy(owned->clone());
    EXPECT_TRUE(copy->isSameItem(ctx, owned.get()));
}

TEST_F(MethodLines, ALineOfAClassThatWentAnswersNeitherNumberNorText)
{
    std::unique_ptr<notationitem> line(NOTnewMethodLineItem(lib, cls + 50, 0, 3, 7, nullptr, 0));
    fldvalbuf out;
    out.setLong(99);
    ask(line.get(), 1, 0, 0, out);
    EXPECT_NE(text(out), "7");
    out.setLong(99);
    ask(line.get(), 444, 0, 0, out);
    EXPECT_NE(text(out), "Calculate lTotal as 1");
}

TEST_F(MethodLines, TheCurrentLineStepIsTheRunningMethodsLine)
{
    int running = 0;
    RECREF inMethod = ctx;
    inMethod.methodCall = &running;
    notationitem* path = NOTnewPlainItem(61, NOTserviceTable().newRoot());
    notationitem* result = nullptr;
    int error = 0;
    str255 message;
    ASSERT_TRUE(path->resolveChain(inMethod, result, error, message));
    ASSERT_EQ(result->kind(), NOTkindMethodLine);
    auto* line = static_cast<methodlineitem*>(result);
    EXPECT_EQ(line->lineNumber(), 7);
    EXPECT_EQ(line->methodNumber(), 3);
    EXPECT_EQ(line->classNumber(), cls);
    delete result;
    // Outside a running method the step names no line.
    ASSERT_TRUE(path->resolveChain(ctx, result, error, message));
    EXPECT_NE(result->kind(), NOTkindMethodLine);
    delete result;
    delete path;
}

}  // namespace
