// Inside the icon file methods (iconmethods.cpp, iconpagemethods.cpp): reading their parameters,
// the handle and page a call names, lists of results, and the methods on pages and pictures.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "core/strings.h"
#include "ide/icons/iconfile.h"
#include "ide/icons/iconmethods.h"
#include "ide/icons/iconstable.h"
#include "os/surface.h"

class qlist;

// Parameter n as an integer (0 when absent or no number), as a flag (true when it is 1), as text.
int32_t ICMint(ICMparams& p, int n);
bool ICMflag(ICMparams& p, int n);
void ICMtext(ICMparams& p, int n, str255& out);
// The iconfile of the handle in parameter n; null when none.
iconfile* ICMfile(ICMparams& p, int n = 4);
// The page of parameter n loaded into the file: false when it does not exist.
bool ICMpage(iconfile& f, ICMparams& p, int n, int32_t& page);
// The iconfile of the handle in parameter 4 with the page of parameter 5 loaded; null when either
// does not exist.
iconfile* ICMfilePage(ICMparams& p, int32_t& page);
// The list a value holds (a copy the caller owns), or null; the list of parameter n.
std::unique_ptr<qlist> ICMlistOf(fldval& value);
std::unique_ptr<qlist> ICMlistParam(ICMparams& p, int n);
// Gives the list to the result and writes it back through parameter n.
void ICMreturnList(ICMparams& p, int n, fldval& result, std::unique_ptr<qlist> list, bool asRow);

// The current page's picture in the full layout of its kind (960x80 for icon pages; a picture or
// cell page as stored); null when it has none that fits.
std::shared_ptr<os::Surface> ICMfullPicture(iconfile& f, bool alpha);

// The methods on pages and pictures (iconpagemethods.cpp).
void ICMnewPage(ICMparams& p, fldval& result);
void ICMgetImage(ICMparams& p, fldval& result);
void ICMgetSelection(ICMparams& p, fldval& result);
void ICMsetImage(ICMparams& p, fldval& result);
void ICMsetPageInfo(ICMparams& p, fldval& result);
void ICMtransfer(ICMparams& p, fldval& result);
void ICMdragDrop(ICMparams& p, fldval& result);
// (iconconvert.cpp)
void ICMdragToSize(ICMparams& p, fldval& result);
void ICMresizePage(ICMparams& p, fldval& result);
void ICMconvertTo24(ICMparams& p, fldval& result);
