// The icon editor's canvas, page view, size previews and colour picker: see iconcanvas.h.
//
// Every change of the image starts with an undo copy and sets the modified flag; a stroke's
// changes go back into the page picture when the mouse is released, so the page picture always
// holds what the canvas showed when the last stroke ended. Shapes are drawn from the image as it
// was at the start of the stroke, so the rubber band never leaves traces.
#include "ide/icons/iconcanvas.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/clipboard.h"
#include "core/keys.h"
#include "ide/icons/iconeditor.h"
#include "ide/idenums.h"
#include "os/dc.h"
#include "os/objects.h"
#include "platform/colpalette.h"
#include "platform/gdicolours.h"

namespace {

constexpr int32_t marginOf32 = 8;
constexpr int32_t roundCorner = 10;
constexpr int maxBrush = 10, maxZoom = 10;
// The system colours of the special cells of the picker's rows 1 to 5.
constexpr uint32_t specialColours[] = {0x80000033, 0x80000034, 0x80000036, 0x80000005, 0x80000008};
constexpr int keyClearA = 30, keyClearB = 31, keyClearC = 34, keyZoomIn = 17, keyZoomOut = 18;

// The picker's colour may be one of the system codes in specialColours, so it is resolved to a
// real colour before it becomes a pixel.
os::Pixel pixelOf(uint32_t colour) { return os::toPixel(os::Color(GDIgetRealColor(colour))); }

int32_t sideOf(int sizeClass) { return sizeClass == ICEsize32 ? 32 : sizeClass == ICEsize48 ? 48 : 16; }

// Turns two pixels, both included, into a rectangle whose right and bottom are excluded, whichever
// way the mouse went. (5,2) and (3,7) give left 3, top 2, right 6, bottom 8; the same point twice
// gives one pixel.
os::Rect normalised(os::Point a, os::Point b)
{
    return os::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

std::shared_ptr<os::Surface> copyOf(const os::Surface& from, const os::Rect& r)
{
    auto out = std::make_shared<os::Surface>(std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0), 32,
                                             os::kWhitePixel);
    // os::Rect excludes its right and bottom edge, while qrect includes them, hence the - 1.
    // loadImage does the reverse with + 1.
    ICFcopyRect(from, qrect{r.left, r.top, r.right - 1, r.bottom - 1}, *out, 0, 0);
    return out;
}

}  // namespace

// One state for the whole program: brush size and zoom are shared by all canvases.
ICEsharedState& ICEshared()
{
    static ICEsharedState state;
    return state;
}

// Size 0 is allowed here; applyTool erases with at least one pixel.
void ICEsetBrush(int size) { ICEshared().brush = std::clamp(size, 0, maxBrush); }
// The zoom must stay at 1 or more because it becomes the cell size. A canvas takes the new value
// in zoomStep or setSizeClass, not here.
void ICEsetZoom(int zoom) { ICEshared().zoom = std::clamp(zoom, 1, maxZoom); }

ICEpageOptions ICEoptionsOfFlags(uint32_t flags)
{
    ICEpageOptions o;
    o.oldIcons = (flags & ICFpageOldIcons) != 0;
    o.row16 = (flags & ICFpageRow16) != 0;
    o.row32 = (flags & ICFpageRow32) != 0;
    o.row48 = (flags & ICFpageRow48) != 0;
    o.picture = (flags & ICFpagePicture) != 0;
    // This option is the reverse of its flag: fixed colours means that the system colour bit is
    // clear. ICEflagsOfOptions turns it round again.
    o.fixedColours = (flags & ICFpageSystemColours) == 0;
    o.green = (flags & ICFpageGreen) != 0;
    o.cells = (flags & ICFpageCells) != 0;
    o.bits24 = (flags & ICFpage24Bit) != 0;
    return o;
}

