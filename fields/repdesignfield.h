// fields/repdesignfield: the report design field (kind 1079): a window field that holds the design
// editor of a report class, so that a window can show and edit a report. The field names the
// class through a calculation; when that names no report class the editor shows an empty class
// that lives only in the class cache (the field's own), dropped when the field lets it go.
//
// The editor belongs to the print layer and is reached through the field layer's services
// (fields/services.h); it is a child field of this field and goes with it. Keys, refreshes and
// class notifications are passed to it. With the proxy flag set the field's properties are those
// of the report fields selected in the editor: a read gives their common value, an empty text when
// they differ, NULL when one of them does not have the property.
#pragma once

#include <cstdint>
#include <string>

#include "calc/valueref.h"
#include "fields/field.h"
#include "fields/textcalc.h"
#include "library/classref.h"

class fldrepdesign : public fldbasic {
public:
    explicit fldrepdesign(const FLDCREATE* record = nullptr);
    ~fldrepdesign() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaultStyle() override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void refreshData(bool redraw) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;

    // The calculation of the class name (a text with calculations in square brackets), read in
    // the context; false, with nothing changed, when it does not read.
    bool setClassName(const RECREF& context, const std::string& source);
    // The report class the name calculation names now; empty when it names none.
    CLASSREF resolveClass() const;
    // Shows the named class in the editor (or an own empty class when it names none).
    void loadClass();

    // The editor (a child field made by the print layer), null when none could be made.
    fldbasic* editor() const;
    // The class the editor shows, and whether it is the field's own cache class.
    const CLASSREF& shownClass() const { return shown_; }
    bool showsOwnClass() const { return ownsClass_; }
    bool proxying() const { return (proxyFlags_ & proxySelection) != 0; }
    // In design mode: the small header at the field's top left that shows its label over the
    // editor; null outside design mode.
    fldbasic* header() const;

private:
    enum : uint8_t { proxySelection = 1 };
    void makeEditor();
    void makeHeader();
    void dropEditor();
    void letClassGo();
    bool editorEnabled() const;
    bool proxyAttribute(int id, int op, fldval* value, fldval& result);
    bool viewAttribute(int id, int op, fldval* value, fldval& result);
    bool sectionKindAttribute(int op, fldval* value, fldval& result);

    fldbasic* editor_ = nullptr;
    uint32_t editorSerial_ = 0;
    fldbasic* header_ = nullptr;
    uint32_t headerSerial_ = 0;
    FLDtextCalc className_;
    CLASSREF shown_;
    bool ownsClass_ = false;
    uint8_t proxyFlags_ = 0;
    int32_t sectionKind_ = -1;  // the kind of field the editor adds next; -1 none
};

// Makes the field of a window-class field record (field type 28) over its creation record: the
// class name calculation's source read in the context. The window is made by the caller.
fldrepdesign* FLDnewReportDesign(FLDCREATE& record, const RECREF& context, const std::string& classNameSource);
