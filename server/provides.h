// The members of the lower folders' services that the web client server fills.
#pragma once

struct EXECcalls;

void SRVprovideServices();
// What the method commands ask of the thread pool (part of SRVprovideServices; tests that set
// the method layer's table themselves call it too).
void SRVfillPoolCalls(EXECcalls& calls);
