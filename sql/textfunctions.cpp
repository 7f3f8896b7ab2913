// SQL text functions and SQL information functions. See textfunctions.h.
#include "sql/textfunctions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "calc/evaluator.h"
#include "calc/paramlists.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/vartable.h"
#include "core/charmap.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/threadctx.h"
#include "library/libfile.h"
#include "sql/callback.h"
#include "sql/errnums.h"
#include "sql/gate.h"
#include "sql/modules.h"
#include "sql/requesttext.h"
#include "sql/session.h"
#include "values/fldval.h"

namespace {

constexpr int textWords = 3340;
constexpr int textWordEleven = 3341;
constexpr int textBuiltInModule = 8706;
constexpr int textFirstSelector = 8710;
constexpr int textNoConnection = 8911;
constexpr int textNoAnswer = 8737;
constexpr int wordOperatorText = 11;

std::string textOf(const strxxx& s)
{
    str255 copy(s);
    copy.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

std::string loadText(int id)
{
    str255 t;
    RESloadString(id, t);
    return textOf(t);
}

std::string upper(std::string s)
{
    CHRSETconvertCase(STRtagInternal, s.data(), int32_t(s.size()), true);
    return s;
}

// The words of text 3340, "$"-separated, each at most 15 characters.
std::vector<std::string> sqlWords()
{
    std::vector<std::string> words;
    std::string all = loadText(textWords);
    size_t from = 0;
    while (from < all.size()) {
        size_t to = all.find('$', from);
        if (to == std::string::npos)
            to = all.size();
        words.push_back(all.substr(from, std::min<size_t>(to - from, 15)));
        from = to + 1;
    }
    return words;
}

std::string withoutBlanks(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != ' ')
            out += c;
    return upper(out);
}

// The position in text 3340 of a word written in a column list; 0 when it is none of them.
int wordPosition(const std::string& written)
{
    std::vector<std::string> words = sqlWords();
    std::string key = withoutBlanks(written);
    for (size_t i = 0; i < words.size(); ++i)
        if (!key.empty() && withoutBlanks(words[i]) == key)
            return int(i + 1);
    return 0;
}

// The quoted SQL words of a packed column list, in order.
void collectWords(const uint8_t* list, int32_t length, std::vector<SQLcolumnEntry>& out)
{
    int count = TOKitemCount(list, length);
    for (int i = 1; i <= count; ++i) {
        int kind;
        int32_t offset, n;
        if (!TOKgetItem(i, list, length, false, false, kind, offset, n) || kind != 12)
            continue;
        const uint8_t* d = list + offset;
        int32_t p = 0;
        int option = TOKreadModifier(d, n, p);
        if (option > 3)
            option = 0;
        if (p >= n || d[p] != TOKformFixedName)
            continue;
        ++p;
        if (p < n && d[p] == TOKquote)
            ++p;
        int32_t q = p;
        while (q < n && d[q] != TOKquote)
            ++q;
        std::string word(reinterpret_cast<const char*>(d + p), size_t(q - p));
        if (int position = wordPosition(word)) {
            SQLcolumnEntry e;
            e.word = position;
            e.option = option;
            out.push_back(std::move(e));
        }
    }
}

bool hasQuestionMark(const std::string& s) { return s.find('?') != std::string::npos; }

std::string refName(const FVALREF& ref, bool qualified)
{
    str255 n;
    DMcreate()->refName(ref, qualified, false, n);
    return textOf(n);
}

// The plain or qualified name a column is written with (/Q qualifies it).
std::string optionName(const SQLcolumnEntry& c) { return refName(c.ref, c.option == 3); }

// Whether the current session's connection runs on the built-in SQL module.
bool builtInModule()
{
    SQLsession* s = SQLglobals().SQLcurrentSession;
    if (!s || !s->connection || !s->connection->module)
        return false;
    return upper(textOf(s->connection->module->name)) == upper(loadText(textBuiltInModule));
}

// Where the text goes: the value, or (inside an SQL command) the statement being built, or the
// session a request adds its text to.
class textWriter {
public:
    textWriter() : builder_(SQLthreadStateOf().builder), session_(SQLthreadStateOf().requestSession) {}
    void put(const std::string& s)
    {
        if (builder_) {
            builder_->appendLiteral(reinterpret_cast<const uint8_t*>(s.data()), int32_t(s.size()));
        } else if (session_) {
            int error = 0;
            session_->appendText(s.data(), int32_t(s.size()), error, STRtagInternal);
            if (error && session_->connection)
                session_->connection->lastError = int16_t(error);
        } else {
            text_ += s;
        }
    }
    // A column's value: its bind reference, or inside a command a new bind variable of the
    // statement (the module's placeholder, or the encoded one of request text).
    void value(const RECREF& ctx, const SQLcolumnEntry& c)
    {
        if (builder_) {
            int number = builder_->addBindVariable(c.ref);
            str80 placeholder;
            builder_->nextPlaceholder(placeholder);
            builder_->registerBindVariable(number, placeholder);
            builder_->appendPlaceholder(placeholder);
            return;
        }
        if (session_) {
            char p[SQLencodedPlaceholderSize];
            SQLencodePlaceholder(session_->addReference(c.ref), p);
            put(std::string(p, sizeof p));
            return;
        }
        str255 name;
        SQLbindReferenceName(ctx, c, name);
        text_ += "@[" + textOf(name) + "]";
    }
    void finish(fldval& value)
    {
        if (builder_)
            SQLthreadStateOf().wroteIntoBuilder = true;
        if (builder_ || session_)
            value.setEmptyChar(0);
        else
            value.setCharData(STRtagInternal, text_.data(), int32_t(text_.size()), 0);
    }

private:
    CALCsqlBuilder* builder_;
    SQLsession* session_;
    std::string text_;
};

// The columns a text function writes, each with the name it is written by; those that cannot be
// named (or, for names and inserts, whose item is lost) are left out.
struct namedColumn {
    SQLcolumnEntry column;
    std::string name;
};
std::vector<namedColumn> writtenColumns(const RECREF& ctx, const std::vector<SQLcolumnEntry>& list, bool dropLost)
{
    std::vector<namedColumn> out;
    bool bindNames = builtInModule();
    for (const SQLcolumnEntry& c : list) {
        if (c.word)
            continue;
        if (dropLost && c.ref.getItem() && !c.ref.itemValid())
            continue;
        str255 bound;
        if (!SQLbindReferenceName(ctx, c, bound))
            continue;
        std::string name = bindNames ? textOf(bound) : optionName(c);
        if (hasQuestionMark(name))
            continue;
        out.push_back({c, name});
    }
    return out;
}

std::vector<SQLcolumnEntry> listOf(const RECREF& ctx, fldval& value)
{
    const unsigned char* d = nullptr;
    int32_t n = 0;
    int encoding = 0;
    std::vector<SQLcolumnEntry> list;
    if (value.type() == fftChar) {
        value.getCharPtr(d, n, encoding);
        std::vector<uint8_t> copy(d, d + (n > 0 ? n : 0));
        SQLcolumnList(ctx, copy.data(), int32_t(copy.size()), list);
    }
    return list;
}

}  // namespace

