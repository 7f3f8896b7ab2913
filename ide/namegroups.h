// ide/namegroups: the name group tables of the built-in functions, constants and events, which
// the catalog and the documentation generator list by group.
//
// Names and descriptions are numbered texts "group~name..." (a text without "~" joins the group
// of the text before it); external code functions and component libraries add their own. Each
// table is a chain of groups sorted by name; a group holds 16-bit entry ids:
//   0x0000..0x7FFF  a text number;
//   0x8000 | offset an external code function at that byte offset of the function list;
//   0xC000 | n      item n of the group's component library (for constants, a column of the
//                   constants definition named like the constant).
// The tables are built on first use and kept until CATfreeGroupTables. Entries that would stop the
// build (a text with no group to join, more entries than counted) are skipped instead, since they
// come from texts and libraries the program does not control.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int CATkindFunctions = 0;
inline constexpr int CATkindConstants = 1;
inline constexpr int CATkindEvents = 2;

inline constexpr uint16_t CATidExternal = 0x8000;
inline constexpr uint16_t CATidComponent = 0xC000;
// Offsets into the external code function list must stay below this, or they read as component
// ids: the list is read only up to it.
inline constexpr int32_t CATexternalListLimit = 0x4000;

struct qnamegroup {
    qnamegroup* next = nullptr;
    std::string name;  // at most 80 characters
    uint16_t count = 0, capacity = 0;
    std::vector<uint16_t> ids;
    const void* library = nullptr;  // the component library that made the group, or null
};

struct qnamegrouptable {
    int kind = CATkindFunctions;
    qnamegroup* head = nullptr;
    ~qnamegrouptable();
    // The n-th group (1-based) in chain order; null when there is none.
    qnamegroup* group(int n) const;
    int groupCount() const;
};

// A component library as the tables read it: its name, flags (0x10: skipped; bit 0: a web client
// library), its item texts by row, its function and constant item ranges and its components.
struct CATcomponent {
    std::string name;
    std::vector<int> items;  // item numbers; negative: standard event -n (text 31900 + n)
};
struct CATcomponentLibrary {
    std::string name;
    uint32_t flags = 0;
    std::string prefix;                  // put before a constant's name to find its column
    std::vector<std::string> itemTexts;  // row 1 first
    std::vector<int> functionItems, constantItems;
    std::vector<CATcomponent> components;
    // The column of the constants definition that a constant name names; 0 when none.
    std::function<int(const std::string& name)> constantColumn;
};

// What the tables read beside the text module; empty members mean none.
struct CATsources {
    // The numbered texts (internal character set); empty: the text module's.
    std::function<std::string(int n)> text;
    // The external code function list: length-prefixed names, OS character set.
    std::function<std::string()> externalFunctionList;
    // Whether an external code function may be used in client methods (by its name, "~" dropped).
    std::function<bool(const std::string& name)> externalClientFunction;
    std::function<std::vector<const CATcomponentLibrary*>()> componentLibraries;
    // Whether function id (text 30000 + id) and hash variable h may be used in client methods;
    // empty: none may.
    std::function<bool(int id)> clientFunction;
    std::function<bool(int h)> clientHashVar;
    // The name of a component constant by its column; the name of hash variable h.
    std::function<std::string(int column)> constantName;
    std::function<std::string(int h)> hashVarName;
};
CATsources& CATsourceTable();
// The table as the program starts with it (what a test puts back).
CATsources CATdefaultSources();

// A numbered text as the tables read it (the sources' text, else the text module's).
std::string CATtext(int n);

// One line of a listing: the name and its data.
struct CATline {
    std::string name;
    int32_t data = 0;
};
// A listing as the catalog's list field keeps it: sorted without regard to case and without
// duplicates unless it was asked to keep the order.
struct CATlines {
    bool sorted = true;
    std::vector<CATline> lines;
    void add(const std::string& name, int32_t data);
};

// The three tables; null until built.
qnamegrouptable* CATfunctionTable();
qnamegrouptable* CATconstantTable();
qnamegrouptable* CATeventTable();

void CATbuildGroupTables();
void CATfreeGroupTables();
// Builds one table from texts first..last of a kind (the constructor of the table).
qnamegrouptable* CATbuildTable(int first, int last, int kind);
// The group name of a text: before "~", cut at the first "!"; false when the text has no "~".
bool CATgroupNameOf(const std::string& text, std::string& group);

// Adds the entries of the n-th group to the lines; answers the number of entries visited.
int CATlistGroupEntries(const qnamegrouptable& table, CATlines& out, int group, bool clientOnly);
// The name of an external code function entry; with check, also whether it may run on the client.
bool CATexternalFunctionText(uint16_t id, std::string& out, bool check);
// The first of texts 30501.. (up to the first empty one) that begins with the name; empty: none.
std::string CATfindFunctionDescription(const std::string& name);
void CATlistHashVarGroups(CATlines& out);
void CATlistHashVarNames(CATlines& out, int group, bool clientOnly);
