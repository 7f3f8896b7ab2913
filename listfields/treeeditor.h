// listfields/treeeditor: the tree list's in-place editor, an entry field over a node's text (or the
// text of one of its columns). The user types; a click outside the entry or the focus leaving it
// ends the edit, which the tree's methods may refuse (events 61 and 79: the entry stays open with
// the typed text) before the text is taken, and are told of afterwards (events 62 and 80). The
// cancel key closes the entry and leaves the text as it was (event 62 all the same).
//
// The entry is a child field of the tree that takes the focus while it is shown (hidden, the tab
// order passes it by), made at the first edit and hidden between edits: an edit never deletes the
// field whose handler is running.
#pragma once

#include <cstdint>

#include "fields/entry.h"

class fldtree;

class fldtreeentry : public flded {
public:
    fldtreeentry(const FLDCREATE* record, fldtree* tree);

    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    // The tree, null once it is gone.
    fldtree* owner() const;
    // Ends the edit as a click outside (byFocus false) or the focus leaving does: false when the
    // tree's methods refused it. reopened tells whether the method told of the end began another
    // edit, which then holds the focus.
    bool finish(bool byFocus, bool* reopened = nullptr);
    // Closes the entry without taking its text.
    void cancel();

    fldtree* tree = nullptr;
    uint32_t treeSerial = 0;
};
