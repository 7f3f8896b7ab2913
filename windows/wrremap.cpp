// The references that a window or report class keeps outside its methods, rewritten through a
// link table when variables are renumbered, moved between groups or copied to another class:
// each field's data reference and the references inside its texts, and the window's title.
//
// A link table in a collecting mode only reads: it learns which variables the fields use, so that
// a variable shown by a field is never taken for unused.
#include <iterator>
#include <string>

#include "calc/fieldref.h"
#include "calc/valueref.h"
#include "library/linktable.h"
#include "notation/remaprefs.h"
#include "rows/crb.h"
#include "values/fldval.h"
#include "windows/subwindow.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

bool collects(const klinktab& table)
{
    const int mode = table.mode();
    return mode == LINKcollectFileClasses || mode == LINKcollectNumbers || mode == LINKfindTaskVars;
}

// The references inside stored tokens: the new bytes when anything changed, else empty.
std::string remappedTokens(const RECREF& ctx, int kind, const std::string& tokens, klinktab& table)
{
    if (tokens.empty())
        return {};
    bool changed = false;
    std::string out;
    if (CLIPremapReferences(ctx, kind, reinterpret_cast<const uint8_t*>(tokens.data()), int32_t(tokens.size()),
                            table, changed, out) ||
        !changed)
        return {};
    return out;
}

}  // namespace

void SUBWINremapClassReference(klinktab& table, wrfmt& format, const RECREF& ctx)
{
    // The calculation may name a variable that holds the class name: it must follow the variable
    // when variables are renumbered or the field is copied into another class.
    const std::string tokens = remappedTokens(ctx, 0, format.fieldColumnBytes(WRfldClassName), table);
    if (!collects(table) && !tokens.empty())
        format.setFieldColumnBytes(WRfldClassName, tokens);
}

int wrfmt::remapReferences(void* linkTable, bool)
{
    auto* table = static_cast<klinktab*>(linkTable);
    if (!table || !hasRecord())
        return 0;
    RECREF ctx;
    if (library())
        ctx.setClass(library(), classNumber());
    const bool store = !collects(*table);
    if (isReport()) {
        // The records a report prints come from its main file or list, sorted by its sort fields:
        // the settings name them by reference.
        WRFMTreportProps props;
        WRFMTgetReportProperties(*this, props);
        bool changed = false;
        auto remap = [&](WRFMTvalue& stored) {
            if (!stored.type)
                return;
            fldvalbuf v;
            WRFMTsetValue(v, stored);
            FVALREF ref;
            bool one = false;
            if (!getValueReference(&v, ref))
                return;
            CLIPremapStoredRef(ctx, ref, *table, one);
            if (!one)
                return;
            FVALsetFieldRef(v, ref);
            stored = WRFMTvalueOf(v);
            changed = true;
        };
        remap(props.col13);
        remap(props.col14);
        for (int n = 1; n < int(std::size(props.entries)); ++n)
            remap(props.entries[n].reference);
        if (changed && store)
            WRFMTsetReportProperties(*this, props);
    } else {
        const std::string title = remappedTokens(ctx, 0, getTitleData(), *table);
        if (store && !title.empty())
            if (crb* main = mainRecord()) {
                WRFMTsetColumnBytes(main, WRmainTitle, title);
                main->markChanged(WRmainTitle);
            }
    }
    const int keep = currentField();
    WRFMTsetCurrentField(*this, 0);
    while (WRFMTnextField(*this)) {
        crb* record = WRFMTcurrentFieldRecord(*this);
        FVALREF ref;
        if (record && getValueReference(record->getFieldVal(WRfldDataRef, false), ref)) {
            bool changed = false;
            CLIPremapStoredRef(ctx, ref, *table, changed);
            if (changed && store)
                if (crb* forChange = WRFMTfieldRecordAt(*this, true))
                    if (fldval* v = forChange->getFieldVal(WRfldDataRef, true))
                        FVALsetFieldRef(*v, ref);
        }
        const std::string text = remappedTokens(ctx, WRFMTfieldDataClass(*this), WRFMTgetFieldTextData(*this), *table);
        if (store && !text.empty())
            WRFMTsetFieldTextData(*this, text);
        // Window field kinds keep a second stored text whose calculations name variables too.
        if (fieldKind() < WRkindFirstSecond) {
            const std::string extra = remappedTokens(ctx, 0, fieldColumnBytes(WRfldExtraText), *table);
            if (store && !extra.empty())
                setFieldColumnBytes(WRfldExtraText, extra);
        }
        if (fieldKind() == WRkindSubwindow)
            SUBWINremapClassReference(*table, *this, ctx);
        // A combo box names the list it offers in its kind record.
        if (fieldKind() == WRkindCombo)
            if (crb* kind = subFieldRecord(WRfldFrame, false); kind && getValueReference(kind->getFieldVal(1, false), ref)) {
                bool changed = false;
                CLIPremapStoredRef(ctx, ref, *table, changed);
                if (changed && store)
                    if (crb* forChange = subFieldRecord(WRfldFrame, true))
                        if (fldval* v = forChange->getFieldVal(1, true))
                            FVALsetFieldRef(*v, ref);
            }
    }
    WRFMTsetCurrentField(*this, keep);
    return 0;
}
