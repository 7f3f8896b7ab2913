// fields/tabstrip: the tab strip, a row of named tabs drawn as trapezoids below a two-line
// baseline, one of them current and drawn in front. A click on another tab makes it current once
// the field's methods accept field event 43; the parent is then told the new tab (message 1034).
// The tab names are the field's text, separated by "," (an empty piece is a tab with no name).
//
// Geometry: tab 1 starts at the left margin; every tab is its name's width plus two slants wide,
// and each tab after the first starts the overlap before its predecessor's right edge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/field.h"
#include "fields/textcalc.h"

class fldval;
struct FLDtipRequest;

inline constexpr int32_t FLDkindTabStrip = 1047;
// Field event 43 announces a change of tab (refusable); message 1034 tells the parent of it.
inline constexpr int32_t TABevChanging = FLDevTabChanging;
inline constexpr uint32_t TABmChanged = 1034;
// A queued click that carries a number: the tab it names.
inline constexpr int32_t TABevQueuedClickWithNumber = 112;

class fldtabstrip : public fldbasic {
public:
    explicit fldtabstrip(const FLDCREATE* record);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    bool eraseBackground(os::Win, os::Dc*) override { return true; }
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    void addTab(const std::string& name, bool redraw);
    int count() const { return int(tabs.size()); }
    // The tab's rectangle (across; top and bottom those of the client area); answers the width of
    // its name. All zeros and 0 without tabs.
    int32_t tabRect(int n, qrect& out);
    // Widens a tab's text rectangle to the tab: two slants, and the overlap with the tab before.
    void adjustTabRect(int n, qrect& r) const;
    // The line under the tabs along the rectangle's top, a shadow line and a black one below it.
    void drawBaseline(os::Dc* dc, const qrect& r);
    void eraseArea(os::Dc* dc, const qrect& r);
    // Makes the tab current once event 43 is accepted, and tells the parent; false when refused.
    bool selectTab(int n);
    // Selects a tab that exists and is not current; 0 leaves no tab current. A negative number is
    // refused without an event.
    void setCurrentTab(int n);
    void setTabs(const std::string& text, bool keepCurrent);
    std::string tabsText() const;
    // The width of a name in the field's font.
    virtual int32_t nameWidth(const std::string& name);
    // The tip of the tab under a point of the tab band: the data name's items, one a tab;
    // false when no tab there has one.
    bool tabTip(FLDtipRequest& request);

    std::vector<std::string> tabs;
    int current = 0;
    bool baseline = true;
    bool secondFlag = true;
    int16_t leftMargin = 5;
    int16_t overlap = 5;
    int16_t slant = 6;
    uint32_t selectedFill = 0x80000031, unselectedFill = 0x80000031, selectedText = 0x80000031,
             unselectedText = 0x80000031;
    fldbasic* notify = nullptr;
    uint32_t notifySerial = 0;
    int32_t pendingTab = 0;  // the current tab a stored strip names, taken once its tabs exist
    // The data name: a text with calculations in square brackets whose items, separated by ","
    // (",," a comma inside an item), are the tabs' tips in order.
    FLDtextCalc tips;
};
// The items of a tips text: split at ",", two commas in a row standing for one comma in an item.
std::vector<std::string> TABtipItems(const std::string& text);

fldtabstrip* FLDasTabStrip(fldbasic* field);
// The tab strip's properties: the names joined by commas, the tab colours, the baseline, the
// second flag, the overlap, the left margin and the current tab.
enum : int {
    TABpropNames = 831,
    TABpropSelectedFill = 832,
    TABpropUnselectedFill = 833,
    TABpropSelectedText = 834,
    TABpropUnselectedText = 835,
    TABpropBaseline = 836,
    TABpropSecondFlag = 837,
    TABpropOverlap = 838,
    TABpropMargin = 839,
    TABpropCurrentTab = 864,
    TABpropDataName = 443,
};
bool FLDtabStripAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
