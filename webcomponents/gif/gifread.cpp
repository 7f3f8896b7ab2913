// The GIF reader: see gifread.h.
//
// The decoder is the variable-length LZW code of the GIF format: codes are read least significant
// bit first; the table grows by one entry per code and the code size by one bit each time the next
// free code reaches the growth limit, never beyond 12 bits. A stream may lie: a code not yet in the
// table, a first code that is no single character, a chain that would run past the stack. Each of
// these ends the image where it stands, so a table entry always points at a lower entry and every
// chain ends at a single character within 4096 steps.
#include "webcomponents/gif/gifread.h"

#include <cstring>
#include <memory>

namespace {

constexpr int maxCodes = 4096;

class lzwDecoder {
public:
    lzwDecoder(const uint8_t* data, size_t length, int minimum)
        : data_(data), bits_(uint64_t(length) * 8), minimum_(minimum), clear_(1 << minimum), end_(clear_ + 1)
    {
        for (int i = 0; i < clear_; ++i) {
            prefix_[i] = 0;
            suffix_[i] = uint8_t(i);
        }
        reset();
    }

    // The next pixel's colour index, or -1 when the codes end.
    int next()
    {
        if (sp_ > 0)
            return stack_[--sp_];
        if (!started_) {
            started_ = true;
            return firstCode();
        }
        int code = read();
        if (code < 0 || code == end_)
            return -1;
        if (code == clear_) {
            reset();
            return firstCode();
        }
        const int in = code;
        if (code >= next_) {
            // The code being defined by this very step: its first character is the old one's.
            stack_[sp_++] = first_;
            code = old_;
        }
        while (code >= clear_) {
            if (code == clear_ || code == end_ || code >= next_ || sp_ >= stackSize - 1)
                return -1;
            stack_[sp_++] = suffix_[code];
            code = prefix_[code];
        }
        first_ = uint8_t(code);
        stack_[sp_++] = first_;
        if (next_ < maxCodes && old_ < next_) {
            prefix_[next_] = uint16_t(old_);
            suffix_[next_] = first_;
            ++next_;
            if (next_ >= limit_ && limit_ < maxCodes) {
                ++size_;
                limit_ *= 2;
            }
        }
        old_ = in;
        return stack_[--sp_];
    }

private:
    static constexpr int stackSize = maxCodes + 2;

    void reset()
    {
        size_ = minimum_ + 1;
        next_ = clear_ + 2;
        limit_ = 2 * clear_;
    }

    int read()
    {
        if (pos_ + uint64_t(size_) > bits_)
            return -1;
        int code = 0;
        for (int i = 0; i < size_; ++i, ++pos_)
            if (data_[pos_ >> 3] & (1u << (pos_ & 7)))
                code |= 1 << i;
        return code;
    }

    // Leading clear codes are passed over; the first other code must be a single character.
    int firstCode()
    {
        int code;
        do
            code = read();
        while (code == clear_);
        if (code < 0 || code >= clear_)
            return -1;
        first_ = uint8_t(code);
        old_ = code;
        return code;
    }

