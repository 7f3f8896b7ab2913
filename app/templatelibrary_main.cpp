// zarvo-template-library: builds the component store's template library from its class sources
// and marks each template class with what it is to the store, which a class source cannot say.
//
//   zarvo-template-library SOURCE_FOLDER FLAGS_FILE LIBRARY_FILE
//
// FLAGS_FILE holds one line per template class, "NAME FLAGS" (FLAGS a number, 0x... for hex:
// 0x200 a template of the chooser's first tab, 0x100 of its second, 0x80 the standard template of
// its kind); "#" starts a comment. Exits with 0 when the library was written, 1 when a source or a
// flags line is wrong (the library is then removed) and 2 for a wrong command line or a failed start.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/toolstart.h"
#include "core/file.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"

namespace {

struct flagLine {
    std::string name;
    int32_t flags = 0;
    int line = 0;
};

bool readFlags(const char* file, std::vector<flagLine>& out)
{
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", file);
        return false;
    }
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        flagLine f;
        std::string number, more;
        if (!(words >> f.name))
            continue;
        size_t used = 0;
        try {
            if (!(words >> number) || (words >> more))
                throw std::invalid_argument("words");
            f.flags = int32_t(std::stol(number, &used, 0));
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != number.size() || f.flags <= 0) {
            std::fprintf(stderr, "%s:%d: a line is a class name and its flags (0x200, 0x100 or 0x80)\n", file, line);
            return false;
        }
        f.line = line;
        out.push_back(f);
    }
    return true;
}

// Sets the flags in the built library: false, after a message, for a class it does not hold.
bool markClasses(const char* libraryFile, const char* flagsFile, const std::vector<flagLine>& lines)
{
    tqappfile lib;
    LIBopenArgs args;
    bool converted = false;
    if (int e = lib.open(str255(libraryFile, STRtagOs), FILEfolder(), args, converted)) {
        std::fprintf(stderr, "%s: the library cannot be opened (error %d)\n", libraryFile, e);
        return false;
    }
    bool ok = true;
    for (const flagLine& f : lines) {
        int32_t number = 0;
        int kind = 0;
        if (!lib.findClassByName(str255(f.name.c_str(), STRtagOs), number, kind, true, true)) {
            std::fprintf(stderr, "%s:%d: the library holds no class %s\n", flagsFile, f.line, f.name.c_str());
            ok = false;
            break;
        }
        if (int e = lib.setClassFlags(number, lib.getClassFlags(number) | f.flags)) {
            std::fprintf(stderr, "%s:%d: the flags of %s cannot be stored (error %d)\n", flagsFile, f.line,
                         f.name.c_str(), e);
            ok = false;
            break;
        }
    }
    lib.saveChangedClasses();
    lib.close();
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: zarvo-template-library SOURCE_FOLDER FLAGS_FILE LIBRARY_FILE\n");
        return 2;
    }
    std::vector<flagLine> lines;
    if (!readFlags(argv[2], lines))
        return 1;
    REStextModule* module = nullptr;
    if (APPstartTool("zarvo-template-library", module) != 0)
        return 2;
    std::vector<LSclass> classes;
    LSerror failure;
    std::vector<LSerror> warnings;
    int result = LSreadFolder(argv[1], classes, failure) ? LSbuildLibrary(classes, argv[3], failure, &warnings) : 1;
    for (const LSerror& w : warnings)
        std::fprintf(stderr, "%s\n", w.text().c_str());
    if (result != 0)
        std::fprintf(stderr, "%s\n", failure.text().c_str());
    else if (!markClasses(argv[3], argv[2], lines)) {
        std::remove(argv[3]);
        result = 1;
    }
    APPstopTool(module);
    return result;
}
