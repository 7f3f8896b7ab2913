// The server thread pool: see pool.h.
#include "server/pool.h"

#include "server/server.h"

bool POOLisRunning() { return false; }

void POOLqueueRequest(srvrequest& request) { (void)request; }
