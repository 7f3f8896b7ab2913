// Port profiles from elsewhere (saved port configurations copied between machines): the file's
// header read as port setup reads it, its 28-byte block made into the line settings, and the
// same bytes read as a device definition text. The header reader answers a block, another
// platform, a damaged record or a read error; a block read is turned into a terminal's settings
// only when a terminal can take its rate, size and parity, and its fields come back from the
// block written again.
//
// Input: the bytes of the profile file.
#include <termios.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/file.h"
#include "core/ports.h"
#include "core/strings.h"
#include "fuzz/harness.h"
#include "library/textlines.h"

namespace {

constexpr int readFailed = -15;

// The header of the bytes as a file: its answer, with the block.
int readHeader(const std::uint8_t* data, std::size_t size, unsigned char block[PORTdcbSize])
{
    const std::string path = FUZZfolder() + "/profile.prf";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    qfile file;
    str255 name(path.c_str(), STRtagOs);
    FUZZcheck(file.open(name, true, true) == 0);
    const int e = PLATreadHeader(file, block);
    file.close();
    return e;
}

bool terminalTakes(const PORTdcb& d)
{
    static const std::uint32_t rates[] = {110,   300,   600,   1200,   2400,   4800,   9600,
                                          19200, 38400, 57600, 115200, 230400, 460800, 921600};
    bool rate = false;
    for (std::uint32_t r : rates)
        rate = rate || r == d.baudRate;
    return rate && d.byteSize >= 5 && d.byteSize <= 8 && d.parity <= PORTparitySpace;
}

// A block's fields survive being written and read again, and its line settings are refused
// exactly when a terminal could not take them.
void checkBlock(const unsigned char block[PORTdcbSize])
{
    PORTdcb dcb;
    PORTdcbFromBytes(block, dcb);
    unsigned char again[PORTdcbSize];
    PORTdcbToBytes(dcb, again);
    FUZZcheck(again[0] == PORTdcbSize && again[1] == 0 && again[2] == 0 && again[3] == 0);
    FUZZcheck(std::memcmp(again + 4, block + 4, 8) == 0 && std::memcmp(again + 14, block + 14, 12) == 0);
    termios t{};
    FUZZcheck(PORTlineSettings(dcb, t) == terminalTakes(dcb));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    unsigned char block[PORTdcbSize] = {};
    const int e = readHeader(data, size, block);
    if (e == 0)
        checkBlock(block);
    else
        FUZZcheck(e == 1 || e == readFailed || e > 1);
    // The bytes as a device definition, as a settings text brings one.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    PORTdcb dcb;
    if (PORTbuildDcb(text.c_str(), dcb)) {
        FUZZcheck(dcb.baudRate > 0 && dcb.byteSize >= 5 && dcb.byteSize <= 8 && dcb.parity <= PORTparitySpace);
        FUZZcheck(dcb.stopBits <= PORTstopTwo);
        unsigned char bytes[PORTdcbSize];
        PORTdcbToBytes(dcb, bytes);
        checkBlock(bytes);
    }
    return 0;
}
