// What the design environment's layer provides to the layers below it.
#include "ide/provides.h"

void IDEprovideServices() {}
