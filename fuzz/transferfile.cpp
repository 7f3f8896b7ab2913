// Import files from elsewhere: the bytes read by the import channel of each format (delimited,
// one field a line, and the binary transfer format) as the import commands read them, field by
// field and record by record. Whatever the bytes hold, reading ends with an answer: a value, the
// end of a record or of the data, or an error.
//
// Input: one byte choosing the format (1 to 5) and the column count, then the file's bytes.
#include <fstream>
#include <memory>
#include <string>

#include "core/file.h"
#include "fuzz/harness.h"
#include "ide/idenums.h"
#include "ide/transferchannels.h"
#include "values/fldval.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    if (size < 1)
        return 0;
    const int format = 1 + data[0] % 5;
    const int columns = 1 + (data[0] >> 3) % 8;
    const std::string path = FUZZfolder() + "/import.txt";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    qfile file;
    str255 name;
    name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    if (file.openResolvingLink(name, FILEfolder(), true, false) != 0)
        return 0;
    std::unique_ptr<xfrchannel> reader;
    if (XFRcreateChannel(format, nullptr, reader) == 0 && reader) {
        reader->setMode(1, nullptr, 0);
        reader->columns.count = int16_t(columns);
        if (reader->setSource(XFRsourceFile, file, false) == 0 && reader->beginImport(RECREF{}) == 0) {
            // Every step reads at least one byte or ends, so the bound only keeps a run short.
            for (int records = 0; records < 2000; ++records) {
                int result = 0;
                for (int c = 1; c <= columns && result == 0; ++c) {
                    fldval v;
                    v.setEmpty(fftChar, FVALdefaultSubtype);
                    result = reader->readField(c, v);
                }
                if (result != 0 && result != XFRendOfRecord)
                    break;
                reader->skipRecord();
            }
        }
        reader.reset();
    }
    file.close();
    return 0;
}