    const uint8_t* data_;
    uint64_t bits_, pos_ = 0;
    int minimum_, clear_, end_;
    int size_ = 0, next_ = 0, limit_ = 0;
    int old_ = 0;
    uint8_t first_ = 0;
    bool started_ = false;
    uint16_t prefix_[maxCodes];
    uint8_t suffix_[maxCodes];
    uint8_t stack_[stackSize];
    int sp_ = 0;
};

// Rows in the order an image fills them: in sequence, or in the four passes of an interlaced one.
class rowOrder {
public:
    rowOrder(int height, bool interlaced) : height_(height), interlaced_(interlaced) {}
    // The next row, or -1 after the last.
    int next()
    {
        static const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        if (!interlaced_)
            return row_ < height_ ? row_++ : -1;
        while (pass_ < 4) {
            if (row_ < 0)
                row_ = starts[pass_];
            if (row_ < height_) {
                int r = row_;
                row_ += steps[pass_];
                return r;
            }
            ++pass_;
            row_ = -1;
        }
        return -1;
    }

private:
    int height_;
    bool interlaced_;
    int row_ = 0;
    int pass_ = 0;
};

class reader {
public:
    reader(const uint8_t* data, size_t length) : data_(data), length_(length) {}
    bool take(size_t n, const uint8_t*& out)
    {
        if (n > length_ - pos_)
            return false;
        out = data_ + pos_;
        pos_ += n;
        return true;
    }
    bool byte(uint8_t& out)
    {
        const uint8_t* p;
        if (!take(1, p))
            return false;
        out = *p;
        return true;
    }
    // Data sub-blocks up to the zero length, joined; false when the data ends first.
    bool subBlocks(std::vector<uint8_t>& out)
    {
        for (;;) {
            uint8_t n;
            const uint8_t* p;
            if (!byte(n))
                return false;
            if (n == 0)
                return true;
            if (!take(n, p))
                return false;
            out.insert(out.end(), p, p + n);
        }
    }

private:
    const uint8_t* data_;
    size_t length_, pos_ = 0;
};

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// A colour table of 2^(k + 1) entries as blue, green, red, 0.
bool readTable(reader& in, uint8_t packed, std::vector<uint8_t>& table, uint16_t& count)
{
    count = uint16_t(1u << ((packed & 7) + 1));
    const uint8_t* p;
    if (!in.take(size_t(count) * 3, p))
        return false;
    table.resize(size_t(count) * 4);
    for (size_t i = 0; i < count; ++i) {
        table[4 * i] = p[3 * i + 2];
        table[4 * i + 1] = p[3 * i + 1];
        table[4 * i + 2] = p[3 * i];
        table[4 * i + 3] = 0;
    }
    return true;
}

// One image descriptor and what follows it, as a frame; decoded tells whether the frame got its
// image (an image cut short keeps the pixels its codes reached).
int readImage(reader& in, GIFframe& frame, uint64_t& totalPixels, bool& decoded)
{
    const uint8_t* d;
    if (!in.take(9, d))
        return GIFtruncated;
    GIFdescriptor desc{le16(d), le16(d + 2), le16(d + 4), le16(d + 6), d[8]};
    frame.left = desc.left;
    frame.top = desc.top;
    frame.width = desc.width;
    frame.height = desc.height;
    frame.flags = desc.flags;
    if (desc.flags & 0x80) {
        frame.colours.clear();
        if (!readTable(in, desc.flags, frame.colours, frame.colourCount))
            return GIFtruncated;
    }
    const uint64_t pixels = uint64_t(desc.width) * (uint64_t(desc.height) + 1);
    if (pixels > GIFmaxPixels || totalPixels + pixels > GIFmaxTotalPixels)
        return GIFtooLarge;
    totalPixels += pixels;
    uint8_t minimum;
    std::vector<uint8_t> codes;
    if (!in.byte(minimum))
        return GIFtruncated;
    bool complete = in.subBlocks(codes);
    frame.image = GIFdecode(codes.data(), codes.size(), minimum, desc);
    decoded = true;
    return complete ? GIFok : GIFtruncated;
}

void adjustToLargest(GIFpicture& picture)
{
    for (const GIFframe& f : picture.frames) {
        if (f.width > picture.largestWidth)
            picture.largestWidth = f.width;
        if (f.height > picture.largestHeight)
            picture.largestHeight = f.height;
    }
    const GIFframe& first = picture.frames.front();
    if (first.width == picture.largestWidth && first.height == picture.largestHeight)
        return;
    for (GIFframe& f : picture.frames) {
        f.left = uint16_t(f.left + (picture.largestWidth - f.width));
        f.top = uint16_t(f.top + (picture.largestHeight - f.height));
    }
}

// The blocks after the header, up to the trailer or the end of the data.
int readBlocks(reader& in, GIFpicture& picture, std::vector<uint8_t>& globalTable, uint16_t globalCount)
{
    std::optional<GIFcontrol> control;
    uint64_t totalPixels = 0;
    for (;;) {
        uint8_t introducer;
        if (!in.byte(introducer))
            return GIFok;
        if (introducer == 0x3B)
            return GIFok;
        if (introducer == 0x21) {
            uint8_t label;
            std::vector<uint8_t> block;
            if (!in.byte(label) || !in.subBlocks(block))
                return GIFtruncated;
            if (label == 0xF9) {
                // A short block keeps zeros for what it lacks.
                GIFcontrol c;
                if (!block.empty())
                    std::memcpy(c.bytes.data(), block.data(), block.size() < 4 ? block.size() : 4);
                control = c;
            }
            continue;
        }
        if (introducer != 0x2C)
            continue;
        GIFframe frame;
        if (picture.frames.empty() && globalCount) {
            frame.colours = std::move(globalTable);
            frame.colourCount = globalCount;
        }
        frame.control = control;
        control.reset();
        bool decoded = false;
        int error = readImage(in, frame, totalPixels, decoded);
        if (decoded)
            picture.frames.push_back(std::move(frame));
        if (error)
            return error;
    }
}

}  // namespace

