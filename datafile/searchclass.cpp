// Search class lines and their compilation into query operations. See searchclass.h.
//
// A compiled search is a sequence of operations between 47 (begin) and 48 (end). Connector lines
// split the lines into groups and open or close brackets by their level; within a group the
// comparisons on different fields are joined by "and", and comparisons whose clause codes run
// from 20 to 29 on one field are joined by "or" in brackets of their own, after the others.
#include "datafile/searchclass.h"

#include <algorithm>
#include <cstring>

#include "calc/paramlists.h"
#include "calc/services.h"
#include "calc/tokens.h"

namespace {

// Holds a search as rows with one selected row, translates a row between its stored bytes and an
// editor's record, and emits the whole list as calls on a query builder. Rows count from 1 and a
// selection of 0 means none, so readLine and writeLine need setLine, a step or a find before them.
// SRCHreadClause is the one decoder of packed item lists, used both by readLine and by compile.
// compile first repairs the connector levels in the rows themselves through normaliseLevels,
// because its bracket counting relies on levels that are not negative.
struct operatorClause {
    int op, code;
};
// Both columns hold distinct values, so the two lookups are inverses: operator 13 gives code 20,
// and code 20 gives 13 again. Each operator from 10 to 23 needs a row here, since writeLine looks
// its code up without testing for 0.
constexpr operatorClause operatorTable[] = {
    {10, 11}, {11, 13}, {12, 14}, {13, 20}, {14, 23}, {15, 24}, {16, 22},
    {17, 16}, {18, 21}, {19, 15}, {20, 1},  {21, 3},  {22, 2},  {23, 4},
};

bool isConnector(int kind) { return kind == SRCHand || kind == SRCHor; }

// A stored clause whose code is one of the query's own operations (brackets, connectors, begin and
// end, true, calculation) would change the query's shape: such a clause is no comparison.
bool isQueryOperation(int code)
{
    return code == SRCHopTrue || code == SRCHopCalculation || code == SRCHopAnd || code == SRCHopOr ||
           code == SRCHopOpen || code == SRCHopClose || code == SRCHopBegin || code == SRCHopEnd;
}
// By the table, operators 13, 14, 15, 16 and 18 fall in this range; operator 17 has code 16 and
// stays among the comparisons joined by "and".
bool isOrClass(int code) { return code >= 20 && code <= 29; }

// Decides which comparisons may be joined by "or": references that differ in just the item or the
// context count as two fields, and their comparisons end up joined by "and".
bool sameField(const FVALREF& a, const FVALREF& b)
{
    return a.kind == b.kind && a.number == b.number && a.extra == b.extra && a.item == b.item &&
           a.context == b.context;
}

// One comparison of a group, as compilation sorts it.
struct entry {
    int group, order, code, form;
    const FVALREF* ref;
    const uint8_t* operand;
    int32_t length;
    // Sorting by this puts the "and" comparisons first, by field, then the "or" ones, by field:
    // code 13 on field 2 has key 2, code 20 on field 1 has key 16001. The two ranges stay apart as
    // long as field numbers are below 16000.
    int key() const { return group + (isOrClass(code) ? 16000 : 0); }
};

}  // namespace

int SRCHclauseOfOperator(int op)
{
    for (const operatorClause& e : operatorTable)
        if (e.op == op)
            return e.code;
    return 0;
}

int SRCHoperatorOfClause(int code)
{
    for (const operatorClause& e : operatorTable)
        if (e.code == code)
            return e.op;
    return 0;
}

// The list is a count byte, then items of a kind byte, a size and that many bytes. The bytes 1,
// 13, 3, 20, 0, 65 hold one clause with code 20, form 0 and the one-byte operand 65. The operand
// points into the list and lives only as long as it does. Each call walks from the first item
// again, so callers just pass the advanced index back.
bool SRCHreadClause(const uint8_t* list, int32_t length, int& index, int& code, int& form, const uint8_t*& operand,
                    int32_t& operandLength)
{
    // An item of another kind also answers true, but leaves the code at -1 and the operand null,
    // so callers must test the code before using the rest.
    code = -1;
    form = 0;
    operand = nullptr;
    operandLength = 0;
    if (!list || length < 1 || index < 1 || index > list[0]) {
        index = 0;
        return false;
    }
    int32_t p = 1;
    // The loop needs no end test of its own: index is at most the count byte, and every pass
    // either reaches it, moves on or fails for lack of bytes.
    for (int i = 1;; ++i) {
        if (p + 2 > length) {
            index = 0;
            return false;
        }
        int kind = list[p] & 0x7F;
        int32_t head = 2, size = list[p + 1];
        // The high bit of the kind byte marks a two-byte size, high byte first: sizes 1 and 4 read
        // as 260.
        if (list[p] & 0x80) {
            if (p + 3 > length) {
                index = 0;
                return false;
            }
            head = 3;
            size = (int32_t(list[p + 1]) << 8) | list[p + 2];
        }
        // The header checks above make length - p - head at least 0, so comparing by subtraction
        // cannot overflow.
        if (size > length - p - head) {
            index = 0;
            return false;
        }
        if (i == index) {
            const uint8_t* data = list + p + head;
            if (kind == SRCHclauseItemKind) {
                // A clause needs at least its code and form bytes; a shorter one would make the
                // operand length negative.
                if (size < 2) {
                    index = 0;
                    return false;
                }
                code = data[0];
                form = data[1];
                operand = data + 2;
                operandLength = size - 2;
            }
            ++index;
            return true;
        }
        p += head + size;
    }
}

