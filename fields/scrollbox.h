// fields/scrollbox: the scroll box, a container whose client area is a larger surface that scrolls
// by whole units (8 pixels each way). It holds child fields and background objects, and its scroll
// ranges always cover all of them, measured where they stand on the surface (their place plus the
// scroll offset), so that scrolling never changes the ranges. The box itself never takes the
// focus; its children do.
#pragma once

#include <cstdint>
#include <string>

#include "fields/bobj.h"
#include "fields/container.h"

inline constexpr int32_t FLDkindScrollBox = 1060;
// The design request for the mouse position text (message 1037), and the extended window style
// of a scroll box in design mode.
inline constexpr uintptr_t SBOXdesignMousePosition = 35;
inline constexpr uint32_t SBOXdesignExStyle = 0x40000;
// Messages the box answers: a child changed (1040), where its background objects are (1042),
// questions about the container's parts (1043) and 1057.
inline constexpr uint32_t SBOXmChildChanged = 1040, SBOXmBackground = 1042, SBOXmParts = 1043, SBOXm1057 = 1057;
// The mouse position text: the first "$" is x, the next y, in the surface's coordinates.
inline constexpr int SBOXtextMousePosition = 21237;

// The mouse position request (message 1037, code 35): the point in the client area, and the text.
struct SBOXmouseRequest {
    qpoint point;
    std::string text;
};

struct FLDdragRecord;

class fldsbox : public fldcontainer {
public:
    explicit fldsbox(const FLDCREATE* record);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    bool holdsFields() override { return true; }
    void setDefaultStyle() override;
    bool eraseBackground(os::Win, os::Dc*) override { return true; }
    bool paint(os::Win win, WNDpaintStruct& ps) override;

    // Both scroll ranges from the client area, the children where they stand on the surface and
    // the background objects, with a margin of one unit (in design mode one client size).
    void updateScrollRanges();
    // A point of the client area as a place on the surface, as the mouse position text shows it.
    std::string mousePositionText(qpoint client);
    // Outside design mode: a field dragged to be moved from another window is not dropped here.
    bool refusesDrop(FLDdragRecord* record);

    BOBJarray background;
};

fldsbox* FLDasScrollBox(fldbasic* field);
// The scroll box's own properties: the scroll bars (409, 410) and the scroll positions (498, 499),
// through the text properties (in design mode a new scroll bar repaints the whole box).
bool FLDscrollBoxAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