uint32_t ICEflagsOfOptions(const ICEpageOptions& o, uint32_t kept)
{
    // Of the old flags only the two alpha bits survive, since the options have no member for them.
    // A caller that passes 0, as copy does, gets flags without alpha.
    uint32_t flags = kept & (ICFpageAlpha | ICFpageNewAlpha);
    flags |= o.oldIcons ? uint32_t(ICFpageOldIcons) : 0u;
    flags |= o.row16 ? uint32_t(ICFpageRow16) : 0u;
    flags |= o.row32 ? uint32_t(ICFpageRow32) : 0u;
    flags |= o.row48 ? uint32_t(ICFpageRow48) : 0u;
    flags |= o.fixedColours ? 0u : uint32_t(ICFpageSystemColours);
    flags |= o.green ? uint32_t(ICFpageGreen) : 0u;
    flags |= o.picture ? uint32_t(ICFpagePicture) : 0u;
    flags |= o.cells ? uint32_t(ICFpageCells) : 0u;
    flags |= o.bits24 ? uint32_t(ICFpage24Bit) : 0u;
    return flags;
}

// ---- page view

void iconpageview::setPosition(int p) { position = std::clamp(p, 1, ICFpositions); }

void iconpageview::setSizeClass(int s) { sizeClass = std::clamp(s, int(ICEsize16), int(ICEsizeCells)); }

// Splits an index counted from 1 into row and cell, four cells to a row, both also from 1: index 6
// gives row 2, cell 2.
void iconpageview::setCellIndex(int index)
{
    index = std::clamp(index, 1, ICFcellCount);
    cellRow = (index - 1) / 4 + 1;
    cell = (index - 1) % 4 + 1;
}

bool iconpageview::hasRow(int s) const
{
    return (s == ICEsize16 && options.row16) || (s == ICEsize32 && options.row32) || (s == ICEsize48 && options.row48);
}

// The rectangle includes its right and bottom edge. Without a picture the right edge lies left of
// the left one, which loadImage and storeImage test for as "no cell". Position and cell index
// count from 1 but the rectangle functions from 0.
qrect iconpageview::currentCell() const
{
    if (!picture)
        return qrect{0, 0, -1, -1};
    if (sizeClass == ICEsizePicture)
        return qrect{0, 0, picture->width() - 1, picture->height() - 1};
    return ICFcellRectAny(sizeClass == ICEsizeCells ? cellIndex() - 1 : position - 1, sizeClass);
}

// Answers the position from 1, or 0 when the point hits no cell. Rows the page does not have are
// skipped, so a click in their area counts as a miss.
int iconpageview::positionAt(int32_t x, int32_t y) const
{
    for (int s = ICEsize16; s <= ICEsize48; ++s) {
        if (!hasRow(s))
            continue;
        for (int p = 0; p < ICFpositions; ++p) {
            qrect c = ICFcellRect(p, s);
            if (x >= c.left && x <= c.right && y >= c.top && y <= c.bottom)
                return p + 1;
        }
    }
    return 0;
}

int iconpageview::cellAt(int32_t x, int32_t y) const
{
    for (int k = 0; k < ICFcellCount; ++k) {
        qrect c = ICFcellPageRect(k);
        if (x >= c.left && x <= c.right && y >= c.top && y <= c.bottom)
            return k + 1;
    }
    return 0;
}

// ---- colour picker

uint32_t iconcolourpicker::gridColour(int column, int row, const ICEpageOptions& options)
{
    // The last column doubles as the place of the special colours, so these tests must come before
    // the palette lookup. The answer for rows 1 to 5 is a system colour code, not red, green and
    // blue values; pixelOf resolves it when drawing.
    if (column == ICEgridColumns && row >= 1 && row <= 5 && !options.fixedColours)
        return specialColours[row - 1];
    if (column == ICEgridColumns && row == 6 && options.green)
        return COLrgb(255, 255, 255);
    return COLpaletteColour(COLpalette(), ICEgridColumns * (row - 1) + column - 1);
}

std::string iconcolourpicker::caption(int column, int row, const ICEpageOptions& options)
{
    // The same tests as in gridColour, and they must stay in step with it: a system code that got
    // past them would be shown as if its bytes were colour values.
    if (column == ICEgridColumns && row >= 1 && row <= 5 && !options.fixedColours)
        return ICEtext(ICEtxtSystemColours + row - 1);
    if (column == ICEgridColumns && row == 6 && options.green)
        return ICEtext(ICEtxtWhite);
    const uint32_t c = gridColour(column, row, options);
    return ICEtextWith(ICEtxtColourValues, {std::to_string(c & 0xFF), std::to_string((c >> 8) & 0xFF),
                                            std::to_string((c >> 16) & 0xFF)});
}

