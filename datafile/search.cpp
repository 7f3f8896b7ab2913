// The search condition: see search.h.
#include "datafile/search.h"

#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "core/memory.h"
#include "datafile/cursors.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/holders.h"
#include "datafile/records.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Builds a condition as a tree inside one growable block and decides it for the current records.
// Building codes enter through add, which sends them to the steps for start, connectors,
// parentheses and leaves; the header's current offset tells each step where the tree is being
// extended. The end step checks the open branch and pushes NOT down to the leaves, so it has to
// come before evaluation. evaluate then decides leaves in the order they were made, and settleLeaf
// carries each outcome upwards until the root is known. Links between nodes are offsets, because
// making a node can move the block.
constexpr int32_t headerSize = dmsearch::headerSize;
constexpr int32_t nodeSize = dmsearch::nodeSize;

bool isOperator(int code) { return code == DMSRCHand || code == DMSRCHor || code == DMSRCHundecided; }

// The text of a value, for LIKE, contains and begins-with.
void textOf(fldval& v, const unsigned char*& data, int32_t& length)
{
    int encoding = 0;
    v.getCharPtr(data, length, encoding);
}

// Compares single bytes, so a character stored as several bytes is compared byte by byte. The
// unsigned parameters keep the argument within the range toupper accepts.
bool sameChar(unsigned char a, unsigned char b, bool caseless)
{
    return caseless ? std::toupper(a) == std::toupper(b) : a == b;
}

// One part of a calculation, between top-level "&" and "|" tokens.
struct calcpart {
    int32_t from, to;
};

// Tells whether the token at p is a function, and which one. The caller has to keep p below n,
// since the first byte is read unchecked.
bool isFunctionToken(const uint8_t* s, int32_t p, int32_t n, int& id)
{
    uint8_t b = s[p];
    if (b == TOKfunction16) {
        // The number follows high byte first: bytes 0x01 0x2C give 300. A token cut off by the end
        // of the stream gets id 0.
        id = p + 2 < n ? (s[p + 1] << 8) | s[p + 2] : 0;
        return true;
    }
    if (b == TOKexternal) {
        id = TOKfunctionExternal;
        return true;
    }
    // Function numbers share the byte range 0x0F to 0x7A with digits, the dot and a few other
    // tokens, which have to be ruled out by hand.
    if (b < 0x0F || b > 0x7A || b == TOKsep || b == TOKneg || b == TOKquote || b == '.' || (b >= '0' && b <= '9') ||
        b == TOKembedEnd)
        return false;
    id = b;
    return true;
}

// The top-level parts of a calculation and the "&" or "|" between them; false when the stream
// holds what cannot be walked safely (an item list after a function, unbalanced parentheses).
bool splitTopLevel(const uint8_t* s, int32_t n, std::vector<calcpart>& parts, std::vector<int>& ops)
{
    parts.clear();
    ops.clear();
    int depth = 0;
    int32_t start = 0, p = 0;
    // p moves by whole tokens, so bytes inside a constant or a reference are not mistaken for
    // connectors or parentheses.
    for (; p < n && s[p] != TOKend;) {
        int32_t size = TOKtokenSize(s, p, n, false);
        if (size <= 0)
            return false;
        int id = 0;
        if (isFunctionToken(s, p, n, id)) {
            if (TOKtakesItemList(id))
                return false;
            // A function token counts as an opening parenthesis of its own; the TOKclose that ends
            // its arguments brings the depth back.
            ++depth;
        } else if (s[p] == TOKopen) {
            ++depth;
        } else if (s[p] == TOKclose) {
            if (--depth < 0)
                return false;
        } else if (depth == 0 && (s[p] == TOKand || s[p] == TOKor)) {
            // An empty part, from a connector at the very start or straight after another one,
            // makes the split fail.
            if (p == start)
                return false;
            // With a one-byte "&" at offset 9, the first part is 0 to 9 and the next starts at 10.
            // Each connector adds one part and one op, so ops ends up one shorter than parts.
            parts.push_back({start, p});
            ops.push_back(s[p] == TOKand ? DMSRCHand : DMSRCHor);
            start = p + size;
        }
        p += size;
    }
    // p equals start here when the stream is empty or ends in a connector, so there is no last
    // operand.
    if (depth != 0 || p == start)
        return false;
    parts.push_back({start, p});
    return true;
}

