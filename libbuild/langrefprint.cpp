// The language reference's report sections, print destinations, system function codes and
// errors: see langrefparts.h.
//
// Sections come from the catalogue's section constants and destinations from the print layer's
// own table; the settings each destination reads, the system function's codes and the places
// of an error are described here, and the codes are checked against what the system answers:
// a code it answers that the table does not describe stops the reference.
#include <string>
#include <string_view>

#include "calc/constants.h"
#include "core/strings.h"
#include "core/sysinfo.h"
#include "core/textmodule.h"
#include "exec/runtimevalues.h"
#include "libbuild/langrefparts.h"
#include "libbuild/libsource.h"
#include "print/destination.h"
#include "print/prinums.h"
#include "calc/valueref.h"
#include "values/fldval.h"

namespace {

std::string constName(int id)
{
    str255 name;
    if (CALCgetConstName(id, name) <= 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

std::string constDescription(int id)
{
    str255 d;
    CALCgetConstDescription(id, d);
    return std::string(reinterpret_cast<const char*>(d.chars()), size_t(d.length()));
}

// The constants of a catalogue group ("sections~...").
void constantsOfGroup(const char* group, std::vector<int>& out)
{
    const std::string prefix = std::string(group) + "~";
    for (int id = 1; id <= CALCbuiltinConstLast; ++id) {
        std::string_view bytes;
        if (REStextBytes(uint32_t(31000 + id), bytes) && bytes.rfind(prefix, 0) == 0)
            out.push_back(id);
    }
}

std::string loadText(int n)
{
    std::string_view bytes;
    return REStextBytes(uint32_t(n), bytes) ? std::string(bytes) : std::string();
}

std::string commandName(int text)
{
    std::string t = loadText(text);
    return t.substr(0, t.find('~'));
}

// The print settings of the preferences: their names and descriptions from the notation.
std::string settingList(std::initializer_list<int> ids)
{
    std::string out;
    for (int id : ids)
        out += (out.empty() ? "" : ", ") + std::string("`$prefs.") + LSnotationName(id).substr(1) + "`";
    return out;
}

struct systemCode {
    int first, last;
    const char* what;
};

// The codes of sys(); a range counts from its first code.
const systemCode systemCodes[] = {
    {1, 1, "the folder the program was started in"},
    {6, 6, "the platform letter"},
    {7, 7, "the system's version, major \".\" minor"},
    {8, 8, "the platform's name"},
    {9, 9, "the path separator"},
    {10, 10, "the name of the library of the running method"},
    {11, 20, "the file name of segment 1 to 10 of the current data file"},
    {21, 21, "a text of the print settings"},
    {22, 22, "the default export file type"},
    {23, 23, "a text of the print settings"},
    {24, 24, "the name of the current print destination"},
    {30, 49, "the name of the first, second, ... open library (hidden ones skipped)"},
    {50, 79, "the class name of the first, second, ... open window (hidden ones skipped)"},
    {80, 81, "the current report class and search class, as library.class"},
    {82, 82, "the name of the main file"},
    {83, 83, "the number of records of the main file"},
    {84, 84, "the current event: its true event flags, its text and field, and its keys"},
    {85, 85, "the running method as class/method/line"},
    {86, 86, "the running event's parameters in one text, separated by the list separator and a blank (empty outside an event)"},
    {87, 88, "the screen's horizontal and vertical pixels per inch"},
    {89, 89, "the current search"},
    {90, 90, "the number of method calls waiting to run"},
    {91, 94, "the decimal character, the thousands separator, the parameter separator and the separator of library and class names"},
    {100, 100, "1 when a mouse is present"},
    {101, 101, "the name of the printer"},
    {102, 102, "1 on a palette display"},
    {104, 105, "the screen's width and height in pixels"},
    {106, 109, "the memory available, the memory in all, the share in use (per cent), and the memory and swap space available"},
    {110, 110, "the processor class (3, 4 or 5)"},
    {112, 112, "1"},
    {113, 114, "an empty number"},
    {115, 115, "the program's folder"},
    {116, 116, "0"},
    {117, 117, "the branded version text when the program carries one, else the folder it was started in"},
    {118, 118, "the system's version text"},
    {120, 121, "the dialog units, across and down"},
    {122, 122, "whether the web client server is listening"},
    {130, 130, "SQL: the data access module's text"},
    {131, 131, "SQL: the module's own error number of the last statement"},
    {132, 132, "SQL: the module's own error text of the last statement (#ERRTEXT holds it too, after its own text)"},
    {133, 133, "SQL: the statement's state"},
    {134, 134, "SQL: the module's second count"},
    {135, 135, "SQL: the rows the last statement processed"},
    {136, 136, "SQL: the current session's name"},
    {137, 137, "SQL: the last session that shares the current session's connection"},
    {138, 138, "SQL: the module's flag"},
    {139, 139, "SQL: the thread's access value"},
    {185, 185, "the running method as library.class/method/line"},
    {190, 191, "two counters of the value layer"},
    {192, 192, "a list of the methods running (the call stack)"},
    {193, 193, "a list of the open windows"},
    {194, 194, "a list of the fields selected in the top design window, an item reference each (column item)"},
    {195, 195, "a list of the open libraries"},
    {196, 196, "a list of run-time information"},
    {197, 197, "whether visual styles are on (never here)"},
    {198, 198, "a setting of the value layer"},
    {199, 199, "a list of the library tools"},
    {200, 200, "1 when the program runs inside a host window"},
    {201, 201, "the host's text"},
    {202, 202, "the program's command line"},
    {203, 203, "1 in server mode"},
    {204, 204, "0"},
    {205, 205, "0"},
    {206, 207, "two options of the program"},
    {208, 208, "a text of the program"},
    {209, 209, "the program's folder"},
    {210, 210, "the number of processors"},
    {211, 211, "whether a component library of a named kind is loaded"},
    {212, 212, "a list of the errors logged"},
    {3000, 3002, "switches: 3000 turns the sequence log on (every half second), 3001 on without interval, 3002 off"},
    {3003, 3004, "switches: set and clear a second log option"},
    {3005, 3006, "switches: turn the remote task trace on and off"},
    {4000, 4001,
     "switches: turn the component option, the trace of external calls, on and off; each switch adds a trace log "
     "line (\"External call trace\" and On or Off), and while it is on every call of an external routine adds one "
     "(\"  MODE=\", the call code, \"  EXTNAME=\", \"  FUNCNAME=\" and \"  FILENAME=\"); the component libraries "
     "are told of each change. Application command 4001 switches it off too"},
    {4019, 4019, "switch: the component manager refreshes"},
    {6000, 6001, "switches: clear and set a formatting option of the value layer"},
};

bool described(int code)
{
    for (const systemCode& c : systemCodes)
        if (code >= c.first && code <= c.last)
            return true;
    return false;
}

}  // namespace

void LANGwriteSections(std::ostringstream& md)
{
    md << "### Report sections\n\n";
    md << "A report is laid out in sections. Each starts at a `divider` field (its line is the section's first "
          "line) and runs down to the next divider; `property $sectionkind` names its kind (a new divider is a "
          "record section). The fields below a divider, down to the next, print each time its section prints. A "
          "report without a record section prints no records. The records print in the order of the sort "
          "fields, and subtotal sections print when a sort field whose `$subtotals` is set changes (`kSubtotal1` "
          "for the first). The report's `$construct` adds them: `$cinst.$sortfields.$add` takes a column's name as "
          "text and answers the new sort field (a report's own methods are written before its first field; a "
          "method after a field is that field's). The page header and footer print on every page only while "
          "output is paged (see Print destinations).\n\n"
          "    method $construct\n    local lSort itemref\n"
          "      Do $cinst.$sortfields.$add('Customer') Returns lSort\n"
          "      Do lSort.$subtotals.$assign(kTrue)\n\n"
          "While a subtotal or the totals section prints, a value that a field of the report totals (`$effect` "
          "1 to 5) answers `$total()`, `$count()`, `$average()`, `$smallest()` and `$largest()` for the group "
          "that ends (or for every record), and so does `$cinst.$printedrecords` for the records; at other "
          "times they answer nothing: `Total [#1.$total()] in [#1.$count()] sales`. The field and the method "
          "may name the value either way, by its name or by its path: `$ctask.tFare.$total()`.\n\n";
    md << "| Section | Value | Name | When it prints |\n|---|---|---|---|\n";
    std::vector<int> ids;
    constantsOfGroup("sections", ids);
    for (int id : ids) {
        str255 text;
        CALCgetConstText(id, text);
        md << "| `" << constName(id) << "` | " << CALCconstValue(id) << " | "
           << std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())) << " | "
           << constDescription(id) << " |\n";
    }
    md << "\n";
    for (const char* group : {"pagemodes", "positionmodes"}) {
        std::vector<int> modes;
        constantsOfGroup(group, modes);
        // The divider's properties that take these constants.
        const int id = group[1] == 'a' ? 559 : 561;
        md << (group[1] == 'a' ? "Whether a section starts a new page (`" : "Where a position section prints (`")
           << LSnotationName(id) << "` of its divider):\n\n";
        md << "| Constant | Value | What it does |\n|---|---|---|\n";
        for (int id : modes)
            md << "| `" << constName(id) << "` | " << CALCconstValue(id) << " | " << constDescription(id) << " |\n";
        md << "\n";
    }
}

