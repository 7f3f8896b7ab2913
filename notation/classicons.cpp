// Class icons of class lists: see classicons.h.
#include "notation/classicons.h"

#include <string>

#include "calc/constants.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Works out which icon numbers stand for a class and writes them into a row of a class list.
// NOTsetClassRowIcons drives the work: it asks NOTclassIcon for the main icon and
// NOTclassOverlayIcon for the mark laid over it, then stores the pair once as inline pictures and
// once as plain numbers. An icon number of 0 means "no icon" throughout, and no state is kept
// between calls.
constexpr int32_t libraryRecordNumber = 256;
// The inline picture of a text: the escape, the picture code, the number in hexadecimal and "#".
constexpr char pictureEscape = 27, pictureCode = 8;

int32_t kindIcon(int kind)
{
    // Indexed by kind - 1, so the order of the entries is the order of the kind numbers. Kind 13,
    // the system table, reads icons[12]. The kinds outside this run go through the switch below.
    static constexpr int32_t icons[] = {NOTiconFileClass,   NOTiconWindowClass, NOTiconReportClass, NOTiconSearchClass,
                                        NOTiconMenuClass,   NOTiconTaskClass,   NOTiconCodeClass,   NOTiconToolbarClass,
                                        NOTiconSchemaClass, NOTiconTableClass,  NOTiconObjectClass, NOTiconQueryClass,
                                        NOTiconSystemTableClass};
    if (kind >= LIBkindFile && kind <= LIBkindSystemTable)
        return icons[kind - 1];
    switch (kind) {
    case LIBkindRemoteTask: return NOTiconRemoteTaskClass;
    case LIBkindRemoteForm: return NOTiconRemoteFormClass;
    case LIBkindFolder: return NOTiconFolderClass;
    default: return 0;
    }
}

int32_t derivedIcon(int kind)
{
    switch (kind) {
    case LIBkindWindow: return NOTiconDerivedWindow;
    case LIBkindRemoteForm: return NOTiconDerivedRemoteForm;
    case LIBkindMenu: return NOTiconDerivedMenu;
    case LIBkindToolbar: return NOTiconDerivedToolbar;
    case LIBkindReport: return NOTiconDerivedReport;
    default: return 0;
    }
}

// A list with 9 columns takes columns 1 and 9 and drops column 14 without an error.
void putColumn(qlist& list, int32_t row, int column, fldval& v)
{
    if (column <= list.colCount())
        list.putColVal(row, column, v, true);
}

void appendPicture(std::string& text, int32_t icon)
{
    if (!icon)
        return;
    char hex[9];
    const int n = CALClongToHex(uint32_t(icon), hex);
    text += pictureEscape;
    text += pictureCode;
    text.append(hex, size_t(n));
}

}  // namespace

int32_t NOTclassIcon(tqappfile* library, int32_t number, int& kind)
{
    // Done before the library is looked at, so it also works with a null library. The caller's
    // kind is changed too, since kind is passed by reference.
    if (kind == LIBkindLibraryRecord) {
        kind = LIBkindSystemTable;
        return NOTiconSystemTableClass;
    }
    if (library) {
        fldvalbuf own;
        bool ok = false;
        // Column 14 of the class table holds the icon the class was given.
        if (library->readClassColumn(number, LIBcolAnnounced, own)) {
            // A stored 0x100006A8 is masked to 0x6A8, icon 1704. A value that does not convert, or
            // is 0 after masking, falls through to the derived and kind icons.
            const int32_t icon = int32_t(uint32_t(own.getLongConv(ok)) & NOTclassIconMask);
            if (ok && icon)
                return icon;
        }
        const CLASSREF cls{library, number};
        // The derived icon is looked up first, so the superclass is examined just for the kinds
        // that have one.
        if (const int32_t derived = derivedIcon(kind); derived && CLASSREF::isDerivedFromKindRoot(cls))
            return derived;
    }
    return kindIcon(kind);
}

int32_t NOTclassOverlayIcon(tqappfile* library, int32_t number)
{
    if (!library || number == libraryRecordNumber)
        return 0;
    const int32_t flags = library->getClassFlags(number);
    // Tested before the flag bit: a class that is both hidden and flagged shows the hidden
    // overlay.
    if (flags & LIBflagHidden)
        return NOToverlayHidden;
    return flags & NOTclassFlagOverlay ? NOToverlayFlagged : 0;
}

void NOTsetClassRowIcons(tqappfile* library, int32_t number, int kind, qlist& list, int32_t row)
{
    // kind is this function's own copy, so the change NOTclassIcon may make to it does not reach
    // the caller.
    const int32_t icon = NOTclassIcon(library, number, kind);
    const int32_t overlay = NOTclassOverlayIcon(library, number);
    std::string text;
    appendPicture(text, icon);
    appendPicture(text, overlay);
    str255 chars;
    chars.set(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), STRtagInternal);
    fldvalbuf v;
    v.setChar(chars, 0);
    v.makeOwnCopy();
    putColumn(list, row, NOTcolIconTexts, v);
    fldvalbuf n;
    n.setLong(icon);
    putColumn(list, row, NOTcolIcon, n);
    n.setLong(overlay);
    putColumn(list, row, NOTcolOverlay, n);
}
