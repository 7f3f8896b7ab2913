// The servers' start and stop as the program sees them: the server a test starts and the address
// web clients reach, the remote task timers, and the shut-down of the pool, servers and logs.
#pragma once

#include <string>

// The server a remote form test starts: any free port of the loopback address with that many
// slots, the trace on when the program folder holds the file SERVER_TRACE. 0 or an error.
int SRVstartTestServer(int slots);
// The address web clients reach the server at ("a.b.c.d:port"): the test server's, else the
// configured port's; empty without either.
std::string SRVclientAddress();
// The frame's 30-second time-out timer runs while a remote task is connected.
void SRVremoteTaskTimers(bool start);
// At shut-down: the pool with its workers, then the servers; the trace log takes no more rows
// (its window and error file are going away).
void SRVstopAll();