// ---- the current line ---------------------------------------------------------------------------

void srchfmt::setLine(int n)
{
    if (n < 1 || n > SRCHmaxLines) {
        current_ = 0;
        return;
    }
    if (n > int(lines.size()))
        lines.resize(size_t(n));
    current_ = n;
}

int srchfmt::lineCount(bool ignoreTrailingEmpty) const
{
    int n = int(lines.size());
    if (ignoreTrailingEmpty)
        while (n > 0 && lines[size_t(n - 1)].kind == SRCHempty)
            --n;
    return n;
}

bool srchfmt::nextLine()
{
    current_ = current_ + 1 <= int(lines.size()) ? current_ + 1 : 0;
    return current_ != 0;
}

bool srchfmt::prevLine()
{
    current_ = current_ == 0 ? int(lines.size()) : current_ - 1;
    return current_ != 0;
}

void srchfmt::insertLine(int kind, int maximum)
{
    // Rows at the end are dropped to make room before the insertion: with a maximum of 5 and 5
    // rows, the last one goes and the new row makes 5 again.
    if (maximum > 0 && int(lines.size()) > maximum - 1)
        lines.resize(size_t(std::max(maximum - 1, 0)));
    // Computed after the cut, since the selected row may just have been dropped; the new row is
    // then appended, as it is when nothing is selected.
    int at = current_ >= 1 && current_ <= int(lines.size()) ? current_ : int(lines.size()) + 1;
    srchrow r;
    r.kind = kind;
    lines.insert(lines.begin() + (at - 1), std::move(r));
    current_ = at;
}

void srchfmt::deleteLine()
{
    if (row(current_))
        lines.erase(lines.begin() + (current_ - 1));
    current_ = 0;
}

void srchfmt::deleteAllLines()
{
    lines.clear();
    current_ = 0;
}

int srchfmt::lineKind(int n) const
{
    const srchrow* r = row(n ? n : current_);
    return r ? r->kind : SRCHempty;
}

bool srchfmt::isLineEmpty(int n) const
{
    const srchrow* r = row(n ? n : current_);
    if (!r || r->kind == SRCHempty)
        return true;
    // A comparison without a field counts as empty here and so in release, whereas lineCount looks
    // at the kind alone.
    return r->kind == SRCHcomparison && r->field.getKind() == 0;
}

bool srchfmt::getLineField(FVALREF& out) const
{
    const srchrow* r = row(current_);
    if (!r)
        return false;
    out = r->field;
    return true;
}

bool srchfmt::setLineField(const FVALREF& field)
{
    srchrow* r = row(current_);
    if (!r)
        return false;
    r->field = field;
    return true;
}

bool srchfmt::lineFieldIs(const FVALREF& field) const
{
    const srchrow* r = row(current_);
    return r && r->kind == SRCHcomparison && r->field.getKind() != 0 && r->field.equals(field, false);
}

bool srchfmt::findLineByField(const strxxx& name)
{
    // The name lookup is a service that may not be set; then nothing is found. The selection
    // changes only on a match.
    const auto& nameOf = CALCresolverOps().getRefName;
    if (!nameOf || name.isEmpty())
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].field.getKind())
            continue;
        str255 shown;
        nameOf(lines[i].field, false, false, shown);
        if (shown.compare(name, true) == 0) {
            current_ = int(i + 1);
            return true;
        }
    }
    return false;
}

void srchfmt::release()
{
    // The test for an empty list must come first: isLineEmpty would take a line number of 0 as the
    // current line.
    while (!lines.empty() && isLineEmpty(int(lines.size())))
        lines.pop_back();
    if (current_ > int(lines.size()))
        current_ = 0;
}

