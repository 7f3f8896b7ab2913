// zarvo-icons: makes the program's own icon data file, which the icon cache opens beside the
// program at start. It holds the frames of the working message's two numbered animations (icons
// 1 to 8: a ring of dots with one running round; 9 to 16: a magnifier going round), drawn here.
//
//   zarvo-icons ICON_FILE
//
// An existing file is replaced. Exits with 0 when the file was written, 1 when it could not be,
// 2 for a wrong command line or a start that failed.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/toolstart.h"
#include "core/strings.h"
#include "ide/icons/iconfile.h"
#include "ide/icons/iconformat.h"
#include "os/surface.h"

namespace {

// Each animation has 8 frames; icon ids count on from 1 and the icons sit in one 16-pixel row.
constexpr int frames = 8;
constexpr uint32_t firstWorkingId = 1, firstSearchingId = 9;
constexpr int smallSize = 1;  // the icons' own size: the 16-pixel row
constexpr double pi = 3.14159265358979323846;

// The colours (white is the page's transparent colour, so none of them is white).
constexpr os::Pixel dotIdle = 0xFF98A2B3, dotTrail = 0xFF7FA6DA, dotLead = 0xFF1F4E9A;
constexpr os::Pixel lensRim = 0xFF3B3B3B, lensGlass = 0xFFBFDDF2, handle = 0xFF7A4A1E;

void disc(os::Surface& s, double cx, double cy, double r, os::Pixel p, const qrect& cell)
{
    for (int y = cell.top; y <= cell.bottom; ++y)
        for (int x = cell.left; x <= cell.right; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r)
                s.set(x, y, p);
        }
}

// Frame i of the ring: eight dots, the leading one at step i with a fading trail behind it.
void ringFrame(os::Surface& s, const qrect& cell, int i)
{
    const double cx = cell.left + 8.0, cy = cell.top + 8.0;
    for (int d = 0; d < frames; ++d) {
        const double a = 2 * pi * d / frames - pi / 2;
        const int behind = (i - d + frames) % frames;
        const os::Pixel p = behind == 0 ? dotLead : behind <= 2 ? dotTrail : dotIdle;
        disc(s, cx + 5.5 * std::cos(a), cy + 5.5 * std::sin(a), behind == 0 ? 2.0 : 1.5, p, cell);
    }
}

// Frame i of the magnifier: a lens with its handle, its centre going round a small circle.
void lensFrame(os::Surface& s, const qrect& cell, int i)
{
    const double a = 2 * pi * i / frames;
    const double cx = cell.left + 6.5 + 1.5 * std::cos(a), cy = cell.top + 6.5 + 1.5 * std::sin(a);
    for (int t = 0; t < 5; ++t)
        disc(s, cx + 3.5 + t * 0.9, cy + 3.5 + t * 0.9, 1.2, handle, cell);
    disc(s, cx, cy, 4.5, lensRim, cell);
    disc(s, cx, cy, 3.2, lensGlass, cell);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zarvo-icons ICON_FILE\n");
        return 2;
    }
    REStextModule* module = nullptr;
    if (APPstartTool("zarvo-icons", module) != 0)
        return 2;
    const std::string target = argv[1];
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    int error = 0;
    {
        iconfile f;
        error = f.create(str255(target.c_str(), STRtagOs));
        if (!error) {
            f.setCurrentFlags(ICFpageRow16 | ICFpage24Bit);
            f.makePageBitmaps(ICFpageWidth, ICFpageHeight, ICFpageRow16 | ICFpage24Bit);
            for (int i = 0; i < frames; ++i) {
                ringFrame(*f.workingNormal(), ICFcellRect(i, smallSize), i);
                lensFrame(*f.workingNormal(), ICFcellRect(frames + i, smallSize), i);
            }
            int32_t page = 0;
            bool isNew = true;
            str255 name("Working", STRtagInternal);
            error = f.saveWorkingBitmaps(page, &name, 15, isNew);
            for (int i = 0; i < frames && !error; ++i) {
                error = f.addIcon(smallSize, firstWorkingId + uint32_t(i), page, i + 1, nullptr, -1, -1);
                if (!error)
                    error = f.addIcon(smallSize, firstSearchingId + uint32_t(i), page, frames + i + 1, nullptr, -1, -1);
            }
            f.close();
        }
    }
    // A failed run leaves no half-made file for the program to find.
    if (error) {
        std::filesystem::remove(target, ignored);
        std::fprintf(stderr, "zarvo-icons: %s cannot be written (error %d)\n", target.c_str(), error);
    }
    APPstopTool(module);
    return error ? 1 : 0;
}