void SQLcolumnList(const RECREF& ctx, const uint8_t* list, int32_t length, std::vector<SQLcolumnEntry>& out)
{
    out.clear();
    if (!list || length <= 0)
        return;
    std::vector<TOKfieldRef> refs;
    TOKcollectFieldRefs(ctx, nullptr, list, length, refs, false, true, false, false);
    for (TOKfieldRef& r : refs) {
        SQLcolumnEntry e;
        e.ref = r.ref;
        e.option = r.modifier >= 1 && r.modifier <= 3 ? r.modifier : 0;
        out.push_back(std::move(e));
    }
    collectWords(list, length, out);
}

bool SQLbindReferenceName(const RECREF& ctx, const SQLcolumnEntry& column, str255& out)
{
    out.set("", 0, STRtagInternal);
    const FVALREF& ref = column.ref;
    std::string name;
    if (column.option != 3 && ref.context.sameScope(ctx, ref.getKind())) {
        name = refName(ref, false);
    } else {
        name = refName(ref, true);
        if (!ref.context.sameScope(ctx, ref.getKind()) && libfile::isRegistered(ref.context.owner))
            name = textOf(static_cast<libfile*>(ref.context.owner)->internalName) + "." + name;
    }
    if (hasQuestionMark(name))
        return false;
    out.set(name.data(), int(name.size() > 255 ? 255 : name.size()), STRtagInternal);
    return true;
}

void SQLnameListText(const RECREF& ctx, fldval& value)
{
    std::vector<namedColumn> columns = writtenColumns(ctx, listOf(ctx, value), true);
    textWriter w;
    bool first = true;
    for (const namedColumn& c : columns) {
        w.put((first ? " " : ", ") + c.name);
        first = false;
    }
    w.finish(value);
}

