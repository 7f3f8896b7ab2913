// The server thread pool: worker threads that run queued requests on their own execution contexts.
#pragma once

struct srvrequest;

bool POOLisRunning();
// Hands a request to the pool's queue (the pool runs).
void POOLqueueRequest(srvrequest& request);
