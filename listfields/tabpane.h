// listfields/tabpane: the tab pane, a container that shows a strip of tabs and beside it one page
// at a time. Each tab owns a page (a fldpane); a field on the pane belongs to the page whose
// window is the nearest window above its own, and a shared field is moved onto whichever page is
// current. The paged pane is a tab pane without a strip.
//
// Numbering: tabs have an absolute number (every record, from 1) and a visible number (only the
// records that are not hidden). The current tab, the first shown tab, the hot tab, drawing and hit
// testing use visible numbers; the notation, the tab event and the stored form use absolute ones.
//
// Invariants:
// - tabCount <= tabs.size(); records beyond the count are kept (a lowered tab count brings them
//   back with their pages when raised again).
// - Several records may name one page; it is deleted once. Pages are children of the pane in the
//   field tree; the fields on them are children of the pane too, their windows children of the
//   page windows.
// - A tab change announced by field event 43 happens only when delivery accepts it; eventTab
//   holds the absolute number of the new tab while the event is delivered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fields/bobj.h"
#include "fields/container.h"
#include "fields/textcalc.h"
#include "listfields/pane.h"

inline constexpr int32_t FLDkindPagedPane = 1081;

// Style flags.
enum : uint32_t {
    TPANEplacement = 0x0F,
    TPANEbottom = 0x04,
    TPANEdrawStyle = 0xF0,
    TPANEstandard = 0x00,
    TPANEplain = 0x10,
    TPANEslanted = 0x20,
    TPANEstacked = 0x40,
    TPANEcurved = 0x80,
    TPANEicons = 0x100,
    TPANEsingleRow = 0x200,
    TPANEstripFocus = 0x800,
    TPANEotherColourStored = 0x1000,
    TPANEcurrentColourStored = 0x2000,
    TPANEpageVScroll = 0x2000000,
    TPANEpageHScroll = 0x4000000,
    TPANEerasingStrip = 0x8000000,
    TPANEthemed = 0x10000000,
};
// State flags.
enum : uint8_t {
    TPANEscrollButtons = 0x02,
    TPANEleftPressed = 0x04,
    TPANErightPressed = 0x08,
    TPANEiconsOnly = 0x10,
    TPANErelayout = 0x20,
    TPANEnoStrip = 0x40,
    TPANEcaptured = 0x80,
};
// The colour that stands for a tab colour's default, and what it means.
inline constexpr uint32_t TPANEdefaultColour = 0x80000031u;
inline constexpr uint32_t TPANEfaceColour = 0x80000033u;
// The caption colour of the tab under the pointer (themed style).
inline constexpr uint32_t TPANEhotColour = 0x8000001Au;
// The torn edge of a single row and the scroll buttons' area, from the strip's right edge.
inline constexpr int32_t TPANEtornEdge = 41;
inline constexpr int32_t TPANEbuttonsWidth = 31;
inline constexpr int16_t TPANEmaxTabs = 32;
// The default caption of a new tab: "$" is its number.
inline constexpr int TPANEtextNewTab = 19499;

// One tab.
struct qpanetab {
    fldpane* page = nullptr;  // owned (once, when several tabs name it)
    FLDtextCalc caption;      // a text with calculations in square brackets
    FLDtextCalc tooltip;
    int32_t iconId = 0;
    int32_t templateNumber = 0;
    int16_t width = 0;
    int16_t textWidth = 0;
    uint8_t row = 0;
    uint8_t flags = 0;  // bit 0 hidden, bit 1 disabled
    std::string name;   // at most 80 characters

    bool hidden() const { return flags & 1; }
    bool disabled() const { return flags & 2; }
};

// A field (or a background object of the pane) shown on every page, and the tab it is stored on.
struct qpaneshared {
    fldbasic* field = nullptr;
    fldbobj* object = nullptr;
    int16_t homeTab = 0;
};

// The rectangles of a visible tab.
struct FLDtipRequest;

struct TPANEtabRects {
    qrect tab, icon, caption, clip;
    bool frontRow = false;
    bool firstOfRow = false;
    bool cutOff = false;  // single row: the tab reaches past the torn edge
};

