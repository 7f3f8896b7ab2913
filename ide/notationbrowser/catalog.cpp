// ide/notationbrowser/catalog: what the catalog's tabs list; see catalog.h.
#include "ide/notationbrowser/catalog.h"

#include <algorithm>

#include "ide/compstore/compstorewindow.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/strings.h"
#include "core/textutils.h"
#include <cctype>
#include "core/texts.h"
#include "exec/methodcopy.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "rows/recdef.h"
#include "sql/sqlclasses.h"

namespace {

// Task, class and instance variables are looked up this many levels above the context.
constexpr int maxLevels = 10;
// The two names a table class's instances carry that are no variables of the developer's.
constexpr int tableRowNames[] = {14250, 14251};
// The separator of a library-qualified class name.
constexpr char qualifier = '.';

// Converts a copy, so the caller's string keeps its own character set, and every name in the lists
// ends up in the internal one and can be compared with the others.
std::string plain(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string text(int n)
{
    str255 t;
    RESloadStringConv(n, t, STRtagInternal);
    return plain(t);
}

// "Locals~x" gives "Locals"; a text without "~" comes back whole.
std::string cutAtTilde(const std::string& s)
{
    const size_t at = s.find('~');
    return at == std::string::npos ? s : s.substr(0, at);
}

// The casts to unsigned char are needed because std::tolower is undefined for negative char
// values, which bytes above 127 can be.
bool lessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Null counts as not open, so callers may pass a context that has no library.
bool isOpen(const tqappfile* library) { return library && APPlibIsOpen(library); }

// The classes of a kind: the context library's by name, then every other open library's by the
// library-qualified name. Hidden classes are left out.
void addClassGroups(std::vector<CATgroupLine>& out, int kind, tqappfile* own)
{
    auto addOf = [&](tqappfile* library, bool qualify) {
        std::vector<CATgroupLine> lines;
        // Both the cursor and the result: each call looks on from the number left by the one
        // before, so it starts at 0 and must not be changed inside the loop.
        int32_t number = 0;
        str255 name;
        while (library->nextClassOfKind(number, kind, name, false, false)) {
            CATgroupLine line;
            line.name = qualify ? plain(library->internalName) + qualifier + plain(name) : plain(name);
            line.library = library;
            // For a class group the kind field carries the class number; CATfillNames later opens
            // the class from this pair of library and number.
            line.kind = number;
            lines.push_back(line);
        }
        // Each library is sorted by itself and then appended, so the context library's classes
        // stay in front: its "Zeta" comes before another library's "LIB.Alpha".
        std::stable_sort(lines.begin(), lines.end(),
                         [](const CATgroupLine& a, const CATgroupLine& b) { return lessNoCase(a.name, b.name); });
        out.insert(out.end(), lines.begin(), lines.end());
    };
    if (isOpen(own))
        addOf(own, false);
    for (libfile* l = APPlibFirst(false); l; APPlibNext(l, false, nullptr)) {
        auto* library = static_cast<tqappfile*>(l);
        // The context library was already listed above without its qualifier. When own is null,
        // nothing is left out here but the template libraries.
        if (library != own && !CSTisTemplateLibrary(library))
            addOf(library, true);
    }
}

// Keeps the chain's order, because CATfillNames finds a group's number again by counting these
// lines. The null library marks them as groups that are no class. A null table adds nothing.
void addGroupsOfTable(std::vector<CATgroupLine>& out, const qnamegrouptable* table, int32_t kind)
{
    if (!table)
        return;
    for (const qnamegroup* g = table->head; g; g = g->next)
        out.push_back(CATgroupLine{g->name, nullptr, kind});
}

// The named columns of a definition with their column numbers (locals: those without a parameter
// position; parameters: only those, by position).
void addColumns(CATlines& out, recdef& def, int32_t groupKind, bool walked)
{
    std::vector<std::pair<int, CATline>> parameters;
    const int count = RECDEFcolumnCount(&def);
    for (int c = 1; c <= count; ++c) {
        str255 name;
        RECDEFgetColumnName(def, c, name);
        // Unnamed columns are passed over but still counted, so the data stays the real column
        // number: with columns "a", "" and "c", the last gets 3.
        if (name.isEmpty())
            continue;
        CATline line{plain(name), walked ? 0 : c};
        if (groupKind == CATgroupLocals || groupKind == CATgroupParameters) {
            int flags = 0;
            const int position = RECDEFgetColumnAttr(def, c, flags);
            // Drops a column whose sort does not match the group: position 2 is dropped for locals
            // (true != false), position 0 for parameters (false != true).
            if ((position > 0) != (groupKind == CATgroupParameters))
                continue;
            if (position > 0) {
                // Held back because the order of the columns need not be that of the positions. If
                // column 1 has position 2 and column 2 has position 1, column 2 is listed first;
                // each keeps its column number as data. This order survives only in an unsorted
                // listing, which CATfillNames uses for parameters.
                parameters.emplace_back(position, line);
                continue;
            }
        }
        out.add(line.name, line.data);
    }
    std::stable_sort(parameters.begin(), parameters.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& p : parameters)
        out.add(p.second.name, p.second.data);
}

int32_t refKindOf(int32_t groupKind)
{
    switch (groupKind) {
    case CATgroupTaskVars: return REFkindTaskVar;
    case CATgroupClassVars: return REFkindClassVar;
    case CATgroupInstanceVars: return REFkindInstanceVar;
    default: return 0;
    }
}

// Task, class and instance variables of the class and its superclasses.
void addWalkedVariables(CATlines& out, int32_t groupKind, const CATcontext& context)
{
    const int32_t kind = refKindOf(groupKind);
    tqappfile* library = context.library;
    int32_t number = context.classNumber;
    // Task variables belong to the task class, so the walk starts there and not at the context's
    // class. Without a task class nothing is listed.
    if (groupKind == CATgroupTaskVars) {
        libfile* taskLibrary = nullptr;
        int32_t task = 0;
        if (!library->getTaskClass(number, taskLibrary, task) || !taskLibrary || task <= 0)
            return;
        library = static_cast<tqappfile*>(taskLibrary);
        number = task;
    }
    // Read before the loop, since library and number move up to the superclasses while this must
    // stay the kind of the class the walk began with.
    const int classKind = library->getClassKind(number);
    // Level 0 is the class itself, so at most 11 classes are read: it and 10 superclasses. The
    // bound also ends the walk if the superclasses form a circle.
    for (int level = 0; level <= maxLevels && library && number > 0; ++level) {
        RECREF ctx;
        ctx.initLibClass(library, number);
        bool owned = false;
        if (recdef* def = DMgetColumnDef(ctx, kind, -1, 0, owned)) {
            // The data is a column number within this level's own definition, so it does not tell
            // by itself which class a name came from. The names are copied here, before an owned
            // definition is deleted.
            addColumns(out, *def, groupKind, false);
            if (owned)
                RECDEFdelete(def);
        }
        // Done at level 0 only, before any superclass adds its names, so just the table class's
        // own lines are searched for the two names.
        if (level == 0 && groupKind == CATgroupInstanceVars && classKind == LIBkindTable)
            out.lines.erase(std::remove_if(out.lines.begin(), out.lines.end(),
                                           [](const CATline& l) {
                                               return std::any_of(std::begin(tableRowNames), std::end(tableRowNames),
                                                                  [&](int n) { return STRsameNoCase(l.name, text(n)); });
                                           }),
                            out.lines.end());
        libfile* upLibrary = nullptr;
        int32_t up = 0;
        // A superclass may live in another library, so library and number are always replaced
        // together. No superclass, or one that cannot be found, ends the walk with what was
        // gathered so far.
        if (!library->getSuperclass(number, upLibrary, up, nullptr) || !upLibrary || up <= 0)
            break;
        library = static_cast<tqappfile*>(upLibrary);
        number = up;
    }
}

void addFileColumns(CATlines& out, const CATgroupLine& group)
{
    filefmt fmt(group.library, group.kind);
    // Group kind 0 is neither locals nor parameters, so addColumns skips its position test and
    // lists every named column.
    if (recdef* def = fmt.getRecordDefinition(false))
        addColumns(out, *def, 0, false);
}

// The prefix goes directly before each name with no separator: "c_" and "name" give "c_name". The
// data is the line number in the schema. A schema that cannot be opened adds nothing.
void addSchemaColumns(CATlines& out, tqappfile* library, int32_t number, const std::string& prefix)
{
    int error = 0;
    sctabfmt fmt(library, number, error);
    if (error)
        return;
    const int32_t count = fmt.SCTABlineCount();
    for (int32_t n = 1; n <= count; ++n) {
        // The getters below take no line number and answer for the selected line, so a line that
        // cannot be selected must be skipped.
        if (!fmt.SCTABselectLine(n))
            continue;
        str255 name;
        fmt.SCTABlineName(name);
        if (!name.isEmpty())
            out.add(prefix + plain(name), n);
    }
}

void addQueryColumns(CATlines& out, const CATgroupLine& group)
{
    int error = 0;
    queryfmt fmt(group.library, group.kind, error);
    if (error)
        return;
    const int32_t count = fmt.SCTABlineCount();
    for (int32_t n = 1; n <= count; ++n) {
        if (!fmt.SCTABselectLine(n))
            continue;
        str255 schema, column, alias;
        fmt.schemaName(schema);
        fmt.columnName(column);
        fmt.alias(alias);
        if (!column.isEmpty()) {
            // An alias replaces the column's name: column "amount" with alias "total" is listed as
            // "total", without an alias as "amount".
            out.add(plain(alias.isEmpty() ? column : alias), n);
            continue;
        }
        // A line that names a whole table lists every column of its schema under the line's alias.
        int32_t schemaNumber = 0;
        int kind = 0;
        // The columns added here carry line numbers of the schema, not of the query. If no schema
        // class of that name is found, the schema's name is listed instead, so that the query line
        // still shows.
        if (group.library->findClassByName(schema, schemaNumber, kind, true, true) && kind == LIBkindSchema)
            addSchemaColumns(out, group.library, schemaNumber, plain(alias));
        else
            out.add(plain(schema), n);
    }
}

}  // namespace

std::string CATtabCaption(int tab)
{
    // Tabs count from 1 while the texts start at the first caption, so tab 1 reads text 21031 and
    // tab 8 text 21038.
    if (tab < 1 || tab > CATtabCount)
        return std::string();
    return cutAtTilde(text(CATtxtFirstCaption + tab - 1));
}

std::string CATtitle(const tqappfile* library)
{
    if (!library)
        return text(CATtxtTitleNone);
    std::string t = text(CATtxtTitle);
    const size_t at = t.find('$');
    const std::string name = plain(library->internalName);
    // Only the first "$" gives way to the library's name; a title text without one is used as it
    // is.
    return at == std::string::npos ? t : t.replace(at, 1, name);
}

std::vector<CATgroupLine> CATfillGroups(int tab, const CATcontext& context)
{
    std::vector<CATgroupLine> out;
    // A closed library is treated as none, so addClassGroups never walks its classes.
    tqappfile* own = isOpen(context.library) ? context.library : nullptr;
    switch (tab) {
    case CATtabVariables: {
        struct Kind {
            int text;
            int32_t kind;
            // True for the kinds left out when the method runs on the client.
            bool server;
        };
        // The client has no task or class variables, nor file classes.
        const Kind kinds[] = {{CATtxtTaskVars, CATgroupTaskVars, true},
                              {CATtxtClassVars, CATgroupClassVars, true},
                              {CATtxtInstanceVars, CATgroupInstanceVars, false},
                              {CATtxtLocals, CATgroupLocals, false},
                              {CATtxtParameters, CATgroupParameters, false}};
        for (const Kind& k : kinds)
            if (!(k.server && context.clientMethod))
                out.push_back(CATgroupLine{cutAtTilde(text(k.text)), nullptr, k.kind});
        if (!context.clientMethod)
            addClassGroups(out, LIBkindFile, own);
        break;
    }
    case CATtabSchemas: addClassGroups(out, LIBkindSchema, own); break;
    case CATtabQueries: addClassGroups(out, LIBkindQuery, own); break;
    case CATtabHash: {
        CATlines groups;
        // Sorting would break the link between a group's place in this list and the number
        // CATlistHashVarNames takes.
        groups.sorted = false;
        CATlistHashVarGroups(groups);
        for (const CATline& l : groups.lines)
            out.push_back(CATgroupLine{l.name, nullptr, CATgroupHash});
        break;
    }
    case CATtabConstants:
        // The table pointers are null until built, so the build must come before the pointer is
        // read.
        CATbuildGroupTables();
        addGroupsOfTable(out, CATconstantTable(), CATgroupConstants);
        break;
    case CATtabEvents:
        CATbuildGroupTables();
        addGroupsOfTable(out, CATeventTable(), CATgroupEvents);
        break;
    case CATtabFunctions:
        CATbuildGroupTables();
        addGroupsOfTable(out, CATfunctionTable(), CATgroupFunctions);
        break;
    default: break;
    }
    return out;
}

CATlines CATfillNames(int tab, const CATgroupLine& group, const CATcontext& context)
{
    CATlines out;
    // Columns and query lines keep the order of their definitions; the cases that merge several
    // classes or read a name table turn sorting on.
    out.sorted = false;
    // A class group of a library closed since the groups were listed lists nothing.
    if (group.isClass() && !isOpen(group.library))
        return out;
    // Turns a group line back into its 1-based number by listing the tab's groups again and
    // counting those of its kind. The third constants group gives 3; a group no longer listed
    // gives 0. Of two groups with the same name the first is found.
    auto groupNumberIn = [&](int kind) {
        int n = 0;
        for (const CATgroupLine& g : CATfillGroups(tab, context)) {
            if (g.kind == kind && !g.isClass())
                ++n;
            if (g.name == group.name && g.kind == group.kind && !g.isClass())
                return n;
        }
        return 0;
    };
    switch (tab) {
    case CATtabVariables:
        if (group.isClass()) {
            addFileColumns(out, group);
            break;
        }
        // Tested before the library, since locals and parameters come from the context's own
        // definition and need neither an open library nor a class.
        if (group.kind == CATgroupLocals || group.kind == CATgroupParameters) {
            if (context.locals)
                addColumns(out, *context.locals, group.kind, false);
            break;
        }
        if (!isOpen(context.library) || context.classNumber <= 0)
            break;
        // Class kinds without instance variables stop here, before any definition is asked for.
        if (group.kind == CATgroupInstanceVars && !INSTFMThasInstanceVars(context.library->getClassKind(context.classNumber)))
            break;
        out.sorted = true;
        addWalkedVariables(out, group.kind, context);
        break;
    case CATtabSchemas:
        if (group.isClass())
            addSchemaColumns(out, group.library, group.kind, std::string());
        break;
    case CATtabQueries:
        if (group.isClass())
            addQueryColumns(out, group);
        break;
    case CATtabHash:
        CATlistHashVarNames(out, groupNumberIn(CATgroupHash), context.clientMethod);
        break;
    case CATtabConstants:
    case CATtabEvents:
    case CATtabFunctions: {
        const qnamegrouptable* table = tab == CATtabConstants ? CATconstantTable()
                                       : tab == CATtabEvents  ? CATeventTable()
                                                              : CATfunctionTable();
        const int n = groupNumberIn(group.kind);
        out.sorted = true;
        // Number 0, for a group that is gone, fails the range test and lists nothing. The client
        // restriction applies to functions alone; constants and events are listed in full.
        if (table && n >= 1 && n <= table->groupCount())
            CATlistGroupEntries(*table, out, n, tab == CATtabFunctions && context.clientMethod);
        break;
    }
    default: break;
    }
    return out;
}

bool CATsetTabShown(uint32_t& mask, int tab, bool shown)
{
    if (tab < 1 || tab > CATtabCount)
        return false;
    const uint32_t bit = 1u << (tab - 1);
    // Masking with CATallTabs keeps bits beyond the eight tabs from counting as shown. With mask
    // 0x05, hiding tab 1 leaves 0x04; hiding tab 3 is then refused, because its bit 0x04 is all
    // that remains. Hiding a tab already hidden changes nothing and still answers true.
    if (!shown && (mask & CATallTabs) == bit)
        return false;
    mask = shown ? (mask | bit) : (mask & ~bit);
    return true;
}