void iconcolourpicker::choose(int column, int row, const ICEpageOptions& options)
{
    if (column < 1 || column > ICEgridColumns || row < 1 || row > ICEgridRows)
        return;
    // The index counts the cells row by row from 0 and is set for the special cells too, whose
    // colour is not the palette's at that index.
    index = ICEgridColumns * (row - 1) + column - 1;
    colour = gridColour(column, row, options);
}

// ---- canvas

iconcanvas::iconcanvas(iconpageview& pv, iconcolourpicker& cp) : pageView(pv), colourPicker(cp)
{
    // The tools use the image without a null test, so a blank one has to exist before the first
    // loadImage.
    image = std::make_shared<os::Surface>(48, 48, 32, os::kWhitePixel);
    undoCopy = std::make_shared<os::Surface>(48, 48, 32, os::kWhitePixel);
}

void iconcanvas::setTool(int t)
{
    // A floating piece is merged before the tool changes, so the next tool draws on the complete
    // image.
    dropSelection();
    tool = std::clamp(t, 0, int(ICEtoolLast));
}

void iconcanvas::setSizeClass(int s)
{
    // Must come before the size class changes: dropping a floating piece stores the image into the
    // current cell, and that cell is worked out from the size class.
    dropSelection();
    pageView.setSizeClass(s);
    int geometry = pageView.sizeClass;
    // On a cells page the first two cells of a row are edited with the 16 pixel geometry and the
    // other two with the 32 pixel one.
    if (geometry == ICEsizeCells)
        geometry = pageView.cell <= 2 ? ICEsize16 : ICEsize32;
    scrollX = scrollY = 0;
    if (geometry == ICEsizePicture) {
        cellWidth = cellHeight = ICEshared().zoom;
        margin = 0;
    } else {
        // The cell sizes make the drawing area 240 wide for the three icon sizes: 16 * 15, 48 * 5,
        // and 32 * 7 plus a margin of 8 on both sides.
        const int32_t s32 = geometry == ICEsize32 ? 7 : geometry == ICEsize48 ? 5 : 15;
        cellWidth = cellHeight = s32;
        margin = geometry == ICEsize32 ? marginOf32 : 0;
    }
    loadImage();
}

// Reads the current cell afresh and drops selection, floating piece and undo, which belonged to
// the cell shown before. Changes not yet stored are lost, so they have to be stored or merged
// first. Without a cell the canvas gets a blank image of the class's size.
void iconcanvas::loadImage()
{
    hasSelection = false;
    floating.reset();
    hasUndo = false;
    const qrect c = pageView.currentCell();
    if (!pageView.picture || c.right < c.left) {
        const int32_t s = sideOf(pageView.sizeClass);
        image = std::make_shared<os::Surface>(s, s, 32, os::kWhitePixel);
    } else {
        image = copyOf(*pageView.picture, os::Rect{c.left, c.top, c.right + 1, c.bottom + 1});
    }
    undoCopy = std::make_shared<os::Surface>(*image);
}

// Writes the whole image back over the cell it was loaded from. It relies on the page view still
// naming that cell, and does nothing when there is no picture.
void iconcanvas::storeImage()
{
    const qrect c = pageView.currentCell();
    if (!pageView.picture || c.right < c.left || !image)
        return;
    ICFcopyRect(*image, qrect{0, 0, image->width() - 1, image->height() - 1}, *pageView.picture, c.left, c.top);
}

os::Point iconcanvas::mapPoint(int32_t x, int32_t y) const
{
    x -= margin;
    y -= margin;
    // Floor division: a point left of or above the image belongs to its first pixel.
    int32_t px = x < 0 ? -1 : x / std::max(cellWidth, 1);
    int32_t py = y < 0 ? -1 : y / std::max(cellHeight, 1);
    if (pageView.sizeClass == ICEsizePicture) {
        // On a picture page the point is relative to the scrolled view. With scrollX 10, a point
        // left of the view gives -1 + 10 = 9, the pixel just outside it, so a stroke can go on
        // beyond the visible part.
        px += scrollX;
        py += scrollY;
    }
    // The result is a valid pixel even for a mouse far outside, and the tools read and write it
    // without a check of their own.
    return os::Point{std::clamp(px, 0, std::max(width() - 1, 0)), std::clamp(py, 0, std::max(height() - 1, 0))};
}

