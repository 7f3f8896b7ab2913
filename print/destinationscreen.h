// print/destinationscreen: the screen and preview destinations (numbers 3 and 2). Output shows in
// a report window of the program's own (print/reportwindow.h) that keeps the document until the
// user closes it: the preview one page at a time, fitted to the window or at actual size, the
// screen every page one below the other. The window's buttons page, zoom, print the document or
// its shown page on the printer and save it as a print file. Output to the screen can also show
// inside a screen report field of an open window.
//
// Where no window can be shown (server mode) the pages are only noted and the document closes
// after the run, as for any other destination.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "print/destinationwnd.h"

class fldreportwindow;
class fldbasic;
struct WNDpaintStruct;
struct PRIpagePos;

// The destination commands of report windows, documents and print objects.
inline constexpr int PRIcmdPrint = 32817;
inline constexpr int PRIcmdSaveAsPrintFile = 32818;
inline constexpr int PRIcmdPrintPage = 32819;
inline constexpr int PRIcmdPreview = 32820;
inline constexpr int PRIcmdClose = 32821;
inline constexpr int PRIcmdActualSize = 32822;

class prioutscreen final : public prioutwnd {
public:
    explicit prioutscreen(int type);
    ~prioutscreen() override;

    int attachTo(PRIdocument& document, PRIsettings& settings) override;
    int detach() override;
    void present() override;
    int printPart(int part, std::int32_t page) override;
    bool keepsDocument() const override { return window_ != nullptr || field_ != nullptr; }

    bool isPreview() const { return type == PRDpreview; }
    std::int32_t pageCount() const { return pageCount_; }
    std::int32_t currentPage() const { return currentPage_; }
    bool actualSize() const { return actualSize_; }
    fldreportwindow* window() const { return window_; }
    fldbasic* field() const { return field_; }

    // The preview's page: kept within 1 and the page count. A new page shows from its top.
    void showPage(std::int32_t page);
    // Switching the size shows the page from its top-left corner.
    void setActualSize(bool on);
    // Whether the view scrolls over pixels (the screen's stacked pages, a preview page at actual
    // size) or, down, from page to page (a preview fitted to its window, which never scrolls across).
    bool scrollsPixels() const { return !isPreview() || actualSize_; }
    // The view's offsets in pixels: its top in the screen's pages stacked one below the other or
    // in the preview's page, and its left across the widest page. Each stays within what the view
    // leaves to scroll (the view's size is the last one drawn or set).
    void scrollTo(std::int32_t top);
    void scrollAcross(std::int32_t left);
    std::int32_t scrollTop() const { return scroll_; }
    std::int32_t scrollLeft() const { return left_; }
    void setViewSize(std::int32_t width, std::int32_t height);
    std::int32_t stackHeight() const;
    // What the view scrolls over, in pixels with the margins around the pages: the stacked pages
    // (as wide as the widest), the preview's page at actual size; 0 for a fitted preview.
    std::int32_t contentWidth() const;
    std::int32_t contentHeight() const;

    // Draws what the destination shows into a rectangle of a device context: the preview's page
    // scaled (or at actual size) on the window's face colour, the screen's pages from the view's top.
    void drawView(os::Dc* dc, const os::Rect& area);
    // The status text: "Page n of m".
    std::string statusText() const;
    // The page the user sees: the preview's page, the screen's page at the top of its view; 0
    // when nothing is shown.
    std::int32_t shownPage() const;
    // A page drawn anew on white paper at the screen's resolution; the caller owns the bitmap.
    os::Handle drawPageBitmap(const PRIpagePos& pos, std::int32_t width, std::int32_t height);

    // The window went (the user closed it): the destination lets the document go, which may
    // delete this object.
    void windowGone();
    // The screen report field the output shows in went.
    void fieldGone();

private:
    // The page drawn on paper at the screen's resolution (kept until the pages change).
    os::Handle pageBitmap(std::int32_t page, std::int32_t& width, std::int32_t& height);
    void freeBitmaps();
    void refresh();
    // The page's paper in screen pixels.
    void pageSize(std::int32_t page, std::int32_t& width, std::int32_t& height) const;
    // The page table brought up to the page count: entry n the bottom of page n in the stack
    // (gaps included), and the widest page.
    void extendPageTable() const;
    void clampOffsets();

    fldreportwindow* window_ = nullptr;
    fldbasic* field_ = nullptr;
    std::int32_t firstPage_ = 1;
    std::int32_t currentPage_ = 1;
    std::int32_t pageCount_ = 0;
    std::int32_t scroll_ = 0;
    std::int32_t left_ = 0;
    std::int32_t viewWidth_ = 0, viewHeight_ = 0;
    mutable std::vector<std::int32_t> pageBottoms_;
    mutable std::int32_t widestPage_ = 0;
    bool actualSize_ = false;
    bool presented_ = false;
    bool modal_ = false;
    std::map<std::int32_t, os::Handle> bitmaps_;
};

// Draws one page of a window destination for the screen into a rectangle of a device context, the
// page scaled to the rectangle's width.
int PRIOUTrenderPage(prioutscreen& destination, std::int32_t page, os::Dc* target, const os::Rect& area);
// Puts the shown page on the clipboard as a picture and, when the page has texts, as text too
// (the texts in the order drawn, a tab between texts of one top). 0 when no page is shown.
int PRIOUTcopyPageToClipboard(prioutscreen& destination);
// The default handling of the destination commands 32817 to 32822 (PRIdestinationMessage sends
// them here) for a document and its window
// destination (or none): print it, print one page, save it as a print file, preview it from a
// page, close its window, switch the preview's actual size. 7 when a command needs a window
// destination and there is none.
int PRIwindowCommand(PRIdocument* document, prioutobj* destination, int command, std::int32_t argument);
// Runs a print window's modal loop until the window closes (false when a quit ended it).
bool PRIOUTrunModal(fldreportwindow* window);
// Whether a print window's modal loop runs.
bool PRIOUTinModal();

// The output of a screen report field, for the field layer (fields/services.h).
int REPscreenFieldCommand(void* output, int command, std::int32_t argument);
bool REPscreenFieldPrint(void* output, bool prepare);
void REPscreenFieldPaint(void* output, fldbasic& field, WNDpaintStruct& ps);
void REPscreenFieldGone(void* output);
// A key pressed in a screen report field pages or scrolls the output it shows.
bool REPscreenFieldKey(void* output, fldbasic& field, int virtualKey);
