// ide/datatools/transferreport: the export writers that report runs write their rows through: a channel of
// data export for the run's format, fed one value per column and one row per record.
#include "ide/datatools/transferreport.h"

#include "ide/datatools/transferchannels.h"
#include "print/exportwriter.h"
#include "values/fldval.h"

namespace {

class reportwriter : public PRIexportWriter {
public:
    explicit reportwriter(std::unique_ptr<xfrchannel> c) : channel(std::move(c)) {}
    int initialise(priobj&) override { return 0; }
    int open(int destination, const qfile& file, PRIdocument*) override
    {
        return channel->setDestination(destination, file, false, 0);
    }
    bool addColumn(const FVALREF& ref) override
    {
        xfrcolumns& set = channel->columns;
        if (set.count >= XFRmaxColumns)
            return false;
        set.columns[++set.count] = ref;
        return true;
    }
    int start() override { return channel->beginExport(); }
    int writeValue(int column, fldval& value) override
    {
        ++written;
        return channel->writeField(column, value);
    }
    int endRow() override
    {
        // A row that gave fewer values than there are columns is filled with empty ones, so that
        // every row ends where the columns do.
        for (int e = 0; written > 0 && written < channel->columns.count;) {
            fldval empty;
            empty.setEmptyChar(FVALdefaultSubtype);
            if ((e = writeValue(written + 1, empty)) != 0)
                return e;
        }
        written = 0;
        ++channel->records;
        return channel->endRecord();
    }
    int finish() override { return channel->finishExport(); }

private:
    std::unique_ptr<xfrchannel> channel;
    int written = 0;
};

}  // namespace

int EXPcreateWriter(int format, tqappfile* library, std::unique_ptr<PRIexportWriter>& out)
{
    std::unique_ptr<xfrchannel> channel;
    if (int e = XFRcreateChannel(format, library, channel))
        return e;
    out = std::make_unique<reportwriter>(std::move(channel));
    return 0;
}