// ---- reading and writing a line -------------------------------------------------------------

int srchfmt::readLine(srchline& out) const
{
    out = srchline{};
    const srchrow* r = row(current_);
    if (!r)
        return 0;
    out.kind = int16_t(r->kind);
    out.field = r->field;
    auto setValue = [&out](const uint8_t* data, int32_t n) {
        // A longer stored value is cut to the record's 256 bytes, which also keeps the length
        // within its 16-bit field.
        n = std::clamp<int32_t>(n, 0, SRCHvalueCapacity);
        if (n)
            std::memcpy(out.value, data, size_t(n));
        out.valueLength = int16_t(n);
    };
    if (r->kind == SRCHcomment) {
        out.form = SRCHformComment;
        if (r->comment.empty())
            return 0;
        if (r->comment[0] != SRCHformComment)
            return DMerrDamaged;
        setValue(r->comment.data() + 1, int32_t(r->comment.size()) - 1);
        return 0;
    }
    if (r->value.empty()) {
        // The same form that writeLine expects for the kind, so a value filled into this record is
        // kept when it is written back.
        out.form = r->kind == SRCHcalculation ? 1 : 0;
        return 0;
    }
    out.form = r->value[0];
    const uint8_t* data = r->value.data() + 1;
    int32_t n = int32_t(r->value.size()) - 1;
    if (r->kind == SRCHcomparison && out.form == SRCHformClauseList) {
        // Every item the count promises must lie within the bytes.
        int code, form;
        const uint8_t* operand;
        int32_t length;
        int items = n >= 1 ? data[0] : 0;
        if (items == 0)
            return DMerrDamaged;
        // The whole list is checked before any of it is given out, so damage in a later item is
        // reported even when the first clause is good. A failed read returns at once, which
        // matters because it sets index to 0 and the loop would otherwise start over.
        for (int index = 1; index <= items;)
            if (!SRCHreadClause(data, n, index, code, form, operand, length) ||
                (code >= 0 && length > SRCHmaxOperand))
                return DMerrDamaged;
        for (int index = 1; SRCHreadClause(data, n, index, code, form, operand, length);) {
            if (code < 0)
                continue;
            int op = SRCHoperatorOfClause(code);
            if (!op)
                break;  // a code we do not know: the line stays as stored
            // The first clause stands for the whole line: its operator replaces the stored kind 1,
            // so code 20 comes out as kind 13. With an unknown code, or no clause at all, the kind
            // stays 1, the form stays 7 and the value is the packed list itself.
            out.kind = int16_t(op);
            out.form = int16_t(form);
            out.quoted = form == 1;
            setValue(operand, length);
            return 0;
        }
    }
    setValue(data, n);
    return 0;
}

void srchfmt::writeLine(const srchline& line)
{
    srchrow* r = row(current_);
    if (!r)
        return;
    // Clamped because the record comes from the caller, and a wrong length would read outside its
    // value array.
    int32_t n = std::clamp<int32_t>(line.valueLength, 0, SRCHvalueCapacity);
    std::vector<uint8_t> value(line.value, line.value + n);
    if (line.kind == SRCHcomment) {
        // A comment keeps its text: its form is its own, not one of a value's.
        r->kind = SRCHcomment;
        r->comment.assign(1, uint8_t(SRCHformComment));
        r->comment.insert(r->comment.end(), value.begin(), value.end());
        return;
    }
    int form = line.kind == SRCHcalculation || line.quoted ? 1 : 0;
    // Only forms 0 and 1 are written. Bytes held in another form are dropped rather than stored
    // under a form byte that does not describe them.
    if (form != line.form)
        value.clear();
    r->field = line.field;
    // The operator is not stored as the row's kind: the row becomes a plain comparison, and the
    // operator lives on as the clause code inside a packed list, where readLine finds it again.
    if (line.kind >= SRCHfirstOperator && line.kind <= SRCHlastOperator) {
        r->kind = SRCHcomparison;
        handle h;
        tokbuf list{&h, 0};
        TOKmakeClauseItem(SRCHclauseOfOperator(line.kind), form, value.data(), int32_t(value.size()), list);
        r->value.assign(1, uint8_t(SRCHformClauseList));
        r->value.insert(r->value.end(), list.data(), list.data() + list.length());
        return;
    }
    r->kind = line.kind;
    r->value.assign(1, uint8_t(form));
    r->value.insert(r->value.end(), value.begin(), value.end());
}

