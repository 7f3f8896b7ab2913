// platform/picturepaint: the painting of a picture field, over the drawing
// layer: the picture value and the one picture kept for undo, the format the
// data is in (named, or told from the data), the cached pixmap that spares a
// second decoding, and the painting itself. The picture field keeps one
// painter and calls it from its paint, redraw and edit operations.
//
// Formats are the built-in picture formats, numbered as their names stand in
// text 24969 ("+"-separated): 1 a colour pixmap picture, 2, 4 and 5 a PNG
// picture (24 bits, 8 bits, other depths), 3 a PNG file, 6 a BMP file. A
// format of a picture component (a JPEG file) is drawn by that component.
#pragma once
#include <cstdint>
#include <string>

#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/gdipixmap.h"

enum PICFformat : int {
    PICFformatUnknown = 0,
    PICFformatPixmap = 1,
    PICFformatPng24 = 2,
    PICFformatPngFile = 3,
    PICFformatPng8 = 4,
    PICFformatPng = 5,
    PICFformatBmpFile = 6,
};

// The built-in format of picture data; 0 when it is none of them.
int PICFdetectFormat(const uint8_t* bytes, int32_t length);
// The data of a PNG or BMP file in the drawing layer's own form (a PNG or a
// bitmap picture); other formats are copied. False when nothing came of it.
bool PICFtoNative(int format, const uint8_t* bytes, int32_t length, handle& out);

struct PICFpainter {
    handle picture;      // the field's value
    handle saved;        // the picture before the last change, for undo
    std::string format;  // empty or "*ALL": told from the data
    bool scale = false;  // stretched over the field, else kept at its size
    int16_t alignment = 0;  // 0 left, 1 right, 2 centre (both axes)
    bool alpha = false;     // the picture has an alpha channel
    bool hot = false;       // shown as focused
    bool cache = false;     // keep the decoded picture while it does not change
    bool scroll = false;    // placed as scrolled even without scroll bars
    bool noErase = false;   // leave the background alone
    HPIXMAP cached = nullptr;
    int decodes = 0;  // pictures decoded for painting, for the field's own bookkeeping

    PICFpainter() = default;
    ~PICFpainter();
    PICFpainter(const PICFpainter&) = delete;
    PICFpainter& operator=(const PICFpainter&) = delete;
};

// Replaces the picture (the value changed): the cached pixmap goes and the alpha flag is read again.
bool PICFsetPicture(PICFpainter& p, const uint8_t* bytes, int32_t length);
void PICFdropCache(PICFpainter& p);
// Copies the picture into the saved picture (emptied when that fails).
void PICFsavePicture(PICFpainter& p);
// Swaps the picture and the saved picture; false when nothing is saved.
bool PICFundo(PICFpainter& p);
// Paints the field's client rectangle (inclusive); with scroll bars (or the
// scroll flag) the picture moves up and left by the scroll positions times 8.
// The background colour fills what the picture leaves.
void PICFpaint(PICFpainter& p, os::Dc* dc, const qrect& client, int32_t scrollX, int32_t scrollY, bool scrollBars,
               uint32_t background);
