// The row cursor: see rowcursor.h.
#include "rows/rowcursor.h"

#include "rows/qlist.h"

int LSTrowCursor::step(qlist& list, int mode, std::int32_t& row)
{
    row = 0;
    if (mode < first || mode > previous)
        return LSTnoMoreRows;
    // A first step goes on as next, a last step as previous, while the search refuses rows.
    bool forward = mode == first || mode == next;
    if (mode == first)
        position_ = 0;
    else if (mode == last)
        position_ = list.rowCount() + 1;
    while (true) {
        std::int32_t count = list.rowCount();
        if (count <= 0) {
            position_ = 0;
            return LSTnoMoreRows;
        }
        if (forward)
            position_ = position_ >= count ? count + 1 : position_ + 1;
        else
            position_ = position_ <= 1 || position_ > count + 1 ? 0 : position_ - 1;
        if (position_ < 1 || position_ > count) {
            position_ = 0;
            return LSTnoMoreRows;
        }
        if (!test_)
            break;
        int answer = test_(list, position_);
        if (answer > 99)
            return answer;
        if (answer == 0)
            break;
    }
    row = position_;
    return 0;
}
