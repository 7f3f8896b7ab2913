// Window classes from a damaged library: the stored record of a window class (or of a remote form
// class) read as the class, then opened as a running window (its fields built, construct run,
// painted, closed) and opened for design (painted, every field selected, an arrange command
// applied, the design written back into the class, closed); a written-back class opens running
// once more. Whatever the record holds, the answers are error numbers and every window closes.
//
// Input: one byte of choices (bit 0: the class is a remote form class; bits 1 to 4: the arrange
// command; bit 5: skip the running window; bit 6: the command's shift), then the stored class
// record.
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/strings.h"
#include "fuzz/harness.h"
#include "fuzz/screen.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "windows/windesign.h"
#include "windows/windesignmove.h"
#include "windows/windesignsel.h"
#include "windows/winnums.h"
#include "windows/winst.h"

namespace {

// The classes a damaged record may name: a superclass with fields, a task class, a file class and
// a remote form class's task.
const std::vector<std::string>& sources()
{
    static const std::vector<std::string> s = {
        "class wFuzz\nkind window\nfield 0 eOne 10 10 20 100\n",
        "class fFuzz\nkind 33\nfield button bOk 10 10 24 80\ntext OK\n",
        "class wBase\nkind window\ninstancevar iName character 20\nfield 0 eBase 10 10 20 100\ndata iName\n"
        "field scrollbox sBox 40 10 80 200\nfield 0 eInside 50 20 20 100\n",
        "class tMain\nkind task\n",
        "class tRemote\nkind 32\n",
        "class fThings\nkind file\ncolumn Name character 30\ncolumn Qty integer\n",
    };
    return s;
}

const int arrangeCommands[16] = {FLDMODcmdAlignLeft,   FLDMODcmdAlignTop,    FLDMODcmdAlignRight, FLDMODcmdAlignBottom,
                                 FLDMODcmdSameWidth,   FLDMODcmdSameHeight,  FLDMODcmdCentreH,    FLDMODcmdCentreV,
                                 FLDMODcmdDistributeH, FLDMODcmdDistributeV, FLDMODcmdGroup,      FLDMODcmdInherit,
                                 FLDMODcmdDelete,      FLDMODcmdGroup,       FLDMODcmdDelete,     FLDMODcmdAlignLeft};

CLASSREF classNamed(tqappfile* lib, const char* name)
{
    CLASSREF cls;
    int kind = 0;
    FUZZcheck(CLASSREF::findByName(cls, str255(name, STRtagInternal), lib, false, &kind));
    return cls;
}

void openRunning(tqappfile* lib, CLASSREF& cls)
{
    RECREF ctx;
    ctx.owner = lib;
    fldwininst* window = nullptr;
    if (WINSTopen(&ctx, WINSTcommandOpen, cls, str255("wFuzzed", STRtagInternal), WINSTposition{}, nullptr,
                  INSTnoParameters, window) == 0 &&
        window) {
        FUZZpumpWindows();
        if (fldwininst* still = WINSTfindForClass(cls))
            WINSTclose(still, true, false, nullptr, true);
    }
    FUZZclearWindows();
}

void openDesign(CLASSREF& cls, bool form, int arrange, bool shift)
{
    const int e = form ? WINSTopenFormDesign(cls, 0) : WINSTopenDesign(cls, 0);
    fldwindesign* w = e == 0 ? WINSTfindDesignWindow(cls) : nullptr;
    if (w) {
        FUZZpumpWindows();
        if ((w = WINSTfindDesignWindow(cls)) != nullptr) {
            FLDMODselectAll(w, w, true, true);
            FLDMODcommand(w, arrange, shift);
            FUZZpumpWindows();
        }
        if ((w = WINSTfindDesignWindow(cls)) != nullptr)
            WINSTwriteBackDesign(*w, false);
    }
    FUZZclearWindows();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartDisplay();
    FUZZinput in(data, size);
    const int choices = in.byte();
    const bool form = choices & 1;
    const int arrange = arrangeCommands[(choices >> 1) & 15];
    std::string_view record = in.rest();

    tqappfile* lib = FUZZsourceLibrary("windowclass", sources());
    CLASSREF cls = classNamed(lib, form ? "fFuzz" : "wFuzz");
    FUZZreplaceClassRecord(*lib, cls.number, record);
    if (!(choices & 32) && !form)
        openRunning(lib, cls);
    openDesign(cls, form, arrange, choices & 64);
    // What the design wrote back is a class the running window opens.
    if (!form)
        openRunning(lib, cls);
    FUZZrestoreClass(*lib, cls.number);
    return 0;
}
