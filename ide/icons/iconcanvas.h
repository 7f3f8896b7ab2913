// The parts of the icon editor that paint and show icons: the canvas on which one image of the
// current page is painted enlarged, the page view that holds the whole page picture and its
// options, the size previews and the colour picker.
//
// They work on pictures only and never touch the icon data file: the canvas copies the cell of
// the current position out of the page view's picture (loadImage), paints on that copy and puts
// it back (storeImage); the editor (iconeditor.h) stores the page picture through iconfile. The
// canvas keeps one undo copy, taken at the start of every change of the image.
//
// Coordinates given to the canvas's mouse operations are pixels of the canvas field; mapPoint
// turns them into image pixels, clamped to the image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/memory.h"
#include "ide/icons/iconformat.h"
#include "os/surface.h"

class iconeditor;

// Canvas tools.
enum : int {
    ICEtoolSelect = 0,
    ICEtoolPencil = 1,
    ICEtoolFreehand = 2,
    ICEtoolPick = 3,
    ICEtoolFlood = 4,
    ICEtoolLine = 5,
    ICEtoolRect = 6,
    ICEtoolRectFilled = 7,
    ICEtoolEllipse = 8,
    ICEtoolEllipseFilled = 9,
    ICEtoolRound = 10,
    ICEtoolRoundFilled = 11,
    ICEtoolEraser = 12,
    ICEtoolZoomIn = 13,
    ICEtoolZoomOut = 14,
    ICEtoolHotspot = 15,
    ICEtoolLast = 15,
};

// Size classes the canvas and the page view work in (1 to 3 the rows, 4 a picture page, 5 a cell
// page).
enum : int { ICEsize16 = 1, ICEsize32 = 2, ICEsize48 = 3, ICEsizePicture = 4, ICEsizeCells = 5 };

// The colour the editor starts with and fills emptied cells with (a system colour).
inline constexpr uint32_t ICEstartColour = 0x8000002D;

// The editor state shared by every canvas of the program: the eraser's brush size (0 to 10) and
// the zoom of picture pages (1 to 10).
struct ICEsharedState {
    int brush = 2;
    int zoom = 10;
};
ICEsharedState& ICEshared();
void ICEsetBrush(int size);
void ICEsetZoom(int zoom);

// The options of the current page, one per page flag the editor lets the developer change.
struct ICEpageOptions {
    bool oldIcons = false;  // 0x001
    bool row16 = false, row32 = false, row48 = false;
    bool picture = false;
    bool fixedColours = true;  // on: 0x010 clear
    bool green = false;        // 0x020
    bool cells = false;        // 0x080
    bool bits24 = false;       // 0x100
};
ICEpageOptions ICEoptionsOfFlags(uint32_t flags);
// The page flags of the options; bits the options do not hold (the alpha bits) come from kept.
uint32_t ICEflagsOfOptions(const ICEpageOptions& options, uint32_t kept);

class iconpageview {
public:
    // The page picture in its full layout (960x80, or the picture's or cell page's own size).
    std::shared_ptr<os::Surface> picture;
    int sizeClass = ICEsize16;
    int position = 1;  // 1 to 20
    int cell = 1;      // on a cell page: the cell within its row, 1 to 4
    int cellRow = 1;   // and the row, 1 to 4
    ICEpageOptions options;
    bool showIds = false;

    void setPosition(int position);
    void setSizeClass(int sizeClass);
    // The cell of a cell page (1 to 16) the current cell and row name.
    int cellIndex() const { return (cellRow - 1) * 4 + cell; }
    void setCellIndex(int index);
    // The rectangle (inclusive) of the current image in the picture; empty when there is none.
    qrect currentCell() const;
    // The position (1 to 20) or cell (1 to 16) under a point of the full layout; 0 for none.
    int positionAt(int32_t x, int32_t y) const;
    int cellAt(int32_t x, int32_t y) const;
    bool hasRow(int sizeClass) const;
};

