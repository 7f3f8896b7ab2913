// Path text into item chains: see pathparser.h.
#include "notation/pathparser.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <string>

#include "calc/paramlists.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/texts.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/stepitems.h"
#include "notation/variableitem.h"
#include "values/fldval.h"

topitem::topitem(uint32_t* serialOut) : notationitem(NOTkindRoot, nullptr, 60, NOTrootChildList(), serialOut) {}

notationitem* topitem::duplicate(uint32_t* serialOut)
{
    auto* d = new topitem(serialOut);
    giveFlagsTo(*d);
    return d;
}

notationitem* NOTnewTopItem()
{
    const NOTservices& s = NOTserviceTable();
    if (s.newRoot)
        if (notationitem* root = s.newRoot())
            return root;
    return new topitem;
}

namespace {

std::atomic<bool> extendedSearch{false};

bool nameOfIdIs(int id, const strxxx& name)
{
    str255 own;
    NOTgetItemName(id, own);
    return own.length() > 0 && own.compare(name, true) == 0;
}

// Ids whose members a name is also looked for in.
bool isSearchGroup(int id)
{
    switch (id) {
    case NOTidRoot:
    case NOTidCurrentLibrary:
    case NOTidLibs:
    case NOTidDataFiles:
    case NOTidHashVars:
    case NOTidHashGroup:
    case NOTidCTask:
    case NOTidParams:
    case NOTidFileClasses:
    case NOTidInstVars:
    case NOTidFileCols:
    case NOTidClassVars:
    case NOTidComponents:
    case NOTidLocalVars: return true;
    case NOTidWindowClasses:
    case NOTidReportClasses:
    case NOTidMenuClasses:
    case NOTidSearchClasses:
    case NOTidTaskClasses:
    case NOTidCodeClasses:
    case NOTidToolbarClasses:
    case NOTidSchemaClasses:
    case NOTidQueryClasses:
    case NOTidObjectClasses:
    case NOTidTableClasses:
    case 153:
    case NOTidRemoteTaskClasses:
    case NOTidRemoteFormClasses: return extendedSearch.load();
    default: return false;
    }
}

// The variable groups a variable item searches, in this order.
uint16_t variableSearchList[] = {0, 108, 146, 156, 149, 491, 0};

uint16_t* searchListOf(notationitem* item)
{
    if (item->kind() == NOTkindRoot)
        return NOTrootChildList();
    if (item->kind() == NOTkindVariable)
        return variableSearchList;
    return item->children();
}

// A member-name item (an object's own member) under parent, from the instance layer; null
// without it.
notationitem* memberNameChild(notationitem* parent, const fldval& name)
{
    const NOTservices& s = NOTserviceTable();
    notationitem* item = s.newMemberNameItem ? s.newMemberNameItem(name) : nullptr;
    if (item)
        item->setParent(parent, false);
    return item;
}

// Whether the name is one by which the calculations know a file class column; ref names it then.
bool namesFileColumn(const RECREF& ctx, const unsigned char* text, int32_t length, FVALREF& ref)
{
    const CALCresolver& resolver = CALCresolverOps();
    if (!resolver.resolveName || !text || length <= 0 || length > 255 || text[0] == '$')
        return false;
    str255 name;
    name.set(text, length, STRtagInternal);
    return resolver.resolveName(ctx, name, ref, false, false) && REFisFileClassKind(ref.getKind());
}

}  // namespace

notationitem* NOTfileColumnItem(const RECREF& ctx, const unsigned char* text, int32_t length)
{
    FVALREF ref;
    if (!namesFileColumn(ctx, text, length, ref))
        return nullptr;
    bool owned = false;
    notationitem* item = ref.getOrMakeItem(owned);
    return item && !owned ? item->clone() : item;
}

bool NOTsetExtendedSearch(bool on) { return extendedSearch.exchange(on); }