struct WINfieldMenuLines;

class fldtpane : public fldcontainer {
public:
    explicit fldtpane(const FLDCREATE* record);
    ~fldtpane() override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void childRemoved(fldbasic* child) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    bool holdsFields() override { return true; }
    void setDefaultStyle() override;
    bool eraseBackground(os::Win win, os::Dc* dc) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void getColours(uint32_t& fore, uint32_t& back, uint16_t& pattern) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    void becomeHot() override;
    void loseHot() override;
    // Outside design mode the pane is disabled or hidden by its own and its containers' settings;
    // then the fields on its pages follow their own rules.
    void updateState() override;

    bool paged() const { return state & TPANEnoStrip; }
    int16_t drawStyle() const { return int16_t(style & TPANEdrawStyle); }
    bool singleRow() const { return style & TPANEsingleRow; }
    bool atBottom() const { return style & TPANEbottom; }

    // ---- tabs (absolute numbers unless said otherwise)
    qpanetab* findTab(int n, bool skipHidden);
    // The next tab after a record (null: from the first) that is not hidden, or null.
    qpanetab* nextVisibleTab(const qpanetab* after);
    int absoluteNumber(const qpanetab* t) const;
    int toVisible(int absolute);
    int toAbsolute(int visible);
    int visibleTabCount();
    bool isTabSelectable(int n);
    qpanetab* currentRecord() { return findTab(current, true); }
    int currentAbsolute() { return currentRecord() ? absoluteNumber(currentRecord()) : 0; }
    int16_t addTab(fldpane* page, int position);
    // ---- the design context menu (tabpanedesign.cpp)
    // The pane's lines: the selected fields on the pages shown on every page, and with more than
    // one tab a line per tab and deleting the tab shown; false when it has none.
    bool designMenuLines(WINfieldMenuLines& out);
    // A line chosen (its tab shown, the tab deleted, the selected fields shared): false when the
    // id is none of the pane's.
    bool designMenuCommand(int id);
    // The selected fields that lie on the pages.
    std::vector<fldbasic*> selectedOnPages();
    // A new hidden page of this pane, made and added as the last tab (the tab count grows).
    fldtpage* newPage();
    void removeTab(int n);
    // Makes visible tab n current (storeOnly: the number only).
    void currentTab(int n, bool storeOnly = false);
    bool setTabHidden(int n, bool hidden);
    bool setTabDisabled(int n, bool disabled);
    // The first selectable tab by absolute number, 0 when none.
    int firstSelectable();
    qpanetab* findTabOfWindow(os::Win win);
    // Announces a change to absolute tab n with field event 43 and makes it current when the
    // event is accepted; false when refused (or the pane went).
    bool selectTab(int n, const qpoint* point);
    // Absolute number of the tab a field is on (0 when on none); with newTab in 1 to the count,
    // moves it there first (a shared field: only its home tab).
    int fieldTab(fldbasic* field, int newTab = 0);
    void setFieldShared(fldbasic* field, bool shared, int homeTab);
    qpaneshared* findShared(fldbasic* field);
    // The same for a background object of the pane: its tab is the page window it is drawn in.
    // An object that is not the pane's has no tab (0) and cannot be shared.
    int objectTab(fldbobj* object, int newTab = 0);
    void setObjectShared(fldbobj* object, bool shared, int homeTab);
    qpaneshared* findShared(fldbobj* object);
    bool holdsObject(const fldbobj* object) const;
    // Binds the objects that are drawn in no page window (made for the pane itself) to the
    // current page, where they then stay.
    void adoptObjects();
    bool setTabCaption(qpanetab& t, const std::string& text);
    bool setTabTooltip(qpanetab& t, const std::string& text);
    void setTabIcon(qpanetab& t, int32_t iconId, bool redraw);
    std::string tabCaptionText(const qpanetab& t);
    // Tab count of 1 to 32: kept records come back; false outside that range.
    bool setTabCount(int n);
    os::Win pageWindow(const qpanetab* t) const;

