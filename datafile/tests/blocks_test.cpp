// New data files, the header, block allocation and freeing, free chains, growth and segments.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/byteorder.h"
#include "datafile/blockcache.h"
#include "datafile/tests/support.h"

namespace {

class Blocks : public DataFileTest {};

uint32_t be32(const std::string& s, size_t at) { return BYTEgetLongBE(s.data() + at); }

TEST_F(Blocks, NewFileIsZeroBlocksWithTheHeader)
{
    struct sizeCase {
        bool larger;
        size_t bytes;
        char version;
    };
    for (sizeCase c : {sizeCase{false, 5120, 44}, sizeCase{true, 10240, 45}}) {
        std::string name = c.larger ? "LIB.DF1" : "DATA.DF1";
        ASSERT_EQ(DMcreateDataFile(osText(path(name)), FILEfolder(), c.larger, false, nullptr), 0);
        std::string bytes = readFile(path(name));
        ASSERT_EQ(bytes.size(), c.bytes);
        uint32_t blocks = static_cast<uint32_t>(c.bytes / 512);
        EXPECT_EQ(bytes[0], c.version);
        EXPECT_EQ(bytes[1], 1) << "address mode 1";
        EXPECT_EQ(be32(bytes, 32), blocks - 1) << "free blocks";
        EXPECT_EQ(be32(bytes, 80), blocks) << "segment 1 size";
        EXPECT_EQ(be32(bytes, 84), 1u) << "high-water mark";
        EXPECT_EQ(BYTEgetShortBE(bytes.data() + 92), 512);
        EXPECT_EQ(static_cast<unsigned char>(bytes[510]), 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(bytes[511]), 0xFF);
        std::string rest = bytes;
        for (size_t at : {0, 1, 32, 33, 34, 35, 80, 81, 82, 83, 84, 85, 86, 87, 92, 93, 510, 511})
            rest[at] = 0;
        EXPECT_EQ(rest, std::string(c.bytes, '\0')) << "everything else is zero";
    }
}

TEST_F(Blocks, CreatingAnExistingFileNeedsReplace)
{
    str255 name = osText(path("DATA.DF1"));
    ASSERT_EQ(DMcreateDataFile(name, FILEfolder(), false, false, nullptr), 0);
    EXPECT_EQ(DMcreateDataFile(name, FILEfolder(), false, false, nullptr), 1227);
    EXPECT_EQ(DMcreateDataFile(name, FILEfolder(), true, true, nullptr), 0) << "replaced";
    EXPECT_EQ(readFile(path("DATA.DF1")).size(), 10240u);
    EXPECT_EQ(DMcreateDataFile(osText(path("NEW.DF1")), FILEfolder(), false, true, nullptr), 0)
        << "replacing a file that is not there is no error";

    dmdatafile* f = nullptr;
    ASSERT_EQ(open("DATA.DF1", f, false, false, 1), 0);
    EXPECT_EQ(DMcreateDataFile(name, FILEfolder(), false, false, nullptr), 1227) << "open here";
    close(f);
}

TEST_F(Blocks, AllocationTakesTheHighWaterBlocksThenGrowsSegmentOne)
{
    dmdatafile* f = createAndOpen("DATA.DF1");
    ASSERT_NE(f, nullptr);
    work w(dm);
    ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
    uint32_t next = f->seg[1].highWater;
    // The tables, their rows and the four internal index roots fill the 10 blocks of a new file.
    ASSERT_LE(next, 10u) << "the system blocks of a new file fit in its 10 blocks";
    EXPECT_EQ(f->freeCount, 10 - next);
    for (; next < 10; ++next) {
        dmblockaddr a;
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMallocBlock(*f, w.t, a, p));
        EXPECT_EQ(a.segment, 1);
        EXPECT_EQ(a.block, next);
        EXPECT_EQ(a.index, 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 512), std::string(512, '\0'));
    }
    EXPECT_EQ(f->freeCount, 0u);
    dmblockaddr a;
    unsigned char* p = nullptr;
    ASSERT_TRUE(DMallocBlock(*f, w.t, a, p));
    EXPECT_EQ(a.block, 10u) << "the first block of the growth";
    EXPECT_EQ(f->seg[1].size, 50u);
    EXPECT_EQ(f->seg[1].highWater, 11u);
    EXPECT_EQ(f->freeCount, 39u);
    ASSERT_EQ(w.commit(), 0);
    std::string bytes = readFile(path("DATA.DF1"));
    EXPECT_EQ(bytes.size(), 50u * 512);
    EXPECT_EQ(be32(bytes, 80), 50u) << "the header on disk";
    EXPECT_EQ(be32(bytes, 84), 11u);
    EXPECT_EQ(be32(bytes, 32), 39u);
    close(f);
}