void iconcanvas::keepUndo()
{
    if (!image)
        return;
    // A full copy, taken before the change it is to undo. There is one level: the next call
    // replaces it.
    undoCopy = std::make_shared<os::Surface>(*image);
    hasUndo = true;
}

void iconcanvas::changed()
{
    modified = true;
    if (editor)
        editor->canvasChanged();
}

os::Pixel iconcanvas::currentPixel() const { return pixelOf(colourPicker.colour); }

void iconcanvas::fill(bool white)
{
    if (readOnly)
        return;
    // The floating piece is merged before the undo copy is taken, so undoing the fill brings back
    // the image with that piece in it.
    dropSelection();
    keepUndo();
    image->fill(white ? os::kWhitePixel : currentPixel());
    storeImage();
    changed();
}

// Image and undo copy change places and hasUndo stays set, so a second undo restores what the
// first one took away. A floating piece is discarded, not merged; after a paste that alone removes
// the pasted picture.
void iconcanvas::undo()
{
    if (!hasUndo || readOnly)
        return;
    floating.reset();
    hasSelection = false;
    std::swap(image, undoCopy);
    storeImage();
    changed();
}

void iconcanvas::copy()
{
    // The source is the floating piece if there is one, then the selected part, then the whole
    // image.
    std::shared_ptr<os::Surface> source = floating;
    if (!source)
        source = hasSelection ? copyOf(*image, selection) : image;
    if (!source || source->width() <= 0 || source->height() <= 0)
        return;
    handle bytes;
    if (ICFencodePagePicture(*source, ICEflagsOfOptions(pageView.options, 0), false, bytes))
        CLIPput(CLIPtypePicture, bytes, true);
}

void iconcanvas::clear()
{
    if (!hasSelection || readOnly)
        return;
    keepUndo();
    // A floating piece is simply let go: its pixels are not in the image, which was either cleared
    // or deliberately left when the piece was lifted.
    if (floating)
        floating.reset();
    else
        image->fill(selection, os::kWhitePixel);
    hasSelection = false;
    storeImage();
    changed();
}

void iconcanvas::cut()
{
    // The copy has to come first, because clear ends the selection. On a read-only canvas the copy
    // is still made and nothing is cleared.
    copy();
    clear();
}

// Puts a picture, the given one or the clipboard's, over the image as a floating piece. It answers
// false, with the image untouched, when the canvas is read-only, the clipboard has no picture or
// the data cannot be decoded.
bool iconcanvas::paste(bool centre, const handle* picture)
{
    if (readOnly)
        return false;
    handle fromClipboard;
    if (!picture) {
        if (CLIPget(CLIPtypePicture, fromClipboard) != 0 || fromClipboard.size() == 0)
            return false;
        picture = &fromClipboard;
    }
    auto pasted = ICFdecodePicture(picture->data(), picture->size());
    if (!pasted)
        return false;
    // Noted before dropSelection clears the flag; the old selection's corner is where the pasted
    // picture goes.
    const bool into = hasSelection;
    const os::Rect target = selection;
    dropSelection();
    keepUndo();
    // A selection wins over centring, and the top left corner is the fallback. A picture 10 wide
    // goes to x = 3 in an image 16 wide; one 32 wide goes to -8, so its selection reaches past
    // both sides.
    os::Point at{0, 0};
    if (into)
        at = os::Point{target.left, target.top};
    else if (centre)
        at = os::Point{(width() - pasted->width()) / 2, (height() - pasted->height()) / 2};
    // The image itself is not changed yet. The piece becomes part of it, and of the page picture,
    // in dropSelection.
    floating = pasted;
    selection = os::Rect{at.x, at.y, at.x + pasted->width(), at.y + pasted->height()};
    hasSelection = true;
    changed();
    return true;
}

