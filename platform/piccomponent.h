// platform/piccomponent: picture components, the libraries that read and
// write picture formats of their own. The drawing layer and the picture field
// find one by its format's name and talk to it through component messages:
//   0x3c0000 (COMPmsgEncode): a 24-bit pixmap in, the picture in the
//            component's format out, as the call's first parameter;
//   0x3b0000 (COMPmsgToPixmap): picture bytes in (a binary value), a pixmap out.
//
// The one library built in is "JPEG", over libjpeg. The library list is the
// program's, filled once; nothing in it runs code from outside.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/memory.h"
#include "platform/gdipixmap.h"

inline constexpr uint32_t COMPmsgEncode = 0x3c0000;
inline constexpr uint32_t COMPmsgToPixmap = 0x3b0000;

// Shown when a picture is to be converted through the "JPEG" component and none is loaded.
inline constexpr int COMPnoJpegText = 24968;

// The call record of a component message.
struct COMPcall {
    HPIXMAP image = nullptr;   // COMPmsgEncode: the picture to write (the caller's)
    handle first;              // COMPmsgEncode: out; COMPmsgToPixmap: in
    HPIXMAP result = nullptr;  // COMPmsgToPixmap: out, the caller's to delete
};

class piccomponent {
public:
    virtual ~piccomponent() = default;
    // The library's name: the format it converts ("JPEG").
    virtual const std::string& name() const = 0;
    // Whether the bytes are a picture of the library's format.
    virtual bool recognises(const uint8_t* bytes, int32_t length) const = 0;
    // 1 when the message was carried out, 0 when the library does not know it or failed.
    virtual intptr_t message(uint32_t message, COMPcall& call) = 0;
};

// Adds a library to the end of the list (the built-in "JPEG" is there from the start).
void COMPaddLibrary(std::unique_ptr<piccomponent> library);
// Takes the named library out of the list; false when there is none of that name.
bool COMPremoveLibrary(const std::string& name);
// Puts the list back as it starts: the built-in libraries alone.
void COMPresetLibraries();
// The names of the libraries in the list, in its order.
std::vector<std::string> COMPlibraryNames();

// The format's name compared (in any case) with the built-in picture formats
// of text 24969 first: true with their 1-based position and no library; else
// true with the loaded library of that name; false when none is.
bool EXTCOMPfindFormatOrLibrary(const std::string& name, int16_t& position, piccomponent*& library);
// The message through the library's procedure; 0 for no library.
intptr_t EXTCOMPsendMessage(piccomponent* library, uint32_t message, COMPcall& call);
// The loaded library that recognises the bytes as its format; null when none does.
piccomponent* PICTdetectComponent(const uint8_t* bytes, int32_t length);
// The bytes drawn by their library into a new pixmap; null when no library
// reads them (the caller deletes the pixmap).
HPIXMAP PICTcomponentPixmap(piccomponent* library, const uint8_t* bytes, int32_t length);