TEST_F(Blocks, GrowthStopsAtTheLastBlockOfTheSegment)
{
    dmdatafile* f = createAndOpen("DATA.DF1");
    ASSERT_NE(f, nullptr);
    work w(dm);
    ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
    // As if segment 1 had grown to 524280 blocks, all handed out (the file stays sparse).
    f->seg[1].size = f->seg[1].highWater = 524280;
    f->freeCount = 0;
    dmblockaddr a;
    unsigned char* p = nullptr;
    ASSERT_TRUE(DMallocBlock(*f, w.t, a, p));
    EXPECT_EQ(a.block, 524280u);
    EXPECT_EQ(f->seg[1].size, 524288u) << "only 8 more blocks";
    f->seg[1].highWater = f->seg[1].size;
    f->freeCount = 0;
    EXPECT_FALSE(DMallocBlock(*f, w.t, a, p));
    EXPECT_EQ(w.t.pendingError, 1009);
    EXPECT_EQ(w.rollback(), 1009);
    close(f);
}

TEST_F(Blocks, FreeingLowersTheMarkOrChainsTheBlock)
{
    dmdatafile* f = createAndOpen("DATA.DF1");
    ASSERT_NE(f, nullptr);
    work w(dm);
    dmblockaddr a[3];
    unsigned char* p = nullptr;
    for (auto& x : a) {
        ASSERT_TRUE(DMallocBlock(*f, w.t, x, p));
        p[510] = p[511] = 0x81;  // in use
    }
    uint32_t mark = f->seg[1].highWater;
    uint32_t freeCount = f->freeCount;
    DMfreeBlock(*f, w.t, 1, a[0].block);
    EXPECT_EQ(f->seg[1].highWater, mark) << "a block below others in use is chained";
    EXPECT_TRUE(f->seg[1].freeHead == a[0]);
    DMfreeBlock(*f, w.t, 1, a[1].block);
    EXPECT_TRUE(f->seg[1].freeHead == a[1]);
    ASSERT_TRUE(DMgetBlock(f->engine, w.t, *f, 1, a[1].block, p, false));
    EXPECT_TRUE(DMdecodeAddress(true, p + 506) == a[0]) << "the old head at 506-509";
    EXPECT_EQ(p[510], 0);
    DMfreeBlock(*f, w.t, 1, a[2].block);
    EXPECT_EQ(f->seg[1].highWater, mark - 1) << "the block just below the mark lowers it, by one only";
    EXPECT_EQ(f->freeCount, freeCount + 3);

    // Freeing what is not in use changes nothing.
    DMfreeBlock(*f, w.t, 1, a[1].block);
    DMfreeBlock(*f, w.t, 1, 0);
    DMfreeBlock(*f, w.t, 1, mark + 5);
    DMfreeBlock(*f, w.t, 7, 3);
    EXPECT_EQ(f->freeCount, freeCount + 3);
    EXPECT_EQ(w.t.pendingError, 0);

    // The chain is used before the high-water mark, head first.
    dmblockaddr b;
    ASSERT_TRUE(DMallocBlock(*f, w.t, b, p));
    EXPECT_TRUE(b == a[1]);
    ASSERT_TRUE(DMallocBlock(*f, w.t, b, p));
    EXPECT_TRUE(b == a[0]);
    EXPECT_FALSE(f->seg[1].freeHead.isSet());
    EXPECT_EQ(w.commit(), 0);
    close(f);
}

