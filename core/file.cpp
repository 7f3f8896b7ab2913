// Files: see file.h.
#include "core/file.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "core/strings.h"
#include "os/pathmap.h"

bool FILEprogramFolder(strxxx& out)
{
    out.set("", STRtagOs);
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return false;
    while (n > 0 && path[n - 1] != '/')
        --n;
    if (n == 0)
        return false;
    std::string folder = os::pathFromSystem(std::string_view(path, static_cast<size_t>(n)));
    out.setFromOs(folder.data(), static_cast<int>(folder.size()));
    return true;
}

void FILEprogramRelative(strxxx& name)
{
    for (int i = 0; i < name.length(); ++i)
        if (name.chars()[i] == '~')
            name.chars()[i] = '\\';
    str255 full;
    FILEprogramFolder(full);
    full.concat(name);
    name = full;
}