// A part of the form "column comparison expression" with no other comparison at its top level:
// the column (of a file class), the leaf code and where the expression starts.
bool comparisonPart(const uint8_t* s, const calcpart& part, FVALREF& column, int& code, int32_t& expression)
{
    int32_t p = part.from;
    uint8_t b = s[p];
    int32_t kind = 0;
    int16_t number = 0;
    // The long form takes seven bytes: the token, a four-byte kind and a two-byte column number,
    // both high byte first.
    if (b == TOKlongRef && p + 7 <= part.to) {
        kind = static_cast<int32_t>((uint32_t(s[p + 1]) << 24) | (uint32_t(s[p + 2]) << 16) | (uint32_t(s[p + 3]) << 8) |
                                    s[p + 4]);
        number = static_cast<int16_t>((s[p + 5] << 8) | s[p + 6]);
        p += 7;
    } else if (b >= 0x80 && p + 2 <= part.to) {
        // The short form packs the kind into the low seven bits: bytes 0x85 0x03 mean kind 5,
        // column 3.
        kind = b & 0x7F;
        number = s[p + 1];
        p += 2;
    } else {
        return false;
    }
    // Column number 0 stands for the whole file, so it cannot be the left side of a comparison.
    // The last test makes sure a token is left to read as the comparison.
    if (!REFisFileClassKind(kind) || number <= 0 || p >= part.to)
        return false;
    // Indexed by the comparison token itself, with entries for 7 to 12, so its order has to follow
    // the numbering of TOKgt to TOKle.
    static const int codes[] = {0, 0, 0, 0, 0, 0, 0, DMSRCHgreater, DMSRCHless, DMSRCHnotEqual, DMSRCHequal,
                                DMSRCHgreaterEqual, DMSRCHlessEqual};
    if (s[p] < TOKgt || s[p] > TOKle)
        return false;
    code = codes[s[p]];
    expression = p + 1;
    // Comparisons share a level and run left to right: a second one would take this one's result.
    int depth = 0;
    // "A > 1 = B" means "(A > 1) = B" and is refused, while "A > (B = C)" passes because its
    // second comparison lies below the top level.
    for (int32_t q = expression; q < part.to;) {
        int32_t size = TOKtokenSize(s, q, part.to, false);
        if (size <= 0)
            return false;
        int id = 0;
        if (isFunctionToken(s, q, part.to, id) || s[q] == TOKopen)
            ++depth;
        else if (s[q] == TOKclose)
            --depth;
        else if (depth == 0 && s[q] >= TOKgt && s[q] <= TOKle)
            return false;
        q += size;
    }
    if (expression >= part.to)
        return false;
    column = FVALREF(kind, number);
    return true;
}

void tokensValue(const uint8_t* s, int32_t from, int32_t to, fldvalbuf& out)
{
    out.setEmpty(fftBinary, 0);
    out.concatBinary(s + from, to - from);
}

}  // namespace

// Finds the binding under the column 0 reference, so references to different columns of one file
// give the same buffer. A failed binding and a missing transaction both answer null.
dmbuffer* DMgetFileClass(dmtrans* t, const FVALREF& ref)
{
    dmtrans* use = t ? t : DMcurrentTrans();
    DMholder* h = nullptr;
    dmbuffer* b = nullptr;
    if (!use || DMbinding(*use, DMfileOfRef(ref), DMaccessRead, h, b))
        return nullptr;
    return b;
}

FVALREF DMfileOfRef(const FVALREF& ref)
{
    FVALREF file(ref);
    file.setNumber(0);
    return file;
}

