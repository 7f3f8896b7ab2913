// fields/repscreenfield: the screen report field (kind 1080): a field of a window in which output
// to the screen shows, when a method sends it there. The print layer attaches its screen output
// to the field (message 1053, the output in the first word) and detaches it again (1054); the
// field draws what the output shows and hands the notation's paging, printing and closing
// requests to it through the field layer's services (fields/services.h). The field does not own
// the output.
#pragma once

#include <cstdint>

#include "fields/field.h"

inline constexpr int32_t FLDkindReportScreen = 1080;
// The output's messages to the field.
inline constexpr uint32_t FLDevAttachOutput = 1053;
inline constexpr uint32_t FLDevDetachOutput = 1054;
// The output's commands that the notation requests send.
inline constexpr int FLDrsPrint = 32817;
inline constexpr int FLDrsPrintPage = 32819;
inline constexpr int FLDrsClose = 32821;
inline constexpr int FLDrsActualSize = 32822;
// Notation ids.
enum : int {
    FLDrsPropCurrentTarget = 204,
    FLDrsActualSizeId = 317,
    FLDrsPrintToDestination = 318,
    FLDrsPrintPageId = 583,
    FLDrsCloseId = 627,
    FLDrsPrintId = 789,
};
inline constexpr int FLDrsCloseItemText = 2003;

class fldrepscreen : public fldbasic {
public:
    explicit fldrepscreen(const FLDCREATE* record = nullptr);
    ~fldrepscreen() override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void setDefaultStyle() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    // The arrows, Page Up and Down, Home and End page or scroll the output shown.
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    // The entry state: nothing in design mode; otherwise disabled and hidden with its parents.
    void applyEntryState();
    // The field record's column 3: bit 0 the current target, bit 1 the second setting.
    void storeProperties(int32_t& column3) const;

    // The field of a window-class field record (field type 29) with its record's column 3; the
    // window is made by the caller.
    static fldrepscreen* createFromRecord(FLDCREATE& record, int32_t column3);

    void* output() const { return output_; }
    bool currentTarget() const { return (screenFlags_ & currentTargetBit) != 0; }

private:
    enum : uint8_t { currentTargetBit = 1, secondSettingBit = 2 };
    void* output_ = nullptr;
    uint32_t outputValue_ = 0;
    uint8_t screenFlags_ = 0;
};

// The thread's current screen report field (where output to the screen goes when the field asks
// for it), or null.
fldrepscreen*& FLDcurrentReportScreen();