void LANGwriteDestinations(std::ostringstream& md)
{
    md << "### Print destinations\n\n";
    md << "Reports and other output go to the current destination, chosen by a command (or by assigning "
          "`$prefs.$printdestination` the destination's name or number) before `Print report`. The destinations "
          "that print characters (the text file, the port, the clipboard, DDE) lay a report out on a grid of "
          "characters: each line of a report one line of text, a sixth of an inch high. Their output is one long "
          "page unless `$prefs.$paged` is `kTrue`: only then does `Set lines per page` (or `$prefs.$pagelines`) "
          "cut it into pages, each with the page header and footer sections; `Set characters per line` (or "
          "`$prefs.$linechars`) cuts lines while `$prefs.$cutlines` is `kTrue`.\n\n";
    md << "| Number | Destination | Made current by | Settings it reads |\n|---|---|---|---|\n";
    const std::string characters = settingList({293, 294, 295, 296, 297, 99, 292});
    struct row {
        int number;
        std::string command, settings;
    };
    const row rows[] = {
        {PRDprinter, "`" + commandName(2189) + "`",
         settingList({935, 93}) + "; the page setup: " + settingList({165, 166, 167, 170, 178, 179})},
        {PRDpreview, "`" + commandName(2070) + "`", settingList({95, 93})},
        {PRDscreen, "`" + commandName(2190) + "`, `" + commandName(2116) + "`", settingList({95, 97, 98, 93})},
        {PRDpageFile, "`$prefs.$printdestination`", settingList({90})},
        {PRDpageData, "`$prefs.$printdestination`", settingList({94})},
        {PRDclipboard, "`" + commandName(2191) + "`", characters},
        {PRDport, "`" + commandName(2019) + "` (after `" + commandName(2004) + "`)",
         settingList({92, 311, 312, 313, 314, 315}) + "; " + characters},
        {PRDtextFile, "`" + commandName(2005) + "` (after `" + commandName(2192) + "`)",
         settingList({91, 298}) + "; " + characters},
        {PRDdde, "`" + commandName(2179) + "`", characters},
    };
    for (const row& r : rows)
        md << "| " << r.number << " | " << loadText(PRIdestNameText + r.number) << " | " << r.command << " | "
           << r.settings << " |\n";
    md << "\nThe settings:\n\n| Setting | What it is |\n|---|---|\n";
    for (int id : {90, 91, 92, 93, 94, 95, 97, 98, 99, 292, 293, 294, 295, 296, 297, 298, 299, 310, 311, 312, 313, 314,
                   315, 935, 165, 166, 167, 170, 178, 179})
        if (!LSnotationName(id).empty())
            md << "| `$prefs." << LSnotationName(id).substr(1) << "` | " << LSnotationDescription(id) << " |\n";
    md << "\n";
}

