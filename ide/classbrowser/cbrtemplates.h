// ide/classbrowser/cbrtemplates: classes made from the component store's templates: a template (or
// a class of an open library that the store offers) dropped on a browser or chosen in the template
// chooser becomes a class of the browser's library: a copy of the template class, or a subclass of
// it when the store names the library to subclass from.
#pragma once

#include <cstdint>

#include "core/strings.h"

class tbrowserlist;
class tclassbrowser;
class tqappfile;
struct qdragitem;

// A subclass of the item's class (in its subclass library, which must be open) in the target
// list's library, under the name or text 15106 with the class's name made unique: false, the
// error shown, when it cannot be made.
bool CBRcopyFromStore(tclassbrowser* browser, const qdragitem& item, tbrowserlist* target, const str255* name);
// A store item dropped on a browser (or chosen in the chooser): a subclass, or a copy of the
// named class under the name (its own name when none, made unique when taken), in the browser's
// current library. False when nothing was made.
bool CBRdropOnLibrary(tclassbrowser* browser, const qdragitem& item, const str255* name);
// The store's side of a drop on a browser: an item for a new, empty class, or the store's default
// template of its kind, runs the browser's new-class command of the kind; any other class template
// becomes a class of the browser's library (CBRdropOnLibrary, under its own name). The browser
// comes to the front.
void CBRdrop(tclassbrowser* target, const qdragitem& item);
// The browser's new-class command of a class kind (1170 for windows, ...), 0 for none.
int32_t CBRnewClassCommand(int kind);
// The class a drag item names, copied into a library under the name: 0 done, -1 failed.
int CBRcopyDragItem(tqappfile* target, const qdragitem& item, const str255& name);
