// Command parameter lists: the stored bytes of each syntax kind, the errors and their spans, the
// text shown again, token maps, the lists that functions carry, and collecting field references.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "calc/calctexts.h"
#include "calc/detokenizer.h"
#include "calc/paramlists.h"
#include "calc/tests/calcfakes.h"
#include "calc/vartable.h"

using namespace calcfakes;

namespace {

using Bytes = std::vector<uint8_t>;

// Texts by id, served by the text source that SetUp installs. Text 30087 names function 87 and
// 30091 names function 91, so "sqlnames(" in a calculation is written as byte 87. An id that is
// not listed here gives an empty text.
const std::map<int, std::string> paramTexts = {
    {30087, "sql~SQLNAMES(columns)"},
    {30091, "sql~SQLMATCH(columns)"},
    {31905, "evClick:5::a click"},
    {8210, "read"},
    {8211, "write"},
    {3340, "ROW ID$ALL"},
    {26001, "$name:a name"},
    {26002, "$prefix:a prefix"},
};

class ParamLists : public ::testing::Test {
protected:
    RECREF ctx;
    void SetUp() override
    {
        CALCsetTextSource([](int id, strxxx& out) {
            auto it = paramTexts.find(id);
            out.set(it == paramTexts.end() ? "" : it->second.c_str(), STRtagInternal);
            return out.length();
        });
        // The function table is dropped after the new text source is in place, so that function
        // names are looked up in paramTexts.
        TOKfreeFunctionTable();
        installResolver();
        // A third field beside a and b. A reference is stored as 0x80 plus the first number, then
        // the second: 105 and 7 give 0xE9 0x07. It shares 105 with a (0xE9 0x03) but not with b
        // (0xF9 0x04), which the range tests rely on.
        names()["c"] = {105, 7};
        // The locale characters are global, so the defaults are set here: these tests write ","
        // between parameters.
        CALClocaleChars loc;
        CALCsetLocaleChars(&loc);
        // With these two services set, a function such as 87 can have its column list written and
        // shown from inside an ordinary calculation.
        setCalcServices(&CALCservices::paramListTokenizer, TOKparamListTokenizer(TOKtokenizeParams));
        setCalcServices(&CALCservices::paramListShower, TOKparamListShower(TOKshowParamList));
    }
    void TearDown() override
    {
        setCalcServices(&CALCservices::paramListTokenizer, {});
        setCalcServices(&CALCservices::paramListShower, {});
        resetAll();
    }
    // Tokenizes one parameter text of the given syntax kind and returns a copy of the stored
    // bytes. Without an error pointer, any error fails the test; with one, the caller judges the
    // error. The span is passed on only when asked for.
    Bytes tokens(int kind, const std::string& text, int* error = nullptr, int32_t* es = nullptr, int32_t* ee = nullptr)
    {
        handle h;
        int32_t s = 0, e = 0;
        int err = DMcreate()->tokenize(ctx, kind, STRtagInternal, reinterpret_cast<const uint8_t*>(text.data()),
                                       int32_t(text.size()), h, s, e);
        if (error)
            *error = err;
        if (es)
            *es = s;
        if (ee)
            *ee = e;
        if (!error) {
            EXPECT_EQ(err, 0) << text;
        }
        return Bytes(h.data(), h.data() + h.length());
    }
    // Returns the error code of a text that should be refused, and checks that nothing is left in
    // the output. TOKtokenize differs here: it leaves what it wrote before the error to its
    // caller.
    int error(int kind, const std::string& text, int32_t* es = nullptr, int32_t* ee = nullptr)
    {
        int err = 0;
        Bytes b = tokens(kind, text, &err, es, ee);
        EXPECT_TRUE(b.empty()) << "the output is emptied on error";
        return err;
    }
    std::string shown(int kind, const Bytes& b)
    {
        handle h;
        DMcreate()->detokenize(ctx, kind, b.data(), int32_t(b.size()), h);
        return std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length()));
    }
    // Gives the normal form of a text, which may differ from the input: blanks around separators
    // go, and keywords take their stored case.
    std::string roundTrip(int kind, const std::string& text) { return shown(kind, tokens(kind, text)); }
};

