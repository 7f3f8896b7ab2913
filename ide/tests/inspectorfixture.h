// A library of its own in a folder of its own, with the real layers registered, for the property
// inspector's tests over class items.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calc/valueref.h"
#include "core/strings.h"

class tqappfile;
class notationitem;
class fldval;

class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    int32_t makeClass(const std::string& name, int kind);
    // A new class item (owned by the caller) for a class of the library.
    notationitem* classItem(int32_t number, int kind);

    static str255 internal(const std::string& s);
    static std::string text(fldval& v);

    std::string dir;
    RECREF ctx;
    tqappfile* lib = nullptr;
};
