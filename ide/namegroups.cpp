// ide/namegroups: building, sorting and listing the name group tables. See namegroups.h.
//
// A table is built in two passes over the same sources: the first creates the groups (at the
// head of the chain) and counts their entries, the second appends the ids up to the counted
// capacity. Then the chain is sorted by name with adjacent swaps.
#include "ide/namegroups.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/strings.h"
#include "core/texts.h"
#include "ide/clientcheck.h"
#include "ide/idenums.h"

namespace {

// Builds linked lists of named groups for functions, constants and events, and turns their entries
// back into text for listings. CATbuildTable runs a builder twice over the numbered texts, the
// external function list where it applies, and the component libraries, then sorts the groups. An
// entry is a 16-bit id whose range tells its source: a text number, an offset into the external
// list, or a component item or constant column. Listing reads those sources again, so they must
// still match the ones used for the build. The three shared tables exist from CATbuildGroupTables
// until CATfreeGroupTables, and CATsourceTable lets the sources be replaced.
std::string loadText(int n)
{
    if (const auto& own = CATsourceTable().text)
        return own(n);
    str255 s;
    RESloadStringConv(n, s, STRtagInternal);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

std::string lower(std::string s)
{
    // The cast to uint8_t matters: a plain char may be negative for non-ASCII bytes, and tolower
    // is undefined for such values other than EOF.
    for (char& c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

bool equalNoCase(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

qnamegrouptable* functionTable = nullptr;
qnamegrouptable* constantTable = nullptr;
qnamegrouptable* eventTable = nullptr;

// One pass of the build: the group an entry goes to is found (and made in pass 1).
struct builder {
    qnamegrouptable& table;
    int pass = 1;
    // Carries over from one text to the next, so entries that name no group join the group entered
    // last. It must be cleared between sources that should not run into each other.
    qnamegroup* current = nullptr;

    qnamegroup* find(const std::string& name)
    {
        for (qnamegroup* g = table.head; g; g = g->next)
            if (g->name == name)
                return g;
        return nullptr;
    }
    // Makes the named group current (created at the head in pass 1).
    void enter(const std::string& name, const void* library)
    {
        // The name is cut before the lookup, so both passes search for the same 80 characters;
        // longer names that agree that far share one group.
        std::string cut = name.substr(0, 80);
        // In pass 2 a name that pass 1 did not see leaves current null, and add then skips its
        // entries.
        current = find(cut);
        if (!current && pass == 1) {
            auto* g = new qnamegroup;
            g->name = cut;
            g->next = table.head;
            table.head = g;
            current = g;
        }
        if (current && pass == 1 && library)
            current->library = library;
    }
    // Counts (pass 1) or appends (pass 2) an entry of the current group; an entry with no group
    // or beyond the counted capacity is skipped.
    void add(uint16_t id)
    {
        if (!current)
            return;
        if (pass == 1) {
            // Counting stops at 0xFFFF rather than wrapping to 0, which would make pass 2 drop the
            // whole group.
            if (current->capacity < 0xFFFF)
                ++current->capacity;
            return;
        }
        if (current->count >= current->capacity)
            return;
        current->ids.push_back(id);
        ++current->count;
    }
};

void readTexts(builder& b, int first, int last)
{
    for (int n = first; n <= last; ++n) {
        // Event texts falling within a range of constants belong to the event table and are left
        // out here.
        if (b.table.kind == CATkindConstants && n >= IDEeventTextFirst && n <= IDEeventTextLast)
            continue;
        std::string t = loadText(n);
        if (t.empty())
            continue;
        std::string group;
        // A text such as "Group~entry" both switches to the group and is itself an entry in it;
        // the texts after it without "~" follow into the same group.
        if (CATgroupNameOf(t, group)) {
            // A text with an empty group name is skipped for functions and constants and leaves
            // the current group as it was. For events it enters a group with an empty name.
            if (group.empty() && b.table.kind != CATkindEvents)
                continue;
            b.enter(group, nullptr);
        }
        b.add(uint16_t(n));
    }
}

// The external code function list: length-prefixed names; "~" starts a group.
void readExternalFunctions(builder& b)
{
    const auto& src = CATsourceTable().externalFunctionList;
    if (!src)
        return;
    std::string list = src();
    // Limits the offsets at which an entry may start, because the offset itself is stored in the
    // id.
    size_t end = std::min<size_t>(list.size(), size_t(CATexternalListLimit));
    for (size_t at = 0; at < end;) {
        size_t len = uint8_t(list[at]);
        // A length that runs past the end of the list stops the reading, so a cut-off last name
        // yields no entry.
        if (at + 1 + len > list.size())
            break;
        std::string name = list.substr(at + 1, len);
        size_t tilde = name.find('~');
        if (tilde != std::string::npos)
            b.enter(tilde == 0 ? loadText(IDEtextExternalGroup) : name.substr(0, tilde), nullptr);
        // The id holds the position of the length byte, not a running number. With names of 3 and
        // 2 characters, the entries are at offsets 0 and 4, and CATexternalFunctionText reads
        // straight from there.
        b.add(uint16_t(CATidExternal | at));
        at += 1 + len;
    }
}

// The group of a component item: base, or base-prefix, or a prefix of its own.
void enterItemGroup(builder& b, const std::string& base, const std::string& text, bool first, const void* library,
                    bool dropPrefix)
{
    // With base "Lib", the text "Files~open" enters "Lib-Files" and "-Files~open" enters plain
    // "Files". Without a prefix the first item enters "Lib", and later ones stay in whichever
    // group is current. With dropPrefix set, prefixes are ignored and all items stay under the
    // base.
    size_t tilde = text.find('~');
    std::string prefix = tilde == std::string::npos || dropPrefix ? std::string() : text.substr(0, tilde);
    if (!prefix.empty())
        b.enter(prefix[0] == '-' ? prefix.substr(1) : base + "-" + prefix, library);
    else if (first)
        b.enter(base, library);
}

std::string itemText(const CATcomponentLibrary& lib, int item)
{
    // Negative items are standard events, so -3 reads the text at IDEeventTextFirst + 3. Positive
    // items are 1-based in the library's own texts, and 0 or a number past the end gives an empty
    // text.
    if (item < 0)
        return loadText(IDEeventTextFirst - item);
    return item >= 1 && size_t(item) <= lib.itemTexts.size() ? lib.itemTexts[size_t(item) - 1] : std::string();
}

void readComponentItems(builder& b, const CATcomponentLibrary& lib, const std::vector<int>& items,
                        const std::string& base)
{
    bool web = lib.flags & 1;
    bool first = true;
    for (int item : items) {
        std::string text = itemText(lib, item);
        enterItemGroup(b, base, text, first, &lib, web);
        first = false;
        // Masking keeps the low 14 bits, so item -1 becomes 0x3FFF; entryText restores the sign
        // for events.
        uint16_t id = uint16_t(CATidComponent | (item & 0x3FFF));
        // A constant is stored by its column number instead of its item number. The text
        // "Group~kName:note" is reduced to "kName" and given the library's prefix for the lookup;
        // constants without a positive column are left out.
        if (b.table.kind == CATkindConstants) {
            size_t tilde = text.find('~');
            std::string name = tilde == std::string::npos ? text : text.substr(tilde + 1);
            name = lib.prefix + name.substr(0, name.find(':'));
            int column = lib.constantColumn ? lib.constantColumn(name) : 0;
            if (column <= 0)
                continue;
            id = uint16_t(CATidComponent | (column & 0x3FFF));
        }
        b.add(id);
    }
}

void readComponents(builder& b)
{
    const auto& src = CATsourceTable().componentLibraries;
    if (!src)
        return;
    std::string webPrefix = loadText(IDEtextWebComponentPrefix);
    for (const CATcomponentLibrary* lib : src()) {
        if (!lib || (lib->flags & 0x10))
            continue;
        std::string base = ((lib->flags & 1) ? webPrefix : std::string()) + lib->name;
        if (b.table.kind == CATkindFunctions)
            readComponentItems(b, *lib, lib->functionItems, base);
        else if (b.table.kind == CATkindConstants)
            readComponentItems(b, *lib, lib->constantItems, base);
        else
            for (const CATcomponent& c : lib->components) {
                std::string name = ((lib->flags & 1) ? webPrefix : std::string()) + c.name;
                // When another library already owns a group of this name, the library name is
                // appended, as in "Button-Second". Pass 2 reaches the same names because the owner
                // was recorded in pass 1.
                qnamegroup* same = b.find(name);
                if (same && same->library && same->library != lib)
                    name += "-" + lib->name;
                readComponentItems(b, *lib, c.items, name);
            }
    }
}

void sortChain(qnamegrouptable& t)
{
    // Each swap restarts the walk from the head, and the sort ends after a walk with no swap.
    // Working through the link pointer lets the head be swapped like any other group. The
    // comparison is case-sensitive, and the strict test leaves equal names alone, so the loop
    // ends.
    for (bool swapped = true; swapped;) {
        swapped = false;
        qnamegroup** link = &t.head;
        while (*link && (*link)->next) {
            qnamegroup* a = *link;
            qnamegroup* b = a->next;
            if (a->name > b->name) {
                a->next = b->next;
                b->next = a;
                *link = b;
                swapped = true;
                break;
            }
            link = &a->next;
        }
    }
}

std::string afterTilde(const std::string& t)
{
    size_t tilde = t.find('~');
    return tilde == std::string::npos ? t : t.substr(tilde + 1);
}

// The text of one entry for a listing; false when the client-only filter leaves it out.
bool entryText(const qnamegrouptable& table, const qnamegroup& g, uint16_t id, bool clientOnly, std::string& text,
               int32_t& data)
{
    const CATsources& src = CATsourceTable();
    // The ranges are tested from the lowest up: text numbers, then external functions, then
    // components. For functions, the number reported as data is the same one that the client test
    // receives.
    if (id < CATidExternal) {
        if (clientOnly && table.kind == CATkindFunctions && (!src.clientFunction || !src.clientFunction(id - 30000)))
            return false;
        text = loadText(id);
        data = table.kind == CATkindFunctions ? id - 30000 : id - 31000;
        return true;
    }
    // The id is reinterpreted as signed 16-bit, so ids from 0x8000 up are reported as negative
    // data.
    data = int16_t(id);
    if (id < CATidComponent) {
        bool client = false;
        // The text is filled in before the client check inside, so it can be used here whatever
        // the call returns; the filter below makes the decision.
        CATexternalFunctionText(id, text, clientOnly);
        if (clientOnly) {
            client = src.externalClientFunction && src.externalClientFunction(afterTilde(text));
            if (!client)
                return false;
        }
        return true;
    }
    if (clientOnly)
        return false;
    // For an event, 0x3FFF has bit 0x2000 set and becomes 0x3FFF - 0x4000 = -1, which itemText
    // reads as a standard event.
    int n = id & 0x3FFF;
    // Standard events are negative item numbers, kept in the 14 bits as two's complement.
    if (table.kind == CATkindEvents && (n & 0x2000))
        n -= 0x4000;
    const auto* lib = static_cast<const CATcomponentLibrary*>(g.library);
    if (table.kind == CATkindConstants)
        text = src.constantName ? src.constantName(n) : std::string();
    else if (lib)
        text = afterTilde(itemText(*lib, n));
    return true;
}

}  // namespace

qnamegrouptable::~qnamegrouptable()
{
    while (head) {
        // The table owns its groups; next has to be read before the group holding it is deleted.
        qnamegroup* next = head->next;
        delete head;
        head = next;
    }
}

qnamegroup* qnamegrouptable::group(int n) const
{
    // Groups are numbered from 1 in chain order, which is name order once the table is built.
    // Numbers below 1 or past the end give null.
    qnamegroup* g = head;
    for (int k = 1; g && k < n; ++k)
        g = g->next;
    return n >= 1 ? g : nullptr;
}

int qnamegrouptable::groupCount() const
{
    int n = 0;
    for (qnamegroup* g = head; g; g = g->next)
        ++n;
    return n;
}

std::string CATtext(int n) { return loadText(n); }

CATsources CATdefaultSources()
{
    CATsources t;
    t.clientFunction = CEVisClientFunction;
    t.clientHashVar = CEVisClientHashVar;
    return t;
}

CATsources& CATsourceTable()
{
    // Created on first use and handed out by reference, so callers can install other sources.
    // Tables already built keep their ids and are not rebuilt.
    static CATsources table = CATdefaultSources();
    return table;
}

void CATlines::add(const std::string& name, int32_t data)
{
    if (!sorted) {
        lines.push_back({name, data});
        return;
    }
    // Sorted lists ignore case and keep the first of two equal names, so "abs(" after "Abs(" is
    // dropped along with its data. The binary search relies on the existing lines being in this
    // order already.
    std::string key = lower(name);
    auto at = std::lower_bound(lines.begin(), lines.end(), key,
                               [](const CATline& l, const std::string& k) { return lower(l.name) < k; });
    if (at != lines.end() && lower(at->name) == key)
        return;
    lines.insert(at, {name, data});
}

bool CATgroupNameOf(const std::string& text, std::string& group)
{
    size_t tilde = text.find('~');
    if (tilde == std::string::npos)
        return false;
    // Anything from "!" on is cut from the group name, so "Text!2~left" belongs to "Text". Without
    // a "~" the caller's group is left unchanged.
    group = text.substr(0, tilde);
    group = group.substr(0, group.find('!'));
    return true;
}

qnamegrouptable* CATbuildTable(int first, int last, int kind)
{
    auto table = std::make_unique<qnamegrouptable>();
    table->kind = kind;
    for (int pass = 1; pass <= 2; ++pass) {
        // A new builder per pass starts with no current group. Both passes must meet the same
        // entries in the same order, or pass 2 would run out of the capacity counted in pass 1.
        builder b{*table, pass};
        readTexts(b, first, last);
        if (kind == CATkindFunctions)
            readExternalFunctions(b);
        if (kind == CATkindConstants) {
            // Without this reset, extra constants ahead of the first group name would join the
            // last group of the main range.
            b.current = nullptr;
            readTexts(b, IDEextraConstantFirst, IDEextraConstantLast);
        }
        b.current = nullptr;
        readComponents(b);
        if (pass == 1)
            for (qnamegroup* g = table->head; g; g = g->next)
                g->ids.reserve(g->capacity);
    }
    sortChain(*table);
    // Ownership passes to the caller; until this point the unique_ptr frees a half-built table if
    // an exception is thrown.
    return table.release();
}

qnamegrouptable* CATfunctionTable() { return functionTable; }
qnamegrouptable* CATconstantTable() { return constantTable; }
qnamegrouptable* CATeventTable() { return eventTable; }

void CATbuildGroupTables()
{
    // Tables that exist are kept, so repeated calls cost little; new sources take effect after
    // CATfreeGroupTables.
    if (!functionTable)
        functionTable = CATbuildTable(IDEfunctionTextFirst, IDEfunctionTextLast, CATkindFunctions);
    if (!constantTable)
        constantTable = CATbuildTable(IDEconstantTextFirst, IDEconstantTextLast, CATkindConstants);
    if (!eventTable)
        eventTable = CATbuildTable(IDEeventTextFirst, IDEeventTextLast, CATkindEvents);
}

void CATfreeGroupTables()
{
    delete functionTable;
    delete constantTable;
    delete eventTable;
    // Clearing the pointers lets the tables be built again and makes a second call harmless.
    // Pointers fetched earlier from the table getters are invalid from here on.
    functionTable = constantTable = eventTable = nullptr;
}

int CATlistGroupEntries(const qnamegrouptable& table, CATlines& out, int group, bool clientOnly)
{
    qnamegroup* g = table.group(group);
    if (!g)
        return 0;
    int visited = 0;
    for (uint16_t id : g->ids) {
        // Counts every entry of the group, including those the client filter leaves out and
        // duplicates a sorted list drops, so the result can exceed the number of lines added.
        ++visited;
        std::string text;
        int32_t data = 0;
        if (!entryText(table, *g, id, clientOnly, text, data))
            continue;
        // The group prefix goes first, then everything from ":". For a built-in function
        // "String~Mid(s,n):note" becomes "Mid(s,n)" and finally "mid(". External names keep their
        // case and lose just a leading "=".
        text = afterTilde(text);
        text = text.substr(0, text.find(':'));
        if (table.kind == CATkindFunctions) {
            if (id >= CATidExternal && id < CATidComponent) {
                if (!text.empty() && text[0] == '=')
                    text.erase(0, 1);
            } else
                text = lower(text.substr(0, text.find('(')));
            text += "(";
        }
        out.add(text, data);
    }
    return visited;
}

bool CATexternalFunctionText(uint16_t id, std::string& out, bool check)
{
    out.clear();
    const auto& src = CATsourceTable().externalFunctionList;
    if (!src || id < CATidExternal || id >= CATidComponent)
        return false;
    std::string list = src();
    // The low 14 bits are trusted to point at a length byte, which holds for ids made by
    // readExternalFunctions from the same list. The test below catches just reads past the end.
    size_t at = id & 0x3FFF;
    if (at >= list.size() || at + 1 + uint8_t(list[at]) > list.size())
        return false;
    out = list.substr(at + 1, uint8_t(list[at]));
    // With check set, false may simply mean that the function is not a client one; out has its
    // text by then.
    if (!check)
        return true;
    const auto& client = CATsourceTable().externalClientFunction;
    return client && client(afterTilde(out));
}

std::string CATfindFunctionDescription(const std::string& name)
{
    for (int n = IDEexternalDescriptionFirst; n <= IDEexternalDescriptionLast; ++n) {
        std::string t = loadText(n);
        if (t.empty())
            break;
        // Matches on the beginning of the description, ignoring case, and returns the first hit,
        // so "mid" would also match a text starting with "middle". An empty text ends the search.
        if (equalNoCase(t.substr(0, name.size()), name))
            return t;
    }
    return {};
}

void CATlistHashVarGroups(CATlines& out)
{
    for (int n = IDEhashGroupFirst; n <= IDEhashGroupLast; ++n) {
        std::string t = loadText(n);
        if (t.empty())
            break;
        if (t[0] == '~')
            t.erase(0, 1);
        out.add(t.substr(0, t.find(':')), 0);
    }
}

void CATlistHashVarNames(CATlines& out, int group, bool clientOnly)
{
    std::string t = loadText(IDEhashGroupFirst - 1 + group);
    // A leading "~" keeps the names in the order written. Otherwise the list is switched to
    // sorted, which also drops duplicates and expects out to be empty or already in order.
    if (!t.empty() && t[0] == '~')
        t.erase(0, 1);
    else
        out.sorted = true;
    size_t colon = t.find(':');
    if (colon == std::string::npos)
        return;
    const CATsources& src = CATsourceTable();
    std::string list = t.substr(colon + 1);
    // The list is made of numbers and ranges: "1-3,7" gives 1, 2, 3 and 7. After the last item, at
    // is set past the size to end the loop.
    for (size_t at = 0; at <= list.size();) {
        size_t comma = list.find(',', at);
        std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        at = comma == std::string::npos ? list.size() + 1 : comma + 1;
        size_t dash = item.find('-');
        int low = std::atoi(item.c_str());
        int high = dash == std::string::npos ? low : std::atoi(item.c_str() + dash + 1);
        // An item without digits, such as the empty one after a trailing comma, would be read as 0
        // by atoi and is skipped.
        if (item.find_first_of("0123456789") == std::string::npos)
            continue;
        // A range yields at most 1000 numbers, and one whose end is below its start yields none.
        // The number is kept as the line's data even when a name is shown.
        for (int h = low; h <= high && h - low < 1000; ++h)
            if (!clientOnly || (src.clientHashVar && src.clientHashVar(h)))
                out.add(src.hashVarName ? src.hashVarName(h) : std::to_string(h), h);
    }
}
