// Opening the design window of a window class of a test library, and reaching its class fields by
// their place, for the tests that drive design windows.
#pragma once

#include <gtest/gtest.h>

#include "ide/tests/dfmaintfixture.h"
#include "fields/field.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "windows/windesign.h"

namespace idetest {

// The design window of the named window class, opened; null when it did not open.
inline fldwindesign* openDesign(tqappfile& library, const char* className)
{
    int32_t number = 0;
    int kind = 0;
    EXPECT_TRUE(library.findClassByName(internalText(className), number, kind, true, true));
    const CLASSREF cls{&library, number};
    EXPECT_EQ(WINSTopenDesign(cls, 0), 0);
    return WINSTfindDesignWindow(cls);
}

// The n-th class field of a window (1 the first); null past the last.
inline fldbasic* classField(fldbasic* window, int n)
{
    fldbasic* f = window->firstChild;
    while (f && (!f->isClassField() || --n > 0))
        f = f->nextSibling;
    return f;
}

}  // namespace idetest
