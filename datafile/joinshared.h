// What the multi-file query's planning, walking and collecting share (joinplan.cpp, joinquery.cpp and
// joincollect.cpp).
#pragma once

#include <cstdint>
#include <cstring>

#include "core/ticks.h"
#include "datafile/joinquery.h"
#include "datafile/services.h"
#include "rows/services.h"

namespace joinshared {

inline bool broke(bool userBreak) { return userBreak && TIMEdelay(true, 20, false); }

inline void advanceProgress(unsigned steps)
{
    if (const auto& progress = DMserviceTable().progress)
        progress(steps, 0);
}

// Whether a working message shows the progress: without one there is nothing to advance, and
// nothing runs that could move what the gathering stands on (unknown: taken as shown).
inline bool progressShown()
{
    const auto& shown = LSTsortServicesGet().workingShown;
    return !shown || shown();
}

inline dmjoinstep* fileStepOfKind(dmjoincursor& q, int32_t kind)
{
    for (auto& s : q.steps)
        if (s->isFileStep && s->reference().getKind() == kind)
            return s.get();
    return nullptr;
}

// A record reference as a collected row keeps it (host order: it never leaves the process).
inline void putRef(unsigned char* at, uint32_t v) { std::memcpy(at, &v, 4); }
inline uint32_t getRef(const unsigned char* at)
{
    uint32_t v = 0;
    std::memcpy(&v, at, 4);
    return v;
}

}  // namespace joinshared