void SQLinsertText(const RECREF& ctx, fldval& value)
{
    std::vector<namedColumn> columns = writtenColumns(ctx, listOf(ctx, value), true);
    textWriter w;
    for (size_t i = 0; i < columns.size(); ++i)
        w.put((i ? ", " : " (") + columns[i].name);
    w.put(") VALUES");
    for (size_t i = 0; i < columns.size(); ++i) {
        w.put(i ? ", " : " (");
        w.value(ctx, columns[i].column);
    }
    w.put(")");
    w.finish(value);
}

void SQLsetText(const RECREF& ctx, fldval& value)
{
    std::vector<namedColumn> columns = writtenColumns(ctx, listOf(ctx, value), false);
    textWriter w;
    bool first = true;
    for (const namedColumn& c : columns) {
        w.put((first ? " SET " : ", ") + c.name + "=");
        w.value(ctx, c.column);
        first = false;
    }
    w.finish(value);
}

void SQLwhereText(const RECREF& ctx, fldval& value)
{
    std::vector<SQLcolumnEntry> list = listOf(ctx, value);
    // The first conjunction word and the first other word, in list order, set the joining word
    // and the operator.
    std::vector<std::string> words = sqlWords();
    std::string op, conjunction;
    for (const SQLcolumnEntry& c : list) {
        if (!c.word || size_t(c.word) > words.size())
            continue;
        const std::string& word = words[size_t(c.word - 1)];
        if ((c.word == 1 || c.word == 2) && conjunction.empty())
            conjunction = " " + word + " ";
        else if (op.empty())
            op = c.word == wordOperatorText ? loadText(textWordEleven) : " " + word + " ";
    }
    if (op.empty())
        op = " = ";
    if (conjunction.empty())
        conjunction = " AND ";
    std::vector<namedColumn> columns = writtenColumns(ctx, list, false);
    textWriter w;
    bool first = true;
    for (const namedColumn& c : columns) {
        w.put((first ? " " : conjunction) + c.name + op);
        w.value(ctx, c.column);
        first = false;
    }
    w.finish(value);
}

void SQLcolumnDefinitions(const RECREF& ctx, fldval& value)
{
    std::vector<namedColumn> columns = writtenColumns(ctx, listOf(ctx, value), false);
    SQLsession* s = SQLglobals().SQLcurrentSession;
    bool asks = s && s->connection && s->connection->module;
    textWriter w;
    bool first = true;
    for (const namedColumn& c : columns) {
        std::string type;
        if (asks)
            SQLcolumnTypeText(*s, c.column.ref, type);
        w.put((first ? " " : ", ") + c.name + " " + type);
        if (asks && (c.column.option == 1 || c.column.option == 2)) {
            str15 nullText;
            c.column.option == 1 ? SQLgetText1(*s, nullText) : SQLgetText2(*s, nullText);
            if (!nullText.isEmpty())
                w.put(" " + textOf(nullText));
        }
        first = false;
    }
    w.finish(value);
}

int SQLcolumnText(int function, const RECREF& ctx, fldval& value)
{
    switch (function) {
    case 87: SQLnameListText(ctx, value); break;
    case 88: SQLinsertText(ctx, value); break;
    case 89: SQLsetText(ctx, value); break;
    case 90: SQLcolumnDefinitions(ctx, value); break;
    case 91:
    case 100: SQLwhereText(ctx, value); break;
    default: value.setEmptyChar(0); break;
    }
    return 0;
}

namespace {

// The names of text 3352, "$"-separated.
std::vector<std::string> listedFunctionNames()
{
    std::vector<std::string> names;
    std::string all = loadText(SQLtextListedFunctions);
    size_t start = 0;
    for (size_t end; (end = all.find('$', start)) != std::string::npos; start = end + 1)
        if (end > start)
            names.push_back(all.substr(start, end - start));
    return names;
}

// A keyword call's argument that can only name columns: names, separators, blanks, "-", the
// option slashes and quoted words. Brackets, parentheses, "$" and operators would let the text
// run a calculation of its own.
bool plainNameList(const std::string& s)
{
    bool quoted = false;
    for (unsigned char c : s) {
        if (c == '\'' || c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted ? CHRSETinCharClass(c) || c == ' ' : CHRSETinCharClass(c) || (c && std::strchr(".,;- \t/", c)))
            continue;
        return false;
    }
    return !quoted;
}

// Evaluates one call and answers its text: the functions write plain text here, not into a
// statement or session that happens to be open.
int evaluateCall(const RECREF& ctx, const std::string& call, std::string& out)
{
    SQLthreadState& state = SQLthreadStateOf();
    CALCsqlBuilder* builder = state.builder;
    SQLsession* session = state.requestSession;
    state.builder = nullptr;
    state.requestSession = nullptr;
    handle h;
    tokbuf tokens{&h, 0};
    int32_t end = int32_t(call.size()), es = 0, ee = 0;
    int error = TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(call.data()), 0, end, nullptr, es, ee, tokens);
    fldval result;
    if (!error) {
        CALCparam param{&ctx, 1, tokens.data(), tokens.length()};
        error = CALCevaluate(DMcurrentTrans(), param, CALCasProduced, 0, result);
    }
    state.builder = builder;
    state.requestSession = session;
    if (!error)
        CALCvalueText(result, out);
    return error;
}

}  // namespace