TEST_F(ParamLists, ColumnReferencesWithModifiers)
{
    // FIELD/12 in kind 3: the modifier flag, code 26, the number, the plain form, the reference.
    EXPECT_EQ(tokens(3, "a/12"), (Bytes{1, 12, 7, 0x24, 0x1A, 0x00, 0x0C, 0x02, 0xE9, 0x03}));
    // Q is modifier code 31 and, unlike a number, has no bytes after it, so this item is 5 bytes
    // long instead of 7. The "-" entry differs from a plain one only in its form byte, 22 instead
    // of 2.
    EXPECT_EQ(tokens(60, "a/Q, -b"), (Bytes{2, 12, 5, 0x24, 31, 2, 0xE9, 3, 12, 3, 22, 0xF9, 4}));
    EXPECT_EQ(tokens(61, "^a/NN"), (Bytes{1, 12, 5, 0x24, 30, 23, 0xE9, 3}));
    // A range has form 24 and then both ends: 1 + 2 + 2 gives length 5. An end that is left out is
    // stored as 0x80 0x00, as the next line shows.
    EXPECT_EQ(tokens(3, "a..c"), (Bytes{1, 12, 5, 24, 0xE9, 3, 0xE9, 7}));
    EXPECT_EQ(tokens(3, ".."), (Bytes{1, 12, 5, 24, 0x80, 0, 0x80, 0}));
    EXPECT_EQ(tokens(10, "'row id', a"),
              (Bytes{2, 12, 9, 27, 0x27, 'r', 'o', 'w', ' ', 'i', 'd', 0x27, 12, 3, 2, 0xE9, 3}));

    // Whether a modifier is allowed depends on the kind: Q passes in 60 but not in 61, and a
    // number passes in 3 but not in 60. A number is stored in two bytes, so 70000 cannot fit, and
    // 0 is refused too. The ends of a..b have different first numbers (105 and 121), while the
    // accepted a..c has 105 in both.
    struct Bad {
        int kind;
        const char* text;
        int error;
    } bad[] = {
        {61, "a/Q", 839}, {3, "a/N", 839},      {3, "a/0", 820},   {3, "a/70000", 820}, {3, "a/", 820},
        {60, "a/2", 839}, {3, "a..b", 818},     {3, "a..1", 822},  {10, "'nope'", 838}, {3, "a/12 x", 839},
        {3, "1+2", 806},  {6, "a (a, 1)", 821}, {3, "a, (b", 809},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(error(b.kind, b.text), b.error) << b.kind << " " << b.text;
    int32_t es = 0, ee = 0;
    EXPECT_EQ(error(61, "a, b/Q", &es, &ee), 839);
    EXPECT_EQ(es, 4) << "the span is the modifier";
    EXPECT_EQ(ee, 6);

    // These texts are already in normal form, without blanks after the commas, so each must come
    // back unchanged.
    for (auto [kind, text] : std::vector<std::pair<int, std::string>>{
             {3, "a/12"}, {60, "a/Q,-b"}, {61, "^a/NN"}, {3, "a..c"}, {10, "'row id',a"}})
        EXPECT_EQ(roundTrip(kind, text), text) << kind;
}

// A stored list is a count byte, then for each item its kind, its length and its data. For "a,
// b+1" that is 2 items: kind 2 with the 2 bytes of the reference, then kind 1 with the 4 bytes of
// the calculation.
TEST_F(ParamLists, CalculationListsAndHeads)
{
    // Kind 9: a, b+1 gives a reference item and a calculation item.
    EXPECT_EQ(tokens(9, "a, b+1"), (Bytes{2, 2, 2, 0xE9, 3, 1, 4, 0xF9, 4, 0x01, '1'}));
    EXPECT_EQ(roundTrip(9, "a, b+1"), "a,b+1");
    // The head is stored as the first item, so the count is 3 for a head and two entries. The
    // blank before the parenthesis is not stored; showing the list puts a single one back.
    EXPECT_EQ(tokens(4, "text (a, 1)"), (Bytes{3, 0, 4, 't', 'e', 'x', 't', 2, 2, 0xE9, 3, 1, 1, '1'}));
    EXPECT_EQ(roundTrip(4, "text  (a, 1)"), "text (a,1)");
    EXPECT_EQ(roundTrip(4, "only a head "), "only a head");
    EXPECT_EQ(roundTrip(5, "a+1 (b)"), "a+1 (b)");
    EXPECT_EQ(tokens(8, "a, 1"), (Bytes{3, 16, 0, 2, 2, 0xE9, 3, 1, 1, '1'})) << "an empty head, then the list";
    EXPECT_EQ(roundTrip(8, "a, 1"), "(a,1)");
    EXPECT_EQ(roundTrip(62, "(a, b)"), "a,b");
    // Kind 62 shows its list without parentheses: that text, and a list written without them,
    // read back as the same list (a call's parentheses at the end are not the list's).
    for (auto [text, shownText] : std::vector<std::pair<std::string, std::string>>{
             {"a,b", "a,b"}, {"90002", "90002"}, {"1, a*(b+1)", "1,a*(b+1)"}, {"(a) + (b), 1", "(a)+(b),1"}})
        EXPECT_EQ(roundTrip(62, text), shownText) << text;
    EXPECT_EQ(roundTrip(64, "x[a], y"), "x[a],y");
    // A separator inside a call or a string does not split the entry.
    EXPECT_EQ(roundTrip(9, "sqlnames(a,b), 'x,y'"), "sqlnames(a,b),'x,y'");
    // Kind 129 shows the first item of a stored list by its own kind.
    EXPECT_EQ(shown(129, tokens(9, "a, b+1")), "a");
    // Kinds 129, 130 and 131 show the first, second and third item. This list has two, so the
    // third shows as empty text.
    EXPECT_EQ(shown(130, tokens(9, "a, b+1")), "b+1");
    EXPECT_EQ(shown(131, tokens(9, "a, b+1")), "");
}

// In kind 63 the header of the head takes three bytes: kind, length and option. The text therefore
// starts at byte 4, and a reader that trusts the length alone would be one byte off.
TEST_F(ParamLists, HeadOptionsAndNotationNames)
{
    Bytes b = tokens(63, "file/READ (a)");
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(b[1], 0) << "a text head";
    EXPECT_EQ(b[2], 4) << "the length does not count the option byte";
    EXPECT_EQ(b[3], 40) << "the option of text 8210";
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 8), "file");
    EXPECT_EQ(shown(63, b), "file/read (a)");
    // The option byte is written even when the text names no option; its value is then 38.
    EXPECT_EQ(tokens(63, "plain")[3], 38);
    EXPECT_EQ(error(63, "file/read x"), 806) << "only blanks may follow the option";

    // Each known name becomes a 16-bit number, its text id less 26000: $prefix is 2 and $name is
    // 1.
    EXPECT_EQ(tokens(65, "$prefix.$name"), (Bytes{1, 44, 4, 0, 2, 0, 1}));
    // An unknown name is kept as text after two zero numbers: 4 bytes and the 6 characters of
    // "$other" give length 10.
    EXPECT_EQ(tokens(65, "$other"), (Bytes{1, 44, 10, 0, 0, 0, 0, '$', 'o', 't', 'h', 'e', 'r'}));
    EXPECT_EQ(roundTrip(65, "$prefix.$name"), "$prefix.$name");
    EXPECT_EQ(roundTrip(65, "$other"), "$other");
}