notationitem* NOTaskMember(notationitem* item, const RECREF& ctx, int id, fldval& parameter)
{
    fldvalbuf answer;
    fldval* one[1] = {&parameter};
    item->invoke(id, 0, 0, ctx, 127, 255, one, -1, answer, false);
    notationitem* member = answer.type() == fftItemRef ? answer.getItemRef(false, true) : nullptr;
    if (!member || !NOTisItem(member) || member->isEmptyPlain())
        return nullptr;
    notationitem* copy = member->clone();
    if (!copy)
        ERRoutOfMemory("NOTPATH", __LINE__);
    return copy;
}

bool NOTisTopName(const strxxx& name) { return nameOfIdIs(60, name); }

bool NOTvalueIsTopName(const fldval& name)
{
    fldvalbuf copy;
    copy.assign(name);
    if (copy.type() != fftChar)
        return false;
    const unsigned char* text = nullptr;
    int32_t length = 0;
    int encoding = 0;
    copy.getCharPtr(text, length, encoding);
    if (length > 255)
        return false;
    str255 own;
    copy.getChar(own);
    own.convertCharset(STRtagInternal);
    return NOTisTopName(own);
}

int NOTrootIdOfName(const strxxx& name)
{
    if (nameOfIdIs(13, name))
        return 13;
    if (nameOfIdIs(57, name))
        return 57;
    return 0;
}

notationitem* NOTfindChildByName(notationitem*& current, const RECREF& ctx, const fldval& name, bool quoted,
                                 bool searchGroups)
{
    fldvalbuf copy;
    copy.assign(name);
    const unsigned char* text = nullptr;
    int32_t length = 0;
    int encoding = 0;
    if (copy.type() == fftChar)
        copy.getCharPtr(text, length, encoding);
    if (!current || length == 0)
        return nullptr;
    bool dollar = !quoted && text[0] == '$';
    if (dollar) {
        int id = NOTfindNameId(STRtagInternal, text, length);
        // A component's own members, where the name is no name of the system's.
        if (const auto& member = NOTserviceTable().componentMemberId; !id && member)
            if (int memberId = member(current, copy))
                return current->makeChild(ctx, int16_t(memberId));
        if (current->acceptsAnyChild()) {
            if (id && NOTchildPosition(NOTfullChildList(), id))
                return current->makeChild(ctx, int16_t(id));
            if (!NOTisBelowId26(current))
                return memberNameChild(current, name);
        } else if (id && NOTchildPosition(current->children(), id)) {
            return current->makeChild(ctx, int16_t(id));
        }
    }
    if (searchGroups) {
        uint16_t* list = searchListOf(current);
        int count = NOTchildCount(list);
        for (int i = 1; i <= count; ++i) {
            int id = NOTchildAt(list, i);
            if (!isSearchGroup(id))
                continue;
            notationitem* group = current->makeChild(ctx, int16_t(id));
            if (!group)
                continue;
            group->setImplicit(true);
            notationitem* under = group;
            notationitem* hit = NOTfindChildByName(under, ctx, name, quoted, false);
            if (hit) {
                // A member-by-name answer replaced the chain, the group and current with it.
                if (!under)
                    current = nullptr;
                return hit;
            }
            group->setParent(nullptr, false);
            delete group;
        }
    }
    if (dollar)
        return nullptr;
    fldvalbuf parameter;
    parameter.assign(name);
    notationitem* answer = NOTaskMember(current, ctx, 40, parameter);
    if (answer) {
        delete current;
        current = nullptr;
    }
    return answer;
}

// ---- evaluation ------------------------------------------------------------------------------------

namespace {

struct textSpan {
    int32_t start = 0;
    int32_t end = 0;
};

class evaluation {
public:
    evaluation(notationitem* start, const RECREF& ctx, const uint8_t* text, int32_t end, const strxxx* terminators,
               bool requireDollar)
        : ctx_(ctx), s_(text), end_(end), terminators_(terminators), requireDollar_(requireDollar), start_(start),
          current_(start)
    {
        dots_ = terminators && std::memchr(terminators->chars(), 31, size_t(terminators->length())) != nullptr;
        quote_ = NOTnameQuote();
        separator_ = NOTseparatorChar();
    }