// ---- levels -----------------------------------------------------------------------------------

int srchfmt::connectorLevel(int n) const
{
    const srchrow* r = row(n ? n : current_);
    return r && isConnector(r->kind) ? r->level : -999;
}

int srchfmt::lineLevel(int n) const
{
    n = n ? n : current_;
    const srchrow* r = row(n);
    if (!r)
        return 0;
    if (isConnector(r->kind))
        return r->level;
    int before = 0, after = 0;
    for (int i = n - 1; i >= 1; --i)
        if (isConnector(lines[size_t(i - 1)].kind)) {
            before = lines[size_t(i - 1)].level;
            break;
        }
    for (int i = n + 1; i <= int(lines.size()); ++i)
        if (isConnector(lines[size_t(i - 1)].kind)) {
            after = lines[size_t(i - 1)].level;
            break;
        }
    // A line sits inside the deeper of its two neighbouring connectors: levels 0 before and 2
    // after give 3. Without connectors the result is 1.
    return std::max(before, after) + 1;
}

// Treats the connectors as a tree: the lowest one in the range, the first among equals, splits it,
// and both sides are handled the same way with its level as their minimum. A side may repeat that
// level or go one deeper. From a minimum of -1, levels 0 and 3 become 0 and 1 with fix; without it
// nothing is lowered and the answer is false. The line keepLine is never corrected, only reported.
bool srchfmt::normaliseLevels(bool fix, int keepLine, bool raise, int first, int last, int minimum)
{
    first = std::max(first, 1);
    last = std::min(last, int(lines.size()));
    if (first > last)
        return true;
    bool consistent = true;
    int split = 0, best = 0;
    for (int i = first; i <= last; ++i) {
        srchrow& r = lines[size_t(i - 1)];
        if (!isConnector(r.kind))
            continue;
        if (r.level < minimum || r.level < 0) {
            if (!fix || i == keepLine)
                consistent = false;
            else
                r.level = minimum < 0 ? 0 : minimum;
        }
        // With fixing, a level above minimum + 1 will be lowered to it: it does not win over an
        // earlier connector at that level.
        int effective = fix ? std::min(r.level, minimum + 1) : r.level;
        if (!split || effective < best) {
            split = i;
            best = effective;
        }
    }
    if (!split)
        return consistent;
    srchrow& s = lines[size_t(split - 1)];
    if (s.level > minimum + 1 && fix && split != keepLine)
        s.level = minimum + 1;
    // The whole range moves up together, so the levels keep their distances from each other.
    if (raise && s.level == minimum)
        for (int i = first; i <= last; ++i)
            if (isConnector(lines[size_t(i - 1)].kind))
                ++lines[size_t(i - 1)].level;
    // Read only after the corrections above, as it becomes the minimum for both sides.
    int level = s.level;
    bool before = normaliseLevels(fix, keepLine, false, first, split - 1, level);
    bool after = normaliseLevels(fix, keepLine, false, split + 1, last, level);
    return consistent && level <= minimum + 1 && before && after;
}

// ---- compiling --------------------------------------------------------------------------------

