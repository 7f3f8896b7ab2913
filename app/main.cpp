// zarvo: the program's entry. Until the application shell takes over start-up,
// it says what it is and ends.
#include <cstdio>

int main()
{
    std::printf("zarvo %s\n", ZARVO_VERSION);
    return 0;
}
