// The journal of a data file: see journal.h.
#include "datafile/journal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>
#include <random>
#include <unordered_map>

#include "datafile/blockaddr.h"
#include "datafile/blockcache.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/io.h"
#include "datafile/keptlock.h"
#include "os/pathmap.h"

namespace {

constexpr int fileHeadSize = 32;
constexpr int frameHeadSize = 24;
constexpr uint32_t journalVersion = 2;  // what a new journal is written as
constexpr unsigned char magic[4] = {'Z', 'V', 'J', '1'};
constexpr int32_t standardBudget = 16384;  // spilled blocks kept in memory (8 MiB)
int32_t memoryBudget = standardBudget;
constexpr int64_t keptJournalBytes = 16 << 20;  // a larger journal is truncated after its commit
// A batch of commits not flushed is written in place once its journal has grown to this size.
constexpr int64_t batchJournalBytes = 4 << 20;
// The bytes of a journal written through its mapping; frames beyond go by writes of the file.
constexpr int32_t mappedJournalBytes = 8 << 20;
// Where a shared file keeps its change counter (segment 1, 4 bytes big-endian).
constexpr int32_t counterAt = 502;
constexpr int32_t runBlocks = 256;  // the most blocks one write in place covers
// The widest gap between blocks of a commit that one write bridges: less than a 4 KB page.
constexpr int32_t bridgeBytes = 7 * DMblockSize;

void put32(uint32_t v, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

uint32_t get32(const unsigned char* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void put64(uint64_t v, unsigned char* p)
{
    put32(static_cast<uint32_t>(v >> 32), p);
    put32(static_cast<uint32_t>(v), p + 4);
}

uint64_t get64(const unsigned char* p) { return uint64_t{get32(p)} << 32 | get32(p + 4); }

// FNV-1a, 64 bits: the check of a version 1 journal's frames, and of the chain of checks.
uint64_t hashBytes(uint64_t h, const unsigned char* p, int32_t n)
{
    constexpr uint64_t prime = 0x100000001b3ULL;
    int32_t i = 0;
    // Eight bytes a step, the same sum: one loop test per eight bytes.
    for (; i + 8 <= n; i += 8) {
        h = (h ^ p[i]) * prime;
        h = (h ^ p[i + 1]) * prime;
        h = (h ^ p[i + 2]) * prime;
        h = (h ^ p[i + 3]) * prime;
        h = (h ^ p[i + 4]) * prime;
        h = (h ^ p[i + 5]) * prime;
        h = (h ^ p[i + 6]) * prime;
        h = (h ^ p[i + 7]) * prime;
    }
    for (; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

// The check of a version 2 journal's frames: a multiply-rotate hash of 64 bits that takes eight
// bytes at a time in four lanes of its own. FNV-1a waits on one multiplication per byte, and a
// commit checks every block it writes: this one costs about a tenth of it.
namespace wide {

constexpr uint64_t p1 = 0x9E3779B185EBCA87ULL, p2 = 0xC2B2AE3D27D4EB4FULL, p3 = 0x165667B19E3779F9ULL,
                   p4 = 0x85EBCA77C2B2AE63ULL, p5 = 0x27D4EB2F165667C5ULL;

uint64_t rotl(uint64_t v, int n) { return v << n | v >> (64 - n); }

// The words are read little-endian whatever the machine.
uint64_t le64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

uint32_t le32(const unsigned char* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

uint64_t lane(uint64_t acc, uint64_t word) { return rotl(acc + word * p2, 31) * p1; }

uint64_t merge(uint64_t h, uint64_t acc) { return (h ^ lane(0, acc)) * p1 + p4; }

uint64_t hash(uint64_t seed, const unsigned char* p, int32_t n)
{
    const unsigned char* end = p + n;
    uint64_t h;
    if (n >= 32) {
        uint64_t a = seed + p1 + p2, b = seed + p2, c = seed, d = seed - p1;
        for (; end - p >= 32; p += 32) {
            a = lane(a, le64(p));
            b = lane(b, le64(p + 8));
            c = lane(c, le64(p + 16));
            d = lane(d, le64(p + 24));
        }
        h = rotl(a, 1) + rotl(b, 7) + rotl(c, 12) + rotl(d, 18);
        h = merge(merge(merge(merge(h, a), b), c), d);
    } else {
        h = seed + p5;
    }
    h += static_cast<uint64_t>(n);
    for (; end - p >= 8; p += 8)
        h = rotl(h ^ lane(0, le64(p)), 27) * p1 + p4;
    if (end - p >= 4) {
        h = rotl(h ^ uint64_t{le32(p)} * p1, 23) * p2 + p3;
        p += 4;
    }
    for (; p < end; ++p)
        h = rotl(h ^ uint64_t{*p} * p5, 11) * p1;
    h = (h ^ h >> 33) * p2;
    h = (h ^ h >> 29) * p3;
    return h ^ h >> 32;
}

}  // namespace wide

// The check of a frame: its head's first 16 bytes and its data, as the journal's version checks.
uint64_t frameCheck(uint32_t version, const unsigned char* head, const unsigned char* data, int32_t length)
{
    if (version == 1)
        return hashBytes(hashBytes(0xcbf29ce484222325ULL, head, 16), data, length);
    return wide::hash(wide::hash(0, head, 16), data, length);
}

uint64_t chainWith(uint64_t chain, uint64_t check)
{
    unsigned char b[8];
    put64(check, b);
    return hashBytes(chain ^ 0x9e3779b97f4a7c15ULL, b, 8);
}

// A salt unlike the last one a journal file held: a sequence seeded once per process from the
// system's randomness, its process number and the clock, each salt mixed with the clock again
// (a process forked from this one goes on from the same seed at another time). A commit takes
// one, so the seed is not asked of the system each time.
uint64_t newSalt()
{
    static std::atomic<uint64_t> state{0};
    uint64_t seed = state.load(std::memory_order_relaxed);
    if (seed == 0) {
        std::random_device rd;
        seed = (uint64_t{rd()} << 32 | rd()) ^ static_cast<uint64_t>(::getpid()) << 17;
    }
    uint64_t next = seed + 0x9E3779B97F4A7C15ULL;
    state.store(next ? next : 1, std::memory_order_relaxed);
    uint64_t z = next ^ static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ z >> 27) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return z ? z : 1;
}

uint32_t spillKey(int segment, uint32_t block) { return uint32_t(segment) << 24 | (block & 0xFFFFFF); }

// A frame to write in place: from the journal, or from memory (write >= 0).
struct applyItem {
    uint8_t segment;
    int32_t position;
    int32_t length;
    int64_t dataOffset;
    int write;
};

}  // namespace

void DMjournalSetMemoryBudget(int32_t blocks) { memoryBudget = blocks > 0 ? blocks : standardBudget; }

DMjournal::DMjournal(dmdatafile& file) : file_(file) {}

DMjournal::~DMjournal() { close(); }

bool DMjournal::journalName(strxxx& out) const
{
    file_.name(out);
    if (out.isEmpty())
        return false;
    return out.concat(".jnl", 4, STRtagNeutral);
}

// The journal's system path, resolved once: the data file's own name is that of its file on the
// disk, and the journal is always made under that name with the same ending.
const std::string& DMjournal::systemPath()
{
    if (!pathKnown_) {
        str255 name;
        if (journalName(name)) {
            str255 text;
            text = name;
            systemPath_ = os::resolvePath(text.cstring(STRtagOs));
        }
        pathKnown_ = true;
    }
    return systemPath_;
}

bool DMjournal::exists()
{
    const std::string& path = systemPath();
    return !path.empty() && ::access(path.c_str(), F_OK) == 0;
}

bool DMjournal::isSpilled(int segment, uint32_t block, dmtrans** owner) const
{
    if (spilled_.empty())
        return false;
    const spillEntry* e = spilled_.find(spillKey(segment, block));
    if (!e)
        return false;
    if (owner)
        *owner = e->owner;
    return true;
}

bool DMjournal::ownsSpilled(const dmtrans* t) const
{
    bool owns = false;
    spilled_.forEach([&](uint32_t, const spillEntry& e) { owns = owns || e.owner == t; });
    return owns;
}

int DMjournal::start()
{
    if (broken_)
        return broken_;
    if (open_ && end_ >= fileHeadSize)
        return 0;
    if (!open_) {
        str255 name;
        if (remote()) {
            // A file on a server keeps its journal in a local temporary file: it holds the blocks
            // that wait for the commit, but nobody can finish a commit from it after a crash.
            // It has no name, so a process that dies in a commit leaves nothing behind.
            if (jf_.createTemp(false) != 0)
                return FILEerrNotCreated;
        } else if (!journalName(name)) {
            return FILEerrNotFound;
        } else if (int e = jf_.create(name, FILEfolder(), false)) {
            return e;
        }
        open_ = true;
        fileSize_ = 0;
    }
    // A journal kept from the last commit is written over from its start: the new header's salt
    // ends the scan at the first frame left over from before.
    salt_ = newSalt();
    chain_ = 0;
    frames_ = 0;
    kept_.clear();
    unsigned char head[fileHeadSize] = {};
    std::memcpy(head, magic, 4);
    put32(journalVersion, head + 4);
    put64(salt_, head + 8);
    put32(DMblockSize, head + 16);
    pending_.assign(head, head + fileHeadSize);
    end_ = fileHeadSize;
    return 0;
}

int DMjournal::flushPending(bool keep)
{
    if (broken_)
        return broken_;
    if (pending_.empty())
        return 0;
    int64_t at = end_ - static_cast<int64_t>(pending_.size());
    if (!map_ && !mapTried_ && end_ <= mappedJournalBytes)
        mapFile(at);
    int e = 0;
    if (map_ && end_ <= mappedJournalBytes && mappingFits())
        e = DMioWriteMapped(map_ + at, pending_.data(), static_cast<int32_t>(at), static_cast<int32_t>(pending_.size()));
    else if ((e = DMioWrite(jf_, pending_.data(), static_cast<int32_t>(at), static_cast<int32_t>(pending_.size()),
                            0)) == 0)
        mappedSize_ = std::max(mappedSize_, end_);
    if (keep && !e) {
        kept_.swap(pending_);
        keptAt_ = at;
    }
    pending_.clear();
    if (e)
        broken_ = e;
    else
        fileSize_ = std::max(fileSize_, end_);
    return e;
}

bool DMjournal::mapFile(int64_t at)
{
    mapTried_ = true;
    // A file on a network file system is left to its writes: what a mapping holds may reach the
    // other machines later than a write would.
    if (!open_ || file_.readOnly || remote() || jf_.isNetwork())
        return false;
    const std::string& path = systemPath();
    if (path.empty())
        return false;
    // The file is mapped by its name: a mark written through the open journal where the next
    // frames go, and found in the mapping, says the name still leads to it (another process may
    // have put another file there). The frames then write over the mark.
    unsigned char mark[8];
    put64(newSalt() | 1, mark);
    if (jf_.writeAt(mark, static_cast<int32_t>(at), 8) != 0)
        return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    void* m = ::mmap(nullptr, mappedJournalBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    struct stat st {};
    if (m == MAP_FAILED || ::fstat(fd, &st) != 0 || st.st_size < at + 8 ||
        std::memcmp(static_cast<unsigned char*>(m) + at, mark, 8) != 0) {
        if (m != MAP_FAILED)
            ::munmap(m, mappedJournalBytes);
        ::close(fd);
        return false;
    }
    map_ = static_cast<unsigned char*>(m);
    mapFd_ = fd;
    mappedSize_ = st.st_size;
    sizeKnown_ = true;
    return true;
}

// The mapping reaches only as far as the file: the file grows to the end of the frames before
// they are copied in, as a write would have grown it. A shared journal may have been cut by
// another process that held the update lock since this one last looked: its length is read again
// then.
bool DMjournal::mappingFits()
{
    if (file_.shared && !sizeKnown_) {
        struct stat st {};
        if (::fstat(mapFd_, &st) != 0)
            return false;
        mappedSize_ = st.st_size;
        sizeKnown_ = true;
    }
    if (end_ <= mappedSize_)
        return true;
    // The new end's blocks are taken now: grown sparse, a full disk would come up as a fault on the
    // first copy into the mapping instead of as the error a write gives (the frames then go by write).
    if (::posix_fallocate(mapFd_, mappedSize_, end_ - mappedSize_) != 0)
        return false;
    mappedSize_ = end_;
    return true;
}

void DMjournal::dropMapping()
{
    if (map_)
        ::munmap(map_, mappedJournalBytes);
    if (mapFd_ >= 0)
        ::close(mapFd_);
    map_ = nullptr;
    mapFd_ = -1;
    mapTried_ = false;
    sizeKnown_ = false;
    mappedSize_ = 0;
}

void DMjournal::closeFile()
{
    dropMapping();
    jf_.close();
}

int DMjournal::truncateFile()
{
    dropMapping();
    return jf_.setSize(0);
}

int DMjournal::readJournal(unsigned char* out, int64_t offset, int32_t length)
{
    if (!kept_.empty() && offset >= keptAt_ && offset + length <= keptAt_ + static_cast<int64_t>(kept_.size())) {
        std::memcpy(out, kept_.data() + (offset - keptAt_), static_cast<size_t>(length));
        return 0;
    }
    int64_t pendingAt = end_ - static_cast<int64_t>(pending_.size());
    if (offset >= pendingAt && offset + length <= end_) {
        std::memcpy(out, pending_.data() + (offset - pendingAt), static_cast<size_t>(length));
        return 0;
    }
    if (int e = flushPending())
        return e;
    return DMioRead(jf_, out, static_cast<int32_t>(offset), length, 0);
}

int DMjournal::append(char kind, int segment, int32_t position, const unsigned char* data, int32_t length,
                      int64_t* dataOffset)
{
    if (broken_)
        return broken_;
    if (end_ + frameHeadSize + length > INT32_MAX)
        return DMerrFull;
    unsigned char head[frameHeadSize];
    head[0] = static_cast<unsigned char>(kind);
    head[1] = static_cast<unsigned char>(segment);
    head[2] = static_cast<unsigned char>(length >> 8);
    head[3] = static_cast<unsigned char>(length);
    put32(static_cast<uint32_t>(position), head + 4);
    put64(salt_, head + 8);
    uint64_t check = frameCheck(journalVersion, head, data, length);
    put64(check, head + 16);
    pending_.insert(pending_.end(), head, head + frameHeadSize);
    if (length > 0)
        pending_.insert(pending_.end(), data, data + length);
    chain_ = chainWith(chain_, check);
    ++frames_;
    if (dataOffset)
        *dataOffset = end_ + frameHeadSize;
    end_ += frameHeadSize + length;
    if (pending_.size() >= (1u << 20))
        return flushPending();
    return 0;
}

unsigned char* DMjournal::copyAt(int32_t place) const
{
    return memory_[static_cast<size_t>(place / memoryChunk)].get() + int64_t{place % memoryChunk} * DMblockSize;
}

void DMjournal::clearSpilled()
{
    spilled_.clear();
    spilledFrames_.clear();
    // The copies' memory is kept for the next transaction; only its free list starts again.
    freeMemory_.clear();
    for (int32_t place = placesMade_ - 1; place >= 0; --place)
        freeMemory_.push_back(place);
    memoryUsed_ = 0;
}

int DMjournal::spill(int segment, uint32_t block, const unsigned char* data, dmtrans* owner)
{
    if (file_.recoveryPending)
        return DMerrNotOpen;
    uint32_t key = spillKey(segment, block);
    if (spillEntry* e = spilled_.find(key); e && e->memory >= 0) {
        std::memcpy(copyAt(e->memory), data, DMblockSize);
        e->owner = owner;
        e->stamp = ++spillCount_;
        return 0;
    }
    if (memoryUsed_ >= memoryBudget)
        if (int e = release(true, false, nullptr))
            return e;
    int32_t place;
    if (!freeMemory_.empty()) {
        place = freeMemory_.back();
        freeMemory_.pop_back();
    } else {
        place = placesMade_;
        if (place % memoryChunk == 0) {
            auto* chunk = new (std::nothrow) unsigned char[static_cast<size_t>(memoryChunk) * DMblockSize];
            if (!chunk)
                return ERRnoMemory;
            memory_.emplace_back(chunk);
        }
        ++placesMade_;
    }
    ++memoryUsed_;
    std::memcpy(copyAt(place), data, DMblockSize);
    spillEntry& e = spilled_[key];  // an older frame of the block keeps its offset
    e.owner = owner;
    e.memory = place;
    e.stamp = ++spillCount_;
    return 0;
}

int DMjournal::release(bool everything, bool oldestHalf, const std::vector<DMjournalWrite>* superseding)
{
    // A copy that a whole block of the commit replaces is not written at all.
    if (superseding)
        for (const DMjournalWrite& w : *superseding) {
            if (w.length != DMblockSize || w.position % DMblockSize != 0)
                continue;
            uint32_t key = spillKey(w.segment, static_cast<uint32_t>(w.position / DMblockSize));
            spillEntry* e = spilled_.find(key);
            if (!e || e->memory < 0)
                continue;
            freeMemory_.push_back(e->memory);
            --memoryUsed_;
            if (e->dataOffset >= 0)
                e->memory = -1;
            else
                spilled_.erase(key);
        }
    std::vector<uint32_t> keys;
    if (oldestHalf) {
        // The blocks spilled longest ago leave first: a block that was filled and left (a data
        // block, a leaf of an ordered index) goes, while blocks still being changed stay.
        std::vector<std::pair<uint32_t, uint32_t>> byAge;
        spilled_.forEach([&](uint32_t key, const spillEntry& e) {
            if (e.memory >= 0)
                byAge.emplace_back(e.stamp, key);
        });
        auto half = byAge.begin() + static_cast<long>(byAge.size() / 2);
        std::nth_element(byAge.begin(), half, byAge.end());
        for (auto it = byAge.begin(); it != half; ++it)
            keys.push_back(it->second);
    } else {
        spilled_.forEach([&](uint32_t key, const spillEntry& e) {
            if (e.memory >= 0)
                keys.push_back(key);
        });
    }
    // In block order, so that runs of blocks are written with one call.
    std::sort(keys.begin(), keys.end());
    std::vector<unsigned char> run;
    for (size_t i = 0; i < keys.size();) {
        int segment = static_cast<int>(keys[i] >> 24);
        uint32_t block = keys[i] & 0xFFFFFF;
        bool fresh = segment >= 1 && segment <= DMmaxSegments && block >= file_.committedSize[segment];
        if (!fresh) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < keys.size() && j - i < 256 && keys[j] == keys[j - 1] + 1)
            ++j;
        run.resize((j - i) * DMblockSize);
        for (size_t k = i; k < j; ++k) {
            const spillEntry& e = *spilled_.find(keys[k]);
            std::memcpy(run.data() + (k - i) * DMblockSize, copyAt(e.memory), DMblockSize);
        }
        auto position = static_cast<int32_t>(block * DMblockSize);
        auto length = static_cast<int32_t>(run.size());
        if (int e = DMioWrite(file_.segments[segment], run.data(), position, length, segment))
            return e;
        DMcacheTierStore(file_, segment, position, run.data(), length);
        file_.freshWritten = true;
        // The blocks are the file's now (beyond its committed end, where only the update sees them).
        for (size_t k = i; k < j; ++k) {
            freeMemory_.push_back(spilled_.find(keys[k])->memory);
            --memoryUsed_;
            spilled_.erase(keys[k]);
        }
        i = j;
    }
    if (!everything)
        return 0;
    for (uint32_t key : keys) {
        spillEntry* entry = spilled_.find(key);
        if (!entry || entry->memory < 0)
            continue;
        if (int e = start())
            return e;
        int segment = static_cast<int>(key >> 24);
        int32_t position = static_cast<int32_t>((key & 0xFFFFFF) * DMblockSize);
        int64_t offset = 0;
        const unsigned char* data = copyAt(entry->memory);
        if (int e = append('F', segment, position, data, DMblockSize, &offset))
            return e;
        spilledFrames_.push_back(frameRef{static_cast<uint8_t>(segment), position, DMblockSize, offset});
        freeMemory_.push_back(entry->memory);
        --memoryUsed_;
        entry->memory = -1;
        entry->dataOffset = offset;
    }
    return 0;
}

int DMjournal::writeFresh() { return release(false, false, nullptr); }

int DMjournal::readSpilled(int segment, uint32_t block, unsigned char* out)
{
    const spillEntry* e = spilled_.find(spillKey(segment, block));
    if (!e)
        return FILEerrNotOpen;
    if (e->memory >= 0) {
        std::memcpy(out, copyAt(e->memory), DMblockSize);
        return 0;
    }
    if (!open_ || e->dataOffset < 0)
        return FILEerrNotOpen;
    return readJournal(out, e->dataOffset, DMblockSize);
}

int DMjournal::forget(int segment, uint32_t block)
{
    // A batched commit's bytes of the block must not be written over it later, nor replayed.
    bool framed = false;
    if (hasBatch()) {
        std::lock_guard<std::mutex> hold(batchLock_);
        framed = batch_.erase(batchKey(segment, block)) > 0;
    }
    uint32_t key = spillKey(segment, block);
    if (const spillEntry* e = spilled_.find(key)) {
        framed = framed || e->dataOffset >= 0;
        if (e->memory >= 0) {
            freeMemory_.push_back(e->memory);
            --memoryUsed_;
        }
        spilled_.erase(key);
    }
    if (!framed)
        return 0;
    int32_t from = static_cast<int32_t>(block) * DMblockSize;
    std::erase_if(spilledFrames_, [&](const frameRef& r) {
        return r.segment == segment && r.position >= from && r.position < from + DMblockSize;
    });
    return append('X', segment, from, nullptr, 0, nullptr);
}

int DMjournal::commit(const std::vector<DMjournalWrite>& writes, bool durable)
{
    if (file_.recoveryPending)
        return DMerrNotOpen;
    int e = start();
    if (!e)
        e = release(true, false, &writes);
    for (size_t i = 0; !e && i < writes.size(); ++i)
        e = append('F', writes[i].segment, writes[i].position, writes[i].data, writes[i].length, nullptr);
    if (!e) {
        unsigned char chain[8];
        put64(chain_, chain);
        e = append('C', 0, static_cast<int32_t>(frames_), chain, 8, nullptr);
    }
    if (!e)
        e = flushPending(true);
    if (!e && durable)
        e = DMioSync(jf_, 0);
    if (e) {
        // The batch's commits are in the journal before this one: they reach the file first.
        if (hasBatch()) {
            std::lock_guard<std::mutex> hold(batchLock_);
            if (writeBatch() != 0) {
                file_.recoveryPending = true;  // the journal finishes them; the batch is read till then
                pending_.clear();
                kept_.clear();
                return e;
            }
        }
        reset(false);
        return e;
    }
    unsynced_ = !durable;
    // The commit is on the disk: from here on it reaches the file, now or at the next recovery.
    // Left to the system, it waits in the journal with the commits before it.
    if (!durable && !remote() && spilledFrames_.empty() && spilled_.empty() && end_ < batchJournalBytes) {
        // A batch's first commit moves the change counter in place: a process that finds it moved
        // when it takes the update lock (this one having died) finishes the batch from the journal.
        if (file_.shared && !hasBatch())
            for (const DMjournalWrite& w : writes)
                if (w.segment == 1 && w.position == counterAt && w.length == 4)
                    if ((e = DMioWrite(file_.segments[1], w.data, counterAt, 4, 1)) != 0) {
                        reset(false);
                        return e;
                    }
        addToBatch(writes);
        kept_.clear();
        return 0;
    }
    if (hasBatch()) {
        std::lock_guard<std::mutex> hold(batchLock_);
        if ((e = writeBatch()) != 0) {
            file_.recoveryPending = true;
            clearSpilled();
            kept_.clear();
            if (file_.shared) {
                closeFile();
                open_ = false;
            }
            return e;
        }
    }
    std::vector<frameRef> frames = spilledFrames_;
    int64_t offset = -1;
    for (size_t i = 0; i < writes.size(); ++i)
        frames.push_back(frameRef{static_cast<uint8_t>(writes[i].segment), writes[i].position, writes[i].length,
                                  offset - static_cast<int64_t>(i)});
    if ((e = applyFrames(frames, &writes, durable)) != 0) {
        file_.recoveryPending = true;
        file_.generation++;
        // Part of it may be in place: until the commit is finished, what is read of the file is
        // what it committed, laid over from the journal as for a reader that cannot write. (Not for
        // a shared file: another process may finish it and change it again, which the overlay
        // would hide.)
        std::vector<frameRef> committed;
        if (!file_.shared)
            scanCommitted(committed);
        if (!committed.empty())
            takeOverlay(committed);
        clearSpilled();
        kept_.clear();  // the next recovery reads the journal file itself
        if (file_.shared) {
            // Whoever takes the update lock next finishes it from the file on the disk.
            closeFile();
            open_ = false;
        }
        return e;
    }
    reset(true);
    return 0;
}

namespace {

bool wholeBlock(int32_t position, int32_t length) { return length == DMblockSize && position % DMblockSize == 0; }

}  // namespace

// The frames in block order, those of one block in the order of the journal; of a block's frames,
// those before its last whole-block frame are covered by it and left out.
std::vector<size_t> DMjournal::inBlockOrder(const std::vector<frameRef>& frames)
{
    auto blockKey = [](const frameRef& r) { return uint64_t{r.segment} << 32 | uint32_t(r.position / DMblockSize); };
    std::vector<size_t> sorted(frames.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = i;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](size_t a, size_t b) { return blockKey(frames[a]) < blockKey(frames[b]); });
    std::vector<size_t> order;
    order.reserve(frames.size());
    for (size_t g = 0; g < sorted.size();) {
        const uint64_t key = blockKey(frames[sorted[g]]);
        size_t from = g, end = g;
        for (; end < sorted.size() && blockKey(frames[sorted[end]]) == key; ++end)
            if (wholeBlock(frames[sorted[end]].position, frames[sorted[end]].length))
                from = end;
        order.insert(order.end(), sorted.begin() + static_cast<long>(from), sorted.begin() + static_cast<long>(end));
        g = end;
    }
    return order;
}

// The end of the run of frames from order[i] that one call writes: whole blocks that follow each
// other in a segment, and, with bridging, across a few blocks between them that the commit leaves
// as they are, written again with their own bytes (the file's, as the cache's second tier holds
// them). A gap is bridged only while it is shorter than a 4 KB page, so that the call makes no page
// of the file dirty that its frames did not: the many small writes of blocks spread between the
// blocks of indexes then go in a few calls.
size_t DMjournal::runEnd(const std::vector<frameRef>& frames, const std::vector<size_t>& order, size_t i,
                         bool bridging) const
{
    const frameRef& first = frames[order[i]];
    size_t j = i + 1;
    if (!wholeBlock(first.position, first.length))
        return j;
    for (; j < order.size(); ++j) {
        const frameRef& next = frames[order[j]];
        if (!wholeBlock(next.position, next.length) || next.segment != first.segment ||
            (next.position - first.position) / DMblockSize >= runBlocks)
            break;
        const int32_t end = frames[order[j - 1]].position + DMblockSize;
        if (next.position == end)
            continue;
        if (!bridging || next.position - end > bridgeBytes)
            break;
        bool known = true;
        for (int32_t at = end; known && at < next.position; at += DMblockSize)
            known = DMcacheTierCopy(file_, first.segment, static_cast<uint32_t>(at / DMblockSize)) != nullptr;
        if (!known)
            break;
    }
    return j;
}

// Writes the frames in place and syncs the segments written. Frames with a negative data offset
// -1 - i come from writes[i], the others from the journal file. A frame that a later whole-block
// frame of the same block covers is left out; the frames of one block keep their order; runs of
// whole blocks that follow each other in a segment are written with one call, gathered from
// frames that mostly follow each other in the journal too.
int DMjournal::applyFrames(const std::vector<frameRef>& frames, const std::vector<DMjournalWrite>* writes,
                           bool durable)
{
    const std::vector<size_t> order = inBlockOrder(frames);
    // The journal's frames are read with one call when they are not too many (the usual case),
    // else run by run.
    int64_t low = INT64_MAX, high = 0;
    for (size_t i : order)
        if (frames[i].dataOffset >= 0) {
            low = std::min(low, frames[i].dataOffset);
            high = std::max(high, frames[i].dataOffset + frames[i].length);
        }
    // (Read over whole: no zeros are written into it first.) The frames a commit has just written
    // are still in memory, as they usually all are: they are taken from there.
    std::unique_ptr<unsigned char[]> read;
    const unsigned char* image = nullptr;
    if (high > low && !kept_.empty() && low >= keptAt_ && high <= keptAt_ + static_cast<int64_t>(kept_.size())) {
        image = kept_.data() + (low - keptAt_);
    } else if (high > low && high - low <= (64 << 20)) {
        read.reset(new (std::nothrow) unsigned char[static_cast<size_t>(high - low)]);
        if (read)
            if (int e = readJournal(read.get(), low, static_cast<int32_t>(high - low)))
                return e;
        image = read.get();
    }
    // Only a commit of this process bridges gaps: its file is the one the second tier read, and
    // nobody else writes it.
    const bool bridging = writes && !file_.shared && !remote();
    std::vector<unsigned char> buffer;
    for (size_t i = 0; i < order.size();) {
        const frameRef& first = frames[order[i]];
        if (first.segment < 1 || first.segment > DMmaxSegments || !file_.segments[first.segment].isOpen())
            return DMerrSegmentMissing;
        const size_t j = runEnd(frames, order, i, bridging);
        const frameRef& last = frames[order[j - 1]];
        const int32_t total = last.position + last.length - first.position;
        if (buffer.size() < static_cast<size_t>(total))
            buffer.resize(static_cast<size_t>(total));  // grown only: every byte is written below
        if (int e = gatherRun(frames, order, i, j, writes, image, low, buffer.data()))
            return e;
        if (int e = DMioWrite(file_.segments[first.segment], buffer.data(), first.position, total, first.segment))
            return e;
        DMcacheTierStore(file_, first.segment, first.position, buffer.data(), total);
        i = j;
    }
    // A durable commit makes what commits before it left to the system durable too: every
    // segment with writes not yet synced is synced (those without cost nothing).
    if (!durable)
        return 0;
    for (int s = 1; s <= DMmaxSegments; ++s)
        if (file_.segments[s].isOpen())
            if (int e = DMioSync(file_.segments[s], s))
                return e;
    return 0;
}

// The bytes of the run order[i] to order[j - 1] laid out from the first frame's position: each
// frame from writes, the journal's image or the journal file, each gap between frames from the
// second tier (runEnd found it there, and nothing has been written since).
int DMjournal::gatherRun(const std::vector<frameRef>& frames, const std::vector<size_t>& order, size_t i, size_t j,
                         const std::vector<DMjournalWrite>* writes, const unsigned char* image, int64_t low,
                         unsigned char* buffer)
{
    const frameRef& first = frames[order[i]];
    for (size_t k = i + 1; k < j; ++k)
        for (int32_t at = frames[order[k - 1]].position + DMblockSize; at < frames[order[k]].position;
             at += DMblockSize) {
            const unsigned char* copy = DMcacheTierCopy(file_, first.segment, static_cast<uint32_t>(at / DMblockSize));
            if (!copy)
                return DMerrDamaged;  // cannot happen: the gap was checked
            std::memcpy(buffer + (at - first.position), copy, DMblockSize);
        }
    for (size_t k = i; k < j;) {
        const frameRef& r = frames[order[k]];
        unsigned char* to = buffer + (r.position - first.position);
        if (r.dataOffset < 0) {
            std::memcpy(to, (*writes)[static_cast<size_t>(-1 - r.dataOffset)].data, static_cast<size_t>(r.length));
            ++k;
            continue;
        }
        if (image) {
            std::memcpy(to, image + (r.dataOffset - low), static_cast<size_t>(r.length));
            ++k;
            continue;
        }
        // Frames lying one after the other in the journal are read with one call.
        size_t m = k + 1;
        while (m < j && frames[order[m]].dataOffset ==
                            frames[order[m - 1]].dataOffset + frames[order[m - 1]].length + frameHeadSize)
            ++m;
        int64_t from = r.dataOffset;
        const frameRef& lastRead = frames[order[m - 1]];
        int32_t span = static_cast<int32_t>(lastRead.dataOffset + lastRead.length - from);
        std::vector<unsigned char> raw(static_cast<size_t>(span));
        if (int e = readJournal(raw.data(), from, span))
            return e;
        for (size_t q = k; q < m; ++q) {
            const frameRef& f = frames[order[q]];
            std::memcpy(buffer + (f.position - first.position), raw.data() + (f.dataOffset - from),
                        static_cast<size_t>(f.length));
        }
        k = m;
    }
    return 0;
}

void DMjournal::discard()
{
    if (file_.recoveryPending) {
        clearSpilled();
        return;
    }
    // The batch's commits stay: they are written in place before the journal is emptied.
    if (hasBatch()) {
        std::lock_guard<std::mutex> hold(batchLock_);
        if (writeBatch() != 0) {
            file_.recoveryPending = true;
            clearSpilled();
            return;
        }
    }
    reset(false);
}

void DMjournal::reset(bool applied)
{
    dropBatch();
    clearSpilled();
    pending_.clear();
    kept_.clear();
    broken_ = 0;
    chain_ = 0;
    frames_ = 0;
    end_ = 0;
    if (!open_)
        return;
    if (fileSize_ == 0)
        return;
    // After a commit that reached the file, its header zeroed is enough: the file keeps its blocks,
    // so the next commit's journal is written over them and synced without growing the file (a
    // truncation, and the file growing again, cost the sync a change of its blocks each time).
    // A commit replayed after a crash before this reached the disk writes what is there already.
    if (applied && fileSize_ <= keptJournalBytes) {
        const unsigned char zeros[fileHeadSize] = {};
        if (DMioWrite(jf_, zeros, 0, fileHeadSize, 0) == 0)
            return;
    }
    if (truncateFile() == 0)
        fileSize_ = 0;
}

void DMjournal::close()
{
    applyBatch();  // a failure leaves the journal to the next recovery
    if (file_.recoveryPending) {
        if (open_)
            closeFile();
        open_ = false;
        return;
    }
    bool wasOpen = open_ && !remote();
    if (open_)
        closeFile();
    open_ = false;
    clearSpilled();
    pending_.clear();
    kept_.clear();
    broken_ = 0;
    end_ = 0;
    str255 name;
    if (!wasOpen || !journalName(name))
        return;
    if (!file_.shared) {
        FILEdelete(name, FILEfolder());
        return;
    }
    // Another process may hold a shared file's journal open: it is deleted only under the update
    // lock, and the change counter moved, so that the others open it by its name again. While
    // someone holds the lock the journal stays (emptied) for them.
    DMdropKeptLock(file_);
    if (file_.readOnly || file_.updateOwner || !file_.segments[1].isOpen() || !file_.segments[1].lock(0, 1))
        return;
    unsigned char b[4];
    if (DMioRead(file_.segments[1], b, 502, 4, 1) == 0) {
        FILEdelete(name, FILEfolder());
        uint32_t counter = (uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]) + 1;
        put32(counter, b);
        DMioWrite(file_.segments[1], b, 502, 4, 1);
    }
    file_.segments[1].unlock(0, 1);
}

// The frames of the journal's commit, when its commit frame and every frame before it are whole
// and of the journal's salt; none otherwise.
void DMjournal::scanCommitted(std::vector<frameRef>& committed)
{
    committed.clear();
    // The frames of the last whole commit: the first `count` of pending, unless a later frame
    // made pending forget some (then the copy taken before it).
    std::vector<frameRef> pending;
    size_t committedCount = 0;
    bool copied = false;
    auto finish = [&]() {
        if (copied)
            return;
        pending.resize(committedCount);
        committed = std::move(pending);
    };
    unsigned char head[fileHeadSize];
    int32_t count = 0;
    if (jf_.readAvailable(head, 0, fileHeadSize, count) != 0 || count != fileHeadSize ||
        std::memcmp(head, magic, 4) != 0)
        return;
    uint64_t salt = get64(head + 8);
    // A journal that an older build left reads as it was written (version 1, or no version).
    const uint32_t version = get32(head + 4) == journalVersion ? journalVersion : 1;
    uint64_t chain = 0;
    uint32_t frames = 0;
    int64_t at = fileHeadSize;
    unsigned char frame[frameHeadSize + DMblockSize];
    while (at + frameHeadSize + DMblockSize <= INT32_MAX) {
        if (jf_.readAvailable(frame, static_cast<int32_t>(at), frameHeadSize, count) || count < frameHeadSize)
            return finish();
        int32_t length = frame[2] << 8 | frame[3];
        char kind = static_cast<char>(frame[0]);
        if (get64(frame + 8) != salt || length > DMblockSize || (kind == 'C' && length != 8))
            return finish();
        int32_t dataAt = static_cast<int32_t>(at) + frameHeadSize;
        if (length > 0 && (jf_.readAvailable(frame + frameHeadSize, dataAt, length, count) || count < length))
            return finish();
        uint64_t check = frameCheck(version, frame, frame + frameHeadSize, length);
        if (check != get64(frame + 16))
            return finish();
        int segment = frame[1];
        int32_t position = static_cast<int32_t>(get32(frame + 4));
        if (kind == 'C') {
            // A batch of commits follows one commit frame with the next commit's frames.
            if (get64(frame + frameHeadSize) != chain || get32(frame + 4) != frames)
                return finish();
            committedCount = pending.size();
            copied = false;
        } else if (kind == 'F' && segment >= 1 && segment <= DMmaxSegments && position >= 0) {
            pending.push_back(frameRef{static_cast<uint8_t>(segment), position, length, dataAt});
        } else if (kind == 'X') {
            if (!copied && committedCount > 0) {
                committed.assign(pending.begin(), pending.begin() + static_cast<long>(committedCount));
                copied = true;
            }
            int32_t from = position - position % DMblockSize;
            std::erase_if(pending, [&](const frameRef& r) {
                return r.segment == segment && r.position >= from && r.position < from + DMblockSize;
            });
        } else {
            return finish();
        }
        chain = chainWith(chain, check);
        ++frames;
        at += frameHeadSize + length;
    }
    finish();
}

bool DMjournal::remote() const { return file_.segments[1].remoteConnection() != nullptr; }

int DMjournal::recover()
{
    str255 name;
    if (remote() || !journalName(name))
        return 0;
    const bool present = exists();
    if (!present)
        dropOverlay();  // finished by someone who could write
    kept_.clear();  // what is finished is read from the journal file
    if (open_ && file_.shared) {
        // Another process may have finished and replaced it meanwhile: read it by its name.
        closeFile();
        open_ = false;
    }
    if (!open_) {
        if (!present) {
            file_.recoveryPending = false;
            return 0;
        }
        if (int e = jf_.openResolvingLink(name, FILEfolder(), file_.readOnly, false))
            return e;
        open_ = true;
        fileSize_ = jf_.size();
    }
    std::vector<frameRef> committed;
    scanCommitted(committed);
    if (file_.readOnly) {
        int e = committed.empty() ? 0 : takeOverlay(committed);
        if (committed.empty())
            dropOverlay();
        file_.recoveryPending = false;
        closeFile();
        open_ = false;
        return e;
    }
    if (!committed.empty()) {
        for (const frameRef& r : committed)
            if (!file_.segments[r.segment].isOpen() && !file_.openSegmentFile(r.segment))
                return DMerrSegmentMissing;
        if (int e = applyFrames(committed, nullptr, true)) {
            file_.recoveryPending = true;
            return e;
        }
        file_.generation++;
    }
    dropOverlay();  // the file holds the commit now
    dropBatch();    // and the batch that was in it
    file_.recoveryPending = false;
    // Nothing of it is needed any more.
    clearSpilled();
    pending_.clear();
    broken_ = 0;
    end_ = 0;
    if (file_.shared) {
        // Others may hold the journal open: it stays, emptied, for the next commit; only a
        // close deletes it, telling the others through the change counter.
        if (fileSize_ > 0) {
            const unsigned char zeros[fileHeadSize] = {};
            if (int e = DMioWrite(jf_, zeros, 0, fileHeadSize, 0)) {
                closeFile();
                open_ = false;
                return e;
            }
            if (int e = DMioSync(jf_, 0)) {
                closeFile();
                open_ = false;
                return e;
            }
        }
        return 0;
    }
    closeFile();
    open_ = false;
    FILEdelete(name, FILEfolder());
    return 0;
}

int DMjournal::sync()
{
    if (!open_ || remote() || !unsynced_)
        return 0;
    if (int e = DMioSync(jf_, 0))
        return e;
    unsynced_ = false;
    return 0;
}

// ---- the overlay of a read-only file ----

int DMjournal::takeOverlay(const std::vector<frameRef>& committed)
{
    std::vector<overlayFrame> frames;
    frames.reserve(committed.size());
    for (const frameRef& r : committed) {
        overlayFrame o{r.segment, r.position, std::vector<unsigned char>(static_cast<size_t>(r.length))};
        if (r.length > 0)
            if (int e = readJournal(o.bytes.data(), r.dataOffset, r.length))
                return e;
        frames.push_back(std::move(o));
    }
    dropOverlay();
    overlay_ = std::move(frames);
    for (uint32_t i = 0; i < overlay_.size(); ++i) {
        const overlayFrame& o = overlay_[i];
        if (o.bytes.empty())
            continue;
        const int64_t last = static_cast<int64_t>(o.position) + static_cast<int64_t>(o.bytes.size()) - 1;
        for (int64_t b = o.position / DMblockSize; b <= last / DMblockSize; ++b)
            overlayBlocks_[uint64_t{o.segment} << 32 | static_cast<uint32_t>(b)].push_back(i);
    }
    file_.generation++;
    return 0;
}

void DMjournal::dropOverlay()
{
    if (overlay_.empty())
        return;
    overlay_.clear();
    overlayBlocks_.clear();
    file_.generation++;
}

void DMjournal::overlay(int segment, int64_t position, unsigned char* data, int32_t length) const
{
    if (length <= 0)
        return;
    if (batched_.load(std::memory_order_acquire) && !batch_.empty()) {
        const int64_t end = position + length;
        for (int64_t b = position / DMblockSize; b * DMblockSize < end; ++b) {
            auto it = batch_.find(batchKey(segment, static_cast<uint32_t>(b)));
            if (it == batch_.end())
                continue;
            const int64_t from = std::max<int64_t>(position, b * DMblockSize);
            const int64_t to = std::min<int64_t>(end, (b + 1) * DMblockSize);
            for (int64_t at = from; at < to; ++at) {
                const auto k = static_cast<size_t>(at - b * DMblockSize);
                if (it->second.written[k])
                    data[at - position] = it->second.data[k];
            }
        }
    }
    if (overlay_.empty())
        return;
    const int64_t end = position + length;
    for (int64_t b = position / DMblockSize; b * DMblockSize < end; ++b) {
        auto it = overlayBlocks_.find(uint64_t(static_cast<uint32_t>(segment)) << 32 | static_cast<uint32_t>(b));
        if (it == overlayBlocks_.end())
            continue;
        for (uint32_t i : it->second) {
            const overlayFrame& o = overlay_[i];
            const int64_t from = std::max<int64_t>(position, o.position);
            const int64_t to = std::min<int64_t>(end, o.position + static_cast<int64_t>(o.bytes.size()));
            // A frame that spans blocks is listed under each: only its part in this block.
            const int64_t blockFrom = std::max<int64_t>(from, b * DMblockSize);
            const int64_t blockTo = std::min<int64_t>(to, (b + 1) * DMblockSize);
            if (blockTo > blockFrom)
                std::memcpy(data + (blockFrom - position), o.bytes.data() + (blockFrom - o.position),
                            static_cast<size_t>(blockTo - blockFrom));
        }
    }
}

// ---- the batch of commits not flushed ----

void DMjournal::addToBatch(const std::vector<DMjournalWrite>& writes)
{
    std::vector<uint64_t> touched;
    {
        std::lock_guard<std::mutex> hold(batchLock_);
        for (const DMjournalWrite& w : writes) {
            for (int32_t at = w.position; at < w.position + w.length;) {
                const auto block = static_cast<uint32_t>(at / DMblockSize);
                const int32_t inBlock = at % DMblockSize;
                const int32_t n = std::min(DMblockSize - inBlock, w.position + w.length - at);
                const uint64_t key = batchKey(w.segment, block);
                batchBlock& b = batch_[key];
                std::memcpy(b.data + inBlock, w.data + (at - w.position), static_cast<size_t>(n));
                if (n == DMblockSize)
                    b.written.set();
                else
                    b.written |= (~std::bitset<DMblockSize>() >> (DMblockSize - n)) << static_cast<size_t>(inBlock);
                touched.push_back(key);
                at += n;
            }
        }
        batched_.store(true, std::memory_order_release);
    }
    // The second tier keeps the file's bytes as committed: a block the batch holds whole is its
    // copy, one it holds in part is read again (from the file, under the batch).
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (uint64_t key : touched) {
        const int segment = static_cast<int>(key >> 32);
        const auto block = static_cast<uint32_t>(key);
        const batchBlock& b = batch_.find(key)->second;
        const auto position = static_cast<int32_t>(block) * DMblockSize;
        if (b.written.all())
            DMcacheTierStore(file_, segment, position, b.data, DMblockSize);
        else
            DMcacheTierForget(&file_.segments[segment], position, DMblockSize);
    }
}

int DMjournal::writeBatch()
{
    std::vector<uint64_t> keys;
    keys.reserve(batch_.size());
    for (const auto& [key, b] : batch_)
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    std::vector<unsigned char> run;
    for (size_t i = 0; i < keys.size();) {
        const int segment = static_cast<int>(keys[i] >> 32);
        const auto block = static_cast<uint32_t>(keys[i]);
        if (segment < 1 || segment > DMmaxSegments || !file_.segments[segment].isOpen())
            return DMerrSegmentMissing;
        qfile& target = file_.segments[segment];
        const batchBlock& first = batch_.find(keys[i])->second;
        if (!first.written.all()) {
            // The ranges the commits wrote, each as it stands.
            for (int32_t k = 0; k < DMblockSize;) {
                if (!first.written[static_cast<size_t>(k)]) {
                    ++k;
                    continue;
                }
                int32_t m = k;
                while (m < DMblockSize && first.written[static_cast<size_t>(m)])
                    ++m;
                if (int e = DMioWriteBehind(target, first.data + k, static_cast<int32_t>(block) * DMblockSize + k,
                                            m - k, segment))
                    return e;
                k = m;
            }
            ++i;
            continue;
        }
        // Whole blocks that follow each other: one write.
        size_t j = i + 1;
        while (j < keys.size() && j - i < static_cast<size_t>(runBlocks) && keys[j] == keys[j - 1] + 1 &&
               batch_.find(keys[j])->second.written.all())
            ++j;
        run.resize((j - i) * DMblockSize);
        for (size_t k = i; k < j; ++k)
            std::memcpy(run.data() + (k - i) * DMblockSize, batch_.find(keys[k])->second.data, DMblockSize);
        if (int e = DMioWriteBehind(target, run.data(), static_cast<int32_t>(block) * DMblockSize,
                                    static_cast<int32_t>(run.size()), segment))
            return e;
        i = j;
    }
    return 0;
}

void DMjournal::dropBatch()
{
    if (!hasBatch())
        return;
    std::lock_guard<std::mutex> hold(batchLock_);
    batch_.clear();
    batched_.store(false, std::memory_order_release);
}

int DMjournal::applyBatch()
{
    if (!hasBatch())
        return 0;
    std::lock_guard<std::mutex> hold(batchLock_);
    if (!batched_.load(std::memory_order_acquire))
        return 0;
    if (int e = writeBatch()) {
        file_.recoveryPending = true;  // the journal finishes it; till then the batch is read
        return e;
    }
    // The counter moves once more, after the blocks: the others read again what they read while
    // only the counter of the batch's first commit was in place.
    if (file_.shared) {
        unsigned char counter[4];
        put32(file_.lastCounter + 1, counter);
        if (int e = DMioWriteBehind(file_.segments[1], counter, counterAt, 4, 1)) {
            file_.recoveryPending = true;
            return e;
        }
        file_.lastCounter++;
        file_.journalCounter = file_.lastCounter;
    }
    batch_.clear();
    batched_.store(false, std::memory_order_release);
    // A transaction under way keeps its spilled blocks in the journal after the batch: it stays as
    // it is (replaying the batch again does no harm) until that transaction's end.
    if (!spilled_.empty() || !spilledFrames_.empty())
        return 0;
    // The journal is emptied as after a commit (its unsynced header goes with the next sync).
    pending_.clear();
    kept_.clear();
    chain_ = 0;
    frames_ = 0;
    end_ = 0;
    if (open_ && fileSize_ > 0) {
        const unsigned char zeros[fileHeadSize] = {};
        if (fileSize_ > keptJournalBytes || DMioWrite(jf_, zeros, 0, fileHeadSize, 0) != 0)
            if (truncateFile() == 0)
                fileSize_ = 0;
    }
    return 0;
}