    int run(int32_t begin, int32_t& stop, textSpan& error, notationitem*& result);

private:
    const RECREF& ctx_;
    const uint8_t* s_;
    int32_t end_;
    const strxxx* terminators_;
    bool requireDollar_;
    bool dots_ = false;
    std::string quote_;
    uint8_t separator_ = '.';
    notationitem* start_;
    notationitem* current_;
    bool allValid_ = true;
    textSpan unresolved_{-1, -1};
    bool columnOfList_ = false;  // the unresolved name follows a list, row or object variable
    int error_ = 0;
    textSpan errorSpan_;
    int32_t begin_ = 0;

    // The component being scanned.
    std::string name_;
    int32_t pos_ = 0;
    int32_t runStart_ = 0;
    int32_t componentStart_ = 0;
    bool spacePending_ = false;
    bool quoted_ = false;
    bool numeric_ = false;
    bool indirect_ = false;
    bool params_ = false;
    bool endReached_ = false;

    bool fail(int error, int32_t start, int32_t end)
    {
        error_ = error;
        errorSpan_ = {start, end};
        return false;
    }
    void startComponent(int32_t at);
    void copyRun(int32_t to, bool dropLeadingSpaces = false);
    int quoteAt(int32_t p, bool& is31) const;
    bool endsText(int32_t p) const;
    bool scanComponent();
    bool embeddedCalculation();
    bool resolveComponent();
    bool resolveName(const fldval& name);
    bool columnWithItsFile();
    bool parameterLists();
    void countLimits(int& least, int& most);
    bool namesMethod(int id) const;
    void add(notationitem* item);
    void replaceChain(notationitem* item);
    bool isNotation() const;
};

void evaluation::startComponent(int32_t at)
{
    name_.clear();
    pos_ = runStart_ = componentStart_ = at;
    spacePending_ = quoted_ = numeric_ = indirect_ = params_ = false;
}

void evaluation::copyRun(int32_t to, bool dropLeadingSpaces)
{
    int32_t from = runStart_;
    if (dropLeadingSpaces && name_.empty())
        while (from < to && s_[from] == ' ')
            ++from;
    if (to > from)
        name_.append(reinterpret_cast<const char*>(s_ + from), size_t(to - from));
    runStart_ = to;
}

int evaluation::quoteAt(int32_t p, bool& is31) const
{
    int32_t n = int32_t(quote_.size());
    is31 = false;
    if (n == 0 || p + n > end_ || std::memcmp(s_ + p, quote_.data(), size_t(n)) != 0)
        return 0;
    is31 = p + n < end_ && s_[p + n] == 31;
    return n;
}

// A terminator, or two full stops when the terminators ask for them.
bool evaluation::endsText(int32_t p) const
{
    if (p >= end_)
        return true;
    uint8_t c = s_[p];
    if (terminators_ && std::memchr(terminators_->chars(), c, size_t(terminators_->length())))
        return true;
    return dots_ && c == '.' && p + 1 < end_ && s_[p + 1] == '.';
}

// Scans one component from pos_; pos_ ends at what ended it (the separator, "(", a terminator or
// the end). False on error.
bool evaluation::scanComponent()
{
    bool inQuote = false, openedBy31 = false;
    while (pos_ < end_) {
        uint8_t c = s_[pos_];
        bool is31 = false;
        int quote = quoteAt(pos_, is31);
        if (inQuote) {
            if (quote && (is31 || !openedBy31)) {
                copyRun(pos_);
                pos_ += quote + (is31 ? 1 : 0);
                runStart_ = pos_;
                inQuote = false;
                continue;
            }
            ++pos_;
            continue;
        }
        if (!quote && endsText(pos_)) {
            if (!spacePending_)
                copyRun(pos_);
            endReached_ = true;
            return true;
        }
        if (!quote && c == separator_) {
            if (!spacePending_)
                copyRun(pos_);
            return true;
        }
        if (c == '[') {
            if (!indirect_) {
                // Scanned again from its start: the brackets hold calculations.
                int32_t from = componentStart_;
                startComponent(from);
                indirect_ = true;
                continue;
            }
            if (!embeddedCalculation())
                return false;
            continue;
        }
        if (c == '(') {
            if (!spacePending_)
                copyRun(pos_);
            params_ = true;
            return true;
        }
        if (quote) {
            if (indirect_) {
                pos_ += quote;
                spacePending_ = false;
                continue;
            }
            copyRun(pos_);
            inQuote = true;
            openedBy31 = is31;
            quoted_ = true;
            pos_ += quote + (is31 ? 1 : 0);
            runStart_ = pos_;
            spacePending_ = false;
            continue;
        }
        if (c == ' ') {
            if (!spacePending_) {
                copyRun(pos_);
                spacePending_ = true;
            }
            ++pos_;
            continue;
        }
        // A computed name keeps its calculations behind the byte 1: the same byte in its text
        // would read back as the start of a calculation, so such a name cannot be stored.
        if (c == 1 && indirect_)
            return fail(CALCerrBadName, pos_, pos_ + 1);
        if (c >= '0' && c <= '9' && runStart_ == pos_ && name_.empty())
            numeric_ = true;
        spacePending_ = false;
        ++pos_;
    }
    if (inQuote)
        return fail(NOTerrQuoteNotClosed, componentStart_, end_);
    if (!spacePending_)
        copyRun(end_);
    endReached_ = true;
    return true;
}

// At "[" in a computed name: the calculation up to "]" joins the name as byte 1, the name quote
// when it began with one, its tokens and "]".
bool evaluation::embeddedCalculation()
{
    copyRun(pos_, true);
    name_.push_back('\x01');
    ++pos_;
    bool is31 = false;
    if (int quote = quoteAt(pos_, is31)) {
        name_.append(quote_);
        pos_ += quote;
    }
    handle block;
    if (!block.setSize(200))
        ERRoutOfMemory("NOTPATH", __LINE__);
    block.setLength(0);
    tokbuf tokens{&block, 0};
    str15 close;
    close.set("]", STRtagInternal);
    int32_t stop = end_, errorStart = pos_, errorEnd = pos_;
    if (int e = TOKtokenize(ctx_, s_, pos_, stop, &close, errorStart, errorEnd, tokens))
        return fail(e, errorStart, errorEnd);
    if (stop >= end_ || s_[stop] != ']')
        return fail(NOTerrBracketNotClosed, stop, stop);
    name_.append(reinterpret_cast<const char*>(tokens.data()), size_t(tokens.length()));
    name_.push_back(']');
    pos_ = runStart_ = stop + 1;
    spacePending_ = false;
    return true;
}

void evaluation::add(notationitem* item)
{
    if (current_ && item->parent() != current_)
        item->setParent(current_, false);
    current_ = item;
    allValid_ = allValid_ && item->isValid(false);
}

// An answer that stands for the whole chain so far.
void evaluation::replaceChain(notationitem* item)
{
    if (current_ && NOTisItem(current_))
        delete current_;
    current_ = item;
    allValid_ = item->isValid(false);
}

// Whether a reference names a list or row variable.
bool namesListVariable(const FVALREF& ref)
{
    const CALCresolver& resolver = CALCresolverOps();
    int32_t type = 0, length = 0;
    int subtype = 0;
    return resolver.getRefType && resolver.getRefType(ref, type, subtype, length) && type == fftList;
}

// Whether a reference names an object or object reference variable.
bool namesObjectVariable(const FVALREF& ref)
{
    const CALCresolver& resolver = CALCresolverOps();
    int32_t type = 0, length = 0;
    int subtype = 0;
    return resolver.getRefType && resolver.getRefType(ref, type, subtype, length) &&
           (type == fftObject || type == fftObjRef);
}

// Whether a step names a list or row variable: the item it was resolved to, or, for a first step
// that waits for the run, its name. A name after such a step is one of the list's columns, which
// only the list that the variable holds when the path runs knows. A first step that waits for the
// run (a task variable while a library is built) may name an object variable too: the names after
// it are the object's, which only the object it holds when the path runs knows.
bool holdsList(notationitem* item, const RECREF& ctx, const std::string& name)
{
    FVALREF ref;
    if (dynamic_cast<variableitem*>(item)) {
        NOTvarItemToRef(item, ref, false);
        return namesListVariable(ref);
    }
    const CALCresolver& resolver = CALCresolverOps();
    if (!item || item->kind() != NOTkindRoot || name.empty() || name.size() > 255 || !resolver.resolveName)
        return false;
    str255 text;
    text.set(name.data(), int(name.size()), STRtagInternal);
    return resolver.resolveName(ctx, text, ref, false, false) && (namesListVariable(ref) || namesObjectVariable(ref));
}

bool readsAsNumber(const std::string& text, int32_t& out)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    int64_t n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        n = n * 10 + (text[i] - '0');
        if (n > int64_t(INT32_MAX) + 1)
            return false;
    }
    n = negative ? -n : n;
    if (n > INT32_MAX || n < INT32_MIN)
        return false;
    out = int32_t(n);
    return true;
}

