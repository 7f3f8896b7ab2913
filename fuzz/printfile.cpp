// Print files from outside, printed again as the print file data command does: the bytes read as
// a print file and sent to the page file destination, whose file must then read again, and to the
// text file destination. Whatever the bytes, the answers are error numbers and no document is
// left open.
//
// Input: the bytes of the file.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/strings.h"
#include "fuzz/harness.h"
#include "print/destination.h"
#include "print/document.h"
#include "print/job.h"
#include "print/printapi.h"
#include "values/fldval.h"

namespace {

// Prints the bytes to a destination: the error of the print file data command.
int printTo(const std::string& bytes, int destination, const std::string& path)
{
    if (PRIgetJob() != 0)
        return -1;
    PRIsettings settings = PRIthreadSettings();
    settings.destination = destination;
    str255 name(path.c_str(), STRtagOs);
    settings.pageFile = name;
    settings.textFile = name;
    if (destination == PRDtextFile)
        settings.flags1 |= PRIflagCharacters | PRIflagPaged;
    int e = PRDcheckSettings(settings);
    PRIdocRequest request;
    request.settings = &settings;
    if (e == 0) {
        fldvalbuf data;
        data.setData(fftBinary, bytes.data(), static_cast<std::int32_t>(bytes.size()), 0);
        e = PRIprintFileData(request, data);
    }
    if (e == 0 && PRIdocIsValid(request.document))
        PRIdocClose(request.document, false);
    FUZZcheck(e != 0 || !PRIdocIsValid(request.document));
    PRIreleaseJob();
    return e;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartRuntime();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string pages = FUZZfolder() + "/again.pri", text = FUZZfolder() + "/pages.txt";
    std::remove(pages.c_str());
    if (printTo(bytes, PRDpageFile, pages) == 0) {
        // What the page file destination wrote is a print file (a file of no pages writes none).
        if (std::filesystem::exists(pages)) {
            const std::string again = fileBytes(pages);
            FUZZcheck(printTo(again, PRDpageFile, pages) == 0);
        }
        printTo(bytes, PRDtextFile, text);
    }
    return 0;
}
