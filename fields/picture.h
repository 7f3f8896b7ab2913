// fields/picture: the picture field. Its value is a picture in one of the program's stored
// picture forms (or a PNG or BMP file); it paints that picture at its own size, moved by the
// field's scroll bars, or stretched over the field. The painting and the decoded pixmap it keeps
// belong to the drawing layer's picture painter (platform/picturepaint.h): a field with the
// keep-pixmap flag decodes its picture once and paints the kept pixmap until the picture changes.
#pragma once

#include <cstdint>

#include "fields/field.h"
#include "platform/picturepaint.h"

class fldpicture : public fldbasic {
public:
    explicit fldpicture(const FLDCREATE* record = nullptr);

    PICFpainter painter;     // the picture, the undo copy, the format name and the kept pixmap
    bool noScaling = false;  // shown at its own size even without scroll bars

    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool eraseBackground(os::Win win, os::Dc* dc) override;
};

// The picture field a field is, or null.
fldpicture* FLDasPicture(fldbasic* field);
// Replaces the picture of a picture field (the kept pixmap goes); with redraw the field is
// painted again when the picture changed. False for another field or when memory ran out (the
// picture then stays as it was).
bool FLDsetPicture(fldbasic* field, const uint8_t* bytes, int32_t length, bool redraw);
