// HTML requests from outside: the upload block and the query that follows it, split into pairs
// and made into a task's parameter list. Upload files go to the fuzz folder and must all be gone
// once the list's files are deleted.
//
// Input: the payload of an HTML request.
#include <filesystem>
#include <memory>

#include "fuzz/harness.h"
#include "rows/qlist.h"
#include "server/htmlrequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    const std::uint8_t* query = data;
    std::size_t length = size;
    std::unique_ptr<qlist> uploads;
    const std::string folder = FUZZfolder() + "/uploads";
    std::filesystem::create_directories(folder);
    int error = RTreadUpload(query, length, uploads, folder);
    FUZZcheck(error == 0 || !uploads);
    if (error == 0) {
        FUZZcheck(query >= data && query + length <= data + size);
        qlist list;
        RTqueryinfo info;
        if (RTbuildParameters(RTsplitQuery(query, length), list, info) == 0 && info.returnColumn)
            RTreturnValuesReply(list, info, "0123456789ABCDEF0123456789ABCDEF");
    }
    RTdeleteUploadFiles(uploads.get());
    FUZZcheck(std::filesystem::is_empty(folder));
    return 0;
}
