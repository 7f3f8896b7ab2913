// zarvo-icons: makes the program's two icon data files, which the icon cache opens beside the
// program at start: the program's own file with a picture for every icon number the program, its
// windows and its toolbars show, in the 16, 32 and 48 pixel sizes (programpictures.h), and the
// developer's shared icon file, empty.
//
//   zarvo-icons PROGRAM_ICON_FILE USER_ICON_FILE
//
// Existing files are replaced. Exits with 0 when both files were written, 1 when one could not
// be, 2 for a wrong command line or a start that failed.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/programpictures.h"
#include "app/toolstart.h"
#include "core/strings.h"
#include "ide/icons/iconfile.h"
#include "ide/icons/iconformat.h"
#include "os/surface.h"

namespace {

constexpr int smallSize = 1;  // a new icon's default size: the 16-pixel row
constexpr int largestSize = 3;

// The icons with states: four a page, each taking five positions for its images.
int writeStateIcons(iconfile& f)
{
    constexpr int images = 5, perPage = ICFpositions / images;
    const std::vector<uint32_t>& ids = PICstateIconIds();
    int error = 0;
    for (size_t first = 0; first < ids.size() && !error; first += perPage) {
        const size_t count = std::min(ids.size() - first, size_t(perPage));
        const uint32_t flags = ICFpageRows | ICFpage24Bit | ICFpageOldIcons;
        f.setCurrentFlags(flags);
        f.makePageBitmaps(ICFpageWidth, ICFpageHeight, flags);
        for (size_t i = 0; i < count; ++i)
            for (int image = 0; image < images; ++image)
                for (int size = smallSize; size <= largestSize; ++size)
                    PICdrawStateIcon(*f.workingNormal(), ICFcellRect(int(i) * images + image, size), ids[first + i], image);
        int32_t page = 0;
        bool isNew = true;
        const std::string name = "States " + std::to_string(ids[first]);
        str255 pageName(name.c_str(), STRtagInternal);
        error = f.saveWorkingBitmaps(page, &pageName, 15, isNew);
        for (size_t i = 0; i < count && !error; ++i)
            error = f.addIcon(smallSize, ids[first + i], page, int32_t(i) * images + 1, nullptr, -1, -1);
    }
    return error;
}

// One page per 20 numbers, each drawn in every size; the page is named after its first number.
int writeProgramIcons(iconfile& f)
{
    const std::vector<uint32_t>& ids = PICprogramIconIds();
    int error = 0;
    for (size_t first = 0; first < ids.size() && !error; first += ICFpositions) {
        const size_t count = std::min(ids.size() - first, size_t(ICFpositions));
        f.setCurrentFlags(ICFpageRows | ICFpage24Bit);
        f.makePageBitmaps(ICFpageWidth, ICFpageHeight, ICFpageRows | ICFpage24Bit);
        for (size_t i = 0; i < count; ++i)
            for (int size = smallSize; size <= largestSize; ++size)
                PICdrawIcon(*f.workingNormal(), ICFcellRect(int(i), size), ids[first + i]);
        int32_t page = 0;
        bool isNew = true;
        const std::string name = "Icons " + std::to_string(ids[first]);
        str255 pageName(name.c_str(), STRtagInternal);
        error = f.saveWorkingBitmaps(page, &pageName, 15, isNew);
        for (size_t i = 0; i < count && !error; ++i)
            error = f.addIcon(smallSize, ids[first + i], page, int32_t(i) + 1, nullptr, -1, -1);
    }
    return error ? error : writeStateIcons(f);
}

int writeFile(const std::string& target, bool withPictures)
{
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    int error = 0;
    {
        iconfile f;
        error = f.create(str255(target.c_str(), STRtagOs));
        if (!error && withPictures)
            error = writeProgramIcons(f);
        f.close();
    }
    // A failed run leaves no half-made file for the program to find.
    if (error) {
        std::filesystem::remove(target, ignored);
        std::fprintf(stderr, "zarvo-icons: %s cannot be written (error %d)\n", target.c_str(), error);
    }
    return error;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zarvo-icons PROGRAM_ICON_FILE USER_ICON_FILE\n");
        return 2;
    }
    REStextModule* module = nullptr;
    if (APPstartTool("zarvo-icons", module) != 0)
        return 2;
    int error = writeFile(argv[1], true);
    if (!error)
        error = writeFile(argv[2], false);
    APPstopTool(module);
    return error ? 1 : 0;
}