bool evaluation::resolveComponent()
{
    if (params_ && name_.empty() && current_)
        return true;
    if (name_.empty() && !quoted_ && !indirect_)
        return fail(CALCerrNotNotation, componentStart_, pos_);
    fldvalbuf name;
    name.setCharData(STRtagInternal, name_.data(), int32_t(name_.size()), 0);
    if (indirect_) {
        add(new indirectitem(name));
        return true;
    }
    int32_t number = 0;
    if (numeric_ && readsAsNumber(name_, number)) {
        if (!current_) {
            pos_ = end_;
            return fail(CALCerrNotNotation, begin_, end_);
        }
        if (allValid_) {
            fldvalbuf parameter;
            parameter.setLong(number);
            if (notationitem* member = NOTaskMember(current_, ctx_, 41, parameter)) {
                replaceChain(member);
                return true;
            }
        }
        add(new numberitem(number));
        return true;
    }
    return resolveName(name);
}

// A "$" name after a method group that is none of the group's own names is a method's name,
// looked up when the path runs: the class's methods may not be there yet (a library being built
// compiles one class after another).
bool evaluation::namesMethod(int id) const
{
    return current_ && current_->kind() == NOTkindPlain && current_->id() == NOTidMethods &&
           !(id && NOTchildPosition(current_->children(), id));
}

