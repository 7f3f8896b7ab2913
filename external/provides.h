// external/provides: fills what the external layer provides to the layers below it.
#pragma once

void EXTprovideServices();
