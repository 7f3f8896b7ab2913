// The remote data file client as the file object sees it.
//
// A file object whose name begins with "xkb://" holds a segment of a remote data file through a
// connection of the remote data file client, which lives in the data file layer. That layer
// registers its client at start-up (FILEremoteClient, services.h). Until one is registered every
// remote open answers FILEerrNotConnected and nothing else of the remote path runs.
#pragma once

#include <cstdint>
#include <string>

#include "core/errnums.h"  // FILEerrNotConnected

class strxxx;
class FILEremoteConnection;  // owned by the client
struct FILEremoteClient;

// The client in use (FILEservices, services.h); null means remote files cannot be reached.
const FILEremoteClient* FILEremoteClientInUse();

// Whether a name, lower-cased, begins with "xkb://".
bool FILEisRemoteName(const strxxx& name);