TEST_F(Blocks, ABadChainHeadIsDroppedAndMarksTheFileDamaged)
{
    dmdatafile* f = createAndOpen("DATA.DF1");
    ASSERT_NE(f, nullptr);
    {
        work w(dm);
        dmblockaddr used;
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMallocBlock(*f, w.t, used, p));
        p[510] = p[511] = 0x81;
        f->seg[1].freeHead = used;  // a chain that leads to a block in use
        f->headerChanged = true;
        dmblockaddr b;
        ASSERT_TRUE(DMallocBlock(*f, w.t, b, p)) << "allocation goes on from another source";
        EXPECT_FALSE(b == used);
        EXPECT_FALSE(f->seg[1].freeHead.isSet());
        EXPECT_EQ(f->damaged, 1);
        ASSERT_EQ(w.commit(), 0);
    }
    EXPECT_EQ(readFile(path("DATA.DF1"))[44], 1) << "header byte 44";
    close(f);
}

TEST_F(Blocks, ARolledBackUpdateLeavesTheHeaderAsItWas)
{
    dmdatafile* f = createAndOpen("DATA.DF1");
    ASSERT_NE(f, nullptr);
    std::string before = readFile(path("DATA.DF1"));
    uint32_t mark = 0;
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
        mark = f->seg[1].highWater;
        for (int i = 0; i < 60; ++i) {
            dmblockaddr a;
            unsigned char* p = nullptr;
            ASSERT_TRUE(DMallocBlock(*f, w.t, a, p));
            p[0] = 1;
        }
        EXPECT_EQ(w.rollback(), 0);
    }
    std::string after = readFile(path("DATA.DF1"));
    EXPECT_EQ(after.substr(0, 512), before.substr(0, 512)) << "the header block";
    work w(dm);
    ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
    EXPECT_EQ(f->seg[1].highWater, mark) << "the fields are read again";
    EXPECT_EQ(f->seg[1].size, 10u);
    w.rollback();
    close(f);
}

// A file nobody else opens is not read again at each transaction: the fields follow what each
// transaction commits or throws away, as a fresh read of the file shows.
TEST_F(Blocks, AnUnsharedFileKeepsItsHeaderFieldsAcrossTransactions)
{
    dmdatafile* f = createAndOpen("DATA.DF1");
    ASSERT_NE(f, nullptr);
    auto allocate = [&](int blocks, bool keep) {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
        for (int i = 0; i < blocks; ++i) {
            dmblockaddr a;
            unsigned char* p = nullptr;
            ASSERT_TRUE(DMallocBlock(*f, w.t, a, p));
            p[0] = 1;
        }
        EXPECT_EQ(keep ? w.commit() : w.rollback(), 0);
    };
    allocate(30, true);
    const uint32_t committed = f->seg[1].highWater;
    allocate(25, false);
    allocate(0, true);
    EXPECT_EQ(f->seg[1].highWater, committed) << "what the rollback threw away is gone";
    allocate(40, true);
    const uint32_t mark = f->seg[1].highWater, size = f->seg[1].size, freeCount = f->freeCount;
    std::string header = readFile(path("DATA.DF1")).substr(0, 512);
    EXPECT_EQ(be32(header, 32), freeCount) << "the free count written";
    close(f);
    ASSERT_EQ(open("DATA.DF1", f), 0);
    work w(dm);
    ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
    EXPECT_EQ(f->seg[1].highWater, mark);
    EXPECT_EQ(f->seg[1].size, size);
    EXPECT_EQ(f->freeCount, freeCount);
    w.rollback();
    close(f);
}

TEST_F(Blocks, StatisticsCountTheReservedBlocks)
{
    dmdatafile* f = createAndOpen("DATA.DF1");
    ASSERT_NE(f, nullptr);
    work w(dm);
    DMfileStats s;
    ASSERT_EQ(DMfileStatistics(*f, w.t, s), 0);
    EXPECT_EQ(s.totalBlocks, 10u);
    EXPECT_EQ(s.freeBlocks, f->freeCount);
    EXPECT_EQ(s.reservedBlocks, 3u) << "2, and the one block of the lock table chain";
    w.rollback();
    close(f);
}