int srchfmt::compile(SRCHqueryBuilder& b, int flag)
{
    if (int err = b.release())
        return err;
    int keep = current_;
    normaliseLevels(true, 0, false, 1, int(lines.size()), -1);
    current_ = keep;

    // Field group numbers: equal references share one, from 1 in order of first appearance.
    std::vector<const FVALREF*> fields;
    // The list of fields is shared by all groups of one compilation, so a field keeps its number
    // throughout. It holds pointers into the rows, which must therefore not be added or removed
    // until compile ends.
    auto groupOf = [&fields](const FVALREF& ref) {
        for (size_t i = 0; i < fields.size(); ++i)
            if (sameField(*fields[i], ref))
                return int(i + 1);
        fields.push_back(&ref);
        return int(fields.size());
    };

    // Emits one bracketed operand from the lines between two connectors. With codes 20 and 21 on
    // field 1 and 13 on field 2, the calls are open, 13, and, open, 20, or, 21, close, close. A
    // first line of 0 means there were no lines, and both loops are skipped.
    auto group = [&](int firstLine, int lastLine) -> int {
        std::vector<entry> entries;
        for (int i = firstLine; i >= 1 && i <= lastLine; ++i) {
            const srchrow& r = lines[size_t(i - 1)];
            if (r.kind != SRCHcomparison || r.value.size() < 2 || r.value[0] != SRCHformClauseList)
                continue;
            const uint8_t* list = r.value.data() + 1;
            int32_t n = int32_t(r.value.size()) - 1;
            int code, form;
            const uint8_t* operand;
            int32_t length;
            for (int index = 1; SRCHreadClause(list, n, index, code, form, operand, length);) {
                if (code < 0 || isQueryOperation(code))
                    continue;
                entries.push_back({groupOf(r.field), int(entries.size()), code, form, &r.field, operand, length});
            }
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const entry& x, const entry& y) { return x.key() < y.key(); });
        if (int err = b.call(SRCHopOpen, nullptr, nullptr, 0, 0))
            return err;
        bool inner = false, any = false;
        int previous = 0;
        for (const entry& e : entries) {
            // The sort leaves no "and" comparison after an "or" one, so a change of field is the
            // only thing that ends an inner bracket before the last entry.
            if (any && e.group != previous && inner) {
                if (int err = b.call(SRCHopClose, nullptr, nullptr, 0, 0))
                    return err;
                inner = false;
            }
            if (any)
                if (int err = b.call(inner ? SRCHopOr : SRCHopAnd, nullptr, nullptr, 0, 0))
                    return err;
            if (isOrClass(e.code) && !inner) {
                if (int err = b.call(SRCHopOpen, nullptr, nullptr, 0, 0))
                    return err;
                inner = true;
            }
            if (int err = b.call(e.code, e.ref, e.length ? e.operand : nullptr, e.length, e.form))
                return err;
            previous = e.group;
            any = true;
        }
        if (inner)
            if (int err = b.call(SRCHopClose, nullptr, nullptr, 0, 0))
                return err;
        bool calculations = false;
        // Calculations follow in line order after the comparisons, wherever they stood among them,
        // each joined by "and".
        for (int i = firstLine; i >= 1 && i <= lastLine; ++i) {
            const srchrow& r = lines[size_t(i - 1)];
            if (r.kind != SRCHcalculation)
                continue;
            if (any || calculations)
                if (int err = b.call(SRCHopAnd, nullptr, nullptr, 0, 0))
                    return err;
            const uint8_t* calc = r.value.size() > 1 ? r.value.data() + 1 : nullptr;
            int32_t n = r.value.size() > 1 ? int32_t(r.value.size()) - 1 : 0;
            if (int err = b.call(SRCHopCalculation, &methodContext, calc, n, r.value.empty() ? 1 : r.value[0]))
                return err;
            calculations = true;
        }
        // A group without conditions, as between two adjacent connectors or in an empty search,
        // still has to give the connectors an operand.
        if (!any && !calculations)
            if (int err = b.call(SRCHopTrue, nullptr, nullptr, 0, 0))
                return err;
        return b.call(SRCHopClose, nullptr, nullptr, 0, 0);
    };

    if (int err = b.call(SRCHopBegin, nullptr, nullptr, 0, 0))
        return err;
    b.setFlag(flag);
    int level = 0, groupFirst = 0, groupLast = 0;
    for (int i = 1; i <= int(lines.size()); ++i) {
        const srchrow& r = lines[size_t(i - 1)];
        if (r.kind == SRCHempty || r.kind == SRCHcomment)
            continue;
        if (!isConnector(r.kind)) {
            if (!groupFirst)
                groupFirst = i;
            groupLast = i;
            continue;
        }
        // Brackets open before the group and close after it, so the group belongs to the deeper of
        // its two connectors. Lines A to D joined at levels 0, 1 and 0 by and, or, and give A and
        // (B or C) and D.
        for (int l = level; l < r.level; ++l)
            if (int err = b.call(SRCHopOpen, nullptr, nullptr, 0, 0))
                return err;
        if (int err = group(groupFirst, groupLast))
            return err;
        for (int l = level; l > r.level; --l)
            if (int err = b.call(SRCHopClose, nullptr, nullptr, 0, 0))
                return err;
        if (int err = b.call(r.kind == SRCHand ? SRCHopAnd : SRCHopOr, nullptr, nullptr, 0, 0))
            return err;
        level = r.level;
        groupFirst = groupLast = 0;
    }
    // The lines after the last connector, or the whole search when there is none, have no
    // connector behind them to trigger their output.
    if (int err = group(groupFirst, groupLast))
        return err;
    // Closes what the last connector left open; the count balances because the levels were made
    // non-negative beforehand.
    for (int l = level; l > 0; --l)
        if (int err = b.call(SRCHopClose, nullptr, nullptr, 0, 0))
            return err;
    return b.call(SRCHopEnd, nullptr, nullptr, 0, 0);
}
