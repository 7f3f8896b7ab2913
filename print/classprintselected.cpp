// print/classprintselected: the fields selected in a window or report design window printed alone,
// each under a title of its own (the class, "." and the field's name) with its property table and,
// when asked, its methods. Fields selected inside subwindows print under their subwindow class,
// emphasised when that class is not the design window's own.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/texts.h"
#include "fields/field.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "notation/designsvc.h"
#include "notation/item.h"
#include "notation/memberitems.h"
#include "notation/params.h"
#include "print/classprint.h"
#include "print/printapi.h"
#include "print/services.h"
#include "values/fldval.h"
#include "windows/windesignsel.h"
#include "windows/subwindow.h"

namespace {

constexpr int textSelectedFieldTitle = 5167;
constexpr int textFieldHeading = 5173;
constexpr std::uint32_t fieldNumberMask = 0xFFFF;

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length())); }

// The number of a field of a class in its class record; 0 for a field that is not a class's.
int16_t classFieldNumber(const fldbasic* f) { return f && f->isClassField() ? int16_t(f->classWord & fieldNumberMask) : 0; }

// The subwindow a field lies in below the design window, or null for the design window's own.
subwinfield* subwindowOf(fldbasic* field, fldbasic* design)
{
    for (fldbasic* p = field ? field->parent : nullptr; p && p != design; p = p->parent)
        if (auto* s = dynamic_cast<subwinfield*>(p))
            return s;
    return nullptr;
}

// The class that defines a field of a level: the class itself for level 0, else its superclass
// that many levels up; none when the chain ends first.
CLASSREF definingClass(const CLASSREF& cls, int level)
{
    CLASSREF c = cls;
    for (int n = 0; n < level && CLASSREF::exists(c); ++n) {
        libfile* library = nullptr;
        int32_t superclass = 0;
        if (!c.library->getSuperclass(c.number, library, superclass, nullptr) || !library)
            return CLASSREF{};
        c.library = static_cast<tqappfile*>(library);
        c.number = superclass;
    }
    return c;
}

// One field, of the class that defines it: the document title names it as a field of the class
// shown, then its properties and its methods.
int printField(fmtprintobj& printer, const CLASSREF& shown, const CLASSREF& cls, int16_t number, bool emphasis,
               bool withMethods)
{
    const auto& lists = PRIserviceTable().fieldProperties;
    if (!lists || !CLASSREF::exists(cls) || !CLASSREF::exists(shown))
        return 0;
    RECREF ctx;
    ctx.init(cls.library);
    const int kind = cls.library->getClassKind(cls.number);
    std::unique_ptr<notationitem> field(NOTnewFieldItem(ctx, cls.library, cls.number, kind, number, nullptr, 0));
    if (!field)
        return 0;
    fldvalbuf name;
    field->invoke(1, 0, 0, ctx, 127, 255, nullptr, NOTnoParams, name, false);
    str255 fieldName, className, title;
    name.getChar(fieldName);
    shown.library->getClassName(shown.number, className);
    const std::string full = plain(className) + "." + plain(fieldName);
    RESloadString(textSelectedFieldTitle, title);
    str255 part;
    part.set(full.data(), int(full.size()), STRtagInternal);
    title.insertstr(part);
    // The first field names the document; a new title would move the next field to a page of
    // its own, so every field is headed by its name instead.
    if (!printer.titled) {
        printer.setTitle(title);
        printer.titled = true;
    }
    str255 heading;
    RESloadString(textFieldHeading, heading);
    heading.insertstr(part);
    printer.setSubtitle(heading);
    printer.setEmphasis(emphasis, 0);
    int error = FMTprintProperties(printer, *field, lists(), true);
    if (error == 0 && withMethods && cls.library == printer.cls.library && cls.number == printer.cls.number)
        error = FMTprintClassMethods(printer, number);
    printer.setEmphasis(false, 0);
    printer.setSubtitle(str255());
    return error;
}

}  // namespace

int fmtprintobj::printSelectedFields(fldbasic* design, bool withMethods)
{
    if (!design || (kind != 2 && kind != 3 && kind != 33))
        return 0;
    // The selection is taken first: printing shows windows of its own, and the design window may
    // change meanwhile.
    std::vector<std::pair<int16_t, int32_t>> picked;
    for (fldbasic* at = nullptr; FLDnextInTree(design, at, true, false);)
        if (const int16_t number = classFieldNumber(at); number && FLDMODisSelected(at))
            picked.emplace_back(number, at->classLevel());
    int error = 0;
    for (const auto& [number, level] : picked)
        for (const auto& [number, level] : picked)
        if (error == 0)
            error = printField(*this, cls, definingClass(cls, level), number, level > 0, withMethods);
    if (error == 0)
        error = FMTprintSubwindowFields(*this, design, withMethods);
    return error;
}

int FMTprintSubwindowFields(fmtprintobj& printer, fldbasic* design, bool withMethods)
{
    struct pick {
        CLASSREF cls;
        int16_t number;
        int32_t level;
    };
    std::vector<pick> picked;
    for (fldbasic* at = nullptr; FLDnextInTree(design, at, true, true);) {
        subwinfield* host = subwindowOf(at, design);
        const int16_t number = classFieldNumber(at);
        if (host && number && FLDMODisSelected(at))
            picked.push_back({host->cls, number, at->classLevel()});
    }
    int error = 0;
    for (const pick& p : picked) {
        const bool own = p.cls.library == printer.cls.library && p.cls.number == printer.cls.number;
        if (error == 0)
            error = printField(printer, p.cls, definingClass(p.cls, p.level), p.number, !own, withMethods);
    }
    return error;
}

bool FMTprintSelectedFields(const CLASSREF& cls, fldbasic* design, bool withMethods)
{
    if (!FMTisPrintable(cls))
        return false;
    str255 name;
    CLASSREF::fullName(cls, name);
    int error = 0;
    fmtprintobj* printer = FMTcreatePrinter(nullptr, cls, name, error);
    if (!printer || (error = printer->openMade(error)) != 0)
        return false;
    error = printer->printSelectedFields(design, withMethods);
    error = printer->closeDeleting(error);
    if (error) {
        PRIreportError(error);
        return false;
    }
    return true;
}
