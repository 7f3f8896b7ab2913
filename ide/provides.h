// The members of the lower folders' services that the design environment's layer fills, and the
// command table's handlers of its commands.
#pragma once

void IDEprovideServices();