class iconsizeview {
public:
    explicit iconsizeview(int sizeClass) : sizeClass(sizeClass) {}
    int sizeClass;
    bool chosen = false;
};

class iconcolourpicker {
public:
    uint32_t colour = ICEstartColour;
    int index = 0;  // in the design environment's colour table
    // The colour of a cell of the popup grid (column and row from 1), 32 a row; the special cells
    // stand for system colours (fixed colours off) and white (green transparency).
    static uint32_t gridColour(int column, int row, const ICEpageOptions& options);
    void choose(int column, int row, const ICEpageOptions& options);
    // The caption of a grid cell in the strip under the popup: a special cell's text, else the
    // colour's red, green and blue values.
    static std::string caption(int column, int row, const ICEpageOptions& options);
};

class iconcanvas {
public:
    iconcanvas(iconpageview& pageView, iconcolourpicker& colourPicker);

    iconpageview& pageView;
    iconcolourpicker& colourPicker;
    iconeditor* editor = nullptr;  // told of hot spots; null in a canvas of its own

    // ---- the image and its state
    std::shared_ptr<os::Surface> image, undoCopy;
    int tool = ICEtoolPencil;
    bool grid = true;
    bool modified = false;
    bool hasUndo = false;
    bool readOnly = false;
    // The selection: a rectangle of image pixels (right and bottom exclusive) and, once moved or
    // pasted, the floating pixels that lie over the image until they are merged.
    bool hasSelection = false;
    os::Rect selection{};
    std::shared_ptr<os::Surface> floating;

    // ---- geometry
    int32_t cellWidth = 15, cellHeight = 15;  // screen pixels per image pixel
    int32_t margin = 0;
    int32_t scrollX = 0, scrollY = 0;  // picture pages: the first image pixel shown
    static constexpr int32_t side = 244;  // the canvas field's size without scroll bars

    void setTool(int tool);
    void setSizeClass(int sizeClass);
    // The cell of the current position copied out of the page picture, and back.
    void loadImage();
    void storeImage();
    // A canvas point as an image pixel, clamped to the image.
    os::Point mapPoint(int32_t x, int32_t y) const;
    int32_t width() const { return image ? image->width() : 0; }
    int32_t height() const { return image ? image->height() : 0; }

    // ---- commands
    void fill(bool white);
    void undo();
    void cut();
    void copy();
    // A picture (null: the clipboard's) pasted as a floating selection; false when there is none.
    bool paste(bool centre, const handle* picture);
    void clear();
    void selectAll();
    // Merges a floating selection into the image and drops the selection.
    void dropSelection();
    // The status bar's first pane: mode 0 the page and icon ids, 1 the point (and for the select
    // and shape tools the selection's size), 2 the point over an icon.
    std::string statusText(int mode, os::Point point, int32_t pageId, uint32_t iconId) const;

    // ---- the mouse and keys (canvas coordinates)
    void mouseDown(int32_t x, int32_t y, bool ctrl);
    void mouseMove(int32_t x, int32_t y);
    void mouseUp(int32_t x, int32_t y);
    // True when the key was taken.
    bool key(int virtualKey, bool ctrl);

    // Draws the enlarged image (and a floating selection, the grid and the selection's frame).
    void paint(os::Surface& target) const;

private:
    void keepUndo();
    void changed();
    os::Pixel currentPixel() const;
    void drawShape(os::Point to);
    void applyTool(os::Point p);
    void floodFill(os::Point p);
    bool inSelection(os::Point p) const;
    void liftSelection(bool leaveCopy);
    void zoomStep(int step);

    bool stroke_ = false;
    bool dragging_ = false;  // a selection being moved
    os::Point start_{}, last_{}, grab_{};
    std::shared_ptr<os::Surface> before_;  // the image at the start of a shape
};

// The colour table the picker's grid shows (the design environment's): 32 colours a row.
inline constexpr int ICEgridColumns = 32;
inline constexpr int ICEgridRows = 8;
