// Dialog templates in their binary form, and the small text form they are written in.
//
// A dialog template is the layout of a dialog or a window as the window layer builds it: the
// dialog's style, its rectangle in dialog units, its title and, with DS_SETFONT, its font; then
// its items, each with a style, a rectangle, an id, a window class (a name, or an ordinal for the
// predefined classes) and a title. The binary form, stored as RESBdialog resources of the text
// module (resbundle.h), is little-endian and laid out as the template reader walks it
// (dialogtemplate.h):
//   u32 style, u32 extended style, u16 item count, i16 x, y, width, height,
//   menu, class (each 0xFFFF and a u16 ordinal, or a 16-bit string ending in 0),
//   title (a 16-bit string ending in 0), and with style 0x40 a u16 point size and a font name;
//   then each item at a 4-byte boundary from the start:
//   u32 style, u32 extended style, i16 x, y, width, height, u16 id, class, title (as above),
//   u16 count of creation data bytes (which follow).
// Characters are the OS character set's bytes, one per 16-bit unit.
//
// The text form (a folder's resources/dialogs.txt), one statement a line, "#" starting a comment:
//   dialog NUMBER style=0x... [exstyle=0x...] rect=X,Y,W,H [title="..."] [font=POINTS,"FACE"]
//   item CLASS id=N style=0x... [exstyle=0x...] rect=X,Y,W,H [title="..."]
//   end
// CLASS is a class name, or "#" and the ordinal of a predefined class. Texts are UTF-8 in the
// source and must fit the OS character set; a title holds no double quote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RESitemSource {
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint16_t id = 0;
    std::string className;  // empty: the ordinal below
    uint16_t classOrdinal = 0;
    std::string title;  // OS character set
};

struct RESdialogSource {
    uint32_t number = 0;
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    std::string title;  // OS character set
    uint16_t pointSize = 0;
    std::string fontName;  // written when the style has 0x40
    std::vector<RESitemSource> items;
};

constexpr uint32_t RESstyleSetFont = 0x40;

// The binary form of a template.
std::vector<uint8_t> RESbuildDialog(const RESdialogSource& dialog);

// Reads the text form: appends the dialogs and answers true; errors are appended as
// "file:line: message" and answer false.
bool RESparseDialogs(std::string_view source, const std::string& fileName, std::vector<RESdialogSource>& out,
                     std::vector<std::string>& errors);