// ---- segments ----

class Segments : public DataFileTest {};

TEST_F(Segments, AddedSegmentsAreNamedAfterTheFirst)
{
    dmdatafile* f = createAndOpen("SALES.DF1");
    ASSERT_NE(f, nullptr);
    work w(dm);
    const char* names[] = {"",          "",          "SALES.DF2", "SALES.DF3", "SALES.DF4", "SALES.DF5",
                           "SALES.DF6", "SALES.DF7", "SALES.DF8", "SALES.DF9", "SALES.DF0", "SALES.DFB",
                           "SALES.DFC", "SALES.DFD", "SALES.DFE", "SALES.DFF"};
    uint32_t freeBefore = 0;
    for (int n = 2; n <= 15; ++n) {
        if (n == 2) {
            ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
            freeBefore = f->freeCount;
        }
        int number = 0;
        ASSERT_EQ(DMaddSegment(*f, w.t, 3, number), 0) << n;
        EXPECT_EQ(number, n);
        EXPECT_EQ(readFile(path(names[n])).size(), 3u * 512) << names[n];
    }
    EXPECT_EQ(f->freeCount, freeBefore + 14 * 3);
    int number = 0;
    EXPECT_EQ(DMaddSegment(*f, w.t, 3, number), 1235) << "a sixteenth segment";
    ASSERT_EQ(w.commit(), 0);
    close(f);

    // Reopened, every segment is found again and its blocks can be used.
    ASSERT_EQ(open("SALES.DF1", f), 0);
    work u(dm);
    ASSERT_TRUE(DMreadHeader(*f, u.t, false, true));
    EXPECT_EQ(f->segmentCount, 15);
    for (int n = 2; n <= 15; ++n)
        EXPECT_TRUE(f->segments[n].isOpen()) << n;
    u.rollback();
    close(f);

    // A missing segment file makes the open fail, and the failed open leaves segment 1 as it was.
    const std::string before = readFile(path("SALES.DF1"));
    std::remove(path("SALES.DF7").c_str());
    EXPECT_EQ(open("SALES.DF1", f), 504);
    EXPECT_EQ(readFile(path("SALES.DF1")), before);
}

TEST_F(Segments, AFileWithoutAnEndingGetsOneAppended)
{
    dmdatafile* f = createAndOpen("SALES");
    ASSERT_NE(f, nullptr);
    work w(dm);
    int number = 0;
    ASSERT_EQ(DMaddSegment(*f, w.t, 2, number), 0);
    EXPECT_TRUE(fileExists(path("SALES.DF2")));
    ASSERT_EQ(w.commit(), 0);
    close(f);

    // A segment 2 found under the second ending is taken too.
    std::rename(path("SALES.DF2").c_str(), path("SALES.OD2").c_str());
    ASSERT_EQ(open("SALES", f), 0);
    EXPECT_TRUE(f->segments[2].isOpen());
    close(f);
}