void iconcanvas::selectAll()
{
    dropSelection();
    selection = os::Rect{0, 0, width(), height()};
    hasSelection = width() > 0 && height() > 0;
}

// Merges the floating piece where the selection now stands and stores the result. No undo copy is
// made here, because liftSelection and paste made one before the piece existed; undo after a drop
// therefore goes back to the state before the lift or paste.
void iconcanvas::dropSelection()
{
    if (floating && image) {
        ICFcopyRect(*floating, qrect{0, 0, floating->width() - 1, floating->height() - 1}, *image, selection.left,
                    selection.top);
        floating.reset();
        storeImage();
    }
    hasSelection = false;
}

bool iconcanvas::inSelection(os::Point p) const
{
    return hasSelection && p.x >= selection.left && p.x < selection.right && p.y >= selection.top &&
           p.y < selection.bottom;
}

void iconcanvas::liftSelection(bool leaveCopy)
{
    // The copy comes before the hole is cut, so undo finds the selected pixels still in place.
    keepUndo();
    floating = copyOf(*image, selection);
    if (!leaveCopy)
        image->fill(selection, os::kWhitePixel);
    changed();
}

void iconcanvas::zoomStep(int step)
{
    if (pageView.sizeClass != ICEsizePicture)
        return;
    ICEsetZoom(ICEshared().zoom + step);
    // The shared zoom has been limited to its range, so the cell size is read back from it and not
    // worked out from the step.
    cellWidth = cellHeight = ICEshared().zoom;
}

void iconcanvas::floodFill(os::Point p)
{
    const os::Pixel from = image->get(p.x, p.y), to = currentPixel();
    // Needed for the loop to end: with equal colours a painted pixel would still match and be
    // visited again without end.
    if (from == to)
        return;
    std::vector<os::Point> todo{p};
    while (!todo.empty()) {
        os::Point q = todo.back();
        todo.pop_back();
        // The bounds are tested here and not when neighbours are pushed, so points outside may lie
        // on the stack. Filling spreads to the four direct neighbours, not diagonally.
        if (q.x < 0 || q.y < 0 || q.x >= width() || q.y >= height() || image->get(q.x, q.y) != from)
            continue;
        image->set(q.x, q.y, to);
        todo.push_back({q.x + 1, q.y});
        todo.push_back({q.x - 1, q.y});
        todo.push_back({q.x, q.y + 1});
        todo.push_back({q.x, q.y - 1});
    }
}

void iconcanvas::drawShape(os::Point to)
{
    // A shape is drawn anew from the image as the stroke found it; a freehand stroke adds on.
    if (before_ && tool != ICEtoolFreehand)
        *image = *before_;
    const os::Color colour = os::Color(GDIgetRealColor(colourPicker.colour));
    auto dc = os::Dc::onSurface(image, os::Point{0, 0}, width(), height());
    os::Handle pen = os::createPen(0, 1, colour);
    const bool filled = tool == ICEtoolRectFilled || tool == ICEtoolEllipseFilled || tool == ICEtoolRoundFilled;
    // An outline shape gets the stock null brush, which keeps its inside as it was. A stock object
    // is not ours to delete, hence the test at the end.
    os::Handle brush = filled ? os::createSolidBrush(colour) : os::stockObject(os::StockNullBrush);
    os::Handle oldPen = dc->selectObject(pen), oldBrush = dc->selectObject(brush);
    const os::Rect r = normalised(start_, to);
    switch (tool) {
    case ICEtoolLine:
    case ICEtoolFreehand:
        dc->moveTo(start_.x, start_.y);
        dc->lineTo(to.x, to.y);
        // A line stops short of its end point, so that pixel is set by hand; a click without a
        // move would otherwise draw nothing.
        dc->setPixel(to.x, to.y, colour);
        break;
    case ICEtoolRect:
    case ICEtoolRectFilled:
        dc->rectangle(r);
        break;
    case ICEtoolEllipse:
    case ICEtoolEllipseFilled:
        dc->ellipse(r);
        break;
    default:
        dc->roundRect(r, roundCorner, roundCorner);
        break;
    }
    // The old objects go back and the device context ends before the pen and brush are deleted,
    // since an object still selected cannot be freed properly.
    dc->selectObject(oldPen);
    dc->selectObject(oldBrush);
    dc.reset();
    os::deleteObject(pen);
    if (filled)
        os::deleteObject(brush);
}

