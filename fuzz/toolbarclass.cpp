// Toolbar classes from a damaged library: the stored record of a toolbar class read as the class
// and shown in the docking area of a running window (its controls built, painted, the window
// resized so they are laid out again, closed with the window). Whatever the record holds, the
// answers are error numbers and every window closes.
//
// Input: one byte of choices (bits 0 and 1: the docking area's side, top, bottom, left or right),
// then the stored class record.
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/screen.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "windows/winst.h"

namespace {

// The toolbar, a window for each side of its docking area, and the classes a damaged record may
// name: its task class and a menu for a menu control.
const std::vector<std::string>& sources()
{
    static std::vector<std::string> s = {
        "class tFuzz\nkind toolbar\ntaskclass tMain\ntitle Fuzz [1+1]\ncontrol button bOne\ntext One\n"
        "method $event\n  Calculate tCount as tCount+1\ncontrol separator sGap\ncontrol droplist lPick\n"
        "property 404 120\ncontrol check cOn\ntext On\n",
        "class mPick\nkind menu\ntitle Pick\nline One\ntext One\n",
        "class tMain\nkind task\ntaskvar tCount integer\n",
    };
    static bool windows = false;
    if (!windows) {
        windows = true;
        for (int side = 1; side <= 4; ++side)
            s.push_back("class wDock" + std::to_string(side) +
                        "\nkind window\ntitle Dock\nproperty 403 200\nproperty 404 300\nproperty 812 " +
                        std::to_string(side) + "\nproperty 813 tFuzz\nfield 0 eOne 10 10 20 100\n");
    }
    return s;
}

CLASSREF classNamed(tqappfile* lib, const std::string& name)
{
    CLASSREF cls;
    int kind = 0;
    FUZZcheck(CLASSREF::findByName(cls, str255(name.c_str(), STRtagInternal), lib, false, &kind));
    return cls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartDisplay();
    FUZZinput in(data, size);
    const int side = (in.byte() & 3) + 1;
    std::string_view record = in.rest();

    tqappfile* lib = FUZZsourceLibrary("toolbarclass", sources());
    CLASSREF toolbar = classNamed(lib, "tFuzz");
    CLASSREF window = classNamed(lib, "wDock" + std::to_string(side));
    FUZZreplaceClassRecord(*lib, toolbar.number, record);
    RECREF ctx;
    ctx.owner = lib;
    fldwininst* w = nullptr;
    if (WINSTopen(&ctx, WINSTcommandOpen, window, str255("wFuzzed", STRtagInternal), WINSTposition{}, nullptr,
                  INSTnoParameters, w) == 0 &&
        w) {
        FUZZpumpWindows();
        if (fldwininst* still = WINSTfindForClass(window))
            WINSTclose(still, true, false, nullptr, true);
    }
    FUZZclearWindows();
    FUZZrestoreClass(*lib, toolbar.number);
    return 0;
}