bool GIFhasSignature(const uint8_t* data, size_t length)
{
    return data && length >= 6 && std::memcmp(data, "GIF", 3) == 0 &&
           (std::memcmp(data + 3, "87a", 3) == 0 || std::memcmp(data + 3, "89a", 3) == 0);
}

bool GIFisWrapped(const uint8_t* data, size_t length)
{
    return data && length >= GIFwrapperSize && data[1] == 9 && data[2] == 0x41 && data[3] == 0x41 &&
           std::memcmp(data + 16, GIFwrapperTag, 8) == 0;
}

bool GIFwrap(std::vector<uint8_t>& data)
{
    if (GIFhasSignature(data.data(), data.size())) {
        uint8_t header[GIFwrapperSize] = {0, 9, 0x41, 0x41};
        std::memcpy(header + 16, GIFwrapperTag, 8);
        data.insert(data.begin(), header, header + GIFwrapperSize);
    }
    return GIFisWrapped(data.data(), data.size());
}

GIFimage GIFdecode(const uint8_t* codes, size_t length, int minimumCodeSize, const GIFdescriptor& descriptor)
{
    GIFimage image;
    image.left = descriptor.left;
    image.top = descriptor.top;
    image.width = descriptor.width;
    image.height = descriptor.height;
    image.pixels.assign(size_t(descriptor.width) * (size_t(descriptor.height) + 1), 0);
    if (minimumCodeSize < 1 || minimumCodeSize > 11 || !codes || descriptor.width == 0)
        return image;
    auto decoder = std::make_unique<lzwDecoder>(codes, length, minimumCodeSize);
    rowOrder rows(descriptor.height, (descriptor.flags & 0x40) != 0);
    for (int row = rows.next(); row >= 0; row = rows.next()) {
        uint8_t* out = image.pixels.data() + size_t(row) * descriptor.width;
        for (int x = 0; x < descriptor.width; ++x) {
            int pixel = decoder->next();
            if (pixel < 0)
                return image;
            out[x] = uint8_t(pixel);
        }
    }
    return image;
}

GIFpicture GIFparse(const uint8_t* wrapped, size_t length)
{
    GIFpicture picture;
    if (!GIFisWrapped(wrapped, length)) {
        picture.error = GIFnotWrapped;
        return picture;
    }
    reader in(wrapped + GIFwrapperSize, length - GIFwrapperSize);
    const uint8_t* header;
    if (!in.take(6, header) || !GIFhasSignature(header, 6)) {
        picture.error = GIFnoSignature;
        return picture;
    }
    const uint8_t* screen;
    if (!in.take(7, screen)) {
        picture.error = GIFtruncated;
        return picture;
    }
    std::vector<uint8_t> globalTable;
    uint16_t globalCount = 0;
    if ((screen[4] & 0x80) && !readTable(in, screen[4], globalTable, globalCount)) {
        picture.error = GIFtruncated;
        return picture;
    }
    picture.error = readBlocks(in, picture, globalTable, globalCount);
    if (picture.frames.empty()) {
        if (picture.error == GIFok)
            picture.error = GIFnoImage;
        return picture;
    }
    adjustToLargest(picture);
    return picture;
}