TEST_F(Segments, ByNameTheFirstSegmentsFolderComesFirst)
{
    dmdatafile* f = createAndOpen("SALES.DF1");
    ASSERT_NE(f, nullptr);
    {
        work w(dm);
        int number = 0;
        ASSERT_EQ(DMaddSegment(*f, w.t, 2, number), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    close(f);
    // A file of the same bare name in the current folder is not taken for segment 2.
    std::string elsewhere = path("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0777), 0);
    writeFile(elsewhere + "/SALES.DF2", std::string(1024, 'x'));
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(elsewhere.c_str()), 0);
    DMsetOpenSegmentsByName(true);
    int e = open("SALES.DF1", f);
    ASSERT_EQ(::chdir(cwd), 0);
    ASSERT_EQ(e, 0);
    str255 name;
    f->segments[2].getName(name, true);
    EXPECT_EQ(textOf(name), path("SALES.DF2"));
    close(f);
}

TEST_F(Segments, OnlyTheLastUnusedSegmentCanBeRemoved)
{
    dmdatafile* f = createAndOpen("SALES.DF1");
    ASSERT_NE(f, nullptr);
    {
        work w(dm);
        int number = 0;
        ASSERT_EQ(DMaddSegment(*f, w.t, 4, number), 0);
        ASSERT_EQ(DMaddSegment(*f, w.t, 4, number), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    work w(dm);
    EXPECT_EQ(DMremoveSegment(*f, w.t, 2), 1236) << "segment 2 of 3";
    EXPECT_EQ(DMremoveSegment(*f, w.t, 4), 1234);
    EXPECT_EQ(DMremoveSegment(*f, w.t, 1), 1236) << "segment 1 is never unused";
    ASSERT_EQ(DMremoveSegment(*f, w.t, 3), 0);
    EXPECT_TRUE(fileExists(path("SALES.DF3"))) << "deleted only when the update commits";
    ASSERT_EQ(w.rollback(), 0);
    EXPECT_TRUE(fileExists(path("SALES.DF3")));

    work u(dm);
    ASSERT_EQ(DMremoveSegment(*f, u.t, 3), 0);
    ASSERT_EQ(u.commit(), 0);
    EXPECT_FALSE(fileExists(path("SALES.DF3")));
    close(f);
    ASSERT_EQ(open("SALES.DF1", f), 0) << "the file opens with two segments";
    close(f);
}

TEST_F(Segments, ASegmentMadeInAnotherFolderIsFoundAgainAndGoesWhole)
{
    std::string away = path("away");
    ASSERT_EQ(::mkdir(away.c_str(), 0777), 0);
    dmdatafile* f = createAndOpen("SALES.DF1");
    ASSERT_NE(f, nullptr);
    {
        work w(dm);
        int number = 0;
        str255 folder = osText(away + "\\");
        ASSERT_EQ(DMaddSegment(*f, w.t, 3, number, &folder), 0);
        EXPECT_EQ(number, 2);
        // The blocks are in the folder asked for; beside segment 1 only a link leads there.
        EXPECT_EQ(readFile(away + "/SALES.DF2").size(), 3u * 512);
        struct stat st {};
        ASSERT_EQ(::lstat(path("SALES.DF2").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // The folder of segment 1 itself makes a plain file.
        str255 own = osText(path("") );
        ASSERT_EQ(DMaddSegment(*f, w.t, 2, number, &own), 0);
        ASSERT_EQ(::lstat(path("SALES.DF3").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        ASSERT_EQ(w.commit(), 0);
    }
    close(f);
    ASSERT_EQ(open("SALES.DF1", f), 0) << "the linked segment opens with the file";
    ASSERT_TRUE(f->segments[2].isOpen());
    str255 place, opened;
    f->segments[2].getName(opened, true);
    DMsegmentPlace(opened, place);
    EXPECT_EQ(textOf(place), away + "/SALES.DF2");
    {
        work w(dm);
        ASSERT_EQ(DMremoveSegment(*f, w.t, 3), 0);
        ASSERT_EQ(w.commit(), 0);
        work u(dm);
        ASSERT_EQ(DMremoveSegment(*f, u.t, 2), 0);
        ASSERT_EQ(u.commit(), 0);
    }
    struct stat st {};
    EXPECT_NE(::lstat(path("SALES.DF2").c_str(), &st), 0) << "the link goes";
    EXPECT_FALSE(fileExists(away + "/SALES.DF2")) << "and the file it led to";
    close(f);
}

TEST_F(Segments, AFileOfTheSegmentsNameInAnotherFolderIsKept)
{
    // Another data file of the same name keeps its segment 2 in the folder asked for.
    std::string away = path("away");
    ASSERT_EQ(::mkdir(away.c_str(), 0777), 0);
    writeFile(away + "/SALES.DF2", "the blocks of another data file");
    dmdatafile* f = createAndOpen("SALES.DF1");
    ASSERT_NE(f, nullptr);
    work w(dm);
    int number = 0;
    str255 folder = osText(away + "/");
    EXPECT_EQ(DMaddSegment(*f, w.t, 3, number, &folder), 1227);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(f->segmentCount, 1);
    EXPECT_EQ(readFile(away + "/SALES.DF2"), "the blocks of another data file");
    struct stat st {};
    EXPECT_NE(::lstat(path("SALES.DF2").c_str(), &st), 0) << "no link is left beside segment 1";
    w.rollback();
    close(f);
}

TEST_F(Segments, ExtendingWritesZeroBlocksAndCountsThemFree)
{
    dmdatafile* f = createAndOpen("SALES.DF1");
    ASSERT_NE(f, nullptr);
    work w(dm);
    int number = 0;
    ASSERT_EQ(DMaddSegment(*f, w.t, 2, number), 0);
    uint32_t freeCount = f->freeCount;
    uint32_t size = 0;
    ASSERT_EQ(DMextendSegment(*f, w.t, 2, 95, size), 0);
    EXPECT_EQ(size, 95u);
    EXPECT_EQ(f->freeCount, freeCount + 93);
    EXPECT_EQ(DMextendSegment(*f, w.t, 2, 50, size), 0) << "a smaller size changes nothing";
    EXPECT_EQ(size, 95u);
    EXPECT_EQ(DMextendSegment(*f, w.t, 3, 50, size), 1234);
    ASSERT_EQ(w.commit(), 0);
    EXPECT_EQ(readFile(path("SALES.DF2")).size(), 95u * 512);

    // Blocks of segment 2 are handed out once segment 1 has none left.
    work u(dm);
    ASSERT_TRUE(DMreadHeader(*f, u.t, false, true));
    f->seg[1].highWater = f->seg[1].size;
    dmblockaddr a;
    unsigned char* p = nullptr;
    ASSERT_TRUE(DMallocBlock(*f, u.t, a, p));
    EXPECT_EQ(a.segment, 2);
    EXPECT_EQ(a.block, 0u);
    u.rollback();
    close(f);
}

TEST_F(Segments, ReadOnlyFilesRefuseChanges)
{
    dmdatafile* f = createAndOpen("SALES.DF1");
    close(f);
    ASSERT_EQ(open("SALES.DF1", f, false, true), 0);
    work w(dm);
    int number = 0;
    EXPECT_EQ(DMaddSegment(*f, w.t, 2, number), 1593);
    dmblockaddr a;
    unsigned char* p = nullptr;
    EXPECT_FALSE(DMallocBlock(*f, w.t, a, p));
    EXPECT_EQ(w.rollback(), 1593);
    close(f);
}

TEST_F(Segments, AFileOpenedReadOnlyIsMadeWritableByOpeningItsSegmentsAgain)
{
    dmdatafile* f = createAndOpen("SALES.DF1");
    ASSERT_NE(f, nullptr);
    {
        work w(dm);
        int number = 0;
        ASSERT_EQ(DMaddSegment(*f, w.t, 2, number), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    close(f);
    ASSERT_EQ(open("SALES.DF1", f, false, true), 0);
    ASSERT_EQ(DMsetReadOnly(*f, false), 0);
    EXPECT_FALSE(f->readOnly);
    for (int i : {1, 2})
        EXPECT_FALSE(f->segments[i].isReadOnly()) << "segment " << i;
    {
        work w(dm);
        uint32_t size = 0;
        ASSERT_EQ(DMextendSegment(*f, w.t, 2, 6, size), 0) << "segment 2 takes writes again";
        ASSERT_EQ(w.commit(), 0);
    }
    EXPECT_EQ(readFile(path("SALES.DF2")).size(), 6u * 512);
    ASSERT_EQ(DMsetReadOnly(*f, true), 0);
    work w(dm);
    int number = 0;
    EXPECT_EQ(DMaddSegment(*f, w.t, 2, number), 1593) << "read-only again";
    w.rollback();
    close(f);

    // A file that the disk keeps read-only stays read-only, and stays open.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(path("SALES.DF2").c_str(), 0444), 0);
        ASSERT_EQ(open("SALES.DF1", f, false, true), 0);
        EXPECT_NE(DMsetReadOnly(*f, false), 0);
        EXPECT_TRUE(f->readOnly);
        EXPECT_TRUE(f->segments[1].isOpen() && f->segments[2].isOpen());
        close(f);
        ::chmod(path("SALES.DF2").c_str(), 0644);
    }
}

}  // namespace
