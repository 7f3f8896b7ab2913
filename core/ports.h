// Ports: the device control block that describes a port's line settings, the settings texts
// that configure a port, and the saved port configurations (port profiles) beside the program.
//
// A device control block is the 28-byte record that port profiles store and port output fills;
// its bytes are read and written field by field, little-endian. The line settings it describes
// are applied to a terminal device through termios; a device that is no terminal (a parallel
// printer port) only takes the write time-out.
#pragma once

#include <termios.h>

#include <cstdint>

class strxxx;

inline constexpr int PORTdcbSize = 28;

// Bits of the block's flag word that port configuration reads and sets.
inline constexpr uint32_t PORTflagParity = 1u << 1;
inline constexpr uint32_t PORTflagOutxCtsFlow = 1u << 2;
inline constexpr uint32_t PORTflagOutxDsrFlow = 1u << 3;
inline constexpr uint32_t PORTflagOutX = 1u << 8;
inline constexpr uint32_t PORTflagInX = 1u << 9;
inline constexpr int PORTdtrShift = 4;   // two bits
inline constexpr int PORTrtsShift = 12;  // two bits
inline constexpr uint32_t PORTcontrolHandshake = 2;
// The handshake bits that a settings text decides (everything else of the word is kept).
inline constexpr uint32_t PORTkeepMask = 0xFFFFCCC3u;

// Parity and stop-bit codes of the block.
inline constexpr uint8_t PORTparityNone = 0, PORTparityOdd = 1, PORTparityEven = 2, PORTparityMark = 3,
                         PORTparitySpace = 4;
inline constexpr uint8_t PORTstopOne = 0, PORTstopOneAndHalf = 1, PORTstopTwo = 2;

struct PORTdcb {
    uint32_t baudRate = 0;
    uint32_t flags = 0;
    uint16_t xonLimit = 0;
    uint16_t xoffLimit = 0;
    uint8_t byteSize = 8;
    uint8_t parity = PORTparityNone;
    uint8_t stopBits = PORTstopOne;
    uint8_t xonChar = 0;
    uint8_t xoffChar = 0;
    uint8_t errorChar = 0;
    uint8_t eofChar = 0;
    uint8_t eventChar = 0;

    uint32_t dtrControl() const { return (flags >> PORTdtrShift) & 3u; }
    uint32_t rtsControl() const { return (flags >> PORTrtsShift) & 3u; }
    void setDtrControl(uint32_t v) { flags = (flags & ~(3u << PORTdtrShift)) | ((v & 3u) << PORTdtrShift); }
    void setRtsControl(uint32_t v) { flags = (flags & ~(3u << PORTrtsShift)) | ((v & 3u) << PORTrtsShift); }
};

// The stored 28 bytes of a block and back (the length field is written as 28 and not checked).
void PORTdcbFromBytes(const unsigned char bytes[PORTdcbSize], PORTdcb& out);
void PORTdcbToBytes(const PORTdcb& dcb, unsigned char bytes[PORTdcbSize]);

// A device definition "9600,n,8,1" (baud rate, parity letter n/o/e/m/s, data bits 5 to 8, stop
// bits 1, 1.5 or 2) made into a block with every other field clear; false when it is not one.
bool PORTbuildDcb(const char* definition, PORTdcb& out);

// The terminal settings of a block (raw bytes, reads answering at once), made from t as the
// device has it; false for a rate, a size or a parity that a terminal cannot take.
bool PORTlineSettings(const PORTdcb& dcb, termios& t);

// The print cells that the numeric items of a settings text set: the thread's character width
// and line height in micrometres and its port time-out in seconds. The time-out is read as well:
// it is what a parallel port's write time-out is counted from.
struct PORTcells {
    int32_t charWidth = 0;
    int32_t lineHeight = 0;
    int16_t timeout = 0;
    bool changed = false;
};

// Finds or makes the profile folder and forms a profile's path in name: with compose, 1 when the
// profile file exists and 0 when not; without, name becomes the folder and the answer is 1. A
// folder that had to be made gives 0 with the profile's path, one that cannot be made 2 and an
// empty name.
int PORTlocateProfile(strxxx& name, bool compose);
// Reads the profile named by the settings text up to its first ",": 0 with its block, or -1 (an
// empty name or one over 68 characters), -14 (no such profile), -12 (no profile folder), -10
// (not opened), -15 (the file is no profile) or -13 (it could not be read).
int PORTreadProfile(const strxxx& settings, PORTdcb& out);
// The profiles one at a time, in name order: 0 with a profile's name (empty for a file of the
// pattern that is no profile), 1 after the last, -14 with an empty name when there are none.
int PORTnextProfile(strxxx& name, bool first);
