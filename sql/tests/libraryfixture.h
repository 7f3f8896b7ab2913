// A library of the SQL tests, built from class sources and opened as the program opens one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "core/file.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"

// Writes the sources (file name, text) to dir/src, builds dir/shop.lbs from them and opens it
// under the name "shop" (which full class names begin with); ctx gets the library. Null (with a
// test failure) when it cannot be built or opened.
inline std::unique_ptr<tqappfile> SQLTESTopenLibrary(const std::filesystem::path& dir,
                                                     const std::vector<std::pair<const char*, const char*>>& sources,
                                                     RECREF& ctx)
{
    std::filesystem::create_directories(dir / "src");
    for (const auto& [file, source] : sources)
        std::ofstream(dir / "src" / file, std::ios::binary) << source;
    std::vector<LSclass> classes;
    LSerror error;
    std::filesystem::path library = dir / "shop.lbs";
    if (!LSreadFolder((dir / "src").string(), classes, error) || LSbuildLibrary(classes, library.string(), error)) {
        ADD_FAILURE() << error.text();
        return nullptr;
    }
    auto lib = std::make_unique<tqappfile>();
    LIBopenArgs args;
    bool converted = false;
    if (lib->open(str255(library.c_str(), STRtagOs), FILEfolder(), args, converted) != 0) {
        ADD_FAILURE() << "the library does not open";
        return nullptr;
    }
    lib->internalName.set("shop", STRtagInternal);
    LIBappendOpenLibrary(lib.get());
    ctx.init(lib.get());
    return lib;
}

inline void SQLTESTcloseLibrary(std::unique_ptr<tqappfile>& lib)
{
    if (!lib)
        return;
    LIBremoveOpenLibrary(lib.get());
    lib->close();
    lib.reset();
}
