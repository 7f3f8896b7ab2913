// The segments dialog's model. See segmentsmodel.h.
#include "ide/datatools/segmentsmodel.h"

#include <string>

#include "core/errors.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/threadctx.h"
#include "ide/idenums.h"

namespace {

// Keeps one entry per segment with its current and its requested size, in step with a data file.
// Construction, adding and removing rebuild the list from the engine; a request only records a
// wish, and growing is the step that carries the wishes out. Segment numbers count from 1, so
// segment s sits at index s - 1.
str255 internal(const std::string& s) { return str255(s.c_str(), STRtagInternal); }

str255 withValues(int text, const std::string& first, const std::string& second)
{
    str255 out;
    RESloadStringConv(text, out, STRtagInternal);
    out.markersToNul();
    out.insertstrNul(internal(first));
    out.insertstrNul(internal(second));
    return out;
}

}  // namespace

DXMsegments::DXMsegments(DMfileRef* file) : file_(file) { reload(); }

void DXMsegments::reload()
{
    // The old list is kept so that requests not yet carried out survive the rebuild.
    std::vector<entry> before = segments_;
    segments_.clear();
    const int n = DMisOpenFile(file_) ? DMdbSegmentCount(file_) : 0;
    for (int s = 1; s <= n; ++s) {
        entry e;
        bool last = false;
        DMdbSegmentSize(file_, s, e.current, last);
        e.requested = e.current;
        // A segment of 1000 with 5000 requested still asks for 5000 after another is added. If the
        // engine now reports 6000, the request becomes 6000, so it never falls below the current
        // size.
        if (size_t(s) <= before.size() && before[size_t(s - 1)].requested > e.current)
            e.requested = before[size_t(s - 1)].requested;
        segments_.push_back(e);
    }
}

uint32_t DXMsegments::current(int s) const { return s >= 1 && s <= count() ? segments_[size_t(s - 1)].current : 0; }

uint32_t DXMsegments::requested(int s) const
{
    return s >= 1 && s <= count() ? segments_[size_t(s - 1)].requested : 0;
}

std::vector<str255> DXMsegments::lines() const
{
    std::vector<str255> out;
    for (int s = 1; s <= count() && s <= DXMmaxSegmentLines; ++s)
        out.push_back(withValues(DXMtextSegmentLine, (s < 10 ? " " : "") + std::to_string(s),
                                 std::to_string(requested(s))));
    return out;
}

int DXMsegments::request(int s, int64_t size, strxxx& message)
{
    if (s < 1 || s > count())
        return 0;
    entry& e = segments_[size_t(s - 1)];
    // Both limits are allowed: a segment of 1000 accepts 1000 but not 999. Comparing in 64 bits
    // refuses a negative size before the cast below could wrap it.
    if (size < int64_t(e.current) || size > DXMmaxSegmentSize) {
        RESloadStringConv(DXMerrSegmentSize, message, STRtagInternal);
        message.insertstr(internal(std::to_string(e.current)));
        return DXMerrSegmentSize;
    }
    e.requested = uint32_t(size);
    return 0;
}

int DXMsegments::addSegment()
{
    DMexclusiveGuard work;
    if (!DMisOpenFile(file_) || work.take(file_->file) != 0)
        return DXMerrNotExclusive;
    if (!DMdbCanAddSegment(file_))
        return DXMerrNoMoreSegments;
    int number = 0;
    int e = DMdbAddSegment(file_, DXMnewSegmentBlocks, number);
    // Runs after a failure as well, so the list shows what the file really holds.
    reload();
    return e;
}

int DXMsegments::removeLast()
{
    if (count() == 0 || DMdbDeleteSegment(file_, count()) != 0)
        return DXMerrLastSegment;
    reload();
    return 0;
}

void DXMsegments::grow(std::vector<str255>& messages)
{
    for (int s = 1; s <= count(); ++s) {
        entry& e = segments_[size_t(s - 1)];
        if (e.requested <= e.current)
            continue;
        uint32_t reached = 0;
        int error = DMdbSegmentOperation(file_, s, e.requested, reached);
        // Answers below 100 add no error text. After an error the size counts as unchanged, so the
        // segment gets two messages.
        if (error >= 100) {
            str255 text;
            ERRgetText(error, nullptr, text);
            messages.push_back(text);
            reached = e.current;
        }
        if (reached < e.requested)
            messages.push_back(withValues(reached == e.current ? DXMtextSegmentUnchanged : DXMtextSegmentShort,
                                          std::to_string(s), std::to_string(reached)));
        // Growing from 1000 towards 5000 and reaching 3000 leaves 3000 current and 5000 requested,
        // so another call would try for the rest.
        e.current = reached;
    }
}
