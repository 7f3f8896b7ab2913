// SQL text in token form. See sqltokens.h.
#include "sql/sqltokens.h"
#include "sql/requesttext.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "calc/detokenizer.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/locale.h"
#include "core/memory.h"
#include "core/strings.h"
#include "core/texts.h"
#include "sql/errnums.h"

namespace {

// The names of a "$"-separated text, upper case, each cut to limit characters.
std::vector<std::string> dollarList(int id, size_t limit)
{
    // The text goes to the internal character set before it is split, because the names are
    // matched against statement bytes in that set. Empty parts are dropped: "A$$B" gives two
    // names, and an empty text gives an empty list, which is what run() tests to treat "<" and "("
    // as ordinary characters.
    str255 text;
    RESloadString(id, text);
    text.convertCharset(STRtagInternal);
    std::vector<std::string> names;
    std::string all(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    size_t from = 0;
    // The test is <= so that the last name, which has no "$" after it, is handled like the others.
    // For "A$B" from takes 0 and 2, then becomes 4 and ends the loop.
    while (from <= all.size()) {
        size_t to = all.find('$', from);
        if (to == std::string::npos)
            to = all.size();
        std::string name = all.substr(from, to - from);
        for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (name.size() > limit)
            name.resize(limit);
        if (!name.empty())
            names.push_back(name);
        from = to + 1;
    }
    return names;
}

// The listed function names (text 3352), at most 15 characters each.
std::vector<std::string> listedFunctions() { return dollarList(SQLtextListedFunctions, 15); }

// The SQL words of search conditions (text 3340).
std::vector<std::string> sqlWords() { return dollarList(SQLtextSqlWords, 255); }

// Marks where the word before a "(" begins. A dot, an underscore or a digit is no delimiter, so
// "a.b" counts as one word.
bool isDelimiter(uint8_t c)
{
    return c == ' ' || c == ',' || c == '(' || c == ')' || c == '=' || c == '<' || c == '>' || c == '+' ||
           c == '-' || c == '*' || c == '/' || c == '\'' || c == '"' || c == 13 || c == 10 || c == 9;
}

// The length is not checked here: callers keep it within 32767, so it fits the two bytes, high
// byte first. A payload of 300 bytes is written with length bytes 1 and 44.
void writeToken(tokbuf& out, int type, const void* payload, int32_t length)
{
    uint8_t head[3] = {uint8_t(type), uint8_t(length >> 8), uint8_t(length)};
    out.append(head, 3);
    if (length > 0)
        out.append(payload, length);
}

// One pass over a statement. Plain characters gather in literal_, and each special form first
// flushes them as a literal token and then writes its own, so tokens keep the order of the text.
// The form methods take p by reference and move it past what they consumed; a nonzero answer ends
// the run with the offending span in es and ee.
class tokenizer {
public:
    tokenizer(const RECREF& ctx, const uint8_t* text, tokbuf& out) : ctx_(ctx), t_(text), out_(out) {}

    int run(int32_t p, int32_t end, int32_t& es, int32_t& ee)
    {
        functions_ = listedFunctions();
        while (p < end) {
            uint8_t c = t_[p];
            // Quotes are tested first, so that "@[", "<" and "(" inside a string stay plain text;
            // quoted() looks only for "[".
            if (c == '\'' || c == '"') {
                if (int e = quoted(p, end, es, ee))
                    return e;
            } else if (c == '@' && p + 1 < end && t_[p + 1] == '[') {
                if (int e = SQLTOKbindRef(p, end, es, ee))
                    return e;
            } else if (c == '[') {
                if (int e = SQLTOKembeddedCalc(p, end, es, ee))
                    return e;
            } else if (c == '<' && !functions_.empty()) {
                SQLTOKangleForm(p, end);
            } else if (c == '(' && !functions_.empty()) {
                if (int e = SQLTOKfunctionCall(p, end, es, ee))
                    return e;
            } else {
                literal_.push_back(char(c));
                ++p;
            }
        }
        // Text after the last form is still waiting in literal_ and would be lost without this
        // flush.
        return SQLTOKliteral(end, es, ee);
    }

private:
    // Writes the gathered text as one token. Nothing is written when it is empty, so two adjacent
    // forms have no empty literal between them.
    int SQLTOKliteral(int32_t at, int32_t& es, int32_t& ee)
    {
        if (literal_.empty())
            return 0;
        // A literal is refused, not split, when it is too long: 32768 bytes already fail. The span
        // is counted back from at, which works because literal_ holds exactly the source bytes
        // before that place. The text is kept on failure, so a later flush fails too.
        if (literal_.size() > size_t(SQLtokMaxLiteral)) {
            es = at - int32_t(literal_.size());
            ee = at;
            return SQLerrTextTooLong;
        }
        writeToken(out_, SQLtokLiteral, literal_.data(), int32_t(literal_.size()));
        literal_.clear();
        return 0;
    }

    // A quoted string is SQL text, except that "[" in it still starts a calculation.
    int quoted(int32_t& p, int32_t end, int32_t& es, int32_t& ee)
    {
        uint8_t q = t_[p];
        int32_t open = p;
        literal_.push_back(char(q));
        ++p;
        while (p < end) {
            uint8_t c = t_[p];
            if (c == q) {
                literal_.push_back(char(c));
                ++p;
                // Both quotes of a pair are stored as typed, so 'it''s' goes on after the pair and
                // the text shows again unchanged.
                if (p < end && t_[p] == q) {  // a doubled quote stays in the string
                    literal_.push_back(char(q));
                    ++p;
                    continue;
                }
                return 0;
            }
            if (c == '[') {
                if (int e = SQLTOKembeddedCalc(p, end, es, ee))
                    return e;
                continue;
            }
            literal_.push_back(char(c));
            ++p;
        }
        // The span runs from the opening quote to the end of the text, since no place for the
        // closing one is known.
        es = open;
        ee = end;
        return SQLerrOpenQuote;
    }

    // Finds the first "]" at or after from, with no regard to nested brackets or quotes; -1 when
    // there is none before end.
    int32_t closing(int32_t from, int32_t end)
    {
        for (int32_t i = from; i < end; ++i)
            if (t_[i] == ']')
                return i;
        return -1;
    }

    // Turns "@[name]" into a serialised reference. The name is resolved and serialised before the
    // waiting literal is flushed, so a name that is refused adds nothing to the stream.
    int SQLTOKbindRef(int32_t& p, int32_t end, int32_t& es, int32_t& ee)
    {
        int32_t close = closing(p + 2, end);
        if (close < 0) {
            es = p;
            ee = end;
            return SQLerrOpenBracket;
        }
        str255 name;
        name.set(reinterpret_cast<const char*>(t_ + p + 2), close - p - 2 > 255 ? 255 : close - p - 2,
                 STRtagInternal);
        FVALREF ref;
        {
            // A calculation is no name: refused as a bind variable rather than parsed as one.
            str255 trimmed(name);
            trimmed.trim(true, true);
            if (!SQLisBindName(std::string(reinterpret_cast<const char*>(trimmed.chars()), size_t(trimmed.length())))) {
                es = p + 2;
                ee = close;
                return SQLerrBadCalculation;
            }
        }
        // The data manager's lookup comes first; only when it finds nothing is the trimmed name
        // parsed directly into the reference. An empty name, or one that fails both ways, is
        // reported with the span between the brackets, not with the parser's own s and e.
        if (!DMcreate()->resolveName(ctx_, name, ref, false, false)) {
            int32_t s = 0, e = 0;
            str255 trimmed(name);
            trimmed.trim(true, true);
            int error = trimmed.length() ? ref.parseName(ctx_, trimmed.chars(), trimmed.length(), s, e, true) : 0;
            if (!trimmed.length() || error) {
                es = p + 2;
                ee = close;
                return error ? error : SQLerrUnknownName;
            }
        }
        uint8_t bytes[SQLtokMaxReference];
        int32_t n = 0;
        if (!ref.writeTokens(SQLtokMaxReference, bytes, n)) {
            es = p;
            ee = close + 1;
            return SQLerrUnknownName;
        }
        if (int e = SQLTOKliteral(p, es, ee))
            return e;
        writeToken(out_, SQLtokBind, bytes, n);
        p = close + 1;
        return 0;
    }

    // Reached from plain text and from inside quoted strings alike, always with p on the "[".
    int SQLTOKembeddedCalc(int32_t& p, int32_t end, int32_t& es, int32_t& ee)
    {
        // A doubled bracket starts no calculation. Both characters are stored, as a literal token
        // of their own, so the text shows "[[" again and reads the same way when tokenized once
        // more.
        if (p + 1 < end && t_[p + 1] == '[') {
            if (int e = SQLTOKliteral(p, es, ee))
                return e;
            writeToken(out_, SQLtokLiteral, "[[", 2);
            p += 2;
            return 0;
        }
        int32_t close = closing(p + 1, end);
        if (close < 0) {
            es = p;
            ee = end;
            return SQLerrOpenBracket;
        }
        if (int e = SQLTOKliteral(p, es, ee))
            return e;
        // The span includes both brackets, because the text tokenizer finds the calculation by
        // them: in "x[a]y" it receives "[a]", with "x" already flushed.
        if (int e = inner(SQLtokCalc, p, close + 1, es, ee))
            return e;
        p = close + 1;
        return 0;
    }

    // The text [from, to) tokenized as a calculation (a token 1) or a text with calculations
    // (token 0), written as that token.
    int inner(int type, int32_t from, int32_t to, int32_t& es, int32_t& ee)
    {
        // The tokens are built in a buffer of their own, because the length must be known, and
        // checked, before the header goes to out_.
        handle h;
        tokbuf tokens{&h, 0};
        int32_t stop = to;
        int e = type == SQLtokCalc ? TOKtokenizeText(ctx_, t_, from, stop, nullptr, es, ee, tokens)
                                   : TOKtokenize(ctx_, t_, from, stop, nullptr, es, ee, tokens);
        if (e)
            return e;
        if (tokens.length() > SQLtokMaxLiteral) {
            es = from;
            ee = to;
            return SQLerrTextTooLong;
        }
        writeToken(out_, type, tokens.data(), tokens.length());
        return 0;
    }

    // "<" followed, within 80 characters, by a listed function's name: the call of that function
    // with the rest of the form up to ">" as its arguments (for the search condition, leading SQL
    // words quoted). A form the calculation tokenizer cannot read leaves the "<" a character.
    void SQLTOKangleForm(int32_t& p, int32_t end)
    {
        int32_t from = p + 1;
        while (from < end && t_[from] == ' ')
            ++from;
        // Upper-casing changes bytes in place, so a position found in head is also a position in
        // the source, counted from from.
        std::string head(reinterpret_cast<const char*>(t_ + from), size_t(std::min<int32_t>(80, end - from)));
        for (char& c : head)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // The first name in list order that occurs anywhere in head wins, even if another listed
        // name stands earlier in the text.
        size_t name = 0, at = std::string::npos;
        for (size_t i = 0; i < functions_.size() && at == std::string::npos; ++i)
            if ((at = head.find(functions_[i])) != std::string::npos)
                name = i;
        int32_t close = -1;
        for (int32_t i = p + 1; i < end && close < 0; ++i)
            if (t_[i] == '>')
                close = i;
        // The name has to begin before the first ">". In "a < 5 AND b > c" a listed name could
        // only count between the two signs; otherwise "<" is an ordinary comparison.
        if (at == std::string::npos || close < 0 || from + int32_t(at) >= close) {
            literal_.push_back('<');
            ++p;
            return;
        }
        int32_t argsFrom = from + int32_t(at + functions_[name].size());
        std::string args(reinterpret_cast<const char*>(t_ + argsFrom), size_t(close - argsFrom));
        // The search condition is known by its place, the fifth name left after empty ones are
        // dropped, so the order of text 3352 matters here.
        if (name == 4)
            args = quotedWords(args);
        // The form becomes ordinary call text: with a listed name F, "<f x>" is tokenized as "F(
        // x)".
        std::string call = functions_[name] + "(" + args + ")";
        handle h;
        tokbuf tokens{&h, 0};
        // These error places count within the built call, not within the statement, so they are
        // never handed to the caller.
        int32_t stop = int32_t(call.size()), es = 0, ee = 0;
        if (TOKtokenize(ctx_, reinterpret_cast<const uint8_t*>(call.data()), 0, stop, nullptr, es, ee, tokens) ||
            tokens.length() > SQLtokMaxLiteral) {
            literal_.push_back('<');
            ++p;
            return;
        }
        int32_t ignoredStart = 0, ignoredEnd = 0;
        // The flush waits until the call has tokenized, so the fallbacks above can still add "<"
        // to the same literal. If the literal is too long, it stays in literal_ and the next flush
        // reports it with its proper span.
        if (SQLTOKliteral(p, ignoredStart, ignoredEnd)) {
            literal_.push_back('<');
            ++p;
            return;
        }
        writeToken(out_, SQLtokAngle, tokens.data(), tokens.length());
        p = close + 1;
    }

    // The leading words of a search condition's form that are SQL words (text 3340), quoted and
    // each followed by the list separator; the rest as it is.
    static std::string quotedWords(const std::string& args)
    {
        std::vector<std::string> words = sqlWords();
        // The separator is the locale's parameter separator, as the result is read as an argument
        // list; a comma stands in when none is set.
        char separator = char(LOCchars.parameter ? LOCchars.parameter : ',');
        std::string out;
        size_t p = 0;
        for (;;) {
            while (p < args.size() && args[p] == ' ')
                ++p;
            size_t q = args.find(' ', p);
            std::string word = args.substr(p, q == std::string::npos ? std::string::npos : q - p);
            std::string key = word;
            for (char& c : key)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            bool listed = !key.empty() && std::find(words.begin(), words.end(), key) != words.end();
            // A listed word at the very end, with no blank after it, is left unquoted. With W1 and
            // W2 listed and a comma as separator, "W1 W2 x" becomes 'W1','W2',x.
            if (!listed || q == std::string::npos)
                break;
            out += "'" + word + "'" + separator;
            p = q;
        }
        return out + args.substr(p);
    }

    // "(" after a word that holds a listed function's name is that function's call.
    int SQLTOKfunctionCall(int32_t& p, int32_t end, int32_t& es, int32_t& ee)
    {
        // The word is read backwards from the end of literal_, so it can only be text gathered
        // since the last token.
        size_t wordLength = 0;
        while (wordLength < literal_.size() && !isDelimiter(uint8_t(literal_[literal_.size() - 1 - wordLength])))
            ++wordLength;
        std::string word = literal_.substr(literal_.size() - wordLength);
        for (char& c : word)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        bool listed = false;
        // Containing a name is enough. This lets a function name longer than 15 characters match
        // through its cut form, and a longer word around a listed name match as well.
        for (const std::string& name : functions_)
            if (!word.empty() && word.find(name) != std::string::npos)
                listed = true;
        // Finds the parenthesis that closes the one at p, skipping those in quotes. In "f(a,(b))"
        // depth goes 1, 2, 1, 0 and the scan stops at the last ")". A doubled quote closes and
        // reopens the string, which leaves the count right.
        int depth = 0;
        uint8_t quote = 0;
        int32_t i = p;
        for (; i < end; ++i) {
            uint8_t c = t_[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                break;
            }
        }
        int32_t start = p - int32_t(wordLength);
        if (!listed) {
            literal_.push_back('(');
            ++p;
            return 0;
        }
        // Without a closing parenthesis the call has no end; a string still open at that point is
        // named as the cause.
        if (i >= end) {
            es = start;
            ee = end;
            return quote ? SQLerrOpenQuote : SQLerrParenthesis;
        }
        // The function's name was already gathered as literal text. It is taken back before the
        // flush, because the call token covers it from start and it would otherwise be stored
        // twice.
        literal_.resize(literal_.size() - wordLength);
        if (int e = SQLTOKliteral(start, es, ee))
            return e;
        if (int e = inner(SQLtokFunction, start, i + 1, es, ee))
            return e;
        p = i + 1;
        return 0;
    }

    const RECREF& ctx_;
    const uint8_t* t_;
    tokbuf& out_;
    // Source bytes not yet written, exactly those that end just before the current position. The
    // error spans and the start of a function's name are counted from its size.
    std::string literal_;
    // Loaded once by run(), in the order of the text; upper case, so texts are upper-cased before
    // they are compared with it.
    std::vector<std::string> functions_;
};

// Kinds 100 to 255, those below 1 and those from 0x3FFFF000 up are excluded.
bool isFileClassKind(int32_t kind) { return (kind >= 1 && kind <= 99) || (kind >= 256 && kind < 0x3FFFF000); }

// Walks the tokens; false at the first one that is not whole or of no known type.
template <class F>
bool walk(const uint8_t* d, int32_t n, F each)
{
    int32_t p = 0;
    while (p < n) {
        // Comparing what remains, instead of adding to p, keeps the tests free of overflow. Once
        // three bytes are known to be there, n - p - 3 cannot be negative.
        if (n - p < 3)
            return false;
        int type = d[p];
        int32_t length = (int32_t(d[p + 1]) << 8) | d[p + 2];
        if (length > n - p - 3)
            return false;
        if (type != SQLtokLiteral && type != SQLtokCalc && type != SQLtokBind && type != SQLtokFunction &&
            type != SQLtokAngle)
            return false;
        // The callback gets the type, the token's place, the payload's place and its length, and
        // can end the walk by answering false. What a calculation payload holds is not examined
        // here.
        if (!each(type, p, p + 3, length))
            return false;
        p += 3 + length;
    }
    return true;
}

}  // namespace

int SQLTOKtokenize(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end, const strxxx* terminators,
                   int32_t& errorStart, int32_t& errorEnd, tokbuf& out)
{
    errorStart = errorEnd = 0;
    // Leading blanks are skipped and so are not stored.
    while (start < end && text[start] == ' ')
        ++start;
    // The end is settled before any token is made, and quotes or brackets do not shield a
    // terminator. A form cut in two by it is then reported as left open.
    if (terminators) {
        for (int32_t i = start; i < end; ++i) {
            bool hit = false;
            for (int32_t k = 0; k < terminators->length(); ++k)
                hit = hit || terminators->chars()[k] == text[i];
            if (hit) {
                end = i;
                break;
            }
        }
    }
    tokenizer t(ctx, text, out);
    return t.run(start, end, errorStart, errorEnd);
}

int SQLTOKtokenizeText(const RECREF& ctx, const uint8_t* text, int32_t length, tokbuf& out)
{
    // The error span is dropped; this caller learns only the error number.
    int32_t end = length, es = 0, ee = 0;
    return SQLTOKtokenize(ctx, text, 0, end, nullptr, es, ee, out);
}

int SQLTOKcheck(const uint8_t* tokens, int32_t length)
{
    // An empty stream passes, even with a null pointer; a null pointer with a length does not.
    if (length < 0 || (length > 0 && !tokens))
        return SQLerrOpenBracket;
    bool whole = walk(tokens, length, [&](int type, int32_t, int32_t payload, int32_t n) {
        // Beyond being whole, a bind token needs a payload of 1 to 256 bytes, the same limits
        // SQLTOKdetokenize applies before it reads a reference.
        if (type != SQLtokBind)
            return true;
        return n > 0 && n <= SQLtokMaxReference && payload >= 0;
    });
    return whole ? 0 : SQLerrOpenBracket;
}

int SQLTOKdetokenize(const RECREF& ctx, const uint8_t* d, int32_t n, CALCtextOut& out)
{
    if (n < 0 || (n > 0 && !d))
        return SQLerrOpenBracket;
    bool whole = walk(d, n, [&](int type, int32_t, int32_t p, int32_t length) {
        // The header shows no text.
        out.emit(1, 5, "", 0);
        out.emit(1, 9, "", 0);
        out.emit(1, 5, "", 0);
        switch (type) {
        case SQLtokLiteral: out.emit(length, 14, d + p, length); break;
        case SQLtokBind: {
            // A reference the check refuses ends the text there, as the check ends the stream.
            if (length <= 0 || length > SQLtokMaxReference || p < 0)
                return false;
            FVALREF ref;
            int32_t end = length;
            str255 name;
            if (ref.readTokens(ctx, d + p, 0, end) && end <= length)
                DMcreate()->refName(ref, isFileClassKind(ref.getKind()), false, name);
            else
                name.set("#???", 4, STRtagInternal);
            std::string shown = "@[" + std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())) + "]";
            out.emit(length, 2, shown.data(), int32_t(shown.size()));
            break;
        }
        case SQLtokCalc: TOKdetokenizeText(ctx, d, p, p + length, out); break;
        case SQLtokFunction: {
            int32_t end = p + length;
            TOKdetokenize(ctx, d, p, end, out);
            break;
        }
        case SQLtokAngle: {
            // A map describes the stored bytes, so the call's tokens are mapped as they stand; the
            // rewritten "<...>" text would not correspond to them.
            if (out.isMap()) {
                int32_t end = p + length;
                TOKdetokenize(ctx, d, p, end, out);
                break;
            }
            // "<", the function's name in upper case, a blank, its arguments, ">".
            handle call;
            CALCtextOut callOut(call, 0);
            int32_t end = p + length;
            TOKdetokenize(ctx, d, p, end, callOut);
            std::string s(reinterpret_cast<const char*>(call.data()), size_t(callOut.textLength()));
            size_t open = s.find('(');
            std::string name = s.substr(0, open);
            for (char& c : name)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            std::string args = open == std::string::npos ? "" : s.substr(open + 1);
            if (!args.empty() && args.back() == ')')
                args.pop_back();
            // Leading quoted words lose their quotes, and the separator after each is a blank.
            std::string words;
            size_t at = 0;
            // Undoes quotedWords(): F('W1','W2',x) shows as "<F W1 W2 x>". The character after
            // each closing quote is skipped as the separator, whatever the locale uses, and the
            // loop stops at the first argument that is not quoted.
            while (at < args.size() && args[at] == '\'') {
                size_t q = args.find('\'', at + 1);
                if (q == std::string::npos)
                    break;
                words += args.substr(at + 1, q - at - 1) + " ";
                at = q + 1;
                if (at < args.size() && args[at] != '\'')
                    ++at;
                while (at < args.size() && args[at] == ' ')
                    ++at;
            }
            std::string shown = "<" + name + " " + words + args.substr(at) + ">";
            out.text(shown.data(), int32_t(shown.size()));
            break;
        }
        default: break;
        }
        return true;
    });
    return whole ? 0 : SQLerrOpenBracket;
}
