// Stored rows of instances, as values in lists, data files and messages carry them: a row of any
// bytes read back into a table or object instance of an open library (whose classes the seeds
// name), stored again and read again. Whole class records are refused as they come from outside.
//
// Input: a byte (bit 0 report, bit 1 a target value for the class name), then the row's bytes.
#include <filesystem>
#include <string>

#include "core/strings.h"
#include "fuzz/harness.h"
#include "library/instance.h"
#include "library/instbinary.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "values/fldval.h"

namespace {

// The library the rows name ("INSTROW"): opened into the chain once, with an object class and
// its superclass and a table class.
void openLibrary()
{
    static bool opened = [] {
        const std::string path = FUZZfolder() + "/INSTROW.LBS";
        std::filesystem::remove(path);
        LIBopenOptions options;
        options.create = true;
        tqappfile* lib = nullptr;
        FUZZcheck(APPopenLibrary(lib, str255(path.c_str(), STRtagOs), FILEfolder(), options) == 0 && lib);
        int32_t number = 0;
        lib->createClass(str255("Base", STRtagInternal), INSTkindObject, number);
        lib->createClass(str255("Obj", STRtagInternal), INSTkindObject, number);
        fldvalbuf super;
        super.setChar(str255("Base", STRtagInternal), 0);
        lib->writeClassColumn(number, LIBcolSuperclass, super);
        lib->createClass(str255("Tab", STRtagInternal), INSTkindTable, number);
        return true;
    }();
    (void)opened;
}

int levels(const appinst* instance)
{
    int n = 0;
    for (const instlevel* l = instance; l; l = l->next.get())
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    openLibrary();
    FUZZinput in(data, size);
    const std::uint8_t flags = in.byte();
    std::string_view row = in.rest();
    fldvalbuf target;
    appinst* made = INSTfromBinary((flags & 2) ? &target : nullptr, reinterpret_cast<const unsigned char*>(row.data()),
                                   int32_t(row.size()), (flags & 1) != 0);
    if (!made)
        return 0;
    FUZZcheck(made->kind == INSTkindObject || made->kind == INSTkindTable);
    FUZZcheck(levels(made) <= INSTmaxStoredLevels);
    FUZZcheck(!tqappfile::isCacheOnlyNumber(made->cls.number) || made->kind == INSTkindTable);
    std::string again;
    INSTtoBinary(*made, false, again);
    appinst* back =
        INSTfromBinary(nullptr, reinterpret_cast<const unsigned char*>(again.data()), int32_t(again.size()), false);
    FUZZcheck(back && back->kind == made->kind && back->cls.number == made->cls.number);
    back->close(false);
    made->close(false);
    return 0;
}
