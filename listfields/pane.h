// listfields/pane: the pane base and the tab page. A pane is one page of a tab pane (or of a paged
// pane): a container whose window is a child of the tab pane's window and fills its page
// rectangle. Only one page of a tab pane is shown at a time; the tab pane calls openPage when a
// page's tab becomes current and closePage when it stops being current.
//
// The base builds its fields from the caption of its tab's dialog template each time it is
// shown and deletes them each time it is hidden (the program's own dialogs); the tab page of
// window classes keeps its fields for the life of the window, so both calls do nothing there.
// A page shows its owner's page colour (the current tab's colour), not a background of its own.
// The owner keeps the background objects of all its pages; each page draws those whose window is
// its own.
#pragma once

#include <cstdint>
#include <string>

#include "fields/container.h"

class fldtpane;

inline constexpr int32_t FLDkindPane = 1054;
// Messages a page passes to its owner: design drops (1033, type 18) and 28673.
inline constexpr uint32_t PANEmDesignNotice = 28673;
inline constexpr uintptr_t PANEdragDesignType = 18;
// The text a page gives when asked where the mouse is (message 1037, type 35).
inline constexpr uintptr_t PANEdesignMousePosition = 35;
inline constexpr int PANEtextMousePosition = 21237;

class fldpane : public fldcontainer {
public:
    explicit fldpane(const FLDCREATE* record);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    void setDefaultStyle() override;
    bool eraseBackground(os::Win win, os::Dc* dc) override;
    void getColours(uint32_t& fore, uint32_t& back, uint16_t& pattern) override;

    // The page's tab became current, or stopped being current.
    virtual void openPage();
    virtual void closePage();

    // The tab pane that holds this page as a tab; null until it is added as one.
    fldtpane* owner = nullptr;
};

// The page of the tab panes that window classes define: its fields stay on it.
class fldtpage : public fldpane {
public:
    explicit fldtpage(const FLDCREATE* record);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    // With background objects on the pane, the page paints its colour and then the objects drawn
    // in its window, off-screen in one copy.
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void openPage() override {}
    void closePage() override {}
};

// The caption of a page's template gives the page its text up to the first "~"; a caption
// without one leaves the text alone. True when it set the text.
bool PANEtextFromCaption(fldpane* page, const std::string& caption);
// The mouse position text a page gives in design mode: x and y in its client coordinates.
std::string PANEmousePositionText(qpoint at);
