// core/shellopen: the address is built from the system path (a stored name may use "\" and a
// drive letter), and the program gets it as one argument, never through a shell.
#include "core/shellopen.h"

#include "os/pathmap.h"
#include "os/process.h"

namespace {

constexpr const char* desktopOpener = "xdg-open";

bool keptInAddress(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

}  // namespace

std::string SHELLfileAddress(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : os::pathToSystem(path)) {
        if (keptInAddress(c)) {
            address.push_back(char(c));
        } else {
            address.push_back('%');
            address.push_back(hex[c >> 4]);
            address.push_back(hex[c & 15]);
        }
    }
    return address;
}

bool SHELLopenFile(const std::string& program, const std::string& path)
{
    std::string address = SHELLfileAddress(path);
    return os::processStart({program.empty() ? std::string(desktopOpener) : program, address});
}
