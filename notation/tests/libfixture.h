// A fixture with the real layers registered (libraries, data manager, method contexts) and a
// library of its own in a folder of its own, for the items over libraries, classes and variables.
// Every layer's services are put back as they were when a test ends, so the other notation tests
// keep their stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "library/libfile.h"
#include "notation/item.h"
#include "values/fldval.h"

struct layerSnapshot;

class LibNotation : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A library opened in the test's folder (made first when asked); null when it did not open.
    tqappfile* openLibrary(const std::string& name, bool create = true);
    // A new class of the kind in the library; its number.
    int32_t makeClass(tqappfile* library, const std::string& name, int kind);
    // Calls ids on an item with evaluated parameters; the result value.
    int call(notationitem* item, int m1, int m2, int m3, std::vector<fldval*> params, fldval& out);
    // The same with no parameter list at all.
    int ask(notationitem* item, int m1, int m2, int m3, fldval& out);
    // $count() of a group below the item, as a path asks it.
    int32_t groupCount(notationitem* item, int group);
    std::string path(const std::string& name) const { return dir + "/" + name; }

    static std::string text(fldval& v);
    static str255 internal(const std::string& s);
    // A character value, an integer value, a reference value to an item (owned).
    static std::unique_ptr<fldvalbuf> textValue(const std::string& s);
    static std::unique_ptr<fldvalbuf> longValue(int32_t n);
    static std::unique_ptr<fldvalbuf> itemValue(notationitem* item);
    // The item a reference value holds (null for none or an empty plain item).
    static notationitem* itemOf(fldval& v);

    std::string dir;
    RECREF ctx;
    tqappfile* lib = nullptr;
    std::vector<std::string> startupTasksOpened;

private:
    layerSnapshot* saved_ = nullptr;
};