void iconcanvas::applyTool(os::Point p)
{
    switch (tool) {
    case ICEtoolPencil:
        image->set(p.x, p.y, currentPixel());
        break;
    case ICEtoolFreehand:
        // drawShape draws from start_, so moving it to the last point makes a freehand stroke a
        // chain of short lines without gaps.
        start_ = last_;
        drawShape(p);
        last_ = p;
        break;
    case ICEtoolEraser: {
        const int32_t s = std::max(ICEshared().brush, 1);
        // A square around the point: brush 3 at x = 5 clears pixels 4 to 6, while brush 4 at x =
        // 10 clears 8 to 11, one more on the left than on the right.
        image->fill(os::Rect{p.x - s / 2, p.y - s / 2, p.x - s / 2 + s, p.y - s / 2 + s}, os::kWhitePixel);
        break;
    }
    default:
        if (tool >= ICEtoolLine && tool <= ICEtoolRoundFilled)
            drawShape(p);
        break;
    }
}

// Starts whatever the tool does. The order of the tests matters: picking a colour and zooming
// leave the image alone and so come before the read-only test. Drawing tools take the undo copy
// first, then set stroke_, which lets mouseMove and mouseUp carry on.
void iconcanvas::mouseDown(int32_t x, int32_t y, bool ctrl)
{
    const os::Point p = mapPoint(x, y);
    start_ = last_ = p;
    if (tool == ICEtoolPick) {
        colourPicker.colour = os::toColor(image->get(p.x, p.y));
        return;
    }
    if (tool == ICEtoolZoomIn || tool == ICEtoolZoomOut) {
        zoomStep(tool == ICEtoolZoomIn ? 1 : -1);
        return;
    }
    if (readOnly)
        return;
    if (tool == ICEtoolHotspot) {
        if (editor)
            editor->setHotspot(pageView.cell, p);
        return;
    }
    if (tool == ICEtoolSelect) {
        if (inSelection(p)) {
            dragging_ = true;
            grab_ = p;
            // A piece that already floats is not lifted again, so a second drag moves the same
            // pixels. Ctrl therefore counts at the first lift alone.
            if (!floating)
                liftSelection(ctrl);
            return;
        }
        dropSelection();
        selection = normalised(p, p);
        hasSelection = true;
        stroke_ = true;
        return;
    }
    keepUndo();
    stroke_ = true;
    if (tool == ICEtoolFlood) {
        floodFill(p);
        // A fill is complete with the click. Ending the stroke here keeps mouseMove from acting
        // and mouseUp from storing a second time.
        stroke_ = false;
        storeImage();
        changed();
        return;
    }
    // drawShape goes back to this copy at each move; mouseUp lets it go.
    before_ = std::make_shared<os::Surface>(*image);
    if (tool == ICEtoolFreehand)
        image->set(p.x, p.y, currentPixel());
    else
        applyTool(p);
    changed();
}

void iconcanvas::mouseMove(int32_t x, int32_t y)
{
    if (!stroke_ && !dragging_)
        return;
    const os::Point p = mapPoint(x, y);
    if (dragging_) {
        const int32_t dx = p.x - grab_.x, dy = p.y - grab_.y;
        // Moving the rectangle moves the piece, since paint and dropSelection place it by the
        // selection's corner. grab_ then follows the mouse, so the next move adds just its own
        // distance.
        selection = os::Rect{selection.left + dx, selection.top + dy, selection.right + dx, selection.bottom + dy};
        grab_ = p;
        return;
    }
    if (tool == ICEtoolSelect) {
        selection = normalised(start_, p);
        return;
    }
    applyTool(p);
}

void iconcanvas::mouseUp(int32_t x, int32_t y)
{
    // Read before stroke_ is cleared. The last mouseMove needs stroke_ or dragging_ still set to
    // act on the release point. Selecting and dragging store nothing here; a moved piece is stored
    // when the selection is dropped.
    const bool changing = stroke_ && tool != ICEtoolSelect;
    mouseMove(x, y);
    stroke_ = false;
    dragging_ = false;
    before_.reset();
    if (changing) {
        storeImage();
        changed();
    }
}

