// fields/drag: dragging fields onto fields, and files or data dropped from other programs.
//
// One drag runs at a time; its state is one drag record, held by a process-wide pointer. The base
// drag operation (fldbasic::dragDrop) watches the mouse while a drag may start or runs, finds the
// target field under the cursor, asks fields through message 1033 with a sub-code whether they
// take part, and at the end sends the drag and drop field events to methods. Drags run inside the
// program: a drag that leaves the program's windows finds no target and drops nothing.
//
// Invariants:
// - The record is in the live-object registry (tag "QFDR") while it exists; after the drop event
//   the engine asks the registry before it touches the record again, so a record that a method
//   freed is never read.
// - A field destroyed while it is the source ends the drag at once.
// - Dropped outside data is read strictly within the sizes of its blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fields/field.h"
#include "platform/wndtheme.h"

// The standard cursors of a drag: over a field that takes it, and where nothing does.
inline constexpr uint32_t FLDdragCursor = 1, FLDnoDropCursor = 17;

struct FLDdragRecord {
    FLDdragRecord();
    ~FLDdragRecord();
    FLDdragRecord(const FLDdragRecord&) = delete;
    FLDdragRecord& operator=(const FLDdragRecord&) = delete;

    uint32_t serial = 0;
    qpoint start, current, previous, startInSource, dropPoint;
    fldbasic* target = nullptr;
    uint32_t targetSerial = 0;
    os::Win targetWindow = 0;
    int32_t targetPart = 0, newTargetPart = 0;
    fldbasic* source = nullptr;
    uint32_t sourceSerial = 0;
    os::Win sourceWindow = 0;
    qrect imageRect;
    std::string imageText;  // the text of the drag image (cut to 80 characters and "...")
    qpoint imageOffset;
    std::unique_ptr<fldval> dragValue;
    std::unique_ptr<fldval> dragData;
    uint8_t state = 0;  // FLDdrag* state bits
    uint8_t ended = 0;  // 0x01 right button, 0x02 ended
    uint32_t startTime = 0;
    // The cursor over a field that takes the drop and the one elsewhere; the cursor shown now (0
    // before the first move) and the one shown before, which the end of the drag brings back.
    uint32_t dragCursor = FLDdragCursor, noDropCursor = FLDnoDropCursor;
    uint32_t cursorShown = 0, cursorBefore = 0;
};

enum : uint8_t {
    FLDdragTargetChanged = 0x01,
    FLDdragOtherTarget = 0x02,
    FLDdragHasImage = 0x04,
    FLDdragImageShown = 0x08,
    FLDdragFeedback = 0x10,
    FLDdragMovedSinceStart = 0x20,
    FLDdragOneAxis = 0x40,
    FLDdragNoAutoScroll = 0x80,
};
enum : uint8_t { FLDdragEndedRight = 0x01, FLDdragEndedFlag = 0x02 };

// Whether a pointer is a live drag record.
bool FLDisDragRecord(const void* pointer);

bool FLDstartDrag(fldbasic* field, os::Win win, const qkey& key, qpoint point, bool toMethods);
bool FLDmakeDragImage(fldbasic* field, os::Win win, FLDdragRecord& record, const std::string& text);
// The text a drag image shows: at most 80 characters, a longer one cut and ended with "...".
std::string FLDdragImageText(const std::string& text);
bool FLDcanDrop(fldbasic* target, os::Win win, FLDdragRecord& record, const qkey& key, bool toMethods);
// Shows a cursor type while a drag runs, through a cursor lock that may be on (it stays as it was).
void FLDsetCursorInDrag(uint32_t cursor);
// Whether a point lies more than 3 pixels (in x or y) from the button-down point.
bool FLDdragMoved(qpoint point);
// Auto-scrolling while a drag rests near a field's edge: whether a field is scrolling now, and the
// tick of the last line it scrolled (fields that scroll themselves keep the same pace by it).
bool FLDdragIsAutoScrolling();
uint32_t FLDdragLastScrollTime();
void FLDdragSetLastScrollTime(uint32_t ticks);
// The least time between two lines of auto-scrolling, in ticks.
inline constexpr uint32_t FLDdragScrollTicks = 6;
void FLDdragSetKind(FLDdragRecord& record, int kind);
fldval& FLDdragDataValue(FLDdragRecord& record, bool clear);
// A field goes: a drag it is the source of ends at once.
void FLDdragSourceGone(fldbasic* field);

// Files (message 563) or data (message 1071) dropped from another program. Files: two lists of
// names, each name ended by a zero byte, ended by an empty name or the end of the block; one row
// per pair. Data: one row per block: its text up to the first zero byte, and the bytes after it.
struct FLDdropRecord {
    std::vector<uint8_t> names;
    std::vector<uint8_t> otherNames;
    std::vector<std::vector<uint8_t>> blocks;
};
intptr_t FLDdropData(fldbasic* field, os::Win win, uint32_t message, int code, const FLDdropRecord* drop);
// The drop records of the window layer's drops from other programs: files with their extensions,
// and data blocks.
FLDdropRecord FLDdropRecordOfFiles(const WNDdropFilesRecord& files);
FLDdropRecord FLDdropRecordOfData(const WNDdropList& blocks);
// A class field's window takes files and text dropped from other programs (outside design).
void FLDtakeOutsideDrops(fldbasic* field, bool on);
