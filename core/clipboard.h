// The clipboard of the system: its clipboard types, each put under its own
// format of the program's clipboard (os/clipboard.h), collected as pending
// items and put together in one commit; and the "Link" format that names a
// field's data for other programs.
//
// Types: 16 plain text (in the OS character set; lone CRs are put as CR LF
// and come back as CR), 17 styled text, 18 picture (a shared picture:
// 16-byte header, byte 1 the kind), 20 value sequence, 25 class list, 26
// 24-bit picture, 27 property set, other numbers class data and fields.
// A picture is put in the program's own picture format (its bytes, so every
// kind comes back as it went) and, for a bitmap picture (kind 4), also as a
// device-independent bitmap for other programs.
#pragma once

#include <cstdint>

#include "core/errnums.h"
#include "core/memory.h"

class strxxx;

inline constexpr int CLIPtypeText = 16;
inline constexpr int CLIPtypeStyledText = 17;
inline constexpr int CLIPtypePicture = 18;
inline constexpr int CLIPtypeSequence = 20;
inline constexpr int CLIPtypeClassList = 25;
inline constexpr int CLIPtypePicture24 = 26;
inline constexpr int CLIPtypeProperties = 27;

inline constexpr int CLIPmaxPending = 7;

// Takes over the handle's block as a pending item (1222 when 7 are pending:
// the block is dropped); with commit, puts the pending items (the first of
// each of text, picture and other items; a value sequence alone puts
// nothing) on the clipboard, emptied first, and drops them all. The handle is
// always left empty.
int CLIPput(int type, handle& h, bool commit);
int CLIPputData(int type, const void* bytes, std::int32_t n, bool commit);
// Gets a type into out: 0, or 1 when it is not on the clipboard. Styled text
// falls back to plain text; a picture to a device-independent bitmap (as a
// kind 4 picture).
int CLIPget(int type, handle& out);
// Whether data of the type (for a picture: any picture) is on the clipboard.
bool CLIPhasData(int type);
// Drops the pending items.
void CLIPdropPending();
// Opens the clipboard and empties it: 0 (the program's clipboard is always there to open; 1043
// is kept for a failure). Each put and get is whole in itself, so closing has nothing to undo.
int CLIPopen();
void CLIPclose();

// Puts the "Link" format (application text 849, topic, item: three strings
// ended by NUL and one NUL more), first emptying the clipboard when replace is set.
void DDEputLinkOnClipboard(const strxxx& topic, const strxxx& item, bool replace);
bool CLIPhasLink();

// What the clipboard holds, for the Edit menus and the fields; none changes anything.
// Text: styled text with rich set, else plain text.
bool CLIPhasText(bool rich);
// A picture: a device-independent bitmap, a device bitmap or a metafile picture (in that
// order), or the program's picture format.
bool CLIPhasPasteData();
bool CLIPhasField();
bool CLIPhasSequence();
bool CLIPhasClassList();
bool CLIPhasProperties();
// Whether a link can be pasted. A linked object (a field of kind 1040 that is enabled) would be
// asked of the system's object-linking library, which this platform does not have, so the
// answer is whether the "Link" format is there; field may be null.
bool CLIPcanPasteLink(const void* field);
// The object-linking library's status for a link (kind 1) or a new object (kind 2) from the
// clipboard: 0 when it can be made. With no such library here it is never 0.
int OLEquery(const char* protocol, int renderOption, int format, int kind);