TEST_F(ParamLists, KeysNumbersAndRawText)
{
    // The first byte repeats the kind and the second tells the two forms apart: 0 for keys, 1 for
    // a calculation. The two keys take the other four bytes.
    Bytes keys = tokens(21, "F1 F2");
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0], 21);
    EXPECT_EQ(keys[1], 0);
    EXPECT_EQ(roundTrip(21, "F1 F2"), "F1 F2");
    // A first word that is not a key: the whole text is a calculation.
    EXPECT_EQ(tokens(21, "a+1"), (Bytes{21, 1, 0xE9, 3, 1, '1'}));
    // The first word decides the form. After the key F1 the rest must be keys too, so "a+1" is
    // refused at offset 3.
    int32_t es = 0, ee = 0;
    EXPECT_EQ(error(21, "F1 a+1", &es, &ee), 824);
    EXPECT_EQ(es, 3);
    EXPECT_EQ(error(21, "1+ F1", &es, &ee), 825);
    EXPECT_EQ(std::make_pair(es, ee), std::make_pair(0, 2)) << "the first word's span";

    // A small number, or an event constant, is a zero byte and the value in two bytes: 5 and
    // evClick both give 0, 0, 5. Other entries are a length and their characters, and 40000 is
    // among them, as five digits.
    EXPECT_EQ(tokens(43, "5, evClick, 40000, abc"),
              (Bytes{0, 0, 5, 0, 0, 5, 5, '4', '0', '0', '0', '0', 3, 'a', 'b', 'c'}));
    EXPECT_EQ(roundTrip(43, "5,7"), "evClick,7") << "a number shows as the event constant of that value";
    // Kind 16 keeps the text byte for byte, without a count or header. Kind 2 accepts any text
    // here and stores nothing.
    EXPECT_EQ(tokens(16, "as it is"), (Bytes{'a', 's', ' ', 'i', 't', ' ', 'i', 's'}));
    EXPECT_EQ(tokens(2, "anything"), Bytes{});
}

