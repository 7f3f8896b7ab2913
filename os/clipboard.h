// os/clipboard: the clipboard of the program: formats (numbers; 1 plain
// text, 2 device bitmap, 3 metafile picture, 8 device-independent bitmap,
// registered names above 0xC000) each
// holding one block of bytes. Emptying it makes a new content; putting a
// format adds to the content or replaces that format.
//
// On the headless display the clipboard lives in the process. A display
// driver that shares a clipboard with other programs (the X11 driver, through
// the desktop's CLIPBOARD selection) registers as the peer: it is told after
// every change of ours, so it can offer our formats to others, and while
// another program holds the desktop's clipboard our formats are those that
// program gives, in the forms of ours.
// Any thread may use the clipboard; each call is atomic.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace os {

enum ClipFormat : uint32_t { ClipText = 1, ClipBitmap = 2, ClipMetafilePict = 3, ClipDib = 8 };

void clipboardEmpty();
void clipboardPut(uint32_t format, const uint8_t* data, size_t n);
bool clipboardHas(uint32_t format);
// False (out emptied) when the format is not there.
bool clipboardGet(uint32_t format, std::vector<uint8_t>& out);
// The formats there, in the order they were put.
std::vector<uint32_t> clipboardFormats();
// Counts every change, so a holder can tell that the content changed.
uint32_t clipboardSequence();

class ClipboardPeer {
public:
    virtual ~ClipboardPeer() = default;
    // Our content changed: claim the desktop's clipboard.
    virtual void clipboardClaimed() = 0;
    // Whether another program holds the desktop's clipboard now.
    virtual bool clipboardForeign() = 0;
    // The formats of ours that program gives.
    virtual std::vector<uint32_t> clipboardForeignFormats() = 0;
    // That program's data as our format holds it (plain text in the OS character set, without
    // its ending NUL); false when it gives none.
    virtual bool clipboardForeignGet(uint32_t format, std::vector<uint8_t>& out) = 0;
};
// Registers the peer (null: none). The peer must unregister before it goes.
void clipboardSetPeer(ClipboardPeer* peer);
// Our own content, whoever holds the desktop's clipboard (what the peer offers others).
bool clipboardHasOwn(uint32_t format);
bool clipboardGetOwn(uint32_t format, std::vector<uint8_t>& out);
std::vector<uint32_t> clipboardFormatsOwn();

}  // namespace os
