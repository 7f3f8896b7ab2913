// ide/datatools/segmentsmodel: the segments dialog's model without its window: the requested size of each
// segment (at first its current size), the list lines, the checks of a new size, adding and
// removing a segment, and growing the segments to their requested sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/strings.h"

class DMfileRef;

class DXMsegments {
public:
    explicit DXMsegments(DMfileRef* file);

    int count() const { return int(segments_.size()); }
    uint32_t current(int segment) const;
    uint32_t requested(int segment) const;
    // The list's lines: text 14008 with the segment number (a blank before one digit) and its
    // requested size, for at most 20 segments.
    std::vector<str255> lines() const;
    // A new requested size: 0, or 14009 with its message (the current size in it) and nothing
    // changed, for a size below the current one or above 524288.
    int request(int segment, int64_t size, strxxx& message);
    // Button 20: 1278 when the data file cannot be taken for exclusive work, 14011 when the
    // engine allows no further segment, else the engine's answer; the new segment joins the list.
    int addSegment();
    // Button 21: the last segment removed, or 14010 when the engine cannot remove it.
    int removeLast();
    // OK: every segment whose requested size is above its current one grows to it, in segment
    // order. messages gets the error texts and the texts 14013 (did not grow) and 14014 (grew
    // less), each with the segment number and the size reached.
    void grow(std::vector<str255>& messages);

private:
    struct entry {
        uint32_t current = 0;
        uint32_t requested = 0;
    };
    void reload();
    DMfileRef* file_;
    std::vector<entry> segments_;
};
