// webcomponents/gif/gifread: GIF pictures (GIF87a and GIF89a) read into frames of indexed pixels,
// and the wrapped form in which the gif component keeps GIF data inside picture values.
//
// The reader takes bytes from outside: every read is checked against the end of the data, an
// image that claims more pixels than GIFmaxPixels is refused, and a damaged code stream ends its
// image early (the pixels not reached stay 0). Nothing here allocates more than the limits allow,
// and nothing reads past the bytes it was given. No dependencies: the fuzz target and the tests
// link it alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The wrapper: 24 bytes before the GIF file.
inline constexpr size_t GIFwrapperSize = 24;
inline constexpr char GIFwrapperTag[] = "ZARVOGIF";  // bytes 16 to 23

// Limits on what one picture may claim.
inline constexpr uint64_t GIFmaxPixels = 16u * 1024 * 1024;       // one image
inline constexpr uint64_t GIFmaxTotalPixels = 64u * 1024 * 1024;  // all frames together

// Outcomes of parsing; 0 is a picture read to its trailer or to the end of its data.
enum GIFerror : int {
    GIFok = 0,
    GIFnotWrapped = 1,   // no wrapper header
    GIFnoSignature = 2,  // no "GIF87a" or "GIF89a" after it
    GIFtruncated = 3,    // the data ends inside a descriptor, table or block
    GIFtooLarge = 4,     // an image beyond the pixel limits
    GIFnoImage = 5,      // a sound header but no image
};

// The graphic control data kept for a frame: packed byte, delay (hundredths, low byte first),
// transparent colour index.
struct GIFcontrol {
    std::array<uint8_t, 4> bytes{};
    bool transparent() const { return bytes[0] & 1; }
    int disposal() const { return (bytes[0] >> 2) & 7; }
    int delay() const { return bytes[1] | (bytes[2] << 8); }
    uint8_t transparentIndex() const { return bytes[3]; }
};

// A decoded image: one colour index per pixel, rows top to bottom, width x (height + 1) bytes.
struct GIFimage {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// The image descriptor's fields.
struct GIFdescriptor {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    uint8_t flags = 0;  // bit 7 local table, bit 6 interlaced, bits 0 to 2 table size
};

struct GIFframe {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    uint8_t flags = 0;
    GIFimage image;
    // Entries of 4 bytes: blue, green, red, 0. Empty: the frame keeps the table of the frame before.
    std::vector<uint8_t> colours;
    uint16_t colourCount = 0;
    std::optional<GIFcontrol> control;
};

struct GIFpicture {
    int error = GIFok;
    std::vector<GIFframe> frames;
    uint16_t largestWidth = 0, largestHeight = 0;
};

// True for "GIF87a" or "GIF89a" at the start.
bool GIFhasSignature(const uint8_t* data, size_t length);
// True for a wrapper header: byte 1 is 9, bytes 2 and 3 are 0x41, bytes 16 to 23 the tag.
bool GIFisWrapped(const uint8_t* data, size_t length);
// Raw GIF data gets the wrapper put before it; then the wrapper test decides. False (data
// unchanged) for data that is neither.
bool GIFwrap(std::vector<uint8_t>& data);
// The frames of wrapped data, in file order, with their positions adjusted to the largest frame.
GIFpicture GIFparse(const uint8_t* wrapped, size_t length);
// Decodes the joined code bytes of one image (minimum code size 1 to 11; any other gives an
// image of zeros).
GIFimage GIFdecode(const uint8_t* codes, size_t length, int minimumCodeSize, const GIFdescriptor& descriptor);
