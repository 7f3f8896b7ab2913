// The SQL parser of the built-in SQL module. See sqlparse.h.
//
// A recursive descent over a token list. Each rule appends its records to the writer and answers
// the record's offset; a rule that fails throws the parser's own failure, caught at the top (it
// never leaves this file). Chains are built by pushing each item at the head, so that they end in
// the reverse order of the text, as the engine expects.
#include "dams/sqlnative/sqlparse.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "sql/sqltree.h"

namespace {

using namespace SQLtree;

// Kinds of token. Keywords have no kind of their own: they come out as name, and the parser tells
// them apart by the place where it looks for them. The token of kind end closes the list.
enum class tk { end, name, number, string, symbol, bind };

// One token of the statement. For a number, text keeps the digits as written beside the value in
// number, because GROUP BY and ORDER BY look at the text to tell a column number such as 2 from a
// value such as 2.0 or 2e0.
struct token {
    tk kind = tk::end;
    std::string text;  // names as written; strings with their quotes; symbols
    double number = 0;
    // Byte offset of the token's first character in the text; a failure reports it as the place of
    // the error.
    int at = 0;
    bool quoted = false;  // a name in double quotes: never a keyword
    std::string upper;    // a name in capitals (ASCII letters), as keywords are compared
    bool reservedWord = false;
};

// Raises ASCII letters and leaves other bytes as they are, whatever the locale, so that the bytes
// of a multibyte character stay intact and the length of the name does not change.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Whether a name is one of the words that cannot name a column, table or alias unquoted.
bool isReserved(std::string_view upper)
{
    // These are the words that can follow a name where an alias may stand, or that open a clause
    // or an operator. In "FROM t WHERE a = 1" the alias of t is optional, and WHERE is not taken
    // for it because it is listed here. Words missing from the list, such as CURRENT, PRIMARY or
    // KEY, are recognized where the grammar expects them. Adding a word makes columns of that name
    // need double quotes.
    static constexpr std::string_view words[] = {"SELECT", "FROM",  "WHERE",    "GROUP", "ORDER",  "HAVING",  "BY",
                                                 "AND",    "OR",    "NOT",      "IN",    "LIKE",   "BETWEEN", "IS",
                                                 "NULL",   "AS",    "ASC",      "DESC",  "VALUES", "SET",     "INTO",
                                                 "FOR",    "UNION", "DISTINCT", "ALL"};
    for (std::string_view w : words)
        if (w == upper)
            return true;
    return false;
}

// The parser's own exception: a message and the byte offset it concerns. conditionPrimary() also
// catches it, to go back and try another reading, so throwing one does not necessarily end the
// parse.
struct failure {
    std::string what;
    int at;
};

// Bytes from 0x80 up count as letters, so names in UTF-8 or another multibyte set pass without
// being decoded. The parameter is unsigned because the ctype functions have no defined result for
// negative values.
bool isNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isNamePart(unsigned char c) { return std::isalnum(c) || c == '_' || c == '#' || c == '$' || c >= 0x80; }

// Cuts the text into tokens and appends an end token, so the list is never empty and the parser
// can look at the current token without a bounds test. Throws failure on a character or literal it
// cannot read.
std::vector<token> lex(const std::string& s)
{
    std::vector<token> out;
    size_t i = 0, n = s.size();
    // The tree keeps its texts NUL-terminated: a NUL would silently cut a literal or a name.
    if (size_t nul = s.find('\0'); nul != std::string::npos)
        throw failure{"the text holds a NUL byte", int(nul)};
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        // This test has to come before the symbols, or the two dashes would become two minus
        // signs. So "5--2" yields only the number 5, and the rest of the line is dropped. The line
        // break itself is left for the white space test.
        if (c == '-' && i + 1 < n && s[i + 1] == '-') {  // a comment to the end of the line
            while (i < n && s[i] != '\n')
                ++i;
            continue;
        }
        token t;
        t.at = int(i);
        if (isNameStart(c)) {
            size_t b = i;
            while (i < n && isNamePart(static_cast<unsigned char>(s[i])))
                ++i;
            t.kind = tk::name;
            t.text = s.substr(b, i - b);
            // The capitals are worked out once here, so that isWord() can compare a keyword
            // directly each time the parser asks for one.
            t.upper = t.text;
            for (char& ch : t.upper)
                ch = upperAscii(ch);
            t.reservedWord = isReserved(t.upper);
        } else if (c == '"') {  // a quoted name
            // The quotes are not kept in text; the quoted flag carries their meaning instead.
            // upper and reservedWord stay at their defaults, so a quoted "select" can name a
            // column.
            size_t b = ++i;
            while (i < n && s[i] != '"')
                ++i;
            if (i >= n)
                throw failure{"a quoted name has no end", t.at};
            t.kind = tk::name;
            t.quoted = true;
            t.text = s.substr(b, i - b);
            ++i;
            if (t.text.empty())
                throw failure{"an empty quoted name", t.at};
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            size_t b = i;
            while (i < n && std::isdigit(static_cast<unsigned char>(s[i])))
                ++i;
            if (i < n && s[i] == '.') {
                ++i;
                while (i < n && std::isdigit(static_cast<unsigned char>(s[i])))
                    ++i;
            }
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                // The exponent is taken only if at least one digit follows the e and its optional
                // sign. "2.5e+3" is one number, 2500, while in "7em" the number ends at 7 and em
                // becomes a name.
                size_t e = i + 1;
                if (e < n && (s[e] == '+' || s[e] == '-'))
                    ++e;
                if (e < n && std::isdigit(static_cast<unsigned char>(s[e]))) {
                    i = e;
                    while (i < n && std::isdigit(static_cast<unsigned char>(s[i])))
                        ++i;
                }
            }
            t.kind = tk::number;
            t.text = s.substr(b, i - b);
            t.number = std::strtod(t.text.c_str(), nullptr);
            // strtod answers infinity for a literal such as 1e999; it is refused here so that no
            // infinite value gets into the tree or into the range checks made later on numbers.
            if (!std::isfinite(t.number))
                throw failure{"a number out of range", t.at};
        } else if (c == '\'') {
            size_t b = i++;
            for (;;) {
                if (i >= n)
                    throw failure{"a string has no closing quote", t.at};
                if (s[i] == '\'') {
                    // A doubled quote stands for a quote inside the string, so both characters are
                    // passed over and the string goes on. They also stay doubled in text: 'it''s'
                    // is kept as its 7 characters, outer quotes included.
                    if (i + 1 < n && s[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            t.kind = tk::string;
            t.text = s.substr(b, i - b);
        } else if (c == '?') {
            t.kind = tk::bind;
            t.text = "?";
            ++i;
        } else {
            // Symbols of two characters are tried before the single ones, so that "<=" is one
            // token and not "<" followed by "=". The parser compares whole tokens, so its own
            // lists of operators need no particular order.
            static const char* const pairs[] = {"<>", "!=", ">=", "<=", "*=", "=*"};
            t.kind = tk::symbol;
            for (const char* p : pairs)
                if (s.compare(i, 2, p) == 0) {
                    t.text = p;
                    break;
                }
            if (t.text.empty()) {
                // "!" is accepted only as part of "!=". The character cannot be NUL here, which
                // strchr would find at the end of its list, because a text holding one was refused
                // at the start.
                if (!std::strchr("(),.*+-/=<>;", c))
                    throw failure{std::string("unexpected character '") + char(c) + "'", t.at};
                t.text = std::string(1, char(c));
            }
            i += t.text.size();
        }
        out.push_back(t);
    }
    // The end token takes the length of the text as its offset, so an error about something
    // lacking at the end points just past the last byte.
    token e;
    e.at = int(n);
    out.push_back(e);
    return out;
}

// Reads one statement from the tokens and writes its tree through the writer. Records are known by
// their offset and not by a pointer, so links stay valid while the writer's buffer grows. Offset 0
// belongs to the message itself, which lets 0 stand for "no record" in the links and chains. An
// object is meant for one statement, since its counters are not reset.
class parser {
public:
    parser(std::vector<token> tokens, SQLtreeWriter& w) : t_(std::move(tokens)), w_(w) {}

    // Picks the rule by the first word, which that test consumes, so the rules begin reading after
    // it. Each rule's top record is linked into the message at offset 0, in a field that depends
    // on the kind of statement.
    void statement(SQLPresult& out)
    {
        if (word("SELECT")) {
            out.kind = SQLstmtSelect;
            w_.u32(0, SQLmsgSelect, select());
        } else if (word("INSERT")) {
            out.kind = SQLstmtInsert;
            w_.u32(0, SQLmsgInsert, insert());
        } else if (word("UPDATE")) {
            update(out);
        } else if (word("DELETE")) {
            out.kind = SQLstmtDelete;
            w_.u32(0, SQLmsgDelete, remove());
        } else if (word("CREATE")) {
            create(out);
        } else if (word("DROP")) {
            drop(out);
        } else if (word("ALTER")) {
            out.kind = SQLstmtAddColumns;
            w_.u32(0, SQLmsgDefinition, alter());
        } else if (word("CALL")) {
            out.kind = SQLstmtHostFunction;
            w_.u32(0, SQLmsgDefinition, call());
        } else {
            fail("a statement begins with SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER or CALL");
        }
        // One closing semicolon may be left out or given. Anything after it fails, so a text with
        // two statements is refused as a whole.
        symbol(";");
        if (peek().kind != tk::end)
            fail("text after the end of the statement");
        w_.setKind(out.kind);
        // The count is taken after the whole text is read. It equals the highest slot number
        // handed out by bindValue(), as slots count from 1.
        out.bindCount = binds_;
    }

private:
    // A select item of the current SELECT: its tokens and the name given to it.
    struct itemSpan {
        size_t from = 0, to = 0;  // an empty span for *
        std::string alias;
        bool hasBind = false;  // whether it holds a ?
    };

    // ---- tokens ----
    const token& peek(int ahead = 0) const
    {
        size_t i = pos_ + size_t(ahead);
        return i < t_.size() ? t_[i] : t_.back();
    }
    // Reports the token at pos_, so it must be called before that token is consumed. A rule that
    // has already moved on throws failure itself with the offset it wants.
    [[noreturn]] void fail(const std::string& what) const { throw failure{what, peek().at}; }
    // Compares a name with a word regardless of ASCII case. Only the first argument is raised to
    // capitals, so the second must already be in capitals or it will not match.
    static bool same(const std::string& a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < b.size(); ++i)
            if (upperAscii(a[i]) != b[i])
                return false;
        return true;
    }
    static std::string upperText(std::string s)
    {
        for (char& ch : s)
            ch = upperAscii(ch);
        return s;
    }
    bool isWord(std::string_view w, int ahead = 0) const
    {
        const token& k = peek(ahead);
        return k.kind == tk::name && !k.quoted && k.upper == w;
    }
    // A name that may stand for a column, table or alias: not a reserved word, unless quoted.
    bool isName(int ahead = 0) const
    {
        const token& k = peek(ahead);
        return k.kind == tk::name && (k.quoted || !k.reservedWord);
    }
    // Consumes the keyword if it stands next and tells whether it did. Calls that ignore the
    // result read an optional word, such as ASC or COLUMN, that adds nothing to the tree.
    bool word(std::string_view w)
    {
        if (!isWord(w))
            return false;
        ++pos_;
        return true;
    }
    void need(std::string_view w)
    {
        if (!word(w))
            fail("expected " + std::string(w));
    }
    bool isSymbol(std::string_view s, int ahead = 0) const
    {
        const token& k = peek(ahead);
        return k.kind == tk::symbol && k.text == s;
    }
    bool symbol(std::string_view s)
    {
        if (!isSymbol(s))
            return false;
        ++pos_;
        return true;
    }
    void needSymbol(std::string_view s)
    {
        if (!symbol(s))
            fail("expected \"" + std::string(s) + "\"");
    }
    std::string name()
    {
        const token& k = peek();
        if (!isName())
            fail("expected a name");
        ++pos_;
        return k.text;
    }
    // A name with qualifiers: "a", "t.a", "lib.t.a".
    std::string dottedName()
    {
        std::string n = name();
        // The qualifiers are joined with dots and without their quotes, so "lib"."t" gives lib.t.
        // The name after the dot is looked at before the dot is consumed, which leaves the "." of
        // "t.*" unread.
        while (isSymbol(".") && peek(1).kind == tk::name) {
            ++pos_;
            n += "." + name();
        }
        return n;
    }

    // ---- SELECT ----
    uint32_t select()
    {
        uint32_t s = w_.record(SQLtreeSelect::size);
        // The spans of the select items must be complete before GROUP BY and HAVING are read,
        // since both look names up in them. They are kept in the order of the text, unlike the
        // chain in the tree, so GROUP BY 1 means the first item written.
        items_.clear();
        if (word("DISTINCT"))
            w_.u8(s, SQLtreeSelect::quantifier, 2);
        else if (word("ALL"))
            w_.u8(s, SQLtreeSelect::quantifier, 1);
        uint32_t items = 0;
        do
            w_.push(items, selectItem());
        while (symbol(","));
        w_.u32(s, SQLtreeSelect::items, items);
        need("FROM");
        w_.u32(s, SQLtreeSelect::from, tables());
        if (word("WHERE"))
            w_.u32(s, SQLtreeSelect::where, condition());
        if (word("GROUP")) {
            need("BY");
            uint32_t g = w_.record(SQLtreeGroup::size);
            w_.u32(g, SQLtreeGroup::list, groupColumns());
            if (word("HAVING"))
                w_.u32(g, SQLtreeGroup::having, having());
            w_.u32(s, SQLtreeSelect::group, g);
        } else if (word("HAVING")) {
            // HAVING without GROUP BY still gets a group record, one whose list is left unset,
            // because the condition has its place in that record.
            uint32_t g = w_.record(SQLtreeGroup::size);
            w_.u32(g, SQLtreeGroup::having, having());
            w_.u32(s, SQLtreeSelect::group, g);
        }
        if (word("ORDER")) {
            need("BY");
            w_.u32(s, SQLtreeSelect::order, orderItems());
        }
        if (word("FOR")) {
            need("UPDATE");
            w_.u8(s, SQLtreeSelect::forUpdate, 1);
        }
        return s;
    }
    // Reads "*", "qualifier.*" or an expression with an optional name. Each way out adds one span
    // to items_, stars included, so that an item's place in the list matches its number in the
    // text.
    uint32_t selectItem()
    {
        uint32_t item = w_.record(SQLtreeItem::size);
        if (symbol("*")) {
            w_.u8(item, SQLtreeItem::star, 1);
            items_.push_back(itemSpan{});
            return item;
        }
        // qualifier.* (the qualifier may itself be qualified)
        size_t save = pos_;
        // A leading name may be a qualifier or the start of an expression, and only the symbols
        // after it tell. For "t.a + 1" the loop reads t.a, finds no ".*", and pos_ goes back to t.
        // Nothing was written to the tree meanwhile, so the position is all there is to restore.
        if (isName()) {
            std::string q = name();
            while (isSymbol(".") && peek(1).kind == tk::name) {
                ++pos_;
                q += "." + name();
            }
            if (isSymbol(".") && isSymbol("*", 1)) {
                pos_ += 2;
                w_.u8(item, SQLtreeItem::star, 1);
                w_.u32(item, SQLtreeItem::qualifier, w_.text(q));
                items_.push_back(itemSpan{});
                return item;
            }
        }
        pos_ = save;
        itemSpan span{pos_, 0, {}, false};
        const int bindsBefore = binds_;
        w_.u32(item, SQLtreeItem::expr, expression());
        span.to = pos_;
        span.hasBind = binds_ != bindsBefore;
        // The name the column takes, with AS or without it.
        if (word("AS") || isName()) {
            span.alias = name();
            w_.u32(item, SQLtreeItem::alias, w_.text(span.alias));
        }
        items_.push_back(span);
        return item;
    }
    // The select item a name given in the select list stands for, or null.
    const itemSpan* namedItem() const { return namedItemAt(pos_); }
    // Looks up the token at the given index among the names given to select items. A name followed
    // by a dot is qualified, so it means a column and is not looked up. If two items bear the same
    // name, the first in the text is taken. Case is ignored for ASCII letters, with or without
    // quotes.
    const itemSpan* namedItemAt(size_t at) const
    {
        if (at + 1 >= t_.size())
            return nullptr;
        const token& k = t_[at];
        if (k.kind != tk::name || (t_[at + 1].kind == tk::symbol && t_[at + 1].text == "."))
            return nullptr;
        for (const itemSpan& i : items_)
            if (!i.alias.empty() && same(k.text, upperText(i.alias)))
                return &i;
        return nullptr;
    }
    // GROUP BY: a column by its name, a select item by its number or by the name it was given.
    // An item so named must be a column: grouping by a computed value is not done.
    uint32_t groupColumns()
    {
        uint32_t chain = 0;
        do {
            uint32_t c = w_.record(SQLtreeColumn::size);
            const token& k = peek();
            const itemSpan* item = nullptr;
            if (k.kind == tk::number) {
                // The text must be digits alone, so 1.0 and 1e0 are refused although their value
                // is whole. The upper limit is the number of items read, which keeps the index
                // taken just after within items_.
                if (k.text.find_first_not_of("0123456789") != std::string::npos || k.number < 1 ||
                    k.number > double(items_.size()))
                    fail("a GROUP BY column number out of range");
                item = &items_[size_t(k.number) - 1];
            } else {
                // A given name goes before a column of the same name. With "SELECT t.a AS k", both
                // GROUP BY k and GROUP BY 1 write t.a to the tree.
                item = namedItem();
            }
            if (item) {
                std::string column;
                // A star has an empty span, for which plainColumn() answers false, so grouping by
                // the number of a star item fails here as a computed item does.
                if (!plainColumn(item->from, item->to, column))
                    fail("GROUP BY takes a column");
                ++pos_;
                w_.u32(c, SQLtreeColumn::name, w_.text(column));
            } else {
                w_.u32(c, SQLtreeColumn::name, w_.text(dottedName()));
            }
            w_.push(chain, c);
        } while (symbol(","));
        return chain;
    }
    // HAVING may name a select item by the name it was given: the item's expression stands there.
    uint32_t having()
    {
        // While the flag is set, primary() looks a name up among the select items before taking it
        // as a column. It is not reset when condition() throws; that failure ends the whole parse,
        // as nothing between here and SQLPparse() catches it.
        inHaving_ = true;
        uint32_t h = condition();
        inHaving_ = false;
        return h;
    }
    // The item's expression read again from its tokens, in parentheses so that it keeps its
    // precedence where it stands.
    void namedItemExpression(const itemSpan& item, uint32_t p)
    {
        if (item.hasBind)
            fail("a name given to a value holding ? cannot stand in HAVING");
        // Each use reads the item again: a long item named many times would make a huge tree.
        readAgain_ += item.to - item.from;
        if (readAgain_ > maxReadAgain)
            fail("HAVING names its select items too often");
        // The item's own names are columns; HAVING's reading goes on even when a failure here is
        // caught by a parenthesized condition tried first.
        struct readingItem {
            bool& inHaving;
            explicit readingItem(bool& flag) : inHaving(flag) { inHaving = false; }
            ~readingItem() { inHaving = true; }
        } reading(inHaving_);
        size_t back = pos_ + 1;
        pos_ = item.from;
        w_.u8(p, SQLtreePrimary::kind, SQLprimParen);
        // The reading stops by itself where it stopped the first time: the same tokens are read
        // with the flag off in both cases. pos_ then goes back to HAVING, one token past the name.
        w_.u32(p, SQLtreePrimary::inner, expression());
        pos_ = back;
    }
    uint32_t tables()
    {
        uint32_t chain = 0;
        do {
            uint32_t t = w_.record(SQLtreeTable::size);
            w_.u32(t, SQLtreeTable::name, w_.text(dottedName()));
            word("AS");
            // The alias is optional. Without one, the reserved words keep the next clause, such as
            // WHERE or ORDER, from being taken for it.
            if (isName())
                w_.u32(t, SQLtreeTable::alias, w_.text(name()));
            w_.push(chain, t);
        } while (symbol(","));
        return chain;
    }
    uint32_t columns(bool ordered)
    {
        uint32_t chain = 0;
        do {
            uint32_t c = w_.record(SQLtreeColumn::size);
            w_.u32(c, SQLtreeColumn::name, w_.text(dottedName()));
            if (ordered)
                direction(c);
            w_.push(chain, c);
        } while (symbol(","));
        return chain;
    }
    void direction(uint32_t column)
    {
        // DESC is written as 2. ASC is consumed but writes nothing, so it gives the same record as
        // no word at all.
        if (word("DESC"))
            w_.u8(column, SQLtreeColumn::direction, 2);
        else
            word("ASC");
    }
    // ORDER BY: a column (or a select item's name) by its name, a result column by its number,
    // or any other expression.
    uint32_t orderItems()
    {
        uint32_t chain = 0;
        do {
            uint32_t c = w_.record(SQLtreeColumn::size);
            size_t from = pos_;
            // The expression is read first and classed afterwards by its tokens, since "a", "a +
            // 1" and "2" begin alike. For a number or a plain column its record stays in the
            // buffer with nothing linked to it.
            uint32_t expr = expression();
            std::string column;
            if (pos_ == from + 1 && t_[from].kind == tk::number &&
                t_[from].text.find_first_not_of("0123456789") == std::string::npos) {
                // A number beyond the columns the engine refuses; one beyond 16 bits is refused here.
                if (t_[from].number < 1 || t_[from].number > 65535)
                    throw failure{"an ORDER BY column number out of range", t_[from].at};
                // The field is signed, but the value is meant as unsigned 16 bits: 40000 is stored
                // as the bit pattern of -25536. Code that reads it must convert it back to
                // unsigned.
                w_.s16(c, SQLtreeColumn::position, int16_t(uint16_t(t_[from].number)));
            } else if (plainColumn(from, pos_, column)) {
                w_.u32(c, SQLtreeColumn::name, w_.text(column));
            } else {
                w_.u32(c, SQLtreeColumn::expr, expr);
            }
            direction(c);
            w_.push(chain, c);
        } while (symbol(","));
        return chain;
    }

    // ---- expressions ----
    // Operands joined by two operators, nested to the left: each operand's record links the part
    // before it, with the operator between them (1 the first, 2 the second).
    template <class F>
    uint32_t leftChain(uint32_t size, uint32_t operandField, uint32_t opField, uint32_t leftField, const char* first,
                       const char* second, F operand)
    {
        // For "a - b + c" the first record holds a; the second holds b with operator 2 and a link
        // to the first; the third holds c with operator 1 and a link to the second. The third is
        // answered, which means (a - b) + c. A loop is used so that a long sum takes no stack in
        // this parser.
        uint32_t left = 0;
        uint8_t op = 0;
        for (int n = 0;; ++n) {
            if (n > maxOperands)
                fail("an expression has too many operands");
            uint32_t r = w_.record(size);
            w_.u32(r, operandField, operand());
            if (left) {
                w_.u8(r, opField, op);
                w_.u32(r, leftField, left);
            }
            left = r;
            if (symbol(first))
                op = 1;
            else if (symbol(second))
                op = 2;
            else
                return left;
        }
    }
    uint32_t expression()
    {
        nested guard(*this);
        // A NULL standing alone is a flag on the expression record, with no term below it. If an
        // arithmetic operator follows, NULL is an operand like others and primary() reads it as a
        // value.
        if (isWord("NULL") && !isSymbol("+", 1) && !isSymbol("-", 1) && !isSymbol("*", 1) && !isSymbol("/", 1)) {
            ++pos_;
            uint32_t e = w_.record(SQLtreeExpr::size);
            w_.u8(e, SQLtreeExpr::null, 1);
            return e;
        }
        return leftChain(SQLtreeExpr::size, SQLtreeExpr::term, SQLtreeExpr::op, SQLtreeExpr::left, "+", "-",
                         [this] { return term(); });
    }
    uint32_t term()
    {
        return leftChain(SQLtreeTerm::size, SQLtreeTerm::factor, SQLtreeTerm::op, SQLtreeTerm::left, "*", "/",
                         [this] { return factor(); });
    }
    // Takes at most one sign, 2 for minus and 1 for plus, kept apart from the value: -5 is the
    // number 5 under a factor with sign 2. In a list of values the sign is applied to the number
    // instead; see listValue().
    uint32_t factor()
    {
        uint32_t f = w_.record(SQLtreeFactor::size);
        if (symbol("-"))
            w_.u8(f, SQLtreeFactor::sign, 2);
        else if (symbol("+"))
            w_.u8(f, SQLtreeFactor::sign, 1);
        w_.u32(f, SQLtreeFactor::primary, primary());
        return f;
    }
    uint32_t leafValue(uint16_t kind, const std::string& text, double number)
    {
        uint32_t v = w_.record(SQLtreeValue::size);
        // An empty text is not written, so for numbers, bind slots and NULL the text field stays
        // as record() left it.
        if (!text.empty())
            w_.u32(v, SQLtreeValue::text, w_.text(text));
        w_.number(v, SQLtreeValue::number, number);
        w_.s16(v, SQLtreeValue::kind, int16_t(kind));
        return v;
    }
    // Slots are numbered from 1 in the order in which the ? are read, and the number is kept in
    // the value's number field. Since chains end reversed, the slot number and not the place in
    // the tree tells which ? is meant.
    uint32_t bindValue() { return leafValue(SQLvalBind, "", double(++binds_)); }
    static int aggregateKind(const std::string& n)
    {
        // A name's place in this list plus one is its code in the tree, from AVG 1 to COUNT 5, so
        // the order must not be changed. 0 means an ordinary function.
        static const char* const names[] = {"AVG", "MAX", "MIN", "SUM", "COUNT"};
        for (int i = 0; i < 5; ++i)
            if (same(n, names[i]))
                return i + 1;
        return 0;
    }
    // Reads one operand. The order of the tests matters: a name followed by a parenthesis is a
    // call even if a select item has that name, and in HAVING a select item is tried before a
    // column. k still refers to the first token after pos_ has moved.
    uint32_t primary()
    {
        uint32_t p = w_.record(SQLtreePrimary::size);
        const token& k = peek();
        if (k.kind == tk::number) {
            ++pos_;
            w_.u8(p, SQLtreePrimary::kind, SQLvalNumber);
            w_.u32(p, SQLtreePrimary::value, leafValue(SQLvalNumber, "", k.number));
        } else if (k.kind == tk::string) {
            ++pos_;
            w_.u8(p, SQLtreePrimary::kind, SQLvalString);
            w_.u32(p, SQLtreePrimary::value, leafValue(SQLvalString, k.text, 0));
        } else if (k.kind == tk::bind) {
            ++pos_;
            w_.u8(p, SQLtreePrimary::kind, SQLprimBind);
            w_.u32(p, SQLtreePrimary::value, bindValue());
        } else if (symbol("(")) {
            w_.u8(p, SQLtreePrimary::kind, SQLprimParen);
            w_.u32(p, SQLtreePrimary::inner, expression());
            needSymbol(")");
        } else if (k.kind == tk::name && isSymbol("(", 1)) {
            std::string fn = k.text;
            pos_ += 2;
            uint32_t c = w_.record(SQLtreeCall::size);
            w_.u8(p, SQLtreePrimary::kind, SQLprimCall);
            w_.u32(p, SQLtreePrimary::call, c);
            if (int agg = aggregateKind(fn)) {
                w_.u8(c, SQLtreeCall::aggregate, uint8_t(agg));
                if (isSymbol("*")) {
                    if (agg != SQLaggCount)
                        fail("only COUNT takes *");
                    ++pos_;
                    w_.u8(c, SQLtreeCall::quantifier, SQLquantStar);
                    needSymbol(")");
                    return p;
                }
                // The comma expression consumes an optional ALL and answers SQLquantAll either
                // way, so SUM(ALL x) and SUM(x) give the same record.
                w_.u8(c, SQLtreeCall::quantifier, word("DISTINCT") ? SQLquantDistinct : (word("ALL"), SQLquantAll));
            } else {
                w_.u32(c, SQLtreeCall::name, w_.text(fn));
            }
            uint32_t args = 0;
            if (!isSymbol(")"))
                do
                    w_.push(args, expression());
                while (symbol(","));
            w_.u32(c, SQLtreeCall::args, args);
            needSymbol(")");
        } else if (word("NULL")) {
            // NULL inside arithmetic: the whole of it is NULL.
            w_.u8(p, SQLtreePrimary::kind, SQLvalNull);
            w_.u32(p, SQLtreePrimary::value, leafValue(SQLvalNull, "", 0));
        } else if (const itemSpan* item = inHaving_ ? namedItem() : nullptr) {
            namedItemExpression(*item, p);
        } else if (isName()) {
            w_.u8(p, SQLtreePrimary::kind, SQLvalColumn);
            w_.u32(p, SQLtreePrimary::value, leafValue(SQLvalColumn, dottedName(), 0));
        } else {
            fail("expected a value");
        }
        return p;
    }
    // A value of a list: a literal, a signed number, NULL or a bind slot.
    uint32_t listValue()
    {
        const token& k = peek();
        double sign = 1;
        if (symbol("-"))
            sign = -1;
        else
            symbol("+");
        const token& v = peek();
        if (v.kind == tk::number) {
            ++pos_;
            return leafValue(SQLvalNumber, "", sign * v.number);
        }
        // A sign may stand only before a number. A minus shows in sign; a plus leaves sign at 1,
        // and is noticed because consuming it made v another token than k. So +'x' and -NULL are
        // refused.
        if (sign < 0 || &k != &v)
            fail("expected a number");
        if (v.kind == tk::string) {
            ++pos_;
            return leafValue(SQLvalString, v.text, 0);
        }
        if (v.kind == tk::bind) {
            ++pos_;
            return bindValue();
        }
        if (word("NULL"))
            return leafValue(SQLvalNull, "", 0);
        fail("expected a literal, NULL or ?");
    }

    // ---- conditions ----
    // Parts joined by a word (OR, AND), each record pointing to the one before it with its more
    // byte set: the chain ends in the reverse order of the text.
    template <class F>
    uint32_t joinedChain(uint32_t size, uint32_t partField, uint32_t moreField, uint32_t nextField, const char* joiner,
                         F part)
    {
        // For "a OR b OR c" the record of a is made first, b points to a, c points to b, and c is
        // answered. The more byte is set on c and b but not on a, which marks the end of the
        // chain.
        uint32_t chain = 0;
        int n = 0;
        do {
            if (++n > maxOperands)
                fail("a condition has too many parts");
            uint32_t r = w_.record(size);
            w_.u32(r, partField, part());
            if (chain)
                w_.u8(r, moreField, 1);
            w_.u32(r, nextField, chain);
            chain = r;
        } while (word(joiner));
        return chain;
    }
    uint32_t condition()
    {
        // Conditions and expressions share one depth counter, so parentheses of both kinds count
        // towards the same limit.
        nested guard(*this);
        return joinedChain(SQLtreeOr::size, SQLtreeOr::conjunction, SQLtreeOr::more, SQLtreeOr::next, "OR",
                           [this] { return conjunction(); });
    }
    uint32_t conjunction()
    {
        return joinedChain(SQLtreeAnd::size, SQLtreeAnd::negation, SQLtreeAnd::more, SQLtreeAnd::next, "AND",
                           [this] { return negation(); });
    }
    uint32_t negation()
    {
        // This flag covers the whole condition that follows. The NOT in "a NOT IN (1)" is read by
        // predicate() instead and goes into the record of that predicate.
        uint32_t n = w_.record(SQLtreeNot::size);
        if (word("NOT"))
            w_.u8(n, SQLtreeNot::flag, 1);
        w_.u32(n, SQLtreeNot::primary, conditionPrimary());
        return n;
    }
    // An opening parenthesis may start a condition, as in "(a = 1 OR b = 2)", or an expression, as
    // in "(a + 1) * 2 > b". The condition is tried first; in the second case it fails for want of
    // a comparison, and the text is read again as a predicate.
    uint32_t conditionPrimary()
    {
        uint32_t c = w_.record(SQLtreeCondPrimary::size);
        if (isSymbol("(")) {
            // A parenthesized condition, unless the parentheses open an expression.
            size_t save = pos_;
            // The mark is taken after record c was made, so cutting the buffer back keeps c and
            // drops what the attempt wrote. c is written to only once the attempt has succeeded,
            // so it holds no link to dropped records.
            size_t mark = w_.bytes().size();
            int binds = binds_;
            try {
                ++pos_;
                uint32_t inner = condition();
                needSymbol(")");
                if (!startsComparison()) {
                    w_.u32(c, SQLtreeCondPrimary::inner, inner);
                    return c;
                }
            } catch (const failure&) {
            }
            pos_ = save;
            w_.bytes().resize(mark);
            // Without this, a ? read in the abandoned attempt would keep its number: in "(? + 1) >
            // a" the second reading would give it slot 2, and bindCount would be one too many.
            binds_ = binds;
        }
        w_.u8(c, SQLtreeCondPrimary::kind, 1);
        w_.u32(c, SQLtreeCondPrimary::predicate, predicate());
        return c;
    }
    bool startsComparison() const
    {
        // Tokens that cannot follow a finished condition but can follow an expression in
        // parentheses. When one stands after the closing parenthesis, the reading as a condition
        // is given up.
        static const char* const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "*=", "=*", "+", "-", "*", "/"};
        for (const char* o : ops)
            if (isSymbol(o))
                return true;
        return isWord("BETWEEN") || isWord("IN") || isWord("NOT") || isWord("IS") || isWord("LIKE");
    }
    // The column name of a single-column expression (tokens from, to): false when it is none.
    bool plainColumn(size_t from, size_t to, std::string& n) const
    {
        n.clear();
        // A column is made of names with dots between them, so its count of tokens is odd: t.a is
        // 3 tokens. An empty span is refused too. When the answer is false, n may hold part of a
        // name and must not be used.
        if (from >= to || (to - from) % 2 == 0)
            return false;
        for (size_t i = from; i < to; ++i) {
            bool wanted = (i - from) % 2 == 0 ? t_[i].kind == tk::name && (t_[i].quoted || !t_[i].reservedWord)
                                              : (t_[i].kind == tk::symbol && t_[i].text == ".");
            if (!wanted)
                return false;
            n += t_[i].text;
        }
        return true;
    }
    // Reads the left expression, then chooses the record by the word or symbol after it. The token
    // range of the left side is kept because LIKE and IS NULL have a separate field for a plain
    // column.
    uint32_t predicate()
    {
        uint32_t p = w_.record(SQLtreePredicate::size);
        size_t from = pos_;
        uint32_t left = expression();
        size_t leftEnd = pos_;
        bool negated = word("NOT");
        if (word("BETWEEN")) {
            uint32_t b = w_.record(SQLtreeBetween::size);
            w_.u32(b, SQLtreeBetween::left, left);
            w_.u8(b, SQLtreeBetween::negated, negated);
            w_.u32(b, SQLtreeBetween::low, expression());
            need("AND");
            // No ambiguity arises with the AND that joins conditions: expression() stops at that
            // word, need() takes the first one, and a later AND is left to conjunction().
            w_.u32(b, SQLtreeBetween::high, expression());
            w_.u32(p, SQLtreePredicate::between, b);
            return p;
        }
        if (word("IN")) {
            uint32_t in = w_.record(SQLtreeIn::size);
            w_.u32(in, SQLtreeIn::left, left);
            w_.u8(in, SQLtreeIn::negated, negated);
            needSymbol("(");
            uint32_t chain = 0;
            do
                w_.push(chain, listValue());
            while (symbol(","));
            needSymbol(")");
            w_.u32(in, SQLtreeIn::values, chain);
            w_.u32(p, SQLtreePredicate::in, in);
            return p;
        }
        if (word("LIKE")) {
            std::string column;
            uint32_t l = w_.record(SQLtreeLike::size);
            // In HAVING a name may stand for a select item, whose expression is already in left.
            // By its tokens it still looks like a column, so without this test "UPPER(n) AS u"
            // with HAVING u LIKE 'A%' would be written as a column u.
            bool named = inHaving_ && leftEnd == from + 1 && namedItemAt(from);
            if (!named && plainColumn(from, leftEnd, column))
                w_.u32(l, SQLtreeLike::column, w_.text(column));
            else
                w_.u32(l, SQLtreeLike::expr, left);
            w_.u8(l, SQLtreeLike::negated, negated);
            w_.u32(l, SQLtreeLike::pattern, listValue());
            w_.u32(p, SQLtreePredicate::like, l);
            return p;
        }
        // NOT was consumed before the tests above, so it must not go unnoticed: "a NOT = 1" is
        // refused here instead of being read as "a = 1".
        if (negated)
            fail("expected BETWEEN, IN or LIKE after NOT");
        if (word("IS")) {
            std::string column;
            uint32_t n = w_.record(SQLtreeNullTest::size);
            // The same distinction as for LIKE: the name of a select item must go in as its
            // expression, not as a column.
            bool named = inHaving_ && leftEnd == from + 1 && namedItemAt(from);
            if (!named && plainColumn(from, leftEnd, column))
                w_.u32(n, SQLtreeNullTest::column, w_.text(column));
            else
                w_.u32(n, SQLtreeNullTest::expr, left);
            w_.u8(n, SQLtreeNullTest::negated, word("NOT"));
            need("NULL");
            w_.u32(p, SQLtreePredicate::null, n);
            return p;
        }
        static const struct {
            const char* text;
            uint8_t code;
        } ops[] = {{"<", SQLcmpLess},        {">", SQLcmpGreater},       {"=", SQLcmpEqual},
                   {"<>", SQLcmpNotEqual},   {"!=", SQLcmpNotEqual},     {">=", SQLcmpGreaterEqual},
                   {"<=", SQLcmpLessEqual},  {"*=", SQLcmpLeftOuter},    {"=*", SQLcmpRightOuter}};
        for (const auto& o : ops)
            if (symbol(o.text)) {
                uint32_t c = w_.record(SQLtreeCompare::size);
                w_.u32(c, SQLtreeCompare::left, left);
                w_.u8(c, SQLtreeCompare::op, o.code);
                w_.u32(c, SQLtreeCompare::right, expression());
                w_.u32(p, SQLtreePredicate::compare, c);
                return p;
            }
        fail("expected a comparison");
    }

    // ---- changes ----
    uint32_t insert()
    {
        need("INTO");
        uint32_t s = w_.record(SQLtreeInsert::size);
        w_.u32(s, SQLtreeInsert::table, w_.text(dottedName()));
        // The list of columns may be left out. When given, it ends reversed in the tree just as
        // the list of values does, so the two chains still correspond item by item.
        if (symbol("(")) {
            uint32_t chain = 0;
            do {
                uint32_t c = w_.record(SQLtreeColumn::size);
                w_.u32(c, SQLtreeColumn::name, w_.text(dottedName()));
                w_.push(chain, c);
            } while (symbol(","));
            needSymbol(")");
            w_.u32(s, SQLtreeInsert::columns, chain);
        }
        if (word("SELECT")) {
            w_.u8(s, SQLtreeInsert::isSelect, 1);
            w_.u32(s, SQLtreeInsert::select, select());
            return s;
        }
        need("VALUES");
        needSymbol("(");
        uint32_t chain = 0;
        do
            w_.push(chain, listValue());
        while (symbol(","));
        needSymbol(")");
        w_.u32(s, SQLtreeInsert::values, chain);
        return s;
    }
    uint32_t setList()
    {
        uint32_t chain = 0;
        do {
            uint32_t s = w_.record(SQLtreeSet::size);
            w_.u32(s, SQLtreeSet::column, w_.text(dottedName()));
            needSymbol("=");
            w_.u32(s, SQLtreeSet::value, expression());
            w_.push(chain, s);
        } while (symbol(","));
        return chain;
    }
    void update(SQLPresult& out)
    {
        // The name and the SET list are written before any statement record is made, because only
        // the words after WHERE tell which of the two kinds of record is needed. They are linked
        // in once that is known.
        uint32_t table = w_.text(dottedName());
        need("SET");
        uint32_t set = setList();
        bool where = word("WHERE");
        // CURRENT is not a reserved word, but right after WHERE it is taken as the start of
        // CURRENT OF. A column of that name must be quoted there.
        if (where && word("CURRENT")) {
            need("OF");
            uint32_t u = w_.record(SQLtreeUpdateCurrent::size);
            w_.u32(u, SQLtreeUpdateCurrent::table, table);
            w_.u32(u, SQLtreeUpdateCurrent::set, set);
            w_.u32(u, SQLtreeUpdateCurrent::cursor, w_.text(name()));
            w_.u32(0, SQLmsgUpdateCurrent, u);
            out.kind = SQLstmtUpdateCurrent;
            return;
        }
        uint32_t u = w_.record(SQLtreeUpdate::size);
        w_.u32(u, SQLtreeUpdate::table, table);
        w_.u32(u, SQLtreeUpdate::set, set);
        if (where)
            w_.u32(u, SQLtreeUpdate::where, condition());
        w_.u32(0, SQLmsgUpdate, u);
        out.kind = SQLstmtUpdate;
    }
    uint32_t remove()
    {
        need("FROM");
        uint32_t d = w_.record(SQLtreeDelete::size);
        w_.u32(d, SQLtreeDelete::table, w_.text(dottedName()));
        if (word("WHERE"))
            w_.u32(d, SQLtreeDelete::where, condition());
        return d;
    }

    // ---- definitions ----
    static uint8_t typeCode(const std::string& t)
    {
        // An integer field holds 32 bits, so BIGINT is kept as a number (exact up to 2^53);
        // TINYINT is the field of whole numbers from 0 to 255.
        static const struct {
            const char* name;
            uint8_t code;
        } types[] = {{"INTEGER", typeInteger},     {"INT", typeInteger},        {"SMALLINT", typeInteger},
                     {"BOOLEAN", typeBoolean},     {"DATE", typeDate},          {"CHAR", typeCharacter},
                     {"CHARACTER", typeCharacter}, {"VARCHAR", typeCharacter},  {"TEXT", typeCharacter},
                     {"TIME", typeTime},           {"NUMBER", typeNumber},      {"NUMERIC", typeNumber},
                     {"DECIMAL", typeNumber},      {"REAL", typeNumber},        {"FLOAT", typeNumber},
                     {"DOUBLE", typeNumber},       {"BIGINT", typeNumber},      {"TINYINT", typeByteInteger},
                     {"PICTURE", typePicture},     {"BINARY", typeBinary},      {"BLOB", typeBinary},
                     {"LIST", typeList},           {"TIMESTAMP", typeTimestamp}, {"DATETIME", typeTimestamp},
                     {"SEQUENCE", typeSequence},   {"OBJECT", typeObject}};
        for (const auto& x : types)
            if (same(t, x.name))
                return x.code;
        return 0;
    }
    // The column definitions of CREATE TABLE (with the table record, which takes the primary
    // key, written as a column's constraint or as an item of its own) or of ALTER TABLE.
    uint32_t columnDefinitions(uint32_t table = 0)
    {
        uint32_t chain = 0;
        do {
            // As an item of its own PRIMARY is taken for the key, so in CREATE TABLE a column of
            // that name must be quoted.
            if (table && isWord("PRIMARY")) {
                ++pos_;
                need("KEY");
                primaryKey(table, keyColumns());
                // In a do loop, continue goes to the test at the bottom, so the comma after the
                // key is still consumed and the list goes on.
                continue;
            }
            // The parenthesis is what tells a constraint from a column called unique, so "unique
            // INTEGER" still defines a column.
            if (table && isWord("UNIQUE") && isSymbol("(", 1)) {
                ++pos_;
                uint32_t u = w_.record(SQLtreeUnique::size);
                w_.u32(u, SQLtreeUnique::columns, keyColumns());
                // push() changes the head it is given, here a local copy. The head is therefore
                // read from the table record, changed and written back, which lets a table have
                // several such constraints.
                uint32_t constraints = w_.u32at(table, SQLtreeCreateTable::unique);
                w_.push(constraints, u);
                w_.u32(table, SQLtreeCreateTable::unique, constraints);
                continue;
            }
            uint32_t c = w_.record(SQLtreeColumnDef::size);
            w_.u32(c, SQLtreeColumnDef::name, w_.text(name()));
            const token& k = peek();
            if (k.kind != tk::name)
                fail("expected a column type");
            uint8_t code = typeCode(k.text);
            if (!code)
                fail("unknown column type " + k.text);
            ++pos_;
            // The test itself consumes the second word of DOUBLE PRECISION; nothing more is to be
            // done, hence the empty body.
            if (code == typeNumber && word("PRECISION")) {}
            w_.u8(c, SQLtreeColumnDef::type, code);
            if (symbol("(")) {
                const token& len = peek();
                if (len.kind != tk::number)
                    fail("expected a length");
                // A length or scale the record cannot hold is refused, not taken as none.
                if (len.number < 1 || len.number >= 4e9 || len.number != std::floor(len.number))
                    fail("a column length out of range");
                ++pos_;
                w_.u32(c, SQLtreeColumnDef::length, uint32_t(len.number));
                if (symbol(",")) {
                    const token& sc = peek();
                    if (sc.kind != tk::number)
                        fail("expected a scale");
                    // No lower limit is tested because a number token cannot be negative: a minus
                    // sign would be a symbol and fail as "expected a scale". A scale of 0 is
                    // accepted.
                    if (sc.number > 32767 || sc.number != std::floor(sc.number))
                        fail("a column scale out of range");
                    ++pos_;
                    w_.s16(c, SQLtreeColumnDef::scale, int16_t(sc.number));
                }
                needSymbol(")");
            }
            // The column's constraints may come in any order and number, until a word that is none
            // of them. For the null field 2 means NOT NULL and 1 means NULL; the last one written
            // holds.
            for (;;) {
                if (word("NOT")) {
                    need("NULL");
                    w_.u8(c, SQLtreeColumnDef::null, 2);
                } else if (word("NULL")) {
                    w_.u8(c, SQLtreeColumnDef::null, 1);
                } else if (table && isWord("PRIMARY")) {
                    ++pos_;
                    need("KEY");
                    if (!word("ASC"))
                        word("DESC");
                    uint32_t k = w_.record(SQLtreeColumn::size);
                    // The key's column record shares the name text already written for the column
                    // definition, by taking over its offset.
                    w_.u32(k, SQLtreeColumn::name, w_.u32at(c, SQLtreeColumnDef::name));
                    primaryKey(table, k);
                } else if (table && word("UNIQUE")) {
                    w_.u8(c, SQLtreeColumnDef::unique, 1);
                } else {
                    break;
                }
            }
            w_.push(chain, c);
        } while (symbol(","));
        return chain;
    }
    // The columns of a table's key, in parentheses.
    uint32_t keyColumns()
    {
        needSymbol("(");
        uint32_t keys = 0;
        do {
            uint32_t k = w_.record(SQLtreeColumn::size);
            w_.u32(k, SQLtreeColumn::name, w_.text(name()));
            word("ASC");
            w_.push(keys, k);
        } while (symbol(","));
        needSymbol(")");
        return keys;
    }
    void primaryKey(uint32_t table, uint32_t keys)
    {
        // A key already linked has an offset other than 0. This covers both ways of writing it, so
        // "a INT PRIMARY KEY, PRIMARY KEY (b)" is refused.
        if (w_.u32at(table, SQLtreeCreateTable::primary))
            fail("a table has one primary key");
        w_.u32(table, SQLtreeCreateTable::primary, keys);
    }
    void create(SQLPresult& out)
    {
        if (word("TABLE")) {
            out.kind = SQLstmtCreateTable;
            uint32_t t = w_.record(SQLtreeCreateTable::size);
            w_.u32(t, SQLtreeCreateTable::name, w_.text(dottedName()));
            needSymbol("(");
            // The table record is passed along so that the keys found among the columns can be put
            // into it while the list is read.
            w_.u32(t, SQLtreeCreateTable::columns, columnDefinitions(t));
            needSymbol(")");
            w_.u32(0, SQLmsgDefinition, t);
            return;
        }
        bool unique = word("UNIQUE");
        need("INDEX");
        out.kind = SQLstmtCreateIndex;
        uint32_t i = w_.record(SQLtreeCreateIndex::size);
        // Mind the sense of the field: 0 is written for a UNIQUE index and 1 for an ordinary one.
        w_.u8(i, SQLtreeCreateIndex::unique, unique ? 0 : 1);
        w_.u32(i, SQLtreeCreateIndex::name, w_.text(name()));
        need("ON");
        w_.u32(i, SQLtreeCreateIndex::table, w_.text(dottedName()));
        needSymbol("(");
        uint32_t chain = 0;
        do {
            uint32_t c = w_.record(SQLtreeColumn::size);
            w_.u32(c, SQLtreeColumn::name, w_.text(name()));
            if (word("DESC"))
                w_.u8(i, SQLtreeCreateIndex::direction, 1);
            else
                word("ASC");
            w_.push(chain, c);
        } while (symbol(","));
        needSymbol(")");
        w_.u32(i, SQLtreeCreateIndex::columns, chain);
        w_.u32(0, SQLmsgDefinition, i);
    }
    void drop(SQLPresult& out)
    {
        if (word("TABLE"))
            out.kind = SQLstmtDropTable;
        else if (word("INDEX"))
            out.kind = SQLstmtDropIndex;
        else
            fail("expected TABLE or INDEX");
        uint32_t d = w_.record(SQLtreeDrop::size);
        w_.u32(d, SQLtreeDrop::name, w_.text(dottedName()));
        w_.u32(0, SQLmsgDefinition, d);
    }
    uint32_t alter()
    {
        need("TABLE");
        uint32_t a = w_.record(SQLtreeAddColumns::size);
        w_.u32(a, SQLtreeAddColumns::table, w_.text(dottedName()));
        need("ADD");
        word("COLUMN");
        // The parentheses around the new columns are optional, but one that is opened must be
        // closed.
        bool parens = symbol("(");
        w_.u32(a, SQLtreeAddColumns::columns, columnDefinitions());
        if (parens)
            needSymbol(")");
        return a;
    }
    uint32_t call()
    {
        uint32_t h = w_.record(SQLtreeHostFunction::size);
        w_.u32(h, SQLtreeHostFunction::name, w_.text(dottedName()));
        needSymbol("(");
        uint32_t chain = 0;
        if (!isSymbol(")"))
            do
                w_.push(chain, listValue());
            while (symbol(","));
        needSymbol(")");
        w_.u32(h, SQLtreeHostFunction::args, chain);
        return h;
    }

    // Parentheses and operands nest at most this deep, so that neither this parser nor the
    // engine that walks the tree runs out of stack.
    struct nested {
        parser& p;
        explicit nested(parser& owner) : p(owner)
        {
            if (++p.depth_ > maxDepth)
                p.fail("the statement nests too deeply");
        }
        ~nested() { --p.depth_; }
    };
    static constexpr int maxDepth = 200;
    // Limits the length of one chain, which the depth does not measure because chains are read in
    // a loop.
    static constexpr int maxOperands = 1000;

    std::vector<token> t_;
    // Owned by the caller and not copied; it must outlive the parser.
    SQLtreeWriter& w_;
    size_t pos_ = 0;
    int binds_ = 0;
    int depth_ = 0;
    static constexpr size_t maxReadAgain = 100000;  // tokens of named items read again in HAVING

    std::vector<itemSpan> items_;
    bool inHaving_ = false;
    size_t readAgain_ = 0;
};

}  // namespace

// Fills out and answers whether the text was parsed. Both lexing and parsing run inside the try,
// so a failure from either ends up in error and errorAt. On failure out.kind may already be set,
// so callers should go by the result.
bool SQLPparse(const std::string& text, SQLPresult& out)
{
    out = SQLPresult{};
    try {
        SQLtreeWriter w;
        parser p(lex(text), w);
        p.statement(out);
        // The tree is taken after statement() has returned, when the links from the message and
        // its kind are in place.
        out.tree = w.finish();
        return true;
    } catch (const failure& f) {
        out.error = f.what;
        out.errorAt = f.at;
        out.tree.clear();
        return false;
    } catch (...) {
        out.error = "out of memory";
        return false;
    }
}