bool evaluation::resolveName(const fldval& name)
{
    bool dollar = !quoted_ && !name_.empty() && name_[0] == '$';
    if (!allValid_) {
        // Waits for run time: only recorded.
        if (dollar) {
            int id = NOTfindNameId(STRtagInternal, reinterpret_cast<const unsigned char*>(name_.data()),
                                   int32_t(name_.size()));
            if (namesMethod(id)) {
                add(new nameitem(name));
                return true;
            }
            if (id && NOTchildPosition(NOTfullChildList(), id)) {
                add(NOTnewPlainItem(int16_t(id)));
                return true;
            }
            if (notationitem* member = memberNameChild(current_, name)) {
                add(member);
                return true;
            }
            return fail(NOTerrNotChild, componentStart_, pos_);
        }
        add(new nameitem(name));
        return true;
    }
    if (!current_) {
        str255 text;
        text.set(name_.data(), int(std::min<size_t>(name_.size(), 255)), STRtagInternal);
        bool fits = name_.size() <= 255;
        if (int root = fits && !quoted_ ? NOTrootIdOfName(text) : 0) {
            add(NOTnewPlainItem(int16_t(root)));
            return true;
        }
        if (requireDollar_ && endReached_ && !dollar)
            return fail(CALCerrNotNotation, componentStart_, pos_);
        if (fits && !quoted_ && !dollar && !endReached_ && !params_ && columnWithItsFile())
            return true;
        notationitem* top = NOTnewTopItem();
        if (fits && !quoted_ && NOTisTopName(text)) {
            add(top);
            return true;
        }
        top->setImplicit(true);
        current_ = top;
    } else if (current_->kind() == NOTkindRoot && !quoted_ && name_.size() <= 255) {
        // The root named again below the root: the path still starts there.
        str255 text;
        text.set(name_.data(), int(name_.size()), STRtagInternal);
        if (NOTisTopName(text))
            return true;
    }
    notationitem* found = NOTfindChildByName(current_, ctx_, name, quoted_, true);
    if (found) {
        // found hangs below the chain, or its own chain replaced it.
        current_ = found;
        allValid_ = found->isValid(false);
        return true;
    }
    if (!dollar) {
        if (unresolved_.start < 0) {
            unresolved_ = {componentStart_, pos_};
            columnOfList_ = holdsList(current_, ctx_, name_);
        }
        add(new nameitem(name));
        return true;
    }
    if (namesMethod(NOTfindNameId(STRtagInternal, reinterpret_cast<const unsigned char*>(name_.data()),
                                  int32_t(name_.size())))) {
        add(new nameitem(name));
        return true;
    }
    // A name after a group, class, library or window property written inline ($class.$lib.$fields)
    // is a name of the item the property gives, which only the run knows: it is recorded.
    const int id = NOTfindNameId(STRtagInternal, reinterpret_cast<const unsigned char*>(name_.data()),
                                 int32_t(name_.size()));
    if (id && current_->kind() == NOTkindPlain && NOTasksReferredItem(current_->id(), id)) {
        add(NOTnewPlainItem(int16_t(id)));
        allValid_ = false;
        return true;
    }
    return fail(NOTerrNotChild, componentStart_, pos_);
}

