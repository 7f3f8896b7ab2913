// Seeds of the targets that read classes into windows, reports and editors: the libraries of some
// of the whole-program cases built from their sources, their window, remote form and report class
// records, the code of their methods, and the smallest library files whole.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/strings.h"
#include "fuzz/classuse.h"
#include "fuzz/harness.h"
#include "fuzz/screen.h"
#include "fuzz/seeds.h"
#include "libbuild/libsource.h"
#include "library/classrecords.h"
#include "library/errnums.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "rows/crb.h"

namespace {

const char* const programs[] = {
    "order-entry-form-prices-prints-and-totals",
    "help-desk-tickets-picked-in-a-tree-and-closed-in-a-grid",
    "contacts-book-kept-found-edited-and-printed",
    "club-renewals-chosen-from-a-menu-a-list-and-printed",
    "mailing-list-merged-into-letters-by-region",
    "notation-list-cells-refer-to-window-fields",
};

struct seedWriters {
    writer windows, reports, methods, tables;
    int methodCount = 0;
    std::vector<bytes> libraries;
};

void methodSeeds(tqappfile& lib, int32_t number, seedWriters& out)
{
    int error = 0;
    INSTFMT f(&lib, number, error);
    if (error != 0)
        return;
    const int32_t items = std::min<int32_t>(f.lineCount(false), 4);
    for (int item = 0; item <= items && out.methodCount < 16; ++item) {
        const int32_t count = std::min<int32_t>(f.getMethodCount(item), 4);
        for (int m = 1; m <= count && out.methodCount < 16; ++m) {
            INSTcode code;
            if (f.readCodeIfAny(item, m, code) && code.bytes.size() > 1) {
                out.methods(byte(out.methodCount % 5) + code.bytes);
                ++out.methodCount;
            }
        }
    }
}

// A case's library built from its sources into the fuzz folder; false when it does not build.
bool buildCaseLibrary(const std::string& name, std::string& path)
{
    std::vector<LSclass> classes;
    LSerror error;
    if (!LSreadFolder(std::string(ZV_PROGRAMS) + "/" + name, classes, error))
        return false;
    path = FUZZfolder() + "/" + name + ".lbs";
    std::filesystem::remove(path);
    return LSbuildLibrary(classes, path, error) == 0;
}

// A class's record in its stored (packed) form; false when it cannot be read.
bool packedClass(tqappfile& lib, int32_t number, bytes& packed)
{
    crb* record = nullptr;
    if (lib.getClassRecord(number, record, false) != 0 || !record)
        return false;
    LIBpackRecord(*record, packed);
    lib.releaseClassRecord(number);
    return true;
}

void programSeeds(const std::string& name, seedWriters& out)
{
    std::string path;
    if (!buildCaseLibrary(name, path))
        return;
    {
        tqappfile lib;
        LIBopenArgs args;
        bool converted = false;
        if (lib.open(str255(path.c_str(), STRtagOs), FILEfolder(), args, converted) != 0)
            return;
        int32_t number = 0;
        str255 className;
        int kind = 0;
        while (lib.nextClass(number, className, kind, true, true)) {
            bytes packed;
            if (!packedClass(lib, number, packed))
                continue;
            if (kind == LIBkindWindow)
                out.windows(byte(0) + packed);
            else if (kind == LIBkindRemoteForm)
                out.windows(byte(1) + packed);
            else if (kind == LIBkindReport)
                out.reports(byte(2) + byte(5) + packed);
            if (kind == LIBkindCode || kind == LIBkindObject || kind == LIBkindWindow)
                methodSeeds(lib, number, out);
        }
        lib.close();
    }
    std::ifstream in(path, std::ios::binary);
    out.libraries.push_back(bytes(std::istreambuf_iterator<char>(in), {}));
    std::filesystem::remove(path);
}

}  // namespace

void windowClassSeeds(const std::string& folder)
{
    FUZZstartRuntime();
    seedWriters out{writer(folder, "windowclass"), writer(folder, "reportclass"), writer(folder, "methodeditor"),
                    writer(folder, "classtable")};
    for (const char* name : programs)
        programSeeds(name, out);
    std::sort(out.libraries.begin(), out.libraries.end(),
              [](const bytes& a, const bytes& b) { return a.size() < b.size(); });
    for (size_t n = 0; n < out.libraries.size() && n < 2; ++n)
        out.tables(out.libraries[n]);
}

// Paths through the classes of the notationpath target's library, and its methods called.
void notationPathSeeds(const std::string& folder)
{
    writer put(folder, "notationpath");
    for (const char* text : {"$clib.$classes.Sub.$methods.own.$showmethod(2)", "$clib.$classes.wWin.$objs.eName.$left",
                             "$clib.$classes.wWin.$open('w1')", "$clib.$classes.rRep.$objs.$count()",
                             "$cclass.$methods.$count()", "$root.$libs.$count()",
                             "$clib.$classes.fThings.$objs.Name.$name", "$clib.$classes.Sub.$superclass",
                             "$clib.$classes.wWin.$objs.bGo.$text", "$root.$windows.$count()",
                             "$clib.$classes.Base.$methods.shared.$desc"})
        put(text);
}

// The menu classes of the cases about menus, each with a line to choose, and their toolbar
// classes, each on a side of the docking area.
void menuClassSeeds(const std::string& folder)
{
    FUZZstartRuntime();
    writer put(folder, "menuclass");
    writer bars(folder, "toolbarclass");
    for (const char* name : {"menus-and-toolbar-of-a-note-pad-follow-what-was-typed",
                             "menus-and-toolbars-built-on-base-classes", "club-renewals-chosen-from-a-menu-a-list-and-printed",
                             "toolbar-of-a-window-reached-through-the-window"}) {
        std::string path;
        if (!buildCaseLibrary(name, path))
            continue;
        tqappfile lib;
        LIBopenArgs args;
        bool converted = false;
        if (lib.open(str255(path.c_str(), STRtagOs), FILEfolder(), args, converted) == 0) {
            int32_t number = 0;
            str255 className;
            int line = 0;
            while (lib.nextClassOfKind(number, LIBkindMenu, className, true, true)) {
                bytes packed;
                if (!packedClass(lib, number, packed))
                    continue;
                // In the bar with a line chosen, or outside it.
                ++line;
                put(byte(((line % 4) << 1) | (line % 3 == 0 ? 1 : 0)) + packed);
            }
            while (lib.nextClassOfKind(number, LIBkindToolbar, className, true, true)) {
                bytes packed;
                if (!packedClass(lib, number, packed))
                    continue;
                bars(byte(++line % 4) + packed);
            }
            lib.close();
        }
        std::filesystem::remove(path);
    }
}

// The classes the classuse target damages, each as the library builder stored it.
void classUseSeeds(const std::string& folder)
{
    writer put(folder, "classuse");
    tqappfile* lib = FUZZsourceLibrary("classuse", FUZZclassUseSources());
    const auto& names = FUZZclassUseNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        put(byte(int(i)) + FUZZoriginalRecord(*lib, FUZZclassIn(*lib, names[i])));
}