bool LANGcheckSystemCodes(std::string& error)
{
    RECREF ctx;
    for (int code = 1; code < 300; ++code) {
        SYSinfoValue v;
        fldvalbuf out;
        if ((SYSgetInfo(code, v) || RTVALsystemValue(ctx, code, out)) && !described(code)) {
            error = "the system function answers code " + std::to_string(code) + ", which the reference does not describe";
            return false;
        }
    }
    return true;
}

void LANGwriteSystemCodes(std::ostringstream& md)
{
    md << "## System information\n\n";
    md << "`sys(n)` gives a fact of the running system by its code; a code not listed gives an empty value. Codes "
          "from 3000 are switches: asking for them changes a setting and gives nothing.\n\n";
    md << "| Code | What it gives |\n|---|---|\n";
    for (const systemCode& c : systemCodes)
        md << "| " << c.first << (c.last > c.first ? " to " + std::to_string(c.last) : std::string()) << " | " << c.what
           << " |\n";
    md << "\n";
}

void LANGwriteErrors(std::ostringstream& md)
{
    md << "## Errors\n\n";
    md << "A command that fails either stops the method with an error or, where its description says so, goes on "
          "with the flag `#F` false. Where each part of an error lands:\n\n";
    md << "| What | Where |\n|---|---|\n";
    md << "| the error's number | `#ERRCODE` |\n";
    md << "| its text | `#ERRTEXT` |\n";
    md << "| whether the last command succeeded | `#F` (`flag true`, `flag false`) |\n";
    md << "| an SQL statement the data access module refused | `#F` false, `#ERRCODE` 8908 and `#ERRTEXT` \"The SQL "
          "statement failed: \" and the module's own reason (\"no such table: x\"); the module's own number in "
          "`sys(131)`, its text alone in `sys(132)` |\n";
    md << "| an SQL module that is not there | `#F` false, `#ERRCODE` 8739 |\n";
    md << "| an error no handler takes | the method stops; in server mode the event log and stderr get the class, "
          "method and line, and the program's exit code is the error's number |\n";
    md << "| an error handler's view of it | `#ERRCODE` and `#ERRTEXT` while the handler runs |\n\n";
}
