// The data file engine's reads, writes and flushes of segment and journal files.
//
// Every byte the engine moves to or from a file goes through these calls, so that a test can
// make any one of them fail, or end the process at an exact point, through the fault hook. The
// hook sees each operation before it is done; an answer other than 0 is taken as that
// operation's error and nothing is done.
#pragma once

#include <cstdint>
#include <functional>

class qfile;

enum class DMioOp : uint8_t {
    read,
    write,
    sync,
    lockTest,  // the check that a shared file supports byte-range locks
};

// segment is 1 to 15 for a segment file, 0 for the file's journal.
struct DMioEvent {
    DMioOp op;
    int segment;
    int32_t position;
    int32_t length;
};

// The hook's answer that leaves the operation out and reports success (tests that need no
// durability leave the syncs out).
inline constexpr int DMioSkip = -1;

using DMioHook = std::function<int(const DMioEvent&)>;
// Tests: an empty hook removes it.
void DMsetIoHook(DMioHook hook);

int DMioRead(qfile& file, void* buffer, int32_t position, int32_t length, int segment);
int DMioWrite(qfile& file, const void* buffer, int32_t position, int32_t length, int segment);
// A write of bytes that the cache's second tier already holds as the file's (a batch of commits
// written in place): the tier is left alone, so that any thread may make it.
int DMioWriteBehind(qfile& file, const void* buffer, int32_t position, int32_t length, int segment);
// A write of the journal (segment 0) through its mapping: to is where position lies in it. The
// hook sees it as a write of the file.
int DMioWriteMapped(unsigned char* to, const void* buffer, int32_t position, int32_t length);
// Flushes the file's data (and its size) to the disk; 0, the hook's error or the file's. A segment file not written since
// its last sync is not synced again.
int DMioSync(qfile& file, int segment);
// The file closes: what was known of its syncs is forgotten.
void DMioForget(const qfile* file);
// The hook's error for a lock test of a shared file, or 0.
int DMioLockTestFault(int segment);