TEST_F(ParamLists, EmptyParametersAndUnknownKinds)
{
    // An empty parameter gives no bytes at all, not a list with count 0.
    for (int kind : {3, 4, 7, 9, 60, 63, 65})
        EXPECT_TRUE(tokens(kind, "").empty()) << kind;
    EXPECT_TRUE(tokens(9, "   ").empty());
    EXPECT_EQ(shown(9, Bytes{}), "");
    EXPECT_EQ(error(99, "x"), 806);
    EXPECT_EQ(error(32, "select 1"), 806) << "no SQL layer";
    EXPECT_EQ(error(7, "where a"), 806) << "no keywords without the SQL layer";
}

// The list stands between the function byte 87 and the closing 0x06. It has its own count and item
// lengths, so a reader can step over it to the 0x06 and go on with "+1".
TEST_F(ParamLists, FunctionsCarryTheirColumnLists)
{
    handle h;
    tokbuf out{&h, 0};
    std::string text = "sqlnames(a, b)+1";
    int32_t end = int32_t(text.size()), es, ee;
    ASSERT_EQ(TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(text.data()), 0, end, nullptr, es, ee, out), 0);
    EXPECT_EQ(Bytes(out.data(), out.data() + out.length()),
              (Bytes{87, 2, 12, 3, 2, 0xE9, 3, 12, 3, 2, 0xF9, 4, 0x06, 0x01, '1'}));
    handle shownText;
    CALCtextOut t(shownText, 0);
    int32_t stop = out.length();
    TOKdetokenize(ctx, out.data(), 0, stop, t);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shownText.data()), size_t(shownText.length())),
              "sqlnames(a,b)+1");
    // An empty list still has its count byte.
    handle h2;
    tokbuf empty{&h2, 0};
    std::string none = "sqlnames()";
    // The end is set again because TOKtokenize changes it to the position where it stopped.
    end = int32_t(none.size());
    ASSERT_EQ(TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(none.data()), 0, end, nullptr, es, ee, empty), 0);
    EXPECT_EQ(Bytes(empty.data(), empty.data() + empty.length()), (Bytes{87, 0, 0x06}));
}

TEST_F(ParamLists, TextCalculationsStartingWithTheBracketFunction)
{
    // Function 91's one-byte code is '[': in text it would read back as a literal bracket, so
    // there it takes the two-byte form; a calculation keeps the one-byte form it is stored in.
    auto text = [&](const std::string& t) {
        handle h;
        tokbuf out{&h, 0};
        int32_t end = int32_t(t.size()), es, ee;
        EXPECT_EQ(TOKtokenizeText(ctx, reinterpret_cast<const uint8_t*>(t.data()), 0, end, nullptr, es, ee, out), 0);
        return Bytes(out.data(), out.data() + out.length());
    };
    // The argument list for field a: one item of kind 12 and length 3, holding form 2 and the
    // reference, then the closing parenthesis 0x06.
    Bytes list{1, 12, 3, 2, 0xE9, 3, 0x06};
    Bytes expected{'x', '['};
    // The two-byte form is 0x7D and the function id as a 16-bit number, high byte first.
    expected.insert(expected.end(), {0x7D, 0, 91});
    expected.insert(expected.end(), list.begin(), list.end());
    expected.insert(expected.end(), {']', '[', '[', 'y'});
    Bytes stored = text("x[sqlmatch(a)][[y");
    EXPECT_EQ(stored, expected);
    handle shownText;
    CALCtextOut t(shownText, 0);
    TOKdetokenizeText(ctx, stored.data(), 0, int32_t(stored.size()), t);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shownText.data()), size_t(shownText.length())),
              "x[sqlmatch(a)][[y");
    // Later in the calculation the byte is no bracket of the text; a calculation is unchanged.
    EXPECT_EQ(text("[1+sqlmatch(a)]")[3], 91);
    Bytes calculation{91};
    calculation.insert(calculation.end(), list.begin(), list.end());
    EXPECT_EQ(tokens(1, "sqlmatch(a)"), calculation);
}