// A first component and a plain name after it that together name a file class column
// (Stock.Qty): they are one name step, and scanning goes on after the column's name.
bool evaluation::columnWithItsFile()
{
    auto plain = [](uint8_t c) { return std::isalnum(c) || c == '_'; };
    int32_t to = pos_ + 1;
    while (to < end_ && plain(s_[to]))
        ++to;
    if (to == pos_ + 1 || !(endsText(to) || s_[to] == separator_ || s_[to] == '('))
        return false;
    std::string joined = name_;
    joined.append(reinterpret_cast<const char*>(s_ + pos_), size_t(to - pos_));
    FVALREF ref;
    if (!namesFileColumn(ctx_, reinterpret_cast<const unsigned char*>(joined.data()), int32_t(joined.size()), ref))
        return false;
    // Kept as the name: the column's item reaches it through its library, which has no name yet
    // while the library is being built.
    fldvalbuf name;
    name.setCharData(STRtagInternal, joined.data(), int32_t(joined.size()), 0);
    add(new nameitem(name));
    allValid_ = false;
    pos_ = to;
    endReached_ = endsText(to);
    params_ = !endReached_ && s_[to] == '(';
    return true;
}

void evaluation::countLimits(int& least, int& most)
{
    least = 0;
    most = 999;
    if (!current_ || !current_->isValid(false))
        return;
    notationitem* parent = current_->parent();
    if (parent && (!parent->isValid(false) || parent->acceptsAnyChild()))
        return;
    fldvalbuf answer;
    current_->invoke(7, 0, 0, ctx_, 127, 255, nullptr, NOTnoParams, answer, false);
    least = answer.getLong();
    current_->invoke(8, 0, 0, ctx_, 127, 255, nullptr, NOTnoParams, answer, false);
    most = answer.getLong();
}

void setCountText(int least, int most)
{
    str255 text;
    str15 a, b;
    stri(least, a);
    stri(most, b);
    int number = least == 0 && most == 0 ? 827 : least == most ? 828 : 829;
    RESloadStringConv(number, text, STRtagInternal);
    text.markersToNul();
    text.insertstrNul(a);
    if (number == 829)
        text.insertstrNul(b);
    ERRsetComposed(text, number);
}