int SQLexpandKeywords(const RECREF& ctx, std::string& sqlText)
{
    // Worked on a copy: a refused call leaves the text as it was.
    std::string text = sqlText;
    for (const std::string& name : listedFunctionNames()) {
        std::string forms[2] = {name, upper(name)};
        bool stopped = false;
        for (int f = 0; f < (forms[0] == forms[1] ? 1 : 2) && !stopped; ++f) {
            const std::string& form = forms[f];
            size_t at = 0;
            while ((at = text.find(form, at)) != std::string::npos) {
                if (at > 0 && text[at - 1] == '<') {
                    text.replace(at, form.size(), forms[1 - f]);
                    stopped = true;
                    break;
                }
                // A name inside a longer one (a column "sqlsettings") or not followed by "(" (a
                // column of that very name) is not a call.
                size_t open = at + form.size();
                bool inWord = at > 0 && CHRSETinCharClass(static_cast<unsigned char>(text[at - 1]));
                if (inWord || open >= text.size() || text[open] != '(') {
                    at = open;
                    continue;
                }
                size_t close = text.find(')', open);
                if (close == std::string::npos)
                    return SQLerrParenthesis;
                if (!plainNameList(text.substr(open + 1, close - open - 1)))
                    return SQLerrNotPlainNames;
                std::string expanded;
                if (int error = evaluateCall(ctx, text.substr(at, close + 1 - at), expanded))
                    return error;
                text.replace(at, close + 1 - at, expanded);
                at += expanded.size();
            }
        }
    }
    sqlText = std::move(text);
    return 0;
}

void SQLexpandBrackets(const RECREF& ctx, const std::string& in, std::string& out)
{
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] != '[') {
            out += in[i++];
            continue;
        }
        size_t close = in.find(']', i + 1);
        std::string calculation = in.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
        i = close == std::string::npos ? in.size() : close + 1;
        handle h;
        tokbuf tokens{&h, 0};
        int32_t end = int32_t(calculation.size()), es = 0, ee = 0;
        if (TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(calculation.data()), 0, end, nullptr, es, ee, tokens))
            continue;
        fldval result;
        CALCparam param{&ctx, 1, tokens.data(), tokens.length()};
        if (CALCevaluate(DMcurrentTrans(), param, CALCasProduced, 0, result))
            continue;
        // The value is data: whatever brackets it holds stay as they are.
        std::string text;
        CALCvalueText(result, text);
        out += text;
    }
}

// ---- information ------------------------------------------------------------------------------------

namespace {

void copyName(char* out, const strxxx& name)
{
    str255 os(name);
    os.convertCharset(STRtagOs);
    size_t n = size_t(os.length()) < 255 ? size_t(os.length()) : 255;
    std::memcpy(out, os.chars(), n);
    out[n] = 0;
}

void setOsText(fldval& out, const char* text, size_t length)
{
    out.setCharData(STRtagOs, text, int32_t(length), 0);
}

}  // namespace

int SQLfillStatusRecord(DAMstatusRecord& record, bool ask)
{
    SQLsessionGlobals& g = SQLglobals();
    if (!g.SQLcurrentSession)
        return 0;
    SQLmakeCurrent(g.SQLcurrentSession, true);
    SQLsession* s = g.SQLactiveSession;
    SQLconnection* c = g.SQLactiveConnection;
    if (c && c->open && ask)
        SQLsendDamMessage(c, eDAMmsgGetError, &record);
    if (s) {
        copyName(record.sessionName, s->name);
        SQLsession* last = s;
        for (SQLsession* x = g.SQLcurrentSession; x; x = x->next)
            if (x->connection && x->connection == s->connection)
                last = x;
        copyName(record.lastSessionName, last->name);
        record.rows = s->rowCount;
        if (s->sessionListRequest)
            record.state = 3;
        else if (s->cursorListRequest)
            record.state = 1;
    }
    SQLmakeCurrent(nullptr, false);
    return 0;
}

