// The notation items of tasks: a task item (kind 55) stands for a task instance, a remote task
// item (kind 89) for a remote task; the root's current (79), active (80) and default (83) task
// items are task items of those kinds. Items are made on demand under a default parent (the
// task instances group 78, the remote tasks group 950) and copied with their task.
//
// A task item asks its task's properties first (taskinst::attribute); id 0 gives a new item for
// the task; the active-task item takes a task item as its value, which makes that task active;
// the current task's item looks a name up among the task variables. The rest goes to the item
// base. The root's groups 78 and 950 list the tasks visible to the running task; 78 opens and
// closes them too.
#pragma once

#include <cstdint>

#include "notation/item.h"

class taskinst;
class fldval;
class notationparams;

inline constexpr int32_t TASKitemKind = 55;
inline constexpr int32_t TASKremoteItemKind = 89;
inline constexpr int32_t TASKcurrentItemKind = 79;
inline constexpr int32_t TASKactiveItemKind = 80;
inline constexpr int32_t TASKdefaultItemKind = 83;
inline constexpr int TASKgroupId = 78;
inline constexpr int TASKremoteGroupId = 950;

class taskitem : public notationitem {
public:
    // A task item (a remote task's is kind 89 unless the kind is given) under a parent, which it
    // owns; without one the default parent group is made.
    taskitem(taskinst* task, notationitem* parent, int16_t id, int32_t kind);

    // The task while it lives, else null.
    taskinst* task() const;

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool getObjectRef(void** instance, CLASSREF* cls, bool flag) override;
    int contextOf(RECREF& out) override;
    bool isValid(bool check) override;
    notationitem* makeChild(const RECREF& ctx, int16_t id) override;

private:
    int taskCall(taskinst* t, int m1, int m2, notationparams& params, fldval& result);

    taskinst* task_;
    uint32_t taskSerial_;
};

// A new item for a task (kind 55, or 89 for a remote task); null task: an item for no task.
notationitem* TASKnewTaskItem(taskinst* task, notationitem* parent, int16_t id);
// The live task an item stands for, when it is a task item.
taskinst* TASKofItem(notationitem* item);
// The root's task items (79, 80, 83); null for other ids.
notationitem* TASKrootChild(int id, const RECREF& ctx);
// The root's groups 78 and 950; false for other groups.
bool TASKrootGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
// The root's number of the running instance's task (its serial), 0 without an instance or task;
// false for anything but the plain read, which the common handler answers.
bool TASKrunningTaskNumber(int m2, int m3, notationparams& params, fldval& result);