// From "(" at pos_: one parameter list, and any that follow it for the result.
bool evaluation::parameterLists()
{
    while (true) {
        int least = 0, most = 999;
        countLimits(least, most);
        handle block;
        if (!block.setSize(200))
            ERRoutOfMemory("NOTPATH", __LINE__);
        block.setLength(0);
        tokbuf tokens{&block, 0};
        str15 close;
        close.set(")", STRtagInternal);
        int32_t listStart = pos_ + 1, stop = end_, errorStart = listStart, errorEnd = listStart;
        if (int e = TOKtokenizeParams(ctx_, 9, s_, listStart, stop, &close, errorStart, errorEnd, tokens))
            return fail(e, errorStart, errorEnd);
        int count = tokens.length() > 0 ? tokens.data()[0] : 0;
        if (count < least || (most < 999 && count > most)) {
            setCountText(least, most);
            return fail(NOTerrWrongParamCount, listStart, stop);
        }
        if (stop >= end_ || s_[stop] != ')')
            return fail(NOTerrListNotClosed, stop, stop);
        fldvalbuf list;
        list.setCharData(STRtagInternal, tokens.data(), tokens.length(), 0);
        add(new paramsitem(list));
        pos_ = stop + 1;
        while (pos_ < end_ && s_[pos_] == ' ')
            ++pos_;
        if (endsText(pos_)) {
            endReached_ = true;
            return true;
        }
        if (s_[pos_] == separator_)
            return true;
        if (s_[pos_] != '(')
            return fail(NOTerrAfterList, stop + 1, pos_ + 1);
    }
}

// Whether a chain with an unresolved name still is a path: a named step the text wrote itself,
// or at least three steps that hold names.
bool evaluation::isNotation() const
{
    int unnamed = 0;
    for (notationitem* it = current_; it; it = it->parent()) {
        if (it->implicit())
            continue;
        if (it->id() != 0)
            return true;
        ++unnamed;
    }
    return unnamed >= 3;
}

int evaluation::run(int32_t begin, int32_t& stop, textSpan& error, notationitem*& result)
{
    begin_ = begin;
    startComponent(begin);
    bool ok = true;
    while (ok) {
        ok = scanComponent() && resolveComponent();
        if (ok && params_)
            ok = parameterLists();
        if (!ok || endReached_)
            break;
        startComponent(pos_ + 1);
    }
    stop = pos_ < end_ ? pos_ : end_;
    if (!current_)
        fail(CALCerrNotNotation, begin, stop);
    else if (!error_ && unresolved_.start >= 0 && !columnOfList_ && !isNotation())
        fail(CALCerrNotNotation, unresolved_.start, unresolved_.end);
    if (error_) {
        if (current_ && current_ != start_ && NOTisItem(current_))
            notationitem::deleteChainUpTo(start_, current_);
        result = nullptr;
        error = errorSpan_;
        return error_;
    }
    result = current_;
    return 0;
}

}  // namespace

namespace {

// Calculations in brackets and parameter lists evaluate the paths inside them: nesting is limited
// so that no text can exhaust the stack.
constexpr int maxNesting = 32;
thread_local int nesting = 0;

struct nestingGuard {
    nestingGuard() { ++nesting; }
    ~nestingGuard() { --nesting; }
};

}  // namespace

int NOTevaluateText(notationitem* start, notationitem*& result, const RECREF& ctx, int charset, const uint8_t* text,
                    int32_t startPos, int32_t& stop, const strxxx* terminators, int32_t& errorStart, int32_t& errorEnd,
                    bool requireDollar)
{
    nestingGuard guard;
    if (nesting > maxNesting) {
        result = nullptr;
        errorStart = startPos;
        errorEnd = stop;
        return NOTerrTooDeep;
    }
    result = start;
    textSpan span;
    if (!text || startPos < 0 || stop < startPos)
        stop = startPos;
    if (charset == STRtagInternal || !text || stop == startPos) {
        evaluation e(start, ctx, text, stop, terminators, requireDollar);
        int error = e.run(startPos, stop, span, result);
        if (error) {
            errorStart = span.start;
            errorEnd = span.end;
        }
        return error;
    }
    // Other sets are converted first; positions come back relative to the caller's text.
    handle converted;
    tokbuf internal{&converted, 0};
    internal.appendText(charset, text + startPos, stop - startPos);
    int32_t innerStop = internal.length();
    evaluation e(start, ctx, internal.data(), innerStop, terminators, requireDollar);
    int error = e.run(0, innerStop, span, result);
    stop = startPos + innerStop;
    if (error) {
        errorStart = span.start ? span.start + startPos : 0;
        errorEnd = span.end ? span.end + startPos : 0;
    }
    return error;
}
