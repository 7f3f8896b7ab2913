// ide/classbrowser/recentclasses: the recently edited classes, shown as lines at the end of built-in menu 106
// (below a separator line of command 5900; entry n's line has command 5900 + n). At most nine
// entries, most recent first; each opens its class's design or its methods again.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class libfile;
class tqappfile;

inline constexpr int32_t CLASSMENUseparatorCommand = 5900;
inline constexpr int CLASSMENUmaxEntries = 9;

// An entry of the list, and the list's operations.
struct CLASSMENU {
    int32_t command = 0;  // 5901 to 5909
    int kind = 0;
    tqappfile* library = nullptr;
    int32_t number = 0;
    bool methods = false;  // the entry opens the method editor

    // The list's operations (LIBclassMenu* of library/errnums.h): 0 empties it, 1 and 2 enter a
    // class for its design or its methods, 3 drops a class's entries, 4 renames them, 5 drops a
    // library's. The menu's lines follow.
    static void update(int operation, libfile* library, int32_t number);
    // Opens the entry of a command (5901 to 5909): its design or its methods, or with run (Shift
    // held) runs its class (EDITREQrunClass); 1 when no entry has it, else 0 or the editor's error.
    static int openEntry(int32_t command, bool run = false);
    // The entries, most recent first.
    static const std::vector<CLASSMENU>& entries();
    // The classes of the entries that open a design (library, class number), most recent first.
    static std::vector<std::pair<tqappfile*, int32_t>> designClasses();
};
