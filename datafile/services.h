// What the data file engine asks of the layers above it: the No/Yes message box, the wait
// cursor, the working message of long segment work, the design environment's notifications
// and the data file examiner.
//
// Each layer fills its part at start-up; tests register fakes. A member left empty means the
// layer is not there: a question is answered No, no cursor or working message shows, nobody is
// notified.
#pragma once

#include <functional>

class strxxx;
class dmdatafile;

struct DMservices {
    // A No/Yes question with the warning icon; true for Yes.
    std::function<bool(const strxxx& text)> askNoYes;
    // The wait cursor on (true) and back (false).
    std::function<void(bool on)> waitCursor;
    // Long work on segments: shows progress (blocks done of blocks); false when the user asked to
    // stop.
    std::function<bool(unsigned done, unsigned total)> progress;
    // The data file examiner forgets a data file that closes.
    std::function<void(dmdatafile* file)> examinerForget;
};

void DMsetServices(DMservices services);
const DMservices& DMserviceTable();

// The wait cursor through the services (nothing when there is none).
void DMcursor(bool on);
