// The update lock of a shared data file kept between this process's transactions.
//
// A transaction that ends gives the update lock back to the file (DMreleaseUpdateLock), but the
// byte stays locked on the system while no other process asks for it: the next transaction of
// this process takes it over without a system call, and since nobody else could commit in
// between, without reading the change counter or looking at the journal either. The other
// processes meet the same lock on byte 0 as before and wait for it as before; a process that
// finds it locked marks that it waits (a shared lock on DMwaitByte through its own read-only
// descriptor), and a keeper thread of the holding process, looking every few milliseconds,
// then unlocks a lock that is only kept, and keeps none of that file's for a while after. A kept
// lock is also unlocked when this process has not used it for a few milliseconds, after it was
// held for a tenth of a second without a break (so that a process that does not mark its waits
// still gets its turn), and before the process forks (a child shares its parent's locks). While
// the lock is kept the file's object belongs to nobody: the keeper claims it (idle to looked at)
// before it looks and unlocks, and a taker claims it back (idle to not kept) without the keeper's
// mutex; a file stays on the keeper's list from its first kept lock until it closes, so that a
// transaction's end keeps the lock again with a store.
#pragma once

#include <cstdint>

class dmdatafile;

// The states of dmdatafile::lockKept: not kept (a transaction holds the lock, or nobody does),
// kept and idle, kept and looked at by the keeper (a taker waits the moment out).
inline constexpr uint8_t DMkeptNot = 0, DMkeptIdle = 1, DMkeptLooked = 2;

// The byte a waiting process locks shared (past every record lock and beside the presence mark).
inline constexpr uint32_t DMwaitByte = 0xFFFFFFF1u;

// Called where the update lock would be unlocked: true when it stays locked and kept instead.
bool DMkeepUpdateLock(dmdatafile& f);
// Called where the update lock would be locked: true when this process still had it kept (it is
// then the taker's, held without a break since this process last gave it back).
bool DMresumeKeptLock(dmdatafile& f);
// Unlocks a kept lock now (the file closes, changes its mode or must meet others at once).
void DMdropKeptLock(dmdatafile& f);
// Whether the file's update lock is kept for this process right now.
bool DMlockIsKept(const dmdatafile& f);
// The waiting mark of a process that found the update lock taken: on before it waits (false when
// it could not be made yet), off after.
bool DMmarkWaiting(dmdatafile& f, bool on);
// For tests: whether locks are kept at all (on from the start); off drops every kept lock.
void DMsetKeepLocks(bool on);
