// os/font_impl: the inside of fonts, for the code of os/ only. A FontObject
// holds the font request it was made from and the face it resolved to; sizes are
// realised per pixel height on demand (a context's mapping decides the
// pixel height) and cached in the face. Faces are shared by all fonts and
// live for the whole run. Access to a face's FreeType state is serialised by
// the face's lock, so measuring may run on any thread.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "os/font.h"
#include "os/object_store.h"

namespace os {

struct Face;

// One face at one pixel size (and slant and boldening), with its glyph cache.
struct GlyphBitmap {
    int32_t left = 0, top = 0;  // offset of the bitmap from the pen position (top above baseline)
    int32_t width = 0, rows = 0;
    std::vector<uint8_t> cover;  // width x rows coverage, 0 to 255
};

struct SizedFace {
    Face* face = nullptr;
    int32_t pixelHeight = 0;  // em height in pixels
    int32_t pixelWidth = 0;   // em width in pixels (the height unless narrowed or widened)
    int32_t angle = 0;        // baseline angle, tenths of a degree
    int32_t ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    int32_t aveCharWidth = 0, maxCharWidth = 0;
    int32_t underlinePos = 0, underlineThickness = 1, strikePos = 0;
    std::unordered_map<char32_t, int32_t> advances;
    std::unordered_map<char32_t, std::unique_ptr<GlyphBitmap>> glyphs;
};

struct FontObject : Object {
    FontObject() : Object(ObjFont) {}
    FontSpec spec;
    Face* face = nullptr;  // null when no face file exists: text then measures as nothing
    bool bold = false, italic = false;
    bool fixedPitch = false;
    uint8_t family = 0;
};

// The realised size of a font (null without a face). Takes the face's lock
// into lock; the size and its caches may be used while it is held.
SizedFace* sizeFont(const FontObject& f, int32_t em, int32_t emWidth, int32_t angle,
                    std::unique_lock<std::mutex>& lock);
// Em height in pixels for a height in device pixels (negative: the em itself, positive: the cell's height, 0: 16).
int32_t emPixels(const FontObject& f, int32_t deviceHeight);
// Advance in whole pixels along the baseline; the glyph as rendered at the
// size's angle. Both with the face lock held.
int32_t advanceOf(SizedFace& s, char32_t c);
const GlyphBitmap* glyphOf(SizedFace& s, char32_t c);

}  // namespace os
