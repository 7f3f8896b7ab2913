// zarvo: the program's entry. Until the application shell takes over start-up,
// it registers the layers, says what it is and ends.
#include <cstdio>

#include "app/startup.h"

int main()
{
    APPregisterLayers();
    std::printf("zarvo %s\n", ZARVO_VERSION);
    return 0;
}
