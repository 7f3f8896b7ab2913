// Values stored apart from their records, read through a record buffer that a later transaction
// positions: the buffer must not reach back to the transaction that wrote it.
#include <gtest/gtest.h>

#include <memory>

#include "datafile/slotmaint.h"
#include "datafile/tests/classfixture.h"

namespace {

class StoredApart : public ClassTest {};

TEST_F(StoredApart, ALaterTransactionReadsTheValue)
{
    recdef* d = peopleDefinition();
    RECDEFsetColumnType(*d, 2, fftdesc{fftChar, 0, 1000});
    ASSERT_EQ(DMchangeSlotDef(*f, people->number, *d, 0), 0);
    RECDEFdelete(d);
    closePeople();
    openPeople();
    std::string text = std::string(500, 'y') + "end";
    {
        auto w = std::make_unique<work>(dm);  // on the heap, so that its memory is freed after
        fldvalbuf v;
        v.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
        b->setLong(1, 1);
        b->assignCol(2, v, false, false, false);
        ASSERT_EQ(DMinsertRecord(w->t, *b, 0), 0);
        ASSERT_EQ(w->commit(), 0);
    }
    auto w = std::make_unique<work>(dm);
    ASSERT_EQ(DMindexSearch(DMsearchFirst, w->t, *b, entryOf(1), nullptr, 0, false), 0);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    b->getFieldVal(2, false)->getCharPtr(data, length, encoding);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(length)), text);
}

}  // namespace
