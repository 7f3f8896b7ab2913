// Menu classes from a damaged library: the stored record of a menu class read as the class,
// installed in the menu bar (its lines built, their states read and set, one line chosen so its
// method runs), rebuilt, and taken out again; or opened as the pop-up menu of nothing. Whatever
// the record holds, the answers are error numbers and no instance stays behind.
//
// Input: one byte of choices (bit 0: open the menu outside the bar; bits 1 to 4: the line chosen,
// 0 for none), then the stored class record.
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/screen.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "menus/menu.h"
#include "menus/menuinst.h"

namespace {

// The menu and the classes a damaged record may name: its task class and a menu to cascade to.
const std::vector<std::string>& sources()
{
    static const std::vector<std::string> s = {
        "class mFuzz\nkind menu\ntaskclass tMain\ntitle &File [1+1]\nline New\ntext &New\nkey Ctrl+N\n"
        "method $event\n  Calculate tCount as tCount+1\nline Gap\ntext\nline More\ntext &More\n"
        "line Last\ntext Las&t\nkey F2\n",
        "class mOther\nkind menu\ntitle Other\nline One\ntext One\n",
        "class tMain\nkind task\ntaskvar tCount integer\n",
    };
    return s;
}

constexpr int linesTried = 20;

void useLines(menuinst& m, int chosen)
{
    for (int line = 0; line <= linesTried; ++line) {
        const bool enabled = MNUisLineEnabled(m, line);
        const bool checked = MNUisLineChecked(m, line);
        MNUsetLineChecked(m, line, !checked);
        MNUsetLineEnabled(m, line, enabled);
        MNUrefreshLine(m, line);
        MNUrefreshAvailability(m, line);
    }
    MNUrebuild(m);
    if (chosen && MNUisLive(&m))
        MNUlineChosen(m, chosen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartDisplay();
    FUZZinput in(data, size);
    const int choices = in.byte();
    const int chosen = (choices >> 1) & 15;
    std::string_view record = in.rest();

    tqappfile* lib = FUZZsourceLibrary("menuclass", sources());
    CLASSREF cls;
    int kind = 0;
    FUZZcheck(CLASSREF::findByName(cls, str255("mFuzz", STRtagInternal), lib, false, &kind));
    FUZZreplaceClassRecord(*lib, cls.number, record);
    menuinst* m = nullptr;
    if (choices & 1) {
        qmenuref menu{};
        if (MNUopenInstance(cls, menu, true, false, nullptr, nullptr, nullptr, nullptr, &m) && m && MNUisLive(m)) {
            useLines(*m, chosen);
            FUZZpumpWindows();
            if (MNUisLive(m))
                m->close(true);
        }
        // The reference counts as one on the menu: given back, the menu can be collected.
        MENUrelease(menu);
    } else if (MENUINSTinstall(cls, nullptr, MNUbarEnd, false, nullptr, INSTnoParameters, m) == 0 && m) {
        useLines(*m, chosen);
        FUZZpumpWindows();
        if (MNUisLive(m))
            MENUINSTremove(m);
    }
    FUZZclearWindows();
    FUZZrestoreClass(*lib, cls.number);
    return 0;
}
