// listfields/tabledragline: the line a table shows while a column edge or a row boundary is
// dragged: a thin window of the line colour over the part windows it crosses (the header strip
// and the body for an edge, the body or the left strip for a row), above the cells in them.
#pragma once

#include <cstdint>
#include <vector>

#include "os/window.h"
#include "platform/wnd.h"

class tbldragline : public WNDprocClass {
public:
    ~tbldragline() override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t extra) override;

    // Shows the line at a position of the windows' shared coordinates: x for a vertical line
    // down each window, y for a horizontal one across it. Shown again, it moves.
    void show(const std::vector<os::Win>& over, bool vertical, int32_t at);
    void hide();
    bool shown() const { return !lines_.empty(); }

private:
    struct piece {
        os::Win over = 0, line = 0;
    };
    std::vector<piece> lines_;
};