TEST_F(ParamLists, ClausesOfTheSearchSyntax)
{
    // Only the two keyword functions are added to the resolver already in use, because the clauses
    // below still need the fields a and b.
    CALCresolver s = CALCresolverOps();
    // The words are found by their capitals although the tests type them in lower case, so the
    // tokenizer passes them on in capitals. The operand flag says whether a word needs something
    // after it: "name" alone and "all x" are both errors.
    s.sqlKeyword = [](const strxxx& word, int& code, bool& operand) {
        std::string w = bytesOf(word);
        static const std::map<std::string, std::pair<int, bool>> words = {
            {"WHERE", {26, true}}, {"IN", {28, true}}, {"FROM", {2, true}}, {"NAME", {9, true}}, {"ALL", {30, false}}};
        auto it = words.find(w);
        if (it == words.end())
            return false;
        code = it->second.first;
        operand = it->second.second;
        return true;
    };
    s.sqlKeywordText = [](int code, strxxx& out) {
        out.set(code == 26   ? "WHERE"
                : code == 28 ? "IN"
                : code == 9  ? "NAME"
                : code == 30 ? "ALL"
                             : "FROM",
                STRtagInternal);
        return true;
    };
    setCalcServices(&CALCservices::resolver, s);
    // After the count, item kind and length come the keyword's code, the form of its operand and
    // the operand itself, here a list that starts with its own count.
    Bytes where = tokens(7, "where a = 1 and b = 2");
    ASSERT_GE(where.size(), 6u);
    EXPECT_EQ(where[3], 26);
    EXPECT_EQ(where[4], TOKclauseCondition);
    EXPECT_EQ(where[5], 2) << "two items";
    EXPECT_EQ(shown(7, where), "WHERE a=1 and b=2");
    EXPECT_EQ(roundTrip(7, "name 'it''s'"), "NAME 'it''s'");
    EXPECT_EQ(roundTrip(7, "name a+1"), "NAME a+1");
    EXPECT_EQ(roundTrip(7, "name plain text"), "NAME plain text");
    EXPECT_EQ(roundTrip(7, "all, in (a, 1)"), "ALL,IN (a,1)");
    struct Bad {
        const char* text;
        int error;
    } bad[] = {{"nope", 22055}, {"name", 22056},        {"all x", 22057},   {"name 'x' y", 22058},
               {"in a", 22068}, {"where a = 1", 22069}, {"name 'open", 810}};
    for (const Bad& b : bad)
        EXPECT_EQ(error(7, b.text), b.error) << b.text;

    tokbuf clause{nullptr, 0};
    handle h;
    clause.h = &h;
    // The item holds the keyword code and the form byte before the text, so 250 bytes of text give
    // a length of 252, which still fits the one-byte length.
    std::string long_(300, 'x');
    TOKmakeClauseItem(9, TOKclauseText, reinterpret_cast<const uint8_t*>(long_.data()), 300, clause);
    int kind;
    int32_t offset, length;
    ASSERT_TRUE(TOKgetItem(1, clause.data(), clause.length(), false, false, kind, offset, length));
    EXPECT_EQ(kind, 13);
    EXPECT_EQ(length, 252) << "the data is cut at 250 bytes";
}

TEST_F(ParamLists, TokenMapsClassifyEveryByte)
{
    // The map has one entry for each stored byte: a token's first byte gets its class and its
    // other bytes get 0. The five bytes of modifier and form (0x24, 0x1A, 0, 12, 2) therefore show
    // as 5, 0, 0, 0, 0.
    Bytes b = tokens(3, "a/12, -b");
    handle map;
    DMcreate()->tokenMap(ctx, 3, b.data(), int32_t(b.size()), map);
    Bytes m(map.data(), map.data() + b.size());
    // count 13; kind 17, length 10, modifier and form 5, reference 2; the next item alike.
    EXPECT_EQ(m, (Bytes{13, 17, 10, 5, 0, 0, 0, 0, 2, 0, 17, 10, 5, 2, 0}));
}

TEST_F(ParamLists, CollectingFieldReferences)
{
    Bytes b = tokens(3, "a, c/4, a..c/2, -c, a");
    std::vector<TOKfieldRef> refs;
    TOKcollectFieldRefs(ctx, nullptr, b.data(), int32_t(b.size()), refs, false, false, false, false);
    std::vector<std::pair<int, int>> got;
    for (auto& r : refs)
        got.push_back({r.ref.getNumber(), r.modifier});
    // a; c/4; the range 3..7 with 2 (a and c again move to the end); -c removes c; a again moves.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{4, 2}, {5, 2}, {6, 2}, {3, 0}}));
    refs.clear();
    // With append, repeated fields stay: a, c, the five fields of the range and the last a make 8
    // entries. The "-c" entry then takes out both entries for field 7, which leaves 6.
    TOKcollectFieldRefs(ctx, nullptr, b.data(), int32_t(b.size()), refs, false, true, false, false);
    EXPECT_EQ(refs.size(), 6u) << "with append only the - entries remove";
}

}  // namespace
