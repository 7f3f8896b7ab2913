// Seeds of the import file target: files of each format as the export writers make them.
#include <filesystem>
#include <fstream>
#include <memory>

#include "fuzz/harness.h"
#include "fuzz/seeds.h"
#include "ide/datatools/transferchannels.h"
#include "print/chardest.h"
#include "values/fldval.h"

namespace {

// Two records of a text and a number written by the export channel of the format.
bytes exported(int format)
{
    const std::string path = FUZZfolder() + "/export.seed";
    std::filesystem::remove(path);
    PRDunprepare(PRIdestTextFile);
    PRIfileSettings().textFile.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    if (PRDprepare(PRIdestTextFile) != 0)
        return bytes();
    std::unique_ptr<xfrchannel> w;
    if (XFRcreateChannel(format, nullptr, w) == 0 && w) {
        w->setMode(0, nullptr, 0);
        qfile f;
        PRIdestinationFile(PRIdestTextFile, f);
        w->setDestination(PRIdestTextFile, f, false, 0);
        w->columns.count = 2;
        if (format == 4)
            static_cast<xfrbinary*>(w.get())->names = {"lName", "lQty"};
        if (w->beginExport() == 0) {
            for (int i = 0; i < 2; ++i) {
                fldval name, qty;
                name.setCharData(STRtagOs, i ? "two, \"quoted\"" : "one", i ? 13 : 3, FVALdefaultSubtype);
                qty.setLong(7 + i);
                w->writeField(1, name);
                w->writeField(2, qty);
                w->endRecord();
            }
            w->finishExport();
        }
    }
    PRDunprepare(PRIdestTextFile);
    std::ifstream in(path, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

void transferSeeds(const std::string& folder)
{
    writer put(folder, "transferfile");
    for (int format = 1; format <= 5; ++format) {
        // The first byte: the format (1 to 5) and two columns.
        const int choice = (format - 1) | (1 << 3);
        put(byte(choice) + exported(format));
    }
    put(byte(1 | (2 << 3)) + "a\tb\tc\r\nd\te\r\n\x1a" + "after");
}