bool iconcanvas::key(int virtualKey, bool ctrl)
{
    if (ctrl && (virtualKey == keyZoomIn || virtualKey == keyZoomOut)) {
        zoomStep(virtualKey == keyZoomIn ? 1 : -1);
        return true;
    }
    // These keys count as handled even when there is no selection to clear.
    if (virtualKey == keyClearA || virtualKey == keyClearB || virtualKey == keyClearC) {
        clear();
        return true;
    }
    return false;
}

std::string iconcanvas::statusText(int mode, os::Point point, int32_t pageId, uint32_t iconId) const
{
    // Mode 0 shows the two ids, mode 1 adds the size of the selection or shape while there is one,
    // and mode 2 shows nothing for icon id 0. The remaining cases show the point, counted from 1.
    if (mode == 0)
        return ICEtextWith(ICEtxtStatusIds, {std::to_string(pageId), std::to_string(iconId)});
    const bool sized = tool == ICEtoolSelect || (tool >= ICEtoolLine && tool <= ICEtoolRoundFilled);
    if (mode == 1 && sized && (hasSelection || stroke_)) {
        const os::Rect r = tool == ICEtoolSelect ? selection : normalised(start_, last_);
        return ICEtextWith(ICEtxtStatusSelection, {std::to_string(point.x + 1), std::to_string(point.y + 1),
                                                    std::to_string(r.right - r.left), std::to_string(r.bottom - r.top)});
    }
    if (mode == 2 && iconId == 0)
        return std::string();
    return ICEtextWith(ICEtxtStatusPoint, {std::to_string(point.x + 1), std::to_string(point.y + 1)});
}

void iconcanvas::paint(os::Surface& target) const
{
    target.fill(os::kWhitePixel);
    if (!image)
        return;
    const bool picturePage = pageView.sizeClass == ICEsizePicture;
    // Only the pixels that fall inside the target are drawn (a picture page can be 1024 square).
    const int32_t x0 = picturePage ? std::max(scrollX, 0) : 0, y0 = picturePage ? std::max(scrollY, 0) : 0;
    // The + 1 covers a pixel cut off by the edge: a target 100 wide with cells of 8 holds 12 whole
    // pixels and half of a thirteenth.
    const int32_t x1 = std::min(width(), x0 + target.width() / std::max(cellWidth, 1) + 1);
    const int32_t y1 = std::min(height(), y0 + target.height() / std::max(cellHeight, 1) + 1);
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            os::Pixel px = image->get(x, y);
            // The floating piece is laid over the image for display only, so it can be moved
            // without leaving marks.
            if (floating && x >= selection.left && x < selection.right && y >= selection.top && y < selection.bottom)
                px = floating->get(x - selection.left, y - selection.top);
            const int32_t sx = picturePage ? x - scrollX : x, sy = picturePage ? y - scrollY : y;
            const int32_t left = margin + sx * cellWidth, top = margin + sy * cellHeight;
            // The grid is the white background showing through: a cell of 15 is filled 14 wide and
            // high. Cells of 2 or less would lose too much, so they get no gap.
            const int32_t gap = grid && cellWidth > 2 && !picturePage ? 1 : 0;
            target.fill(os::Rect{left, top, left + cellWidth - gap, top + cellHeight - gap}, px);
        }
    }
    if (hasSelection) {
        // The caller owns the target, so the shared pointer gets a deleter that does nothing; the
        // device context must not free the surface when it ends.
        auto dc = os::Dc::onSurface(std::shared_ptr<os::Surface>(&target, [](os::Surface*) {}), os::Point{0, 0},
                                    target.width(), target.height());
        // The selection is kept in image pixels, so the scroll offset is taken off before scaling
        // to the view.
        const int32_t ox = picturePage ? scrollX : 0, oy = picturePage ? scrollY : 0;
        dc->drawFocusRect(os::Rect{margin + (selection.left - ox) * cellWidth, margin + (selection.top - oy) * cellHeight,
                                   margin + (selection.right - ox) * cellWidth,
                                   margin + (selection.bottom - oy) * cellHeight});
    }
}