// The pattern has to cover the whole text, so an empty pattern matches only an empty text.
// Remembering just the last "%" is enough, because the earlier ones can keep the shortest run that
// worked.
bool DMSRCHlikeMatch(const unsigned char* text, int32_t textLength, const unsigned char* pattern,
                     int32_t patternLength, bool caseless)
{
    // Iterative match with one pending "%": the last one seen, and where the text stood then.
    int32_t t = 0, p = 0, starP = -1, starT = 0;
    while (t < textLength) {
        // "%" is tested before the plain comparison, so a percent sign in the text cannot use up
        // the wildcard as an ordinary character.
        if (p < patternLength && pattern[p] == '%') {
            starP = p++;
            starT = t;
        } else if (p < patternLength && (pattern[p] == '_' || sameChar(pattern[p], text[t], caseless))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            // Lets the "%" take one more character and retries behind it. With "%ab" on "aab", the
            // "b" fails at text position 1, matching restarts there with "a", and then succeeds.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up, so only "%" signs, which may stand for nothing, can be left over in a
    // match.
    while (p < patternLength && pattern[p] == '%')
        ++p;
    return p == patternLength;
}

// The codes form pairs that map to each other, so negating twice gives the first code back: 10
// (greater) becomes 13 (less or equal), and 13 becomes 10.
int dmsearch::negation(int code)
{
    switch (code) {
    case DMSRCHisParentOf: return DMSRCHnotParentOf;
    case DMSRCHhasParent: return DMSRCHnotHasParent;
    case DMSRCHnotParentOf: return DMSRCHisParentOf;
    case DMSRCHnotHasParent: return DMSRCHhasParent;
    case DMSRCHgreater: return DMSRCHlessEqual;
    case DMSRCHgreaterEqual: return DMSRCHless;
    case DMSRCHless: return DMSRCHgreaterEqual;
    case DMSRCHlessEqual: return DMSRCHgreater;
    case DMSRCHnotEqual: return DMSRCHequal;
    case DMSRCHequal: return DMSRCHnotEqual;
    case DMSRCHlike: return DMSRCHnotLike;
    case DMSRCHnotLike: return DMSRCHlike;
    case DMSRCHempty: return DMSRCHnotEmpty;
    case DMSRCHnotEmpty: return DMSRCHempty;
    case DMSRCHnoRecord: return DMSRCHhasRecord;
    case DMSRCHhasRecord: return DMSRCHnoRecord;
    case DMSRCHcalcTrue: return DMSRCHcalcFalse;
    case DMSRCHcalcFalse: return DMSRCHcalcTrue;
    default: return code;
    }
}

// The inverse of node(). Offset 0 can mean "none" because the header lies there.
int32_t dmsearch::offsetOf(const dmsearchnode* n) const
{
    return n ? static_cast<int32_t>(reinterpret_cast<const unsigned char*>(n) - block_.data()) : 0;
}

dmsearchnode* dmsearch::nextNode(const dmsearchnode* after) const
{
    dmsearchheader* h = header();
    if (!h)
        return nullptr;
    return node(after ? after->next : h->first);
}

// Appends a node and links it into the chain of creation, but not into the tree. Growing may move
// the block, so callers have to fetch their header and node pointers again afterwards.
int dmsearch::newNode(int code, int32_t& offset)
{
    dmsearchheader* h = header();
    if (h->count >= DMsearchMaxNodes)
        return DMerrTooManyNodes;
    // Nodes lie back to back behind the header. With a 24-byte header and 80-byte nodes, as on a
    // usual 64-bit layout, they start at 24, 104 and 184; the third would end at 264, so the block
    // doubles from 228 to 456.
    int32_t at = h->last ? h->last + nodeSize : headerSize;
    if (at + nodeSize > block_.size()) {
        int32_t size = block_.size();
        while (at + nodeSize > size)
            size *= 2;
        if (!block_.setSizeZeroed(size))
            return ERRnoMemory;
        h = header();
    }
    auto* n = new (block_.data() + at) dmsearchnode{};
    // Ids start at 1 and follow the order of creation, so they index the results array directly
    // and entry 0 belongs to no node.
    n->id = ++h->count;
    n->code = code;
    // The flag is copied into the node, so setting it later leaves the leaves already made as they
    // are.
    n->caseless = h->compareFlag;
    if (dmsearchnode* last = node(h->last))
        last->next = at;
    else
        h->first = at;
    h->last = at;
    offset = at;
    return 0;
}

// Tells whether an operand may be closed or followed by a connector: a leaf can, and an AND or OR
// needs both children.
bool dmsearch::complete(const dmsearchnode& n) const
{
    if (isLeaf(n.code))
        return true;
    if (n.code == DMSRCHundecided)
        return n.right == 0;  // with its one child, or (the root of an empty condition) none
    return n.left && n.right;
}

// Attaches a child to an operator: as its left child when that is empty, else as its right one.
bool dmsearch::attach(int32_t parentOffset, int32_t childOffset)
{
    dmsearchnode* p = node(parentOffset);
    dmsearchnode* c = node(childOffset);
    if (!p || !c || isLeaf(p->code))
        return false;
    if (!p->left)
        p->left = childOffset;
    else if (p->code != DMSRCHundecided && !p->right)
        p->right = childOffset;
    else
        return false;
    c->parent = parentOffset;
    return true;
}

// Applies De Morgan's laws from the top down: NOT (a > 5 AND b = 2) becomes a <= 5 OR b <> 2. An
// undecided node just passes the negation on to its one child.
void dmsearch::pushNot(int32_t offset, bool negated)
{
    dmsearchnode* n = node(offset);
    if (!n)
        return;
    // Two negations cancel out. The flag is cleared once taken over, so a second walk does not
    // apply it again.
    negated = negated != (n->negate != 0);
    n->negate = 0;
    if (isLeaf(n->code)) {
        if (negated)
            n->code = negation(n->code);
        return;
    }
    if (negated && n->code != DMSRCHundecided)
        n->code = n->code == DMSRCHand ? DMSRCHor : DMSRCHand;
    int32_t left = n->left, right = n->right;
    pushNot(left, negated);
    pushNot(right, negated);
}

// A new condition: an empty tree with an undecided root.
int dmsearch::startCondition()
{
    // The old nodes own memory outside the block, so they are freed before the block is zeroed and
    // laid out again.
    free();
    if (!block_.setSizeZeroed(DMsearchFirstBlock))
        return ERRnoMemory;
    new (block_.data()) dmsearchheader{};
    int32_t root = 0;
    if (int e = newNode(DMSRCHundecided, root))
        return e;
    header()->root = root;
    header()->current = root;
    return 0;
}

// AND or OR after a complete operand: an undecided node takes the code; otherwise a new node
// joins the current one, AND binding tighter than OR.
int dmsearch::addConnector(int code)
{
    dmsearchheader* h = header();
    dmsearchnode* current = node(h->current);
    // The undecided node already holds the left operand, so it can become the operator itself
    // without a new node.
    if (current->code == DMSRCHundecided) {
        if (!current->left)
            return DMerrBadCondition;
        current->code = code;
        return 0;
    }
    if (!complete(*current) || isLeaf(current->code))
        return DMerrBadCondition;
    int32_t at = 0;
    if (int e = newNode(code, at))
        return e;
    // newNode may have moved the block, so h and current are fetched again; the offset in at stays
    // valid.
    h = header();
    current = node(h->current);
    dmsearchnode* n = node(at);
    // For "a OR b" followed by AND, the new node takes b as its left child and waits for c, giving
    // a OR (b AND c).
    if (current->code == DMSRCHor && code == DMSRCHand) {
        // AND binds tighter: it takes the OR's right child.
        n->left = current->right;
        node(n->left)->parent = at;
        current->right = at;
        n->parent = h->current;
    } else {
        // Otherwise the new node takes the place of current under its parent, or as the root, and
        // current becomes its left operand: "a AND b" followed by OR gives (a AND b) OR c.
        n->parent = current->parent;
        if (dmsearchnode* p = node(current->parent))
            (p->left == h->current ? p->left : p->right) = at;
        else
            h->root = at;
        n->left = h->current;
        current->parent = at;
    }
    h->current = at;
    return 0;
}

// The parentheses (open, open with NOT, close, around everything so far) and the end; false in
// handled for any other code.
int dmsearch::addStructure(int code, bool& handled)
{
    dmsearchheader* h = header();
    handled = true;
    switch (code) {
    case DMSRCHopen:
    case DMSRCHopenNot: {
        int32_t at = 0;
        if (int e = newNode(DMSRCHundecided, at))
            return e;
        h = header();
        if (!attach(h->current, at))
            return DMerrBadCondition;
        // The open mark goes on the surrounding node, not on the new one, so close can climb to it
        // and carry on building from there.
        node(h->current)->open = 1;
        node(at)->negate = code == DMSRCHopenNot;
        h->current = at;
        return 0;
    }
    case DMSRCHclose: {
        dmsearchnode* n = node(h->current);
        if (!complete(*n))
            return DMerrBadCondition;
        // Climbs to the nearest node with an open mark, so inner parentheses close first. Reaching
        // the top without finding one means a close without an open.
        for (; n; n = node(n->parent))
            if (n->open) {
                n->open = 0;
                h->current = offsetOf(n);
                return 0;
            }
        return DMerrBadCondition;
    }
    case DMSRCHopenAll: {
        int32_t at = 0;
        if (int e = newNode(DMSRCHundecided, at))
            return e;
        h = header();
        // The new root wraps the whole tree while current stays below it, still to be closed.
        // After "a OR b", this code, a close, AND and c give (a OR b) AND c.
        dmsearchnode* n = node(at);
        n->left = h->root;
        node(h->root)->parent = at;
        n->open = 1;
        h->root = at;
        return 0;
    }
    case DMSRCHend: {
        // Checks every node from current up to the root: a remaining open mark or a missing
        // operand fails the condition. An untouched root passes, so an empty condition is valid.
        for (dmsearchnode* n = node(h->current); n; n = node(n->parent))
            if (n->open || !complete(*n))
                return DMerrBadCondition;
        pushNot(h->root, false);
        return 0;
    }
    default: handled = false; return 0;
    }
}

// A comparison or calculation under the current node: its column, and its value either as the
// calculation's tokens (run for each record) or as a value converted once to the column's type.
int dmsearch::addLeaf(dmtrans* t, int code, const FVALREF* column, fldval* value, bool valueIsCalc,
                      const RECREF* context)
{
    // Splitting calls add again for its parts, and splitting_ keeps those calls from splitting
    // once more. The answer -1 means the leaves already exist, and 0 goes on to make a single
    // leaf.
    if (code == DMSRCHcalcTrue && value && !splitting_) {
        if (int handled = splitCalculation(t, *value, context))
            return handled < 0 ? 0 : handled;
    }
    dmsearchheader* h = header();
    dmsearchnode* current = node(h->current);
    // Checked before newNode, so a refused leaf leaves no stray node behind. An undecided node
    // takes one child, and a decided operator takes two.
    if (!current || isLeaf(current->code) || (current->left && (current->code == DMSRCHundecided || current->right)))
        return DMerrBadCondition;
    int32_t at = 0;
    if (int e = newNode(code, at))
        return e;
    h = header();
    attach(h->current, at);
    dmsearchnode* n = node(at);
    // The node is in the chain by now, so if an allocation below fails, free() still releases what
    // it already owns.
    if (column && !column->isNull()) {
        n->column = new (std::nothrow) FVALREF(*column);
        if (!n->column)
            return ERRnoMemory;
    }
    bool calculation = valueIsCalc || code == DMSRCHcalcTrue || code == DMSRCHcalcFalse;
    if (value && calculation) {
        unsigned char* data = nullptr;
        int32_t length = 0;
        value->getRaw(data, length);
        n->tokens = new (std::nothrow) uint8_t[static_cast<size_t>(length > 0 ? length : 1)];
        n->context = new (std::nothrow) RECREF;
        if (!n->tokens || !n->context)
            return ERRnoMemory;
        if (length > 0)
            std::memcpy(n->tokens, data, static_cast<size_t>(length));
        n->tokenLength = length;
        if (context)
            n->context->copy(*context);
        n->calculated = 1;
    } else if (value) {
        n->value = new (std::nothrow) fldvalbuf;
        if (!n->value)
            return ERRnoMemory;
        n->value->assign(*value);
        n->value->makeOwnCopy();
        fftdesc type;
        // Converting once here saves doing it for each record. A connection's value is the other
        // file's kind, and the text matches read their value as text, so both keep their type.
        if (n->column && !isConnection(code) && code != DMSRCHlike && code != DMSRCHnotLike &&
            code != DMSRCHcontains && code != DMSRCHbeginsWith && DMgetFieldRefName(t, *n->column, type, nullptr) &&
            !n->value->isNull())
            n->value->conv(type.type, type.subtype);
    }
    return 0;
}

int dmsearch::add(dmtrans* t, int code, const FVALREF* column, fldval* value, bool valueIsCalc, int valueKind,
                  const RECREF* context)
{
    (void)valueKind;
    // A first block is made for whatever code comes first, but its root offset is 0, so codes
    // other than start are then refused.
    if (!block_.hasData() && !block_.setSizeZeroed(DMsearchFirstBlock))
        return ERRnoMemory;
    if (code == DMSRCHstart)
        return startCondition();
    dmsearchheader* h = header();
    if (!h || !h->root)
        return DMerrBadCondition;  // no start
    if (code == DMSRCHcompareFlag) {
        h->compareFlag = 1;
        return 0;
    }
    if (code == DMSRCHand || code == DMSRCHor)
        return addConnector(code);
    bool handled = false;
    int error = addStructure(code, handled);
    if (handled)
        return error;
    if (!isLeaf(code))
        return DMerrBadCondition;
    return addLeaf(t, code, column, value, valueIsCalc, context);
}

// Rebuilds the calculation by feeding codes back into add. Nothing has been added to the tree when
// the answer is 0.
int dmsearch::splitCalculation(dmtrans* t, fldval& value, const RECREF* context)
{
    unsigned char* data = nullptr;
    int32_t length = 0;
    value.getRaw(data, length);
    if (!data || length <= 0)
        return 0;
    std::vector<calcpart> parts;
    std::vector<int> ops;
    if (!splitTopLevel(data, length, parts, ops))
        return 0;
    FVALREF column;
    int code = 0;
    int32_t expression = 0;
    if (parts.size() == 1 && !comparisonPart(data, parts[0], column, code, expression))
        return 0;  // one calculation leaf, as given
    // "&" and "|" share one level and run left to right: ((P1 op P2) op P3) ...
    std::vector<uint8_t> tokens(data, data + length);
    splitting_ = true;
    auto leaf = [&](const calcpart& part) {
        FVALREF c;
        int leafCode = 0;
        int32_t at = 0;
        fldvalbuf v;
        if (comparisonPart(tokens.data(), part, c, leafCode, at)) {
            // The column is a file class of the calculation's library, as the calculation named it.
            if (context)
                c.context.copy(*context);
            tokensValue(tokens.data(), at, part.to, v);
            return add(t, leafCode, &c, &v, true, DMSRCHvalueTokens, context);
        }
        tokensValue(tokens.data(), part.from, part.to, v);
        return add(t, DMSRCHcalcTrue, nullptr, &v, true, DMSRCHvalueTokens, context);
    };
    int e = 0;
    // All parentheses open first, one fewer than there are parts, and one closes after each later
    // part. "a|b&c" thus becomes ((a OR b) AND c); without them, AND would bind tighter and give a
    // OR (b AND c).
    for (size_t k = 1; k < parts.size() && !e; ++k)
        e = add(t, DMSRCHopen, nullptr, nullptr, false, 0);
    if (!e)
        e = leaf(parts[0]);
    for (size_t k = 1; k < parts.size() && !e; ++k) {
        e = add(t, ops[k - 1], nullptr, nullptr, false, 0);
        if (!e)
            e = leaf(parts[k]);
        if (!e)
            e = add(t, DMSRCHclose, nullptr, nullptr, false, 0);
    }
    splitting_ = false;
    return e ? e : -1;
}

// Releases what the node owns and clears the pointers, but leaves next alone, which free() still
// needs to reach the following node.
void dmsearch::freeNode(dmsearchnode& n)
{
    delete n.column;
    delete n.value;
    delete[] n.tokens;
    delete n.context;
    delete n.precomputed;
    n.column = nullptr;
    n.value = nullptr;
    n.tokens = nullptr;
    n.context = nullptr;
    n.precomputed = nullptr;
}

void dmsearch::free()
{
    for (dmsearchnode* n = nextNode(nullptr); n; n = nextNode(n))
        freeNode(*n);
    block_.setSize(0);
}

namespace {

// The number of the connection from one file class to another (1-based), or 0.
int connectionTo(dmbuffer& from, dmbuffer& to)
{
    dmfileclass* target = to.fileClassObject();
    int k = 0;
    // DMnextParentFile moves k along, so when the target's number turns up, k is the number of
    // that connection.
    for (int32_t parent = DMnextParentFile(from, k); target && parent; parent = DMnextParentFile(from, k))
        if (parent == target->number)
            return k;
    return 0;
}

}  // namespace

// Works on the current records and always answers true or false, not undecided. A missing column,
// a failed calculation or a null side of a comparison makes the leaf false.
int dmsearch::decideLeaf(dmtrans* t, dmsearchnode& leaf, DMkeptBinding* kept)
{
    auto verdict = [](bool b) { return b ? DMSRCHtrueState : DMSRCHfalse; };
    int code = leaf.code;
    if (code == DMSRCHalways || code == DMSRCHtrue)
        return DMSRCHtrueState;
    if (code == DMSRCHcalcTrue || code == DMSRCHcalcFalse) {
        fldvalbuf result;
        static const RECREF none;
        // A calculation that fails decides false for both codes, so the negated form does not
        // accept the record either.
        if (DMevalCalc(leaf.context ? *leaf.context : none, 1, leaf.tokens, leaf.tokenLength, fftBool, 0, result))
            return DMSRCHfalse;
        // A null result counts as "no", so calcFalse accepts it.
        bool yes = !result.isNull() && result.getBool() == fvbYes;
        return verdict(code == DMSRCHcalcTrue ? yes : !yes);
    }
    if (!leaf.column)
        return DMSRCHfalse;
    if (code == DMSRCHnoRecord || code == DMSRCHhasRecord) {
        dmbuffer* b = DMgetFileClass(t, *leaf.column);
        // A file without a binding counts as having no current record.
        bool has = b && b->hasCurrent();
        return verdict(code == DMSRCHhasRecord ? has : !has);
    }
    if (isConnection(code)) {
        dmbuffer* self = DMgetFileClass(t, *leaf.column);
        dmbuffer* other = nullptr;
        if (leaf.value) {
            FVALREF otherRef(leaf.value->getLong(), 0);
            other = DMgetFileClass(t, otherRef);
        }
        bool related = false;
        if (self && other && self->hasCurrent() && other->hasCurrent()) {
            if (code == DMSRCHisParentOf || code == DMSRCHnotParentOf) {
                int k = connectionTo(*self, *other);
                // The link is read from a hidden column counted downwards from the connection
                // number: connection 1 is column -2 and connection 2 is column -3. It has to equal
                // the other record's sequence.
                related = k && static_cast<uint32_t>(self->getHidden(-(k + 1))) == other->sequence;
            } else {
                int k = connectionTo(*other, *self);
                related = k && static_cast<uint32_t>(other->getHidden(-(k + 1))) == self->sequence;
            }
        }
        return verdict(code == DMSRCHisParentOf || code == DMSRCHhasParent ? related : !related);
    }

    fldvalbuf column;
    // An integer or number straight from the record's bytes, else the whole way.
    int at = 0;
    crb* plain = kept ? DMkeptPlainColumn(t, *leaf.column, at, *kept) : nullptr;
    // With kept bindings only the kept plain column is tried, without them the plain read;
    // whenever the short way does not deliver, the full read follows.
    if (!(plain ? plain->plainScalar(at, column) : !kept && DMreadPlainFieldRef(t, *leaf.column, column)))
        DMreadFieldRef(t, *leaf.column, column);
    if (code == DMSRCHempty || code == DMSRCHnotEmpty) {
        // A date never set holds no date and no time: it is as empty as a text never set.
        bool isEmpty =
            column.isNull() || column.storage() == 0 || (column.type() == fftDate && column.isEmpty());
        return verdict(code == DMSRCHempty ? isEmpty : !isEmpty);
    }
    // The value compared with: a calculation's (precomputed at its level, or computed now).
    fldvalbuf computed;
    fldval* value = leaf.value;
    if (leaf.calculated) {
        // A value computed ahead takes precedence, which saves running the calculation again for
        // this record.
        if (leaf.precomputed) {
            value = leaf.precomputed;
        } else {
            static const RECREF none;
            if (DMevalCalc(leaf.context ? *leaf.context : none, 1, leaf.tokens, leaf.tokenLength, CALCasProduced, 0,
                           computed))
                return DMSRCHfalse;
            value = &computed;
        }
    }
    // A comparison with a NULL side is not true either way.
    if (!value || column.isNull() || value->isNull())
        return DMSRCHfalse;
    if (code == DMSRCHlike || code == DMSRCHnotLike || code == DMSRCHcontains || code == DMSRCHbeginsWith) {
        // textOf takes its value as non-const, so it works on copies; leaf.value is needed
        // unchanged for the next record.
        fldvalbuf text, pattern;
        text.assign(column);
        pattern.assign(*value);
        const unsigned char *td = nullptr, *pd = nullptr;
        int32_t tl = 0, pl = 0;
        textOf(text, td, tl);
        textOf(pattern, pd, pl);
        bool caseless = leaf.caseless != 0;
        if (code == DMSRCHcontains || code == DMSRCHbeginsWith) {
            bool found = false;
            // "%" and "_" are ordinary characters here. A pattern longer than the text never
            // enters the loop and is not found, while one of length zero is found at position 0.
            for (int32_t at = 0; !found && at + pl <= tl; ++at) {
                bool same = true;
                for (int32_t k = 0; same && k < pl; ++k)
                    same = sameChar(td[at + k], pd[k], caseless);
                found = same;
                // Begins-with tries position 0 only.
                if (code == DMSRCHbeginsWith)
                    break;
            }
            return verdict(found);
        }
        bool m = DMSRCHlikeMatch(td, tl, pd, pl, caseless);
        return verdict(code == DMSRCHlike ? m : !m);
    }
    int order = 0;
    // Ignoring case makes sense only between two texts; other types go through the ordinary
    // comparison.
    if (leaf.caseless && column.type() == fftChar && value->type() == fftChar)
        order = column.compareChars(*value, 1);
    else
        order = column.compare(*value);
    switch (code) {
    case DMSRCHgreater: return verdict(order > 0);
    case DMSRCHgreaterEqual: return verdict(order >= 0);
    case DMSRCHless: return verdict(order < 0);
    case DMSRCHlessEqual: return verdict(order <= 0);
    case DMSRCHnotEqual: return verdict(order != 0);
    case DMSRCHequal: return verdict(order == 0);
    default: return DMSRCHfalse;
    }
}

// With a table given, results keeps what earlier tables decided and only open leaves are worked
// on, so the caller has to start from a zeroed array. Without a condition the answer is true and
// results is left untouched.
int dmsearch::evaluate(dmtrans* t, int32_t* results, int table, std::vector<DMkeptBinding>* kept)
{
    dmsearchheader* h = header();
    if (!h)
        return DMSRCHtrueState;
    dmsearchnode* root = node(h->root);
    if (!root)
        return DMSRCHtrueState;
    if (table == 0)
        std::memset(results, 0, static_cast<size_t>(resultBytes()));
    if (isOperator(root->code) && !root->left)
        return results[root->id] = DMSRCHtrueState;  // an empty condition
    for (dmsearchnode* leaf = nextNode(nullptr); leaf; leaf = nextNode(leaf)) {
        // Once the root is decided the remaining leaves cannot change it, so they are not
        // evaluated.
        if (results[root->id])
            break;
        if (!isLeaf(leaf->code) || results[leaf->id])
            continue;
        // A leaf with table 0 belongs to no particular table and is decided in whichever pass
        // comes first.
        if (table && leaf->table && leaf->table != table)
            continue;
        const bool keeps = kept && leaf->id >= 0 && size_t(leaf->id) < kept->size();
        DMkeptBinding* binding = keeps ? &(*kept)[size_t(leaf->id)] : nullptr;
        settleLeaf(results, *leaf, decideLeaf(t, *leaf, binding));
    }
    return results[root->id];
}

void dmsearch::settleLeaf(int32_t* results, const dmsearchnode& leaf, int state) const
{
    results[leaf.id] = state;
    // Upwards while a node is decided by it.
    for (dmsearchnode* p = node(leaf.parent); p && !results[p->id]; p = node(p->parent)) {
        // A missing child counts as true, and an undecided node takes its result from its left
        // child alone.
        int32_t l = p->left ? results[node(p->left)->id] : DMSRCHtrueState;
        int32_t r = p->right ? results[node(p->right)->id] : (p->code == DMSRCHundecided ? l : DMSRCHtrueState);
        int decided = 0;
        if (p->code == DMSRCHor)
            decided = (l == DMSRCHtrueState || r == DMSRCHtrueState) ? DMSRCHtrueState
                      : (l == DMSRCHfalse && r == DMSRCHfalse)       ? DMSRCHfalse
                                                                      : 0;
        else if (p->code == DMSRCHand)
            decided = (l == DMSRCHfalse || r == DMSRCHfalse)             ? DMSRCHfalse
                      : (l == DMSRCHtrueState && r == DMSRCHtrueState) ? DMSRCHtrueState
                                                                        : 0;
        else
            decided = l;
        // The node still waits for its other side, so nothing above it can be settled by this
        // leaf.
        if (!decided)
            break;
        results[p->id] = decided;
    }
}

int dmsearch::matches(dmtrans* t)
{
    // One entry for each possible id, 1 to 1023, plus the unused entry 0. evaluate clears the part
    // in use, as table is 0.
    int32_t results[DMsearchResultCount];
    // The answer is turned round for the caller: 0 accepts and 1 rejects, and only a root decided
    // false rejects.
    return evaluate(t, results, 0) == DMSRCHfalse ? 1 : 0;
}