void SQLsetStatementFailed()
{
    str255 text;
    RESloadString(SQLerrStatementFailed, text);
    auto record = std::unique_ptr<DAMstatusRecord>(new (std::nothrow) DAMstatusRecord());
    if (record) {
        SQLfillStatusRecord(*record, true);
        const size_t n = strnlen(record->errorText, DAM_ERROR_TEXT_SIZE);
        if (n) {
            str255 reason(int(std::min<size_t>(n, 255)), record->errorText, STRtagOs);
            reason.convertCharset(text.tag());
            text.concat(": ", 2, text.tag());
            text.concat(reason);
        }
    }
    RTsetErrCode(SQLerrStatementFailed, &text);
}

int SQLsysInfo(int number, fldval& out)
{
    auto record = std::unique_ptr<DAMstatusRecord>(new (std::nothrow) DAMstatusRecord());
    out.setEmptyChar(0);
    if (!record)
        return 0;
    SQLfillStatusRecord(*record, number != 136 && number != 137 && number != 139);
    switch (number) {
    case 130: setOsText(out, record->moduleText, strnlen(record->moduleText, DAM_MODULE_TEXT_SIZE)); break;
    case 131: out.setLong(record->nativeError); break;
    case 132: setOsText(out, record->errorText, strnlen(record->errorText, DAM_ERROR_TEXT_SIZE)); break;
    case 133: out.setLong(record->state); break;
    case 134: out.setLong(record->secondCount); break;
    case 135: out.setLong(record->rows); break;
    case 136: setOsText(out, record->sessionName, strnlen(record->sessionName, 256)); break;
    case 137: setOsText(out, record->lastSessionName, strnlen(record->lastSessionName, 256)); break;
    case 138: out.setLong(record->moduleFlag); break;
    case 139: out.setLong(SQLthreadStateOf().accessValue); break;
    default: break;
    }
    return 0;
}

int SQLcalcSysInfo(int number, const RECREF&, fldval& out) { return SQLsysInfo(number, out); }

void SQLmoduleInfo(const RECREF& ctx, fldval& value)
{
    (void)ctx;
    SQLsessionGlobals& g = SQLglobals();
    SQLmakeCurrent(g.SQLcurrentSession, true);
    std::string argument;
    CALCvalueText(value, argument);
    std::string key = upper(argument);
    int selector = 0;
    for (int id = textFirstSelector;; ++id) {
        std::string word = loadText(id);
        if (word.empty())
            break;
        if (key.find(upper(word)) != std::string::npos) {
            selector = id - textFirstSelector + 1;
            break;
        }
    }
    SQLconnection* c = g.SQLactiveConnection;
    if (!c) {
        value.setEmptyChar(0);
        str255 text;
        RESloadString(textNoConnection, text);
        RTsetErrCode(SQLerrStatementFailed, &text);
    } else if (selector >= 1 && selector <= 4) {
        DAMmodule* m = c->module;
        if (!m)
            value.setEmptyChar(0);
        else if (selector == 1)
            value.setChar(m->folder, 0);
        else if (selector == 3)
            value.setChar(m->fileName, 0);
        else
            value.setChar(m->name, 0);
    } else if (selector == 0) {
        str255 os(int(argument.size() > 255 ? 255 : argument.size()), argument.data(), STRtagInternal);
        os.convertCharset(STRtagOs);
        std::string keyword(reinterpret_cast<const char*>(os.chars()), size_t(os.length()));
        auto record = std::make_unique<DAMinfoRowRecord>();
        int32_t length = int32_t(keyword.size());
        record->length = &length;
        record->keyword = keyword.c_str();
        record->answer[0] = 0;
        if (SQLsendDamMessage(c, eDAMmsgGetInfoRow, record.get()) == 0) {
            int32_t n = length < 0 ? 0 : length > DAM_INFO_ANSWER_SIZE ? DAM_INFO_ANSWER_SIZE : length;
            setOsText(value, record->answer, size_t(n));
        } else {
            value.setEmptyChar(0);
            str255 text;
            RESloadString(textNoAnswer, text);
            RTsetErrCode(SQLerrStatementFailed, &text);
        }
    }
    SQLmakeCurrent(nullptr, false);
}
