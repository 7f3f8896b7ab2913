// Library files from elsewhere: the bytes of a file opened as a library (read-only, then for
// update), its library record's columns and settings read, its passwords asked, every class
// listed by name and by number, and each class's columns, description, superclass and record
// read and let go, with a class format made over each record. A library that opens for update
// also gets a class made (there until deleted), renamed and deleted; closed, it opens again and
// lists the classes it listed when opened for update.
//
// Input: the bytes of the file.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/strings.h"
#include "datafile/io.h"
#include "fuzz/harness.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

void readClasses(tqappfile& lib)
{
    int32_t number = 0;
    str255 name;
    int kind = 0;
    for (int n = 0; n < 64 && lib.nextClass(number, name, kind, true, true); ++n) {
        // The name index of a damaged file may list a class its number index does not hold:
        // every read below must then fail cleanly.
        lib.classExists(number);
        str255 text;
        lib.getClassName(number, text);
        lib.getClassDescription(number, text);
        lib.getClassFlags(number);
        lib.getFileClassNumber(number);
        for (int column = 1; column <= 12; ++column) {
            fldval v;
            lib.readClassColumn(number, column, v);
        }
        libfile* owner = nullptr;
        int32_t superclass = 0;
        lib.getSuperclass(number, owner, superclass, &text);
        crb* record = nullptr;
        if (lib.getClassRecord(number, record, false) == 0 && record) {
            int error = 0;
            INSTFMT format(record, &lib, lib.getClassKind(number), error);
            if (error == 0) {
                str255 methodName;
                for (int m = 1; m <= 8; ++m)
                    format.getMethodName(0, m, methodName);
            }
            lib.releaseClassRecord(number);
        }
    }
    for (int32_t n = 0, k = 0; n < 64 && lib.nextClassByNumber(n, k);)
        ;
}

// The classes the library lists by name: number and name.
std::vector<std::pair<int32_t, std::string>> classList(tqappfile& lib)
{
    std::vector<std::pair<int32_t, std::string>> out;
    int32_t number = 0;
    str255 name;
    int kind = 0;
    for (int n = 0; n < 64 && lib.nextClass(number, name, kind, true, true); ++n)
        out.emplace_back(number, std::string(reinterpret_cast<const char*>(name.chars()), std::size_t(name.length())));
    return out;
}

void readLibrary(tqappfile& lib)
{
    for (int slot = 1; slot <= 40; ++slot) {
        fldval v;
        lib.readLibraryColumn(slot, v);
    }
    str255 text;
    for (int n = 1; n <= 8; ++n) {
        lib.getPasswordName(n, text);
        lib.getPasswordLevel(n);
        lib.passwordMatches(n, str255("PASSWORD", STRtagInternal));
    }
    readClasses(lib);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZsetUp();
    // Durability is not what is tried here: syncs are left out.
    static const bool noSyncs = [] {
        FUZZskipSyncs();
        return true;
    }();
    (void)noSyncs;
    const std::string path = FUZZfolder() + "/fuzz.lib";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    str255 name(path.c_str(), STRtagOs);
    for (bool readOnly : {true, false}) {
        tqappfile lib;
        LIBopenArgs args;
        args.readOnly = readOnly;
        bool converted = false;
        if (lib.open(name, FILEfolder(), args, converted) != 0)
            continue;
        // What the library lists open for update (a read-only open may list less of a file whose
        // indexes an update open mends).
        std::vector<std::pair<int32_t, std::string>> before;
        if (!readOnly)
            before = classList(lib);
        readLibrary(lib);
        if (!readOnly) {
            // A class made is there until it is deleted, and the library keeps only the classes
            // it had.
            int32_t made = 0;
            if (lib.createClass(str255("FuzzMade", STRtagInternal), 7, made) == 0) {
                FUZZcheck(lib.classExists(made));
                lib.renameClass(made, str255("FuzzRenamed", STRtagInternal));
                if (lib.deleteClass(made) == 0)
                    FUZZcheck(!lib.classExists(made));
            }
        }
        lib.close();
        if (!readOnly) {
            // Changed and closed, it opens again with the classes it listed before.
            tqappfile again;
            LIBopenArgs readArgs;
            readArgs.readOnly = true;
            FUZZcheck(again.open(name, FILEfolder(), readArgs, converted) == 0);
            FUZZcheck(classList(again) == before);
            again.close();
        }
    }
    std::filesystem::remove(path);
    return 0;
}
