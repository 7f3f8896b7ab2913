// Import files from elsewhere: the bytes read by the import channel of each format (delimited,
// one field a line, and the binary transfer format) as the import commands read them, field by
// field and record by record. Whatever the bytes hold, reading ends with an answer: a value, the
// end of a record or of the data, or an error. A delimited record whose fields hold plain text
// (no control characters) reads back the same once exported in its format and imported again
// (empty fields at its end read as its end).
//
// Delimited files are read, and written, with quoted fields as a library of that setting has them
// when bit 6 of the first byte is set; bit 7 keeps control characters as a library may.
//
// Input: one byte choosing the format (1 to 5), the column count and the settings, then the file's
// bytes.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "fuzz/harness.h"
#include "ide/idenums.h"
#include "ide/datatools/transferchannels.h"
#include "print/chardest.h"
#include "print/destination.h"
#include "values/fldval.h"

namespace {

// One record's fields as the import read them: their texts, and whether each reads as text.
struct fields {
    std::vector<std::string> texts;
    bool plain = true;  // every field text, none NULL, none with a control character
};

void noteField(fldval& v, fields& out)
{
    if (v.isNull()) {
        out.plain = false;
        return;
    }
    const unsigned char* data = nullptr;
    int32_t length = 0;
    v.getCharData(STRtagOs, data, length);
    std::string text(reinterpret_cast<const char*>(data), size_t(length > 0 ? length : 0));
    for (unsigned char c : text)
        out.plain = out.plain && c >= 32 && c != 127;
    out.texts.push_back(text);
}

// Reads the file through a channel of the format: the first record's fields.
struct settings {
    bool quote = false;
    bool keepControl = false;
};

// A channel of the format with the settings a library would give it.
std::unique_ptr<xfrchannel> channel(int format, const settings& with)
{
    std::unique_ptr<xfrchannel> c;
    if (XFRcreateChannel(format, nullptr, c) != 0 || !c)
        return nullptr;
    if (auto* d = dynamic_cast<xfrdelimited*>(c.get()))
        d->quote = with.quote;
    c->keepControl = with.keepControl;
    return c;
}

fields importFile(const std::string& path, int format, const settings& with, int columns, bool all)
{
    fields first;
    qfile file;
    str255 name;
    name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    if (file.openResolvingLink(name, FILEfolder(), true, false) != 0)
        return first;
    std::unique_ptr<xfrchannel> reader = channel(format, with);
    if (reader) {
        reader->setMode(1, nullptr, 0);
        reader->columns.count = int16_t(columns);
        if (reader->setSource(XFRsourceFile, file, false) == 0 && reader->beginImport(RECREF{}) == 0) {
            // Every step reads at least one byte or ends, so the bound only keeps a run short.
            for (int records = 0; records < (all ? 2000 : 1); ++records) {
                int result = 0;
                for (int c = 1; c <= columns && result == 0; ++c) {
                    fldval v;
                    v.setEmpty(fftChar, FVALdefaultSubtype);
                    result = reader->readField(c, v);
                    if (records == 0 && result == 0)
                        noteField(v, first);
                }
                if (records == 0 && result != 0)
                    first.plain = false;  // a record shorter than its columns
                if (result != 0 && result != XFRendOfRecord)
                    break;
                reader->skipRecord();
            }
        }
        reader.reset();
    }
    file.close();
    return first;
}

// The fields exported in the format to the export file at path: false when it could not be.
bool exportFields(const fields& record, int format, const settings& with, const std::string& path)
{
    PRDunprepare(PRIdestTextFile);
    PRIfileSettings().textFile.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    if (PRDprepare(PRIdestTextFile) != 0)
        return false;
    std::unique_ptr<xfrchannel> writer = channel(format, with);
    bool ok = writer != nullptr;
    if (ok) {
        writer->setMode(0, nullptr, 0);
        qfile f;
        PRIdestinationFile(PRIdestTextFile, f);
        ok = writer->setDestination(PRIdestTextFile, f, false, 0) == 0;
        writer->columns.count = int16_t(record.texts.size());
        ok = ok && writer->beginExport() == 0;
        for (const std::string& text : record.texts) {
            fldval v;
            v.setCharData(STRtagOs, text.data(), static_cast<int32_t>(text.size()), FVALdefaultSubtype);
            ok = ok && writer->writeField(0, v) == 0;
        }
        ok = ok && writer->endRecord() == 0 && writer->finishExport() == 0;
        writer.reset();
    }
    PRDunprepare(PRIdestTextFile);
    return ok;
}

}  // namespace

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
    settings with;
    with.quote = data[0] & 0x40;
    with.keepControl = data[0] & 0x80;
    const fields first = importFile(path, format, with, columns, true);
    const bool delimited = format == 1 || format == 2 || format == 5;
    if (!delimited || !first.plain || first.texts.empty())
        return 0;
    const std::string again = FUZZfolder() + "/export.txt";
    FUZZcheck(exportFields(first, format, with, again));
    fields back = importFile(again, format, with, columns, false);
    // Empty fields at the end of a line read as the end of the record, which leaves those
    // columns empty all the same.
    std::vector<std::string> want = first.texts;
    for (std::vector<std::string>* t : {&want, &back.texts})
        while (!t->empty() && t->back().empty())
            t->pop_back();
    FUZZcheck(back.texts == want);
    return 0;
}