    // ---- layout (tabpanelayout.cpp)
    void requestLayout() { state |= TPANErelayout; }
    void layoutIfNeeded();
    void computeTabWidths();
    void arrangeRows();
    // Fills the rows from a width (less a reduction that grows by step at each break); notes
    // whether a tab changed its row. Answers the rows.
    uint8_t fillRows(int32_t usable, int32_t reduction, int32_t step = 0, bool* changed = nullptr);
    uint8_t fillStackedRows(int32_t usable, int32_t clientHeight);
    void computePageRect();
    // The rectangle the pages fill, in the pane's client coordinates.
    void getPageRect(qrect& out) const { out = pageRect; }
    // Whether the single row shows its scroll buttons (a tab cut off, or scrolled).
    void updateScrollState();
    int32_t captionWidth(const qpanetab& t);
    TPANEtabRects tabRects(int visible);
    qrect stripRect();
    // The scroll buttons' area (left and right button); false when they are not shown.
    bool scrollButtons(qrect& left, qrect& right);
    // Whether the last visible tab is cut off at the torn edge (single row).
    bool lastTabCutOff();
    // Scrolls the single row so that visible tab n is whole.
    void scrollToTab(int n);
    // The visible tab under a client point, 0 when none.
    int tabAtPoint(qpoint p);
    void paintStrip(os::Dc* dc);
    // ---- the pages' scroll bars (tabpanescroll.cpp)
    void applyPageScrollBars();
    void updatePageScrollRanges();
    int32_t pageScrollPosition(bool vertical);
    void scrollPages(bool vertical, int32_t position);
    // The tip of the tab under the request's point: only a tab with a tooltip gives one, placed
    // 8 pixels below the tab; false when none.
    bool tabTip(FLDtipRequest& request);
    void redrawPane();
    // Whether the tab under the pointer is tracked: the themed style, outside design mode, the
    // pane enabled.
    bool hotTracks();
    // The tab under a point becomes the hot tab (a disabled one, or none: no hot tab), the strip
    // drawn again when it changes; anything but a move clears it.
    void trackHotTab(os::Win win, qpoint point);
    void clearHotTab();
    // The look the design environment's own panes take: themed, or one row of scrolling tabs.
    void setIdeStyle(bool themed, bool withIcons);

    // ---- members
    uint32_t style = 0;
    int16_t eventTab = 0;
    qrect pageRect;
    uint32_t currentColour = TPANEfaceColour;
    uint32_t otherColour = TPANEfaceColour;
    int32_t extra1 = 0;
    int32_t extra2 = 0;
    int16_t current = 0;  // visible number
    int16_t previousTab = 0;
    int16_t tabCount = 0;
    int16_t rowHeight = 0;
    int16_t indent = 0;
    int16_t storedIndent = 0;
    int16_t firstShown = 1;
    int16_t hotTab = 0;       // visible number of the tab under the pointer (themed style), 0: none
    bool hotCaptured = false;  // the pane holds the mouse for the hot tab
    std::vector<std::unique_ptr<qpanetab>> tabs;
    uint8_t rows = 1;
    int32_t stackReduction = 0;  // the width stacked rows lost to their steps
    uint8_t state = 0;
    uint8_t dying = 0;
    std::vector<qpaneshared> shared;
    // The background objects of every page: each is drawn in the page window it names.
    BOBJarray objects;
    // Where captions and tooltips find their names.
    RECREF context;
};

// The paged pane: a tab pane without a strip, its page changed only through the notation or the
// design environment. Everything else is the tab pane's, told apart by its kind and no-strip flag.
class fldppane : public fldtpane {
public:
    explicit fldppane(const FLDCREATE* record);
};

fldtpane* TPANEof(fldbasic* field);
// The program-wide default style flags a pane with drawing style 0 takes (0 unless the design
// environment sets them).
uint32_t& TPANEdefaultStyle();
// Text n of the text module with "$" replaced by a number, in the OS character set.
std::string TPANEnumberedText(int text, int n);
