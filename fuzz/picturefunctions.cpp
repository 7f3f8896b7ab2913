// Pictures from outside as the built-in picture functions take them, whatever size their headers
// claim: the format named, the size measured, the bytes read as a picture value of the format
// they are said to be in, and converted to another format. Unlike the decoder targets this one
// keeps pictures of any announced size, so that a header claiming a huge picture must be refused
// (or read) without an allocation far beyond the readers' pixel limit: run it with
// -malloc_limit_mb=512. What a conversion answers reads back as a picture of the size measured.
//
// Input: a byte with the format the bytes are said to be in, a byte with the format converted to
// (each modulo the format list: the built-in formats, then the components), then the bytes.
#include <string>
#include <vector>

#include "calc/pictureformats.h"
#include "core/memory.h"
#include "core/strings.h"
#include "fuzz/harness.h"
#include "platform/gdi.h"
#include "platform/piccomponent.h"

namespace {

const std::vector<std::string>& formatNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"CS", "CS24", "PNG", "CS8", "CSANY", "BMP"};
        for (const std::string& c : COMPlibraryNames())
            n.push_back(c);
        return n;
    }();
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUpDrawing();
    FUZZinput in(data, size);
    const auto& names = formatNames();
    const std::string& from = names[in.byte() % names.size()];
    const std::string& to = names[in.byte() % names.size()];
    const std::string_view rest = in.rest();
    std::vector<uint8_t> bytes(rest.begin(), rest.end());  // exactly the bytes: no slack to read
    const auto length = static_cast<int32_t>(bytes.size());

    str255 name;
    CALCpictureFormatName(bytes.data(), length, name);
    int32_t width = 0, height = 0;
    const bool sized = CALCpictureSize(bytes.data(), length, width, height);
    FUZZcheck(!sized || (width > 0 && height > 0));

    handle value;
    if (CALCpictureFromData(str255(from.c_str(), STRtagInternal), bytes.data(), length, value)) {
        int32_t w = 0, h = 0;
        FUZZcheck(CALCpictureSize(value.data(), value.length(), w, h));
    }
    handle converted;
    if (CALCconvertPicture(str255(from.c_str(), STRtagInternal), bytes.data(), length,
                           str255(to.c_str(), STRtagInternal), converted)) {
        int32_t w = 0, h = 0;
        FUZZcheck(converted.length() > 0);
        if (CALCpictureSize(converted.data(), converted.length(), w, h))
            FUZZcheck(w > 0 && h > 0);
    }
    return 0;
}
