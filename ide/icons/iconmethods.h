// The icon file methods: the calls ("$openiconfile", "$newpage", "$getpagelist", ...) through which
// the design environment's library reads and writes icon data files and library icon tables.
// One entry point serves them all: parameter 3 is the method's name, parameters 4 onward its
// arguments (most take an icon file handle first); reference parameters are written back.
//
// A handle names an open iconfile: ids come from one counter that is raised before each use, so
// the first handle of a run is 2. A handle on a library borrows the library's own table; every
// other handle owns its file. A name that matches no method, a handle or a page that does not
// exist: nothing is done and the result is left as it was.
#pragma once

#include <cstdint>

class fldval;
class iconfile;
class notationparams;

// The parameters of one call, numbered as the caller numbers them (3 the method's name, 4 the
// first argument).
class ICMparams {
public:
    virtual ~ICMparams() = default;
    virtual int count() const = 0;
    // Parameter n as a value; false (out empty) when there is none.
    virtual bool get(int n, fldval& out) = 0;
    // Writes a value back through reference parameter n (nothing when it is no reference).
    virtual void put(int n, fldval& value) = 0;
};

// Settings of the icon file methods (setting group 26).
enum : int {
    ICMsettingsGroup = 26,
    ICMsetZoom = 1006,
    ICMsetBrowserFirst = 1007,  // to 1010
    ICMsetBrowserOptions = 1090,  // and 1091
    ICMsetTextRender = 2000,
    ICMsetTextFont = 2001,
};

// Texts.
enum : int {
    // Two pages that differ in colour depth: an icon cannot go from one to the other.
    ICMtextDepthDiffers = 14563,
};

void ICMdispatch(ICMparams& params, fldval& result);
// The same for a notation call's parameter block (references written back through it): the icon
// file's notation call.
void ICNFILEnotation(notationparams& params, fldval& result);

// The iconfile of a handle (null when no handle has the id), and every handle closed with the
// counter back at its start, as in a new run.
iconfile* ICMhandleFile(int32_t id);
void ICMcloseAll();
