// The data manager layer: the thread's data manager record and its transactions, nested sections
// and guards, the mapping of errors, the operations on the bindings of a task, field references,
// computed hash variables, file buffers and class-bound columns.
#include <gtest/gtest.h>

#include <cmath>

#include "calc/builtins.h"
#include "calc/calcbuf.h"
#include "calc/rowcontext.h"
#include "calc/services.h"
#include "calc/vartable.h"
#include "core/byteorder.h"
#include "core/errors.h"
#include "core/threadrec.h"
#include "datafile/blockcache.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/holders.h"
#include "datafile/io.h"
#include "datafile/journal.h"
#include "datafile/records.h"
#include "datafile/search.h"
#include "datafile/services.h"
#include "datafile/slotmaint.h"
#include "datafile/tests/classfixture.h"
#include "datafile/tests/datamanfixture.h"
#include "datafile/threadctx.h"
#include "rows/qlist.h"
#include "rows/services.h"
#include "values/settings.h"

namespace {

// ---- the thread-context layer ----

TEST_F(DataManager, ErrorsBecomeMethodErrorsOnce)
{
    // A row pairs a code with the answer DMreportError gives for it. The rows show three outcomes:
    // swallowed (21 answers 0), passed on unchanged (1234 answers 1234), and answered 0 but left
    // in the thread record's errorCode (1231), where the recorded field is compared.
    struct row {
        int code;
        int result;
        int recorded;  // the run-time error code afterwards, -1 when not looked at
    };
    const row rows[] = {
        {0, 0, -1},      {1, 0, -1},      {21, 0, -1},     {22, 0, -1},     {23, 0, -1},      {3, 3, -1},
        {1028, 0, 1028}, {1231, 0, 1231}, {1279, 0, 1279}, {1280, 0, 1280}, {1593, 1593, -1}, {1234, 1234, -1},
    };
    for (const row& r : rows) {
        record.errorCode = 0;
        // An error is planted as pending before each call, so the row also shows what the call
        // does to the transaction's own error and not just what it answers.
        TRANSsetError(*DMcurrentTrans(), 1262, false);
        EXPECT_EQ(DMreportError(r.code), r.result) << r.code;
        if (r.recorded >= 0) {
            EXPECT_EQ(record.errorCode, r.recorded) << r.code;
        }
        // Code 0 reports nothing, so the planted 1262 has to survive it. Each of the other codes
        // takes the pending error with it, even those that answer 0 themselves, such as 21.
        EXPECT_EQ(DMcurrentTrans()->pendingError, r.code == 0 ? 1262 : 0) << "reported once: " << r.code;
        // After the row for code 0 the 1262 is still pending. Clearing it here keeps one row from
        // leaking into the next and leaves nothing pending for the checks after the loop.
        DMcurrentTrans()->pendingError = 0;
    }
    // 5 stands for the codes without a row above: it is turned into error 101, and the code itself
    // ends up as the last character of the composed text.
    EXPECT_EQ(DMreportError(5), 101);
    std::string detail = textOf(ERRcomposedText);
    // The length is asserted first because back() on an empty string is undefined.
    ASSERT_GE(detail.size(), 2u);
    EXPECT_EQ(detail.back(), '5');
    EXPECT_EQ(ERRcomposedNumber(), 101);

    TRANSsetError(*DMcurrentTrans(), 1028, false);
    EXPECT_EQ(DMreportError(27), 0) << "27 stands for the pending 1028";
    EXPECT_EQ(DMcurrentTrans()->pendingError, 0);
    // With this switch on, 1593 is swallowed, while the table above shows it passed on as 1593.
    // The switch outlasts the call, so it is put back straight after.
    DMsetIgnoreReadOnly(true);
    EXPECT_EQ(DMreportError(1593), 0);
    DMsetIgnoreReadOnly(false);
}

TEST_F(DataManager, NestedSectionsPutTheTransactionsBack)
{
    // The current and last-used transactions are noted before the section begins, since ending it
    // has to put both pointers back and not just the current one.
    dmthreadctx* r = DMthreadCtx();
    dmtrans* current = r->current;
    dmtrans* lastUsed = r->lastUsed;
    ASSERT_EQ(DMbeginNested(false), 0);
    dmtrans* nested = r->nested;
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(r->current, nested);
    EXPECT_EQ(nested->parent, r->base);
    ASSERT_EQ(DMbeginNested(false), 0) << "a second begin inside finds it there";
    EXPECT_EQ(r->nested, nested);
    TRANSsetError(*nested, 1231, false);
    // A single end closes the section although it was begun twice: the second begin made no new
    // level, so begins and ends are not counted against each other. After it the nested pointer is
    // null again.
    DMendNested();
    EXPECT_EQ(r->current, current);
    EXPECT_EQ(r->lastUsed, lastUsed);
    EXPECT_EQ(r->nested, nullptr);
    EXPECT_EQ(current->pendingError, 1231) << "the nested error is carried up";
    // The carried-up error is cleared by hand, so that the guards below start with nothing pending
    // in the transaction they return to.
    current->pendingError = 0;

    {
        // The private transaction exists from here on but is not current yet. It becomes current
        // while a DMtransSwitch over it stands, and the inner block shows the former one coming
        // back when that switch goes.
        DMprivateTrans own(false);
        ASSERT_NE(own.transaction, nullptr);
        {
            DMtransSwitch use(own);
            EXPECT_EQ(DMcurrentTrans(), own.transaction);
        }
        EXPECT_EQ(DMcurrentTrans(), current);
        {
            DMtransSwitch use(own);
            // The private transaction is given up while the switch to it still stands. The thread
            // falls back to the base transaction at once, and when both guards have gone the
            // transaction that was current at the start is current again.
            own.restore();
            EXPECT_EQ(DMcurrentTrans(), r->base) << "a freed transaction is never left current";
        }
    }
    EXPECT_EQ(DMcurrentTrans(), current);
}

TEST_F(DataManager, AGuardReportsAnErrorLeftPending)
{
    int shown = 0;
    DMservices s;
    // The callback stores into a local by reference, so the services have to be reset before this
    // test returns. The empty DMservices at the end does that.
    s.showError = [&](int e) { shown = e; };
    DMsetServices(s);
    {
        DMprivateTrans own(false);
        // The switch is declared after the private transaction and so is destroyed before it: the
        // thread is off the private transaction by the time that transaction is ended.
        DMtransSwitch use(own);
        // Nobody asks for this error before the block closes. The guards' destructors are
        // therefore the last chance to report it, and showError has to have received 1262
        // afterwards.
        TRANSsetError(*own.transaction, 1262, false);
    }
    EXPECT_EQ(shown, 1262);
    DMsetServices({});
}

// The thread's statement context is made once, a private child of the base transaction, goes
// with the transactions when the data manager stops and is made anew after it starts again; a
// data context of one's own is private too and leaves the current transaction as it was.
TEST_F(DataManager, StatementAndPrivateDataContexts)
{
    dmthreadctx* r = DMthreadCtx();
    dmtrans* current = DMcurrentTrans();
    dmtrans* first = DMstatementContext();
    ASSERT_NE(first, nullptr);
    // Asking twice gives the same pointer, so callers share one statement context per thread and
    // whatever one of them leaves in it is there for the next.
    EXPECT_EQ(DMstatementContext(), first);
    EXPECT_EQ(first->parent, r->base);
    EXPECT_EQ(first->ownBuffers, 1);
    // Getting the statement context does not make it current. Code that wants to work in it has to
    // switch to it, as the block below does with a data context.
    EXPECT_EQ(DMcurrentTrans(), current);
    {
        DMdataContext own;
        ASSERT_NE(own.transaction(), nullptr);
        EXPECT_EQ(own.transaction()->ownBuffers, 1);
        EXPECT_NE(own.transaction(), first);
        // DMtransSwitch also takes a plain transaction pointer. Declared last in the block, it
        // lets go of the data context's transaction before the context itself is destroyed.
        DMtransSwitch use(own.transaction());
        EXPECT_EQ(DMcurrentTrans(), own.transaction());
    }
    EXPECT_EQ(DMcurrentTrans(), current);
    DMstop();
    // While the data manager is stopped the answer is null rather than a context made on demand,
    // so a caller has to allow for that.
    EXPECT_EQ(DMstatementContext(), nullptr);
    ASSERT_EQ(DMstart(), 0);
    // The new context is tested just for being there. Comparing it with the pointer taken before
    // the stop would prove nothing, since freed memory may be handed out again at the same
    // address.
    EXPECT_NE(DMstatementContext(), nullptr);
}

TEST_F(DataManager, StopAndStartAgain)
{
    // Stopping takes the thread's transactions with it, so both the data manager and the current
    // transaction read as null until the next start.
    DMstop();
    EXPECT_EQ(DMdataManager(), nullptr);
    EXPECT_EQ(DMcurrentTrans(), nullptr);
    DMthreadEnsure();
    EXPECT_EQ(DMcurrentTrans(), nullptr) << "nothing to set up without the data manager";
    // This record is constructed while the data manager is stopped. The start that follows gives
    // the main record its transactions again but leaves this one without a current transaction.
    dmthreadctx other(nullptr);
    ASSERT_EQ(DMstart(), 0);
    EXPECT_NE(DMcurrentTrans(), nullptr) << "the main record";
    EXPECT_EQ(other.current, nullptr) << "only the main record is set up again";
    // The reset leaves the thread standing on its base transaction, whichever transaction was
    // current before.
    DMresetAll();
    EXPECT_EQ(DMthreadCtx()->current, DMthreadCtx()->base);
}

TEST_F(DataManager, SegmentsThroughTheOpenFileReference)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("OTHER.DF1")), FILEfolder(), false, false, nullptr), 0);
    // The reference starts out null and is filled by the open. The segment, slot and size calls
    // below take it in place of the data file object itself.
    DMfileRef* ref = nullptr;
    ASSERT_EQ(DMopenDataFile(ref, osText(path("OTHER.DF1")), FILEfolder(), false, false, 0), 0);
    ASSERT_TRUE(DMisOpenFile(ref));
    recdef* d = peopleDefinition();
    int32_t made = 0;
    // The definition is passed by reference and stays the caller's, which is why it can be deleted
    // right after the call while the slot made from it is still used below.
    EXPECT_EQ(DMdbNewSlot(ref, str255("PEOPLE", STRtagInternal), *d, made), 0);
    RECDEFdelete(d);
    EXPECT_GT(made, 0);
    // Null starts the walk over the open files. With the second argument true the walk passes over
    // files not marked as listed, so the same file is found or not according to DMsetFileListed.
    EXPECT_EQ(DMnextOpenFile(nullptr, false), ref);
    EXPECT_EQ(DMnextOpenFile(nullptr, true), nullptr) << "not listed";
    DMsetFileListed(ref, true);
    EXPECT_EQ(DMnextOpenFile(nullptr, true), ref);
    EXPECT_EQ(DMdbSegmentCount(ref), 1);
    int32_t slot = 0;
    // The slot was made as PEOPLE and is looked up as people: case does not matter to the search,
    // and the name read back is the one given when the slot was made.
    EXPECT_TRUE(DMdbSlotByName(ref, str255("people", STRtagInternal), slot));
    EXPECT_EQ(slot, made);
    str255 name;
    DMdbSlotName(ref, slot, name);
    EXPECT_EQ(textOf(name), "PEOPLE");
    // The loop starts at 2 because a new file already has its first segment. Each added segment
    // gets the next number, so the last round gives number 15 and leaves no room for another.
    for (int n = 2; n <= DMmaxSegments; ++n) {
        ASSERT_TRUE(DMdbCanAddSegment(ref)) << n;
        int number = 0;
        ASSERT_EQ(DMdbAddSegment(ref, 8, number), 0) << n;
        EXPECT_EQ(number, n);
    }
    EXPECT_EQ(DMdbSegmentCount(ref), 15);
    EXPECT_FALSE(DMdbCanAddSegment(ref)) << "15 segments";
    // Segment numbers count from 1 up to the segment count, so 15 has a name and 16 has none.
    EXPECT_TRUE(DMdbSegmentName(ref, 15, name));
    EXPECT_FALSE(DMdbSegmentName(ref, 16, name));
    uint32_t total = 0, free = 0, system = 0;
    EXPECT_EQ(DMdbSizes(ref, total, free, system), 0);
    EXPECT_GT(total, free);

    // A binding over the file goes with it.
    vargroup& g = bind(6, 0);
    // The binding is pointed at the second file by hand. The insert below then goes to that file
    // and ties the group to it before the file is closed.
    g.dataFile = ref->file;
    setLong(6, 1, 5);
    ASSERT_EQ(DMwriteRecord(nullptr, refTo(6, 0), true, 0), 0);
    // The id is read while the reference is still open. After the close the file can be asked for
    // by that id, and the lookup has to find nothing.
    const uint32_t id = DMfileRefId(ref);
    DMcloseDataFile(ref);
    EXPECT_EQ(DMfileRefOfId(id), nullptr);
    // Closing the file reaches into the group bound over it and clears its pointer. Were it left
    // in place, the search below would follow it into a file that has gone.
    EXPECT_EQ(g.dataFile, nullptr);
    EXPECT_EQ(DMfindByIndex(nullptr, refTo(6, 0), DMsearchFirst, 1, nullptr, 0), DMerrBindingState)
        << "no data file: nothing to find";
}

// ---- operations on bindings ----

TEST_F(DataManager, FindingThroughAnIndex)
{
    // A search by key has three outcomes: DMfound when a record holds exactly this key, 0 when the
    // search settled on the next one above, and DMerrNoRecord when nothing lies at or above it.
    // 30, 31 and 99 show one each.
    EXPECT_EQ(findId(30), DMfound);
    EXPECT_EQ(idOf(), 30);
    fldvalbuf v;
    DMreadFieldRef(nullptr, refTo(peopleKind, 2), v);
    str255 s;
    v.getChar(s);
    EXPECT_EQ(textOf(s), "n3");

    EXPECT_EQ(findId(31), 0) << "the next one above";
    EXPECT_EQ(idOf(), 40);
    EXPECT_EQ(findId(99), DMerrNoRecord);
    EXPECT_EQ(idOf(), 99) << "the key shows in the column even when nothing is found";

    // Walking both ways.
    std::vector<int32_t> seen;
    // Without a key a step that lands on a record answers 0, not DMfound, so the loop runs while
    // the result is 0 and stops at DMerrNoRecord. Each step goes on from the record the binding
    // holds at that moment.
    for (int r = DMfindByIndex(nullptr, refTo(peopleKind, 0), DMsearchFirst, 1, nullptr, 0); r == 0;
         r = DMfindByIndex(nullptr, refTo(peopleKind, 0), DMsearchNext, 1, nullptr, 0))
        seen.push_back(idOf());
    EXPECT_EQ(seen, (std::vector<int32_t>{10, 20, 30, 40, 50}));
    seen.clear();
    // The same walk from the other end has to meet the same records in reverse.
    for (int r = DMfindByIndex(nullptr, refTo(peopleKind, 0), DMsearchLast, 1, nullptr, 0); r == 0;
         r = DMfindByIndex(nullptr, refTo(peopleKind, 0), DMsearchPrevious, 1, nullptr, 0))
        seen.push_back(idOf());
    EXPECT_EQ(seen, (std::vector<int32_t>{50, 40, 30, 20, 10}));

    // Refusals.
    bind(6, 1);
    // The second argument sets what kind of binding is made: 0 is a full one, 1 is read only and 2
    // has no data file. The table below relies on kinds 6 and 7 being made this way.
    bind(7, 2);
    // A refusal is decided before any record is looked for, so the rows differ just in the binding
    // asked for and in the column whose index is wanted.
    struct row {
        int32_t kind;
        int column;
        int result;
    };
    const row rows[] = {
        {8, 1, DMerrNoBinding},         // no group of that kind
        {119, 1, DMerrNoBinding},       // not a file class kind
        {7, 1, DMerrBindingState},      // a group without a data file
        {peopleKind, 3, DMerrNoIndex},  // AMOUNT has no index
        {6, 1, 0},                      // read only: searching is fine
    };
    for (const row& r : rows)
        EXPECT_EQ(DMfindByIndex(nullptr, refTo(r.kind, 0), DMsearchFirst, r.column, nullptr, 0), r.result) << r.kind;
    // The same binding that answered a search with 0 refuses a write, and it does so with the
    // binding's error, not with the one for a read-only file.
    EXPECT_EQ(DMwriteRecord(nullptr, refTo(6, 0), true, 0), DMerrBindingState) << "read only: no writes";
}

TEST_F(DataManager, StepWithAFilterAndLoadBySequence)
{
    // The filter answers 0 to accept a record and 1 to pass over it. 10 % 20 is 10, so ID 10 is
    // passed over and the first step stops at 20. The next one passes over 30 and stops at 40, and
    // after that 50 is refused and the walk runs out.
    auto evenTens = [](dmbuffer& b) { return b.getLong(1) % 20 == 0 ? 0 : 1; };
    EXPECT_EQ(DMstepWithFilter(nullptr, refTo(peopleKind, 0), DMsearchFirst, 1, 0, evenTens), 0);
    EXPECT_EQ(idOf(), 20);
    EXPECT_EQ(DMstepWithFilter(nullptr, refTo(peopleKind, 0), DMsearchNext, 1, 0, evenTens), 0);
    EXPECT_EQ(idOf(), 40);
    EXPECT_EQ(DMstepWithFilter(nullptr, refTo(peopleKind, 0), DMsearchNext, 1, 0, evenTens), DMerrNoRecord);
    // An answer other than 0 or 1 stops the walk at once and becomes the result of the whole step,
    // which lets a filter report an error of its own.
    EXPECT_EQ(DMstepWithFilter(nullptr, refTo(peopleKind, 0), DMsearchFirst, 1, 0, [](dmbuffer&) { return 77; }), 77);

    // Sequence numbers follow the order of insertion and not the key. They agree with the IDs here
    // because the records were added in order, so number 3 is ID 30. The variable is an in-out
    // argument and is set again before each later call.
    uint32_t sequence = 3;
    EXPECT_EQ(DMloadBySequence(nullptr, refTo(peopleKind, 0), sequence, false), 0);
    EXPECT_EQ(idOf(), 30);
    EXPECT_EQ(DMcurrentSequence(nullptr, refTo(peopleKind, 0)), 3u);
    {
        // Record 40 is deleted in a separate transaction that is committed, which leaves a gap at
        // sequence number 4 for the next loads to meet.
        work w(dm);
        b->setLong(1, 40);
        // The search comes first because the deletion acts on the record the buffer currently
        // holds.
        ASSERT_EQ(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), nullptr, 0, false), DMfound);
        ASSERT_EQ(DMdeleteRecord(w.t, *b, false), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    sequence = 4;
    EXPECT_EQ(DMloadBySequence(nullptr, refTo(peopleKind, 0), sequence, false), DMerrNoRecord);
    // With the last argument true a gap is no failure: the load falls back to the nearest record
    // below and writes the number it settled on into the variable. 4 becomes 3, and 99, beyond the
    // end, becomes 5.
    sequence = 4;
    EXPECT_EQ(DMloadBySequence(nullptr, refTo(peopleKind, 0), sequence, true), 0);
    EXPECT_EQ(sequence, 3u) << "the one before";
    sequence = 99;
    EXPECT_EQ(DMloadBySequence(nullptr, refTo(peopleKind, 0), sequence, true), 0);
    EXPECT_EQ(sequence, 5u) << "the last one";
}

TEST_F(DataManager, WritingInsertsAndUpdates)
{
    // Clearing empties the binding and leaves its current record, so the columns set next describe
    // a new row instead of changing an existing one.
    EXPECT_EQ(DMclearRecord(nullptr, refTo(peopleKind, 0)), 0);
    setLong(peopleKind, 1, 60);
    fldvalbuf name;
    name.setChar(str255("sixty", STRtagInternal), 0);
    set(peopleKind, 2, name);
    // True asks for an insert, false further down for a rewrite of the current record. The new
    // record takes the next sequence number, 6 after the five already there.
    EXPECT_EQ(DMwriteRecord(nullptr, refTo(peopleKind, 0), true, 0), 0);
    EXPECT_EQ(DMcurrentSequence(nullptr, refTo(peopleKind, 0)), 6u);
    int state = 0;
    uint32_t count = 0;
    EXPECT_EQ(DMbindingState(nullptr, refTo(peopleKind, 0), state, count), 0);
    EXPECT_EQ(state, 1) << "a current record, not changed";
    EXPECT_EQ(count, 6u);

    ASSERT_EQ(findId(20), DMfound);
    // Setting the key column changes the buffer alone. The state goes from 1 to 3, the current
    // record still there and a change now added, while the stored record keeps 20 until the write.
    setLong(peopleKind, 1, 25);
    EXPECT_EQ(DMbindingState(nullptr, refTo(peopleKind, 0), state, count), 0);
    EXPECT_EQ(state, 3);
    EXPECT_TRUE(DMkeyExists(nullptr, refTo(peopleKind, 0), 1, false) == false);
    setLong(peopleKind, 1, 30);
    EXPECT_TRUE(DMkeyExists(nullptr, refTo(peopleKind, 0), 1, true)) << "another record holds 30";
    // The refused rewrite leaves the binding on its record with the change still waiting. Setting
    // another key and writing again is therefore enough, without a new search.
    EXPECT_EQ(DMwriteRecord(nullptr, refTo(peopleKind, 0), false, 0), DMerrDuplicate);
    setLong(peopleKind, 1, 25);
    EXPECT_EQ(DMwriteRecord(nullptr, refTo(peopleKind, 0), false, 0), 0);
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{10, 25, 30, 40, 50, 60}));

    // An insert with a sequence number given.
    EXPECT_EQ(DMclearRecord(nullptr, refTo(peopleKind, 0)), 0);
    setLong(peopleKind, 1, 70);
    // A nonzero last argument fixes the new record's sequence number instead of taking the next
    // one: it becomes 100 although 6 was the highest so far.
    EXPECT_EQ(DMwriteRecord(nullptr, refTo(peopleKind, 0), true, 100), 0);
    EXPECT_EQ(DMcurrentSequence(nullptr, refTo(peopleKind, 0)), 100u);

    // The deletion acts on the current record, which is the one just inserted with ID 70, so the
    // stored IDs are back to what they were before that insert.
    EXPECT_EQ(DMdeleteBinding(nullptr, refTo(peopleKind, 0), false), 0);
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{10, 25, 30, 40, 50, 60}));

    // The flag is set directly on the open file. Finding a record still works and the change is
    // taken into the buffer; the refusal comes at the write. It is put back so that the file can
    // be written again.
    f->readOnly = true;
    ASSERT_EQ(findId(10), DMfound);
    setLong(peopleKind, 1, 11);
    EXPECT_EQ(DMwriteRecord(nullptr, refTo(peopleKind, 0), false, 0), DMerrReadOnly);
    f->readOnly = false;
}

// A rewrite whose changed columns are scalars that keep their entry's size packs them where they
// lie in the record as read. What it stores is what the packer makes of the same row, the keys of
// a changed indexed column move as the whole way moves them, and the buffer goes on from the
// record as written (a later change of another column is packed over it).
TEST_F(DataManager, ChangesThatKeepTheirSizeArePackedWhereTheyLie)
{
    enum { asLong, asNumber, asNull, asText };
    // One row describes a change to one column of one stored record. The value is kept as a double
    // for both number kinds, and inPlace tells whether the new entry is expected to fit exactly
    // where the old one lies.
    struct change {
        const char* what;
        int32_t record;
        int column;
        int kind;
        double value;
        bool inPlace;
    };
    // The size of the stored entry decides, not the type of the column: 30 and 31 both take one
    // byte, while 300 does not fit in one. The records are all different, so no row works on bytes
    // that an earlier row has changed.
    const change changes[] = {
        {"a number for a number", 20, 3, asNumber, 7, true},
        {"an indexed one-byte integer for another", 30, 1, asLong, 31, true},
        {"NULL for a number", 40, 3, asNull, 0, false},
        {"a two-byte integer for a one-byte one", 50, 1, asLong, 300, false},
        {"a text", 10, 2, asText, 0, false},
    };
    auto valueOf = [](const change& k, fldvalbuf& v) {
        if (k.kind == asLong)
            v.setLong(static_cast<int32_t>(k.value));
        else if (k.kind == asNumber)
            v.setNum(k.value, 0);
        else if (k.kind == asNull)
            v.setNull(fftNumber, 0);
        else
            v.setChar(str255("renamed", STRtagInternal), 0);
    };
    // The row the packer makes of the bytes as stored with the value assigned.
    auto packedWith = [&](const std::vector<unsigned char>& stored, int column, fldval& v) {
        // A separate row buffer is loaded with the stored bytes, given the same assignment and
        // packed the ordinary way. Its bytes are the yardstick for both ways of writing.
        int error = 0;
        crb general(peopleDefinition(), true, false, error);
        EXPECT_EQ(error, 0);
        general.setRowBytes(stored.data(), static_cast<int32_t>(stored.size()));
        general.assignCol(column, v, false, false, false);
        general.packRow(true, true);
        return std::vector<unsigned char>(general.rowBytes(), general.rowBytes() + general.packedLength());
    };
    auto storedBytes = [&](const dmblockaddr& at) {
        // The raw bytes are fetched by address in a transaction of their own that is rolled back,
        // so the check sees what was stored and not what the tested buffer holds.
        work r(dm);
        handle h;
        dmblockaddr a = at;
        EXPECT_EQ(DMrecordOp(*people, DMopRead, r.t, nullptr, 0, a, DMkindRecord, true, &h), 0);
        r.rollback();
        std::vector<unsigned char> bytes(h.data(), h.data() + h.length());
        // A stored piece can be longer than the row in it, so zero bytes at the end are cut off,
        // down to two bytes. The packed rows compared with it are not cut, hence a change added to
        // the table must give a row that does not end in a zero byte.
        while (bytes.size() > 2 && bytes.back() == 0)
            bytes.pop_back();  // a short piece's padding
        return bytes;
    };
    for (const change& k : changes) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(findId(k.record), DMfound);
        dmbuffer* buffer = bufferOf(peopleKind);
        ASSERT_NE(buffer, nullptr);
        // The address is taken before the write and used again after it, so the test also requires
        // that the rewritten record can still be read from where it was.
        const dmblockaddr at = buffer->address;
        const std::vector<unsigned char> before = storedBytes(at);
        fldvalbuf v;
        valueOf(k, v);
        // The expected row has to be worked out from the bytes read before the change, because
        // after the write those bytes are gone.
        const std::vector<unsigned char> expected = packedWith(before, k.column, v);
        set(peopleKind, k.column, v);
        // Taken or not as the sizes say, and put back as it was.
        dmbuffer::inPlaceCells cells;
        // This is a trial run ahead of the real write, and it alters the buffer when it succeeds.
        // The cells it fills hold what undoInPlace needs, and without the undo the write below
        // would start from a row that is already packed.
        EXPECT_EQ(buffer->packChangesInPlace(cells), k.inPlace);
        if (k.inPlace)
            buffer->undoInPlace(cells);
        ASSERT_EQ(DMwriteRecord(nullptr, refTo(peopleKind, 0), false, 0), 0);
        EXPECT_EQ(storedBytes(at), expected);
        // The buffer keeps a copy of the record as read, over which later changes are packed. If
        // the write did not bring it up to date, the second change below would be packed over old
        // bytes and lose the first.
        EXPECT_EQ(std::vector<unsigned char>(buffer->storedRow.data(), buffer->storedRow.data() + buffer->storedRow.size()),
                  expected)
            << "the buffer's record as read is the record as written";
        fldvalbuf back;
        DMreadFieldRef(nullptr, refTo(peopleKind, k.column), back);
        EXPECT_EQ(back.isNull(), k.kind == asNull);
        if (k.kind == asLong || k.kind == asNumber)
            EXPECT_EQ(back.getNum(), k.value);

        // Another column changed next: packed over the record as written.
        fldvalbuf name;
        name.setChar(str255("next", STRtagInternal), 0);
        // The second expectation is built over the first one, so it contains both changes. A
        // buffer that still worked from the record as first read would fail here and not in the
        // first half.
        const std::vector<unsigned char> then = packedWith(expected, 2, name);
        set(peopleKind, 2, name);
        ASSERT_EQ(DMwriteRecord(nullptr, refTo(peopleKind, 0), false, 0), 0);
        EXPECT_EQ(storedBytes(at), then);
    }
    // 30 has become 31 and 50 has become 300, while the changes to 20, 40 and 10 touched other
    // columns. Reading the IDs in index order shows that the old keys went and the new ones stand
    // in the right places.
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{10, 20, 31, 40, 300})) << "the changed IDs' keys moved";
}

TEST_F(DataManager, AnOperationWithoutATransactionLeavesNoneBehind)
{
    // An operation called with a null transaction and no active one may need a transaction of its
    // own for the duration. The count of live ones before and after shows that none is left over,
    // and the current one stays inactive.
    int before = liveTransactions();
    EXPECT_EQ(findId(30), DMfound);
    EXPECT_EQ(liveTransactions(), before);
    EXPECT_EQ(DMcurrentTrans()->active, 0);

    // Inside an active transaction the operation works in it; the transaction's first error is
    // the answer of an operation that succeeded, given once.
    dmtrans& t = *DMcurrentTrans();
    // From here on the current transaction is active, so the operations called with null work
    // inside it instead of opening and ending one themselves.
    TRANSbegin(t);
    TRANSsetError(t, 1262, false);
    EXPECT_EQ(findId(30), DMfound) << "an answer of its own is the result";
    EXPECT_EQ(t.pendingError, 1262) << "an answer of its own leaves the error pending";
    EXPECT_EQ(DMreloadRecord(nullptr, refTo(peopleKind, 0)), 1262) << "success gives the transaction's first error";
    EXPECT_EQ(t.pendingError, 0) << "and clears it";
    TRANSsetError(t, 1262, false);
    // The result is not looked at: a yes or no has no room for an error code, so what matters is
    // that the pending 1262 is still there for the caller to find afterwards.
    DMkeyExists(nullptr, refTo(peopleKind, 0), 1, false);
    EXPECT_EQ(t.pendingError, 1262) << "a yes-or-no answer leaves the error for the caller";
    // The error is cleared by hand so that the reload and the commit that follow answer for
    // themselves.
    t.pendingError = 0;
    EXPECT_EQ(DMreloadRecord(nullptr, refTo(peopleKind, 0)), 0);
    EXPECT_EQ(t.active, 1) << "the caller's transaction stays open";
    EXPECT_EQ(DMendTrans(true, false), 0);
    EXPECT_EQ(t.pendingError, 0);
}

TEST_F(DataManager, UpdateAllChecksAndWritesEveryChangedBinding)
{
    recdef* strict = peopleDefinition();
    RECDEFsetColumnFlags(*strict, 2, 3);  // NAME may not be NULL and starts NULL
    bind(9, 0, strict);

    // A second binding of the class changes a record; the main one inserts.
    fldvalbuf key;
    key.setLong(20);
    // The other binding is placed on record 20 and its AMOUNT is changed but not written.
    // DMupdateAll has to pick that change up although it is called with a reference to the main
    // binding.
    ASSERT_EQ(DMfindByIndex(nullptr, refTo(9, 0), DMsearchAtLeast, 1, &key, 0), DMfound);
    fldvalbuf amount;
    amount.setNum(99, 0);
    set(9, 3, amount);
    EXPECT_EQ(DMclearRecord(nullptr, refTo(peopleKind, 0)), 0);
    // 30 is taken, so the insert half of the call fails as a duplicate. The change waiting in the
    // other binding is not lost by that: after the key is set to 35 the same call stores both.
    setLong(peopleKind, 1, 30);
    EXPECT_EQ(DMupdateAll(nullptr, refTo(peopleKind, 0), true, false), DMerrDuplicate);
    setLong(peopleKind, 1, 35);
    EXPECT_EQ(DMupdateAll(nullptr, refTo(peopleKind, 0), true, false), 0);
    EXPECT_EQ(storedIds(), (std::vector<int32_t>{10, 20, 30, 35, 40, 50}));
    {
        // The written value is read through the fixture's own buffer in a new transaction. A read
        // through binding 9 would return the 99 it already held, whether it had been stored or
        // not.
        work r(dm);
        b->setLong(1, 20);
        ASSERT_EQ(DMindexSearch(DMsearchAtLeast, r.t, *b, entryOf(1), nullptr, 0, false), DMfound);
        EXPECT_EQ(b->getFieldVal(3, false)->getNum(), 99) << "the other binding was written";
        r.rollback();
    }

    // A column that may not be NULL.
    dmbuffer* fresh = bufferOf(9);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(DMclearRecord(nullptr, refTo(9, 0)), 0);
    // The buffer has held record 20 by now. Marking it as not loaded makes it count as fresh, so
    // the columns start from their declared beginnings and NAME begins as NULL.
    fresh->setLoaded(false);
    EXPECT_FALSE(fresh->checkNotNull()) << "a fresh buffer: NAME starts NULL";
    setLong(9, 1, 77);
    // ID is set but NAME is still NULL, so the check refuses the update. Setting NAME is all that
    // is needed before the same call succeeds.
    EXPECT_EQ(DMupdateAll(nullptr, refTo(9, 0), true, false), DMerrNotNull);
    fldvalbuf name;
    name.setChar(str255("x", STRtagInternal), 0);
    set(9, 2, name);
    EXPECT_TRUE(fresh->checkNotNull());
    EXPECT_EQ(DMupdateAll(nullptr, refTo(9, 0), true, false), 0);
}

TEST_F(DataManager, MoreThanSixtyBindingsTakeASecondPass)
{
    constexpr int count = 65;
    // The kinds run from 356 to 420, a run of 65 file class bindings, which is five more than the
    // sixty of the test's name.
    for (int k = 0; k < count; ++k)
        bind(100 + 256 + k, 0);
    {
        work w(dm);
        // The fixture brings records 10 to 50. The loop adds 60 to 640 with amounts from 6 to 64,
        // which makes 64 records, one fewer than the bindings, and all the added amounts stay
        // below the 1000 used as a mark.
        for (int32_t i = 6; i < count; ++i)
            ASSERT_EQ(insert(w.t, i * 10, "n" + std::to_string(i), i), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    for (int k = 0; k < count; ++k) {
        // The record is picked by k % 64 + 1. Binding 0 gets ID 10, binding 63 gets ID 640, and
        // binding 64 wraps round to ID 10 again, so two bindings change the same record.
        ASSERT_EQ(findId((k % (count - 1) + 1) * 10, 356 + k), DMfound) << k;
        fldvalbuf amount;
        amount.setNum(1000 + k, 0);
        set(356 + k, 3, amount);
    }
    EXPECT_EQ(DMupdateAll(nullptr, refTo(356, 0), false, false), 0);
    // The result is read in a transaction of its own by walking the ID index, and a record counts
    // when its amount is at least 1000. That gives 64 and not 65, since the two changes to ID 10
    // land in one record.
    work r(dm);
    int written = 0;
    for (int dmResult = DMindexSearch(DMsearchFirst, r.t, *b, entryOf(1), nullptr, 0, false); dmResult == 0;
         dmResult = DMindexSearch(DMsearchNext, r.t, *b, entryOf(1), nullptr, 0, false))
        written += b->getFieldVal(3, false)->getNum() >= 1000 ? 1 : 0;
    r.rollback();
    EXPECT_EQ(written, count - 1) << "every record that a binding changed (one twice)";
}

// ---- references ----

TEST_F(DataManager, AChainOfReferenceColumnsIsFollowedTwentyLevels)
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    // There are more reference columns than the chain uses, so the limit is met before the columns
    // run out.
    for (int c = 1; c <= 25; ++c)
        RECDEFsetColumnType(*d, c, fftdesc{fftReference, 0, 0});
    vargroup* g = nullptr;
    VARTaddGroup(VARTtableOf(nullptr), nullptr, 500, 2, g);
    g->hasName = 1;
    g->name = str255("CHAIN", STRtagInternal);
    g->def = d;
    groups.push_back(g);
    // Column 1 refers to column 2, and so on up to column 21, which refers to column 22. The chain
    // has 21 links, one more than is followed, so stopping at column 21 is the limit at work and
    // not the end of the chain.
    for (int c = 1; c <= 21; ++c)
        ASSERT_EQ(DMsetRefColumn(nullptr, refTo(500, static_cast<int16_t>(c)), refTo(500, static_cast<int16_t>(c + 1))),
                  0);
    FVALREF reached;
    ASSERT_TRUE(DMresolveFieldRef(nullptr, refTo(500, 1), reached, true));
    EXPECT_EQ(reached.kind, 500);
    EXPECT_EQ(reached.number, 21) << "20 levels from column 1";
    ASSERT_TRUE(DMresolveFieldRef(nullptr, refTo(500, 1), reached, false));
    EXPECT_EQ(reached.number, 2) << "one level without follow";
    // A column of another type gives false instead of being returned as its own target, so a
    // caller can tell a plain column from a reference that led somewhere.
    EXPECT_FALSE(DMresolveFieldRef(nullptr, refTo(peopleKind, 1), reached, true)) << "not a reference column";
}

TEST_F(DataManager, CalculationsReadAndAssignThroughTheDataManager)
{
    // The test goes through the callbacks the calculation layer uses, which shows that the data
    // manager has put its own functions into that table.
    CALCdata d = CALCserviceTable().data;
    ASSERT_EQ(findId(40), DMfound);
    // peek hands out a pointer to the value where it lies instead of a copy, or null when there is
    // no such value to point to. A caller that gets null has to fall back on read.
    const fldval* peeked = d.peek(nullptr, refTo(peopleKind, 1));
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(const_cast<fldval*>(peeked)->getLong(), 40);
    EXPECT_EQ(d.peek(nullptr, refTo(100, 113)), nullptr) << "computed: never in place";
    fldvalbuf v;
    d.read(nullptr, refTo(REFkindConstant, 7), v);
    EXPECT_EQ(v.type(), fftConstant);
    v.setLong(41);
    // The assignment goes to the buffer and marks the column as changed. Nothing is stored until
    // the binding is written.
    EXPECT_EQ(d.assign(nullptr, refTo(peopleKind, 1), v, 0), 0);
    EXPECT_TRUE(bufferOf(peopleKind)->isChanged(1));
    int16_t number = -1;
    EXPECT_TRUE(d.findName(RECREF(), peopleKind, str255("name", STRtagInternal), number));
    EXPECT_EQ(number, 2);
    // True does not mean that the name was found. The unknown name also answers true, with 0 as
    // its number, so a caller has to look at the number as well.
    EXPECT_TRUE(d.findName(RECREF(), peopleKind, str255("nothing", STRtagInternal), number));
    EXPECT_EQ(number, 0);
}

// While a calculation's row context stands, a reference to the variable a list column stands
// for reads the row's cell, through read and peek alike; a reference of another method call
// reads the variable.
TEST_F(DataManager, ARowContextStandsBetweenAVariableAndItsColumn)
{
    // Both service tables are saved here and below, and put back at the end, so the list source
    // set up for this test does not reach the next one.
    ROWservices savedRows = ROWserviceTable(), rows = savedRows;
    rows.sources = REFlistSourceServices();
    ROWsetServices(rows);
    ASSERT_EQ(findId(20), DMfound);
    int error = 0;
    qlist list(peopleDefinition(false, false), true, false, error);
    ASSERT_EQ(error, 0);
    const FVALREF id = refTo(peopleKind, 1);
    // List column 1 is declared to stand for the variable ID. This link is what makes a reference
    // to that variable read the list while a row context covers it.
    list.setColumnSource(1, &id, false);
    // The rows hold 100, 200 and 300 and the variable itself holds 20, so the value read tells at
    // once which row answered, or that the variable did.
    for (int32_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(list.addRow(), 0);
        fldvalbuf v;
        v.setLong(i * 100);
        ASSERT_EQ(list.putColVal(i, 1, v), 0);
    }
    CALCdata d = CALCserviceTable().data;
    const CALCservices savedCalc = CALCserviceTable();
    CALCservices calc = savedCalc;
    calc.data = d;
    CALCsetServices(calc);
    fldvalbuf v;
    {
        DMvarIter context(list, RECREF());
        // The scope puts the context in force at row 2, and leaving the block ends it. attach
        // moves the same context to another row without a new scope.
        DMvarIterScope on(context, nullptr, 2);
        EXPECT_EQ(d.peek(nullptr, id), nullptr) << "a covered variable is never read in place";
        d.read(nullptr, id, v);
        EXPECT_EQ(v.getLong(), 200);
        context.attach(nullptr, 3);
        DMreadFieldRef(nullptr, id, v);
        EXPECT_EQ(v.getLong(), 300) << "moved to another row";
        FVALREF elsewhere = id;
        // The local serves as an address and nothing else: any pointer that differs from that of
        // the calculation's own call makes the reference belong to another method call.
        int call = 0;
        elsewhere.context.methodCall = &call;
        DMreadFieldRef(nullptr, elsewhere, v);
        EXPECT_EQ(v.getLong(), 20) << "the variable itself";
    }
    // The context was linked into the current transaction's chain. An entry left there would point
    // at an object that has gone, so the chain must be empty again before the next read.
    EXPECT_EQ(DMcurrentTrans()->iterHead, nullptr);
    DMreadFieldRef(nullptr, id, v);
    EXPECT_EQ(v.getLong(), 20);
    EXPECT_NE(d.peek(nullptr, id), nullptr);
    CALCsetServices(savedCalc);
    ROWsetServices(savedRows);
}

TEST_F(DataManager, AKeptBindingIsFoundAgainOnceItNoLongerStands)
{
    const FVALREF file = refTo(peopleKind, 0), id = refTo(peopleKind, 1);
    ASSERT_EQ(findId(20), DMfound);
    // There are two kept bindings because one remembers a file class and the other a plain column.
    // Each is empty at first, filled by the first call that uses it and checked again by the later
    // ones.
    DMkeptBinding kept, column;
    dmbuffer* first = DMkeptFileClass(nullptr, file, kept);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, DMgetFileClass(nullptr, file));
    EXPECT_EQ(DMkeptFileClass(nullptr, file, kept), first) << "kept while it stands";
    int c = 0;
    // This gives the row buffer and, in c, the column number within it, which is what a caller
    // needs to reach the value without resolving the reference again.
    crb* read = DMkeptPlainColumn(nullptr, id, c, column);
    ASSERT_EQ(read, static_cast<crb*>(first));
    EXPECT_EQ(c, 1);

    // Another transaction finds its own binding.
    {
        work w(dm);
        // The kept binding was filled for the thread's own transaction. Asked for another
        // transaction it must not answer from memory, and the call after the block shows it coming
        // back to the first one.
        EXPECT_EQ(DMkeptFileClass(&w.t, file, kept), DMgetFileClass(&w.t, file));
        w.rollback();
    }
    EXPECT_EQ(DMkeptFileClass(nullptr, file, kept), first);

    // The kind bound anew over another group: the new buffer, not the one freed with the old.
    VARTfreeGroup(VARTtableOf(nullptr), groups.front());
    // The freed group's pointer is taken out of the list as well, since that entry no longer
    // points at a live group. The new binding for the same kind is then added at the end.
    groups.erase(groups.begin());
    bind(peopleKind, 0);
    dmbuffer* now = DMgetFileClass(nullptr, file);
    ASSERT_NE(now, nullptr);
    // The reference is the same as before and only the group behind it has changed, so comparing
    // references would not notice it. The kept entry has to see that its buffer no longer stands.
    EXPECT_EQ(DMkeptFileClass(nullptr, file, kept), now);
    ASSERT_EQ(findId(30), DMfound);
    fldvalbuf v;
    const fldval* peeked = nullptr;
    ASSERT_TRUE(DMreadOrPeekKept(nullptr, id, v, peeked, column));
    // DMreadOrPeekKept answers in one of two ways: through a pointer to the value in place, or by
    // filling v. The pointer has to be tried first, as v is the answer just when it is null.
    fldvalbuf id30;
    id30.assign(peeked ? *peeked : v);
    EXPECT_EQ(id30.getLong(), 30);
    EXPECT_EQ(DMkeptPlainColumn(nullptr, id, c, column), static_cast<crb*>(now));
}

// Assignments through a kept binding reach the buffer the whole way reaches, the kept one while it
// stands, and the new buffer once the kind is bound anew over another group.
TEST_F(DataManager, AnAssignmentThroughAKeptBindingGoesWhereTheWholeWayGoes)
{
    const FVALREF id = refTo(peopleKind, 1);
    DMkeptBinding kept;
    // The value is written through the kept binding but read back through the ordinary reference.
    // They can agree only when both reach the same buffer.
    auto assignAndRead = [&](int32_t x) {
        fldvalbuf v, back;
        v.setLong(x);
        EXPECT_EQ(DMassignKept(nullptr, id, v, kept), 0);
        DMreadFieldRef(nullptr, id, back);
        return back.getLong();
    };
    EXPECT_EQ(assignAndRead(41), 41) << "found the whole way, and kept";
    EXPECT_EQ(assignAndRead(42), 42) << "through the kept binding";
    int c = 0;
    DMkeptBinding column;
    EXPECT_EQ(DMkeptPlainColumn(nullptr, id, c, column), static_cast<crb*>(DMgetFileClass(nullptr, refTo(peopleKind, 0))));

    VARTfreeGroup(VARTtableOf(nullptr), groups.front());
    groups.erase(groups.begin());
    bind(peopleKind, 0);
    // The kept binding still describes the buffer freed with the old group. The assignment has to
    // notice that and find the new one, and the next call then uses the binding as kept anew.
    EXPECT_EQ(assignAndRead(43), 43) << "bound anew: the new buffer";
    EXPECT_EQ(assignAndRead(44), 44);
}

// ---- hash variables ----

TEST_F(DataManager, ComputedHashVariables)
{
    fldvalbuf v;
    ASSERT_TRUE(DMreadHashVar(DMdataManager(), RECREF(), 113, v));
    // The value is pi as a double and is compared exactly, since it is a constant and not the
    // result of a calculation.
    EXPECT_EQ(v.getNum(), 3.141592653589793);
    EXPECT_EQ(v.subtype(), 15);
    // False means that the number is not one computed here. For 30 the caller has to go to the
    // group's column instead, as the reads through references further down do.
    EXPECT_FALSE(DMreadHashVar(DMdataManager(), RECREF(), 30, v)) << "a stored column";
    EXPECT_FALSE(DMreadHashVar(DMdataManager(), RECREF(), 111, v));

    struct row {
        int number;
        double assigned;
        double read;
    };
    // The rows depend on their order. An out-of-range value for 114 is brought to the nearer
    // limit, 50 to 20 and -50 to -20. For 116 it is refused and the former value stays, so 100 and
    // -1 both read back the 0.5 set by the row before them.
    const row rows[] = {{114, 50, 20}, {114, -50, -20}, {114, 7, 7}, {116, 0.5, 0.5}, {116, 100, 0.5}, {116, -1, 0.5}};
    for (const row& r : rows) {
        fldvalbuf x;
        x.setNum(r.assigned, 2);
        // The write answers true for the refused values as well: it tells that the number is a
        // computed hash variable, not that the value was taken.
        ASSERT_TRUE(DMwriteHashVar(nullptr, DMdataManager(), RECREF(), r.number, x));
        ASSERT_TRUE(DMreadHashVar(DMdataManager(), RECREF(), r.number, v));
        EXPECT_EQ(v.getNum(), r.read) << r.number << " " << r.assigned;
    }
    fldvalbuf yes;
    yes.setBool(2, 0);
    ASSERT_TRUE(DMwriteHashVar(nullptr, DMdataManager(), RECREF(), 115, yes));
    ASSERT_TRUE(DMreadHashVar(DMdataManager(), RECREF(), 115, v));
    EXPECT_EQ(v.getBool(), 2);

    // Through a reference: the stored hash variables are the group's columns.
    fldvalbuf three;
    three.setNum(3, 0);
    // The same kind of reference reaches both sorts. Number 30 is stored in a column of the group
    // and 114 is computed, where it still gives the 7 assigned last in the table.
    EXPECT_EQ(DMassignFieldRef(nullptr, refTo(100, 30), three, 0), 0);
    DMreadFieldRef(nullptr, refTo(100, 30), v);
    EXPECT_EQ(v.getNum(), 3);
    DMreadFieldRef(nullptr, refTo(100, 114), v);
    EXPECT_EQ(v.getLong(), 7);
    // These settings live outside the data manager and would outlast the test, so digits, radians
    // and fraction are all put back by hand.
    FVALresetSettings();
    CALCsetRadians(false);
    CALCsetFraction(0.05);
}

// The settings behind #DIGITS, #RADIANS and #FRACTION are the ones number texts and the functions
// read, and the default date formats read back as the texts a method assigns.
TEST_F(DataManager, HashVariableSettingsReachTheirReaders)
{
    fldvalbuf x, v;
    x.setLong(4);
    ASSERT_TRUE(DMwriteHashVar(nullptr, DMdataManager(), RECREF(), 114, x));
    EXPECT_EQ(FVALdigitsSetting(), 4);
    // With four digits one third is written as .3333, without a zero before the point. This is a
    // number text made with no reference to a hash variable, so the setting really reached the
    // code that formats numbers.
    x.setNum(1.0 / 3, FVALfloating);
    str255 text;
    x.getChar(text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), ".3333");
    x.setBool(2, 0);
    ASSERT_TRUE(DMwriteHashVar(nullptr, DMdataManager(), RECREF(), 115, x));
    EXPECT_TRUE(CALCradians());
    x.setNum(0.25, 2);
    ASSERT_TRUE(DMwriteHashVar(nullptr, DMdataManager(), RECREF(), 116, x));
    EXPECT_EQ(CALCfraction(), 0.25);

    // The three numbers are the default formats. Each one gets a text with both a date and a time
    // part, which has to come back letter for letter.
    for (int n : {109, 110, 121}) {
        fldvalbuf format;
        format.setChar(str255("D.M.Y H:N"), 0);
        ASSERT_TRUE(DMwriteHashVar(nullptr, DMdataManager(), RECREF(), n, format));
        ASSERT_TRUE(DMreadHashVar(DMdataManager(), RECREF(), n, v));
        v.getChar(text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), "D.M.Y H:N") << n;
    }
    FVALresetSettings();
    CALCsetRadians(false);
    CALCsetFraction(0.05);
}

// The flag and the current list's lines are run-time hash variables: #F (101) reads and sets the
// flag, #L (102) the current line, #LMAX (103) the maximum, #LN (104) the line count and
// #SELECTED (120) the current line's selection.
TEST_F(DataManager, TheFlagAndTheCurrentListAsHashVariables)
{
    fldvalbuf v;
    // The flag is a field of the run-time thread record and not a column. Setting it directly and
    // reading it by number shows that the two are the same thing, and the write goes the other
    // way.
    record.flag = 1;
    ASSERT_TRUE(DMreadHashVar(DMdataManager(), RECREF(), 101, v));
    EXPECT_EQ(v.type(), fftInteger);
    EXPECT_EQ(v.getLong(), 1);
    fldvalbuf zero;
    zero.setLong(0);
    ASSERT_TRUE(DMwriteHashVar(nullptr, DMdataManager(), RECREF(), 101, zero));
    EXPECT_EQ(record.flag, 0);

    int error = 0;
    auto* list = new qlist(peopleDefinition(false, false), true, false, error);
    for (int32_t i = 1; i <= 3; ++i)
        ASSERT_EQ(list->addRow(), 0);
    list->setCurRow(2);
    list->setRowFlag(2, true, 0);
    fldvalbuf held;
    held.setList(list, true, false);
    const FVALREF first = refTo(REFkindHash, 231);
    ASSERT_EQ(DMassignFieldRef(nullptr, first, held, 0), 0);
    // The current list is named by the address of a local reference. That is why it is set back to
    // null before the function ends.
    DMsetCurrentListRef(&first);
    auto read = [&](int n) {
        fldvalbuf out;
        EXPECT_TRUE(DMreadHashVar(DMdataManager(), RECREF(), n, out)) << n;
        return out.getLong();
    };
    EXPECT_EQ(read(102), 2);
    EXPECT_EQ(read(104), 3);
    EXPECT_EQ(read(103), 1000000000);
    EXPECT_EQ(read(120), 1) << "the current line is selected";
    fldvalbuf three;
    three.setLong(3);
    ASSERT_TRUE(DMwriteHashVar(nullptr, DMdataManager(), RECREF(), 102, three));
    EXPECT_EQ(read(102), 3);
    EXPECT_EQ(read(120), 0);
    DMsetCurrentListRef(nullptr);
    EXPECT_EQ(read(104), 0) << "no current list";
}

// ---- file buffers ----

TEST_F(DataManager, RecordLocksThroughBuffers)
{
    // A second binding over the same file class gives the task two buffers that can compete for
    // one record.
    bind(6, 0);
    dmtrans& t = *DMcurrentTrans();
    TRANSbegin(t);
    // Locking is switched on after the transaction has begun and before the search, because the
    // search is what takes the lock.
    t.locking = 1;
    ASSERT_EQ(findId(30), DMfound);
    dmbuffer* first = bufferOf(peopleKind);
    EXPECT_TRUE(first->lockedAddress.isSet()) << "a locking transaction locks what it reads";
    EXPECT_TRUE(first->lockRecord(t, false, true)) << "the same buffer again";
    // Locks belong to a buffer and not to the task: the second buffer is refused the record
    // although the same transaction reads it. The same buffer asking again is granted it.
    ASSERT_EQ(findId(30, 6), 1231) << "another buffer of the same task";
    // The transaction is ended without a commit and answers 0: the 1231 was already given as the
    // result of the search and is not reported a second time. Ending it also releases the lock.
    EXPECT_EQ(DMendTrans(false, false), 0) << "the operation gave the error, once";
    EXPECT_FALSE(first->lockedAddress.isSet());
}

TEST_F(DataManager, EndingTheWorkOfAContextThrowsAwayItsChangesAndReleasesItsLocks)
{
    std::vector<int32_t> before = storedIds();
    bind(6, 0);
    dmtrans& t = *DMcurrentTrans();
    TRANSbegin(t);
    t.locking = 1;
    ASSERT_EQ(findId(30), DMfound);
    dmbuffer* first = bufferOf(peopleKind);
    ASSERT_TRUE(first->lockedAddress.isSet());
    setLong(peopleKind, 1, 31);
    // The rewrite succeeds within the transaction, so the unchanged IDs at the end are due to the
    // work being thrown away and not to a write that failed.
    ASSERT_EQ(DMwriteRecord(nullptr, refTo(peopleKind, 0), false, 0), 0);

    // Without a context the call does nothing and reports success, even though this thread has an
    // active transaction. The work ends when the thread's own context is passed.
    EXPECT_EQ(DMendWork(nullptr, false, false, 0), 0) << "no record: nothing to end";
    EXPECT_EQ(t.active, 1);
    EXPECT_EQ(DMendWork(DMthreadCtx(), false, false, 0), 0);
    EXPECT_EQ(t.active, 0);
    EXPECT_FALSE(first->lockedAddress.isSet());
    EXPECT_EQ(storedIds(), before) << "the change was not committed";
}

TEST_F(DataManager, PartsOfLargeColumns)
{
    int error = 0;
    recdef* d = peopleDefinition();
    RECDEFsetColumnType(*d, 4, fftdesc{fftBinary, 0, 0});
    RECDEFsetColumnName(*d, 4, str255("BLOB", STRtagInternal));
    bind(6, 0, d);
    {
        work w(dm);
        // The file class has to exist with the added binary column before the binding is used, so
        // it is made and committed in a separate transaction.
        ASSERT_NE(DMcreateClass(w.t, *f, str255("BLOBS", STRtagInternal), *d, nullptr, 0), nullptr);
        ASSERT_EQ(w.commit(), 0);
    }
    // The group is given the name of the new class, so that the binding finds that class in the
    // file and not the one its name stood for before.
    groups.back()->name = str255("BLOBS", STRtagInternal);
    dmtrans& t = *DMcurrentTrans();
    dmbuffer* bb = bufferOf(6);
    ASSERT_NE(bb, nullptr);
    // The refusal comes as a zero length together with an error. A length of 0 alone is not a
    // failure, as the read at the end of the data shows, so callers have to look at both.
    EXPECT_EQ(bb->readPart(t, 4, 0, 0, error), 0);
    EXPECT_EQ(error, DMerrNotLocking);
    TRANSbegin(t);
    t.locking = 1;
    fldvalbuf bytes;
    bytes.setData(fftBinary, "abcdef", 6, 0);
    bb->assignCol(4, bytes, false, false, false);
    setLong(6, 1, 1);
    ASSERT_EQ(DMwriteRecord(nullptr, refTo(6, 0), true, 0), 0);
    handle into;
    // Offsets count from 0, so 3 bytes from offset 2 of abcdef are cde. Offset 6 is just past the
    // last byte and gives an empty read without an error.
    EXPECT_EQ(bb->readPart(t, 4, 2, 3, error, &into), 3);
    EXPECT_EQ(bytesOf(into), "cde");
    EXPECT_EQ(bb->readPart(t, 4, 6, 0, error, &into), 0) << "at the end: nothing";
    EXPECT_EQ(error, 0);
    EXPECT_EQ(bb->dataLength(t, 4, error), 6);
    // Writing a part moves the data out of the row.
    EXPECT_EQ(bb->writePart(t, 4, 6, reinterpret_cast<const unsigned char*>("gh"), 2, error), 2);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(bb->dataLength(t, 4, error), 8);
    // A count of 0 asks for all that is left: from offset 4 of the eight bytes that is efgh, the
    // last four.
    EXPECT_EQ(bb->readPart(t, 4, 4, 0, error, &into), 4);
    EXPECT_EQ(bytesOf(into), "efgh");
    EXPECT_EQ(DMendTrans(true, false), 0);
    // A write outside an active transaction commits on its own: when that commit fails, the write
    // says so rather than answering the length it was given.
    t.locking = 1;
    // The hook makes each write to the file fail with 1208 while other operations go through. It
    // is taken away before the check that no transaction was left open.
    DMsetIoHook([](const DMioEvent& e) { return e.op == DMioOp::write ? 1208 : 0; });
    EXPECT_EQ(bb->writePart(t, 4, 8, reinterpret_cast<const unsigned char*>("ij"), 2, error), 0);
    EXPECT_EQ(error, 1208);
    DMsetIoHook({});
    EXPECT_FALSE(t.active);
}

TEST_F(DataManager, PartsOfLargeColumnsThroughAReference)
{
    int error = 0;
    recdef* d = peopleDefinition();
    RECDEFsetColumnType(*d, 4, fftdesc{fftBinary, 0, 0});
    RECDEFsetColumnName(*d, 4, str255("BLOB", STRtagInternal));
    bind(6, 0, d);
    {
        work w(dm);
        ASSERT_NE(DMcreateClass(w.t, *f, str255("BLOBS", STRtagInternal), *d, nullptr, 0), nullptr);
        ASSERT_EQ(w.commit(), 0);
    }
    groups.back()->name = str255("BLOBS", STRtagInternal);
    dmtrans& t = *DMcurrentTrans();
    handle into;
    // The handle keeps whatever an earlier read put there, so the bytes are returned just when the
    // length is above 0. A failed or empty read gives an empty string instead of old data.
    auto read = [&](int32_t offset, int32_t count) {
        int32_t n = TRANSlargeDataOp(t, TRANSlargeOp::read, refTo(6, 4), 0, offset, count, nullptr, &into, error);
        return n > 0 ? bytesOf(into) : std::string();
    };
    EXPECT_EQ(read(0, 0), "");
    EXPECT_EQ(error, DMerrNotLocking) << "parts are read under record locks only";
    TRANSbegin(t);
    t.locking = 1;
    fldvalbuf bytes;
    bytes.setData(fftBinary, "abcdef", 6, 0);
    set(6, 4, bytes);
    setLong(6, 1, 1);
    ASSERT_EQ(DMwriteRecord(nullptr, refTo(6, 0), true, 0), 0);
    EXPECT_EQ(read(2, 3), "cde");
    EXPECT_EQ(error, 0);
    EXPECT_EQ(TRANSlargeDataOp(t, TRANSlargeOp::length, refTo(6, 4), 0, 0, 0, nullptr, nullptr, error), 6);
    auto gh = reinterpret_cast<const unsigned char*>("gh");
    // The write starts exactly at the old end, so the value grows from 6 to 8 bytes, and the read
    // that follows crosses the join between the old bytes and the new ones.
    EXPECT_EQ(TRANSlargeDataOp(t, TRANSlargeOp::write, refTo(6, 4), 0, 6, 2, gh, nullptr, error), 2);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(TRANSlargeDataOp(t, TRANSlargeOp::length, refTo(6, 4), 0, 0, 0, nullptr, nullptr, error), 8);
    EXPECT_EQ(read(4, 0), "efgh");
    // A reference that no group answers has nothing to give.
    EXPECT_EQ(TRANSlargeDataOp(t, TRANSlargeOp::length, refTo(77, 4), 0, 0, 0, nullptr, nullptr, error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(DMendTrans(true, false), 0);
}

TEST_F(DataManager, PartsOfAListCellWhenTheReferenceHasNoHolder)
{
    int error = 0;
    recdef* d = peopleDefinition(false, false);
    RECDEFsetColumnType(*d, 4, fftdesc{fftBinary, 0, 0});
    auto* list = new qlist(d, true, false, error);
    ASSERT_EQ(error, 0);
    // The two cells differ in length, 6 and 2 bytes, so a length is enough to tell which row
    // answered.
    for (int32_t i = 1; i <= 2; ++i) {
        ASSERT_EQ(list->addRow(), 0);
        fldvalbuf v;
        v.setData(fftBinary, i == 1 ? "abcdef" : "xy", i == 1 ? 6 : 2, 0);
        ASSERT_EQ(list->putColVal(i, 4, v), 0);
    }
    list->setCurRow(2);
    DMservices s;
    // A reference to the row of an instance is resolved through this callback, which returns the
    // list itself. The callback keeps the pointer, so it has to be removed before the list is
    // deleted.
    s.instanceRow = [&](const RECREF&) -> crb* { return list; };
    DMsetServices(s);
    dmtrans& t = *DMcurrentTrans();
    const FVALREF cell = refTo(REFkindRow, 4);
    handle into;
    auto op = [&](TRANSlargeOp o, int32_t row, int32_t offset, int32_t count, const char* data = nullptr) {
        return TRANSlargeDataOp(t, o, cell, row, offset, count, reinterpret_cast<const unsigned char*>(data), &into,
                                error);
    };
    struct {
        int32_t row;
        int32_t length;
    } lengths[] = {{0, 2}, {1, 6}, {2, 2}, {3, 0}, {-1, 0}};
    for (const auto& c : lengths) {
        EXPECT_EQ(TRANScolumnSize(t, cell, c.row), c.length) << "row " << c.row;
        EXPECT_EQ(op(TRANSlargeOp::length, c.row, 0, 0), c.length) << "row " << c.row;
    }
    EXPECT_EQ(op(TRANSlargeOp::read, 1, 2, 3), 3) << "no locking transaction needed in memory";
    EXPECT_EQ(bytesOf(into), "cde");
    EXPECT_EQ(op(TRANSlargeOp::read, 1, 6, 0), 0) << "at the end: nothing";
    EXPECT_EQ(error, 0);
    // Three bytes written at offset 1 of xy replace the y and run past the end, so the cell
    // becomes the four bytes xQRS.
    EXPECT_EQ(op(TRANSlargeOp::write, 0, 1, 3, "QRS"), 3) << "row 0: the current line";
    EXPECT_EQ(op(TRANSlargeOp::read, 2, 0, 0), 4);
    EXPECT_EQ(bytesOf(into), "xQRS");
    // The cell has 6 bytes and the write begins at 8, so bytes 6 and 7 are filled with zeros and
    // the new length is 9.
    EXPECT_EQ(op(TRANSlargeOp::write, 1, 8, 1, "!"), 1);
    EXPECT_EQ(op(TRANSlargeOp::read, 1, 0, 0), 9);
    // The expected text is built with its length given, because without it the string would end at
    // the first zero byte.
    EXPECT_EQ(bytesOf(into), std::string("abcdef\0\0!", 9)) << "grown with zero bytes";

    // Only binary columns are read or written in parts; a row below 1 gives nothing.
    const FVALREF text = refTo(REFkindRow, 2);
    EXPECT_EQ(TRANSlargeDataOp(t, TRANSlargeOp::read, text, 1, 0, 0, nullptr, &into, error), 0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(op(TRANSlargeOp::read, 1, 0, 0, nullptr), 9);
    EXPECT_EQ(TRANSlargeDataOp(t, TRANSlargeOp::read, cell, 1, 0, 0, nullptr, nullptr, error), 0);
    EXPECT_EQ(error, 1) << "a read needs somewhere to go";
    EXPECT_EQ(op(TRANSlargeOp::write, -1, 0, 1, "z"), 0);
    EXPECT_EQ(op(TRANSlargeOp::write, 1, -1, 1, "z"), 0);
    EXPECT_EQ(error, 1);
    // The services are reset before the list is deleted, as their callback would otherwise still
    // hand out the freed list.
    DMsetServices({});
    delete list;
}

TEST_F(DataManager, ClassBoundColumns)
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    RECDEFsetColumnType(*d, 1, fftdesc{fftObject, 0, 0});
    RECDEFsetColumnType(*d, 2, fftdesc{fftList, 0, 0});
    RECDEFsetColumnClass(*d, 2, str255("QUERY", STRtagInternal));
    crb buffer(d, true, false, error);
    fldvalbuf null;
    null.setNull(fftChar, 0);
    // The NULL assigned is one of the character type. The column's own type wins, so what is
    // stored is a NULL object and later code can rely on the type it declared.
    buffer.assignCol(1, null, false, false, false);
    fldval* v = buffer.getFieldVal(1, false);
    EXPECT_TRUE(v->isNull());
    EXPECT_EQ(v->type(), fftObject) << "NULL of the object type";

    int defined = 0;
    DMservices s;
    // The callbacks stand in for the layer that knows classes: one says that QUERY is a class of
    // kind 9, the other counts how often a list is to be defined from it.
    s.classKind = [](void*, const strxxx& name) { return textOf(name) == "QUERY" ? 9 : 0; };
    s.bindTableInstance = [&](void*, const strxxx&, qlist&) {
        ++defined;
        return true;
    };
    DMsetServices(s);
    // The list is made from the class of column 2 here. The column counts as changed afterwards,
    // although nothing was assigned to it.
    DMbindListColumn(buffer, nullptr, 2, false, nullptr);
    fldval* list = buffer.getFieldVal(2, false);
    ASSERT_EQ(list->storage(), fvsList);
    EXPECT_EQ(defined, 1) << "defined from the query's columns on first access";
    EXPECT_TRUE(buffer.isChanged(2));
    DMsetServices({});
}

}  // namespace

namespace {

// Many inserts through a binding whose file class its first use makes, in one transaction whose
// changed blocks spill out of the cache past a small budget: all of them are committed.
TEST_F(DataManager, ManyInsertsInOneTransactionWithASmallSpillBudget)
{
    // The binding's file class is made by its first use, inside the long transaction.
    bind(6, 0).name = str255("FRESH", STRtagInternal);
    DMjournalSetMemoryBudget(8);
    dmtrans& t = *DMcurrentTrans();
    TRANSbegin(t);
    // The first failing write ends the loop, so the code reported below is that of the first
    // failure and not of one that followed from it.
    int failed = 0;
    for (int32_t i = 0; i < 20000 && !failed; ++i) {
        setLong(6, 1, i);
        fldvalbuf name;
        // Multiplying by 7919 and taking the remainder by 20011 gives distinct names in scattered
        // order: 0, 7919, 15838, 3746 and so on. No factor is shared, so nothing repeats below
        // 20011, and 19999 * 7919 still fits a 32-bit integer.
        name.setChar(str255(("customer " + std::to_string(i * 7919 % 20011)).c_str(), STRtagInternal), 0);
        set(6, 2, name);
        failed = DMwriteRecord(nullptr, refTo(6, 0), true, 0);
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(DMendTrans(true, false), 0);
    // The budget is not tied to the transaction, so it is set back to 0 once the commit is done.
    DMjournalSetMemoryBudget(0);
    uint32_t count = 0;
    int state = 0;
    EXPECT_EQ(DMbindingState(nullptr, refTo(6, 0), state, count), 0);
    // The expected count follows the outcome of the loop, so a failed insert, which is already
    // reported above, is not compared with 20000 as well.
    EXPECT_EQ(count, failed ? 0u : 20000u);
}

}  // namespace

namespace {

// ---- entry points over variable groups, the layers above and maintenance ----

TEST_F(DataManager, GroupNamesAreFoundByKindAndByName)
{
    str255 name;
    EXPECT_TRUE(DMgetGroupName(RECREF(), peopleKind, name));
    EXPECT_EQ(textOf(name), "PEOPLE");
    EXPECT_TRUE(DMgetRefName(refTo(peopleKind, 2), name));
    EXPECT_EQ(textOf(name), "PEOPLE");
    EXPECT_FALSE(DMgetGroupName(RECREF(), 77, name)) << "no group of that kind";
    // The name still held PEOPLE from the call before. A failed lookup empties it, so a caller
    // that ignores the result does not go on with an old name.
    EXPECT_EQ(name.length(), 0);

    struct row {
        const char* name;
        bool found;
    };
    // Case is ignored but the whole name has to match: PEOPL finds nothing although PEOPLE begins
    // with it, and neither does an empty name.
    for (const row& r : {row{"people", true}, row{"PEOPLE", true}, row{"PEOPL", false}, row{"", false}}) {
        // The key starts at -1, a value that neither outcome gives, so the 0 after a failed search
        // is seen to have been written by the call.
        int32_t key = -1;
        EXPECT_EQ(DMfindGroupByName(RECREF(), str255(r.name, STRtagInternal), key), r.found) << r.name;
        EXPECT_EQ(key, r.found ? peopleKind : 0) << r.name;
        RECREF found;
        EXPECT_EQ(DMfindFileClass(RECREF(), str255(r.name, STRtagInternal), found, key), r.found) << r.name;
    }
}

TEST_F(DataManager, DiscardAndRefreshAGroup)
{
    vargroup* g = nullptr;
    // This group is not put into the fixture's list, because the test itself discards it further
    // down.
    ASSERT_EQ(VARTaddGroup(VARTtableOf(nullptr), nullptr, 8, 0, g), 0);
    g->def = peopleDefinition();
    bind(9, 0);
    // Refreshing keeps the group and drops just its definition, whereas discarding removes the
    // group from the table, as the lookup of kind 8 shows.
    DMrefreshGroup(RECREF(), 9);
    EXPECT_EQ(groups.back()->def, nullptr) << "the cached definition is dropped";
    DMdiscardGroup(RECREF(), 8);
    EXPECT_EQ(VARTfindGroupIn(VARTtableOf(nullptr), nullptr, 8), nullptr);
    DMdiscardGroup(RECREF(), REFkindInstanceVar);  // no instance: nothing to do, nothing breaks
}

TEST_F(DataManager, AddingAVariableToAGroup)
{
    fftdesc type{fftInteger, 0, 0};
    // An empty name is refused with 1546 even though the group exists. The next call has a usable
    // name but no group, and fails with the binding's error instead.
    EXPECT_EQ(DMaddVariable(RECREF(), peopleKind, type, str255("", STRtagInternal)), 1546);
    EXPECT_EQ(DMaddVariable(RECREF(), 77, type, str255("x", STRtagInternal)), DMerrNoBinding);
    recdef* def = groups.front()->def;
    int before = RECDEFcolumnCount(def);
    // The new column goes at the end, at the old count plus one, so the numbers of the existing
    // columns do not move. The space in the name is stored as an underscore.
    ASSERT_EQ(DMaddVariable(RECREF(), peopleKind, type, str255("first name", STRtagInternal)), 0);
    ASSERT_EQ(RECDEFcolumnCount(def), before + 1);
    str255 name;
    RECDEFgetColumnName(*def, before + 1, name);
    EXPECT_EQ(textOf(name), "first_name");
    fftdesc got;
    RECDEFgetColumnType(def, before + 1, got);
    EXPECT_EQ(got.type, fftInteger);
}

TEST_F(DataManager, PreparedCalculationsBindListCells)
{
    int error = 0;
    auto* list = new qlist(peopleDefinition(false, false), true, false, error);
    ASSERT_EQ(error, 0);
    for (int32_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(list->addRow(), 0);
        fldvalbuf v;
        v.setLong(i * 100);
        ASSERT_EQ(list->putColVal(i, 1, v), 0);
    }
    list->setCurRow(2);
    DMservices s;
    s.instanceRow = [&](const RECREF&) -> crb* { return list; };
    DMsetServices(s);
    CALCdata d = CALCserviceTable().data;
    qlist* bound = nullptr;
    // Row and column start at values other than the expected ones, so the 0 and the 1 checked
    // below must have been set by the call.
    int32_t row = -1;
    int column = 0;
    ASSERT_TRUE(d.bindListCell(refTo(REFkindRow, 1), bound, row, column));
    EXPECT_EQ(bound, list);
    EXPECT_EQ(row, 0) << "the current line when read";
    EXPECT_EQ(column, 1);
    EXPECT_FALSE(d.bindListCell(refTo(peopleKind, 1), bound, row, column)) << "a file class buffer is no list";
    fldvalbuf out;
    ASSERT_TRUE(d.readListCell(list, -1, 1, out));
    EXPECT_EQ(out.getLong(), 200);
    list->setCurRow(3);
    ASSERT_TRUE(d.readListCell(list, -1, 1, out));
    EXPECT_EQ(out.getLong(), 300);
    ASSERT_TRUE(d.readListCell(list, 1, 1, out));
    EXPECT_EQ(out.getLong(), 100);
    delete list;
    // The pointer is stale at this point and is passed on purpose. It may be compared with the
    // lists that exist but must not be followed, and a null pointer is refused in the same way.
    EXPECT_FALSE(d.readListCell(list, -1, 1, out)) << "a list that is gone is not read";
    EXPECT_FALSE(d.readListCell(nullptr, -1, 1, out));
    DMsetServices({});
}

TEST_F(DataManager, EntryPointsWithoutTheirLayer)
{
    CALCdata d = CALCserviceTable().data;
    fldvalbuf key, out;
    key.setLong(1);
    // With no rootLookup callback set the lookup fails with 2889, whereas the same entry point
    // works once the callback is there.
    EXPECT_EQ(d.lookup(RECREF(), str255("", STRtagInternal), key, 2, out), 2889) << "no lookup files";
    qlist list;
    FVALREF ref = refTo(peopleKind, 0);
    EXPECT_EQ(DMlistPropertyCall(list, 610, nullptr, 0, out), 1);
    EXPECT_EQ(DMgetVarData(ref), nullptr);

    std::string asked;
    DMservices s;
    // The callback answers with key plus column, so the 4 read below (1 + 3) proves that both
    // arguments arrived and that the output came back.
    s.rootLookup = [&](const RECREF&, const strxxx& file, fldval& k, int column, fldval& o) {
        asked = textOf(file);
        o.setLong(k.getLong() + column);
        return 0;
    };
    DMsetServices(s);
    EXPECT_EQ(d.lookup(RECREF(), str255("CODES", STRtagInternal), key, 3, out), 0);
    EXPECT_EQ(asked, "CODES");
    EXPECT_EQ(out.getLong(), 4);
    DMsetServices({});
}

TEST_F(DataManager, MaintenanceThroughTheOpenFileReference)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("MAINT.DF1")), FILEfolder(), false, false, nullptr), 0);
    DMfileRef* ref = nullptr;
    ASSERT_EQ(DMopenDataFile(ref, osText(path("MAINT.DF1")), FILEfolder(), false, false, 0), 0);
    recdef* d = peopleDefinition();
    int32_t slot = 0;
    ASSERT_EQ(DMdbNewSlot(ref, str255("PEOPLE", STRtagInternal), *d, slot), 0);
    uint32_t blocks = 0;
    bool last = false;
    EXPECT_EQ(DMdbSegmentSize(ref, 1, blocks, last), 0);
    EXPECT_GT(blocks, 0u);
    EXPECT_TRUE(last);
    // Segments count from 1 and this file has one, so the number after the last and the number 0
    // are refused alike.
    EXPECT_EQ(DMdbSegmentSize(ref, 2, blocks, last), 1234);
    EXPECT_EQ(DMdbSegmentSize(ref, 0, blocks, last), 1234);
    uint32_t freeBlocks = 0;
    EXPECT_EQ(DMdbFreeCount(ref, freeBlocks), 0);
    EXPECT_EQ(DMdbCheckHeader(ref), 0);
    DMslotComparison same;
    EXPECT_EQ(DMdbCompareSlot(ref, slot, *d, same), 0);
    // With the last argument false the check reads and changes nothing that needs write access.
    // Set to true on the file opened read only below, the same call is refused.
    EXPECT_EQ(DMdbCheck(ref, {slot}, true, true, true, false), 0);
    EXPECT_EQ(DMdbSetSlotIndexes(ref, slot, false, false), 0);
    int error = -1;
    // The definition read back is a separate object that belongs to the caller, who has to delete
    // it. The one it was made from is kept for the calls that follow.
    recdef* read = DMdbSlotDefinition(ref, slot, true, error);
    EXPECT_EQ(error, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(read), RECDEFcolumnCount(d));
    RECDEFdelete(read);
    EXPECT_EQ(DMdbSlotDefinition(ref, slot + 40, false, error), nullptr);
    EXPECT_NE(error, 0) << "no such file class";
    DMcloseDataFile(ref);

    // The file is opened again with the fifth argument true, which makes it read only. Slot
    // changes, index changes and repairs are then refused before they start.
    ASSERT_EQ(DMopenDataFile(ref, osText(path("MAINT.DF1")), FILEfolder(), false, true, 0), 0);
    EXPECT_EQ(DMdbChangeSlot(ref, slot, *d, 5), DMerrReadOnly);
    EXPECT_EQ(DMdbSetSlotIndexes(ref, slot, false, true), DMerrReadOnly);
    EXPECT_EQ(DMdbRepair(ref), DMerrReadOnly);
    EXPECT_EQ(DMdbCheck(ref, {slot}, true, true, true, true), DMerrReadOnly);
    DMslotComparison cmp;
    EXPECT_EQ(DMdbCompareSlot(ref, 0, *d, cmp), DMerrReadOnly) << "its own layer decides";
    DMcloseDataFile(ref);
    // Once the file is closed the same call gives DMerrNotOpen and no longer DMerrReadOnly, so the
    // state of the reference is checked ahead of the access rights.
    EXPECT_EQ(DMdbRepair(ref), DMerrNotOpen) << "closed";
    EXPECT_EQ(DMdbFreeCount(ref, freeBlocks), DMerrNotOpen);
    RECDEFdelete(d);
}

}  // namespace

namespace {

TEST_F(DataManager, FileClassObjectsThroughTheOpenFileReference)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("CLS.DF1")), FILEfolder(), false, false, nullptr), 0);
    DMfileRef* ref = nullptr;
    ASSERT_EQ(DMopenDataFile(ref, osText(path("CLS.DF1")), FILEfolder(), false, false, 0), 0);
    recdef* d = peopleDefinition();
    int32_t slot = 0;
    ASSERT_EQ(DMdbNewSlot(ref, str255("PEOPLE", STRtagInternal), *d, slot), 0);
    RECDEFdelete(d);
    dmfileclass* byNumber = DMclassByNumber(ref, slot, true);
    ASSERT_NE(byNumber, nullptr);
    // The lookups by name give the very object that the lookup by number gave, whatever the case
    // of the name, so the file has one class object for a slot and callers may compare pointers.
    EXPECT_EQ(DMclassByName(ref, str255("people", STRtagInternal), true, false), byNumber);
    EXPECT_EQ(DMclassByName(ref, str255("PEOPLE", STRtagInternal), true, true), byNumber);
    EXPECT_EQ(DMclassByName(ref, str255("NOBODY", STRtagInternal), true, false), nullptr);
    EXPECT_EQ(DMclassByNumber(ref, slot + 50, true), nullptr);
    EXPECT_EQ(DMclassByNumber(nullptr, slot, true), nullptr) << "no open file";

    EXPECT_EQ(DMdataFileItem(ref->file), nullptr) << "no notation layer";
    DMservices s;
    int item = 0;
    // The address of a local stands for the item. The data manager just passes it back, so its
    // type and content do not matter here.
    s.dataFileItem = [&](dmdatafile*) -> void* { return &item; };
    DMsetServices(s);
    EXPECT_EQ(DMdataFileItem(ref->file), &item);
    DMsetServices({});
    DMcloseDataFile(ref);
}

TEST_F(DataManager, AFlaggedLibraryFileIsRefusedAtOpen)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("LIB.DF1")), FILEfolder(), false, false, nullptr), 0);
    DMfileRef* ref = nullptr;
    ASSERT_EQ(DMopenDataFile(ref, osText(path("LIB.DF1")), FILEfolder(), false, false, 0), 0);
    DMcloseDataFile(ref);
    ASSERT_EQ(DMopenDataFile(ref, osText(path("LIB.DF1")), FILEfolder(), false, true, 0), 0);
    // Flagging writes to the file, so it is refused on one opened read only. That the next open
    // still succeeds shows that the refused call left no mark.
    EXPECT_EQ(DMflagLibrary(*ref->file), DMerrReadOnly);
    DMcloseDataFile(ref);
    ASSERT_EQ(DMopenDataFile(ref, osText(path("LIB.DF1")), FILEfolder(), false, false, 0), 0) << "not flagged";
    EXPECT_EQ(DMflagLibrary(*ref->file), 0);
    DMcloseDataFile(ref);
    // The flag is stored in the file and outlasts the close. The open then fails with 22256 and
    // leaves the reference null, so there is nothing to close.
    EXPECT_EQ(DMopenDataFile(ref, osText(path("LIB.DF1")), FILEfolder(), false, false, 0), 22256);
    EXPECT_EQ(ref, nullptr);
}

}  // namespace

namespace {

// A buffer of two columns (an integer and a list of class ORDERS), and a third text column in
// the holder's.
recdef* rebaseDefinition(int columns)
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    RECDEFsetColumnType(*d, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*d, 2, fftdesc{fftList, 0, 0});
    RECDEFsetColumnClass(*d, 2, str255("ORDERS", STRtagInternal));
    if (columns > 2)
        RECDEFsetColumnType(*d, 3, fftdesc{fftChar, 0, 20});
    // The definition is allocated here and handed to the caller, which passes it on to the row
    // buffer it builds.
    return d;
}

TEST_F(DataManager, RebasingKeepsChangesAndDropsListsOfAnotherClass)
{
    struct row {
        const char* listClass;  // the table class of the list this buffer holds
        bool kept;
    };
    // The class of the held list is compared with the ORDERS of the definition without regard to
    // case. A list without a class name is kept too, and just the one that names another class is
    // dropped.
    for (const row& r : {row{"ORDERS", true}, row{"orders", true}, row{"", true}, row{"INVOICES", false}}) {
        int error = 0;
        auto* mine = new crb(rebaseDefinition(2), true, false, error);
        fldvalbuf n;
        n.setLong(5);
        mine->assignCol(1, n, false, false, false);
        fldval* listValue = mine->getFieldVal(2, true);
        qlist* list = listValue->getList(false, false, true);
        ASSERT_NE(list, nullptr);
        list->setTableClassName(str255(r.listClass, STRtagInternal));
        // The list was filled in place and not assigned, so the column is marked by hand. Without
        // the mark the later check that a kept list stays changed would mean nothing.
        mine->markChanged(2);
        ASSERT_EQ(mine->getFieldVal(2, false)->storage(), fvsList);

        DMholder holder;
        holder.buffer = new crb(rebaseDefinition(3), true, false, error);
        fldvalbuf text;
        text.setChar(str255("kept text", STRtagInternal), 0);
        holder.buffer->assignCol(3, text, false, false, false);
        // The value is fetched from the holder's buffer before the rebase, so it exists there by
        // the time the buffer goes. Afterwards it must not refer back to that buffer, which the
        // check on columnRefBuffer looks for.
        holder.buffer->getFieldVal(3, false);

        crb* b = mine;
        ASSERT_TRUE(dmbuffer::rebaseOnHolder(*DMcurrentTrans(), b, holder)) << r.listClass;
        EXPECT_EQ(b, mine);
        // The holder's buffer has been taken from it, so its own cleanup finds nothing left to
        // free. The surviving buffer is this test's to delete.
        EXPECT_EQ(holder.buffer, nullptr);
        EXPECT_EQ(b->colCount(), 3) << "the holder's definition";
        EXPECT_EQ(b->getFieldVal(1, false)->getLong(), 5);
        EXPECT_TRUE(b->isChanged(1));
        fldval* l = b->getFieldVal(2, false);
        EXPECT_EQ(l->storage() == fvsList, r.kept) << r.listClass;
        // A dropped list loses its change mark too. Otherwise a later write would take the column
        // as changed although the user's value for it is gone.
        EXPECT_EQ(b->isChanged(2), r.kept) << r.listClass;
        fldval* t = b->getFieldVal(3, false);
        if (t->columnRefBuffer()) {
            EXPECT_EQ(t->columnRefBuffer(), b) << "never the buffer that went";
        }
        str255 got;
        t->getChar(got);
        EXPECT_EQ(textOf(got), "kept text");
        delete b;
    }
}

}  // namespace

namespace {

// Parts read one after another go on from the piece reached; reading back, or in another
// record's value, still gives the right bytes.
TEST_F(DataManager, PartsReadInTurnGoOnWhereTheLastStopped)
{
    int error = 0;
    recdef* d = peopleDefinition();
    RECDEFsetColumnType(*d, 4, fftdesc{fftBinary, 0, 0});
    bind(6, 0, d);
    {
        work w(dm);
        ASSERT_NE(DMcreateClass(w.t, *f, str255("BLOBS", STRtagInternal), *d, nullptr, 0), nullptr);
        ASSERT_EQ(w.commit(), 0);
    }
    groups.back()->name = str255("BLOBS", STRtagInternal);
    dmtrans& t = *DMcurrentTrans();
    dmbuffer* bb = bufferOf(6);
    ASSERT_NE(bb, nullptr);
    TRANSbegin(t);
    t.locking = 1;
    // The letter at i is (7 * i + 3 * record) % 26, so record 1 starts with d and then k. All 26
    // letters come before any repeats, hence a read at a slightly wrong offset shows, and the two
    // records differ at each position.
    auto pattern = [](int record, int n) {
        std::string s(static_cast<size_t>(n), ' ');
        for (int i = 0; i < n; ++i)
            s[static_cast<size_t>(i)] = static_cast<char>('a' + (i * 7 + record * 3) % 26);
        return s;
    };
    const int size = 5000;
    for (int record = 1; record <= 2; ++record) {
        ASSERT_EQ(DMclearRecord(nullptr, refTo(6, 0)), 0);
        setLong(6, 1, record);
        // The record is inserted first without a value for the large column, which then grows by
        // five parts of 1000 bytes, each starting where the last one ended. The row is written
        // once more after that.
        ASSERT_EQ(DMwriteRecord(nullptr, refTo(6, 0), true, 0), 0);
        std::string data = pattern(record, size);
        for (int at = 0; at < size; at += 1000)
            ASSERT_EQ(bb->writePart(t, 4, at, reinterpret_cast<const unsigned char*>(data.data() + at), 1000, error),
                      1000);
        ASSERT_EQ(DMwriteRecord(nullptr, refTo(6, 0), false, 0), 0);
    }
    ASSERT_EQ(findId(1, 6), DMfound);
    std::string one = pattern(1, size), two = pattern(2, size);
    handle into;
    // Steps of 700 do not match the 1000 used for writing, so reads run across the borders of the
    // written parts. The last one, at 4900, finds 100 bytes, which is why the comparison uses the
    // returned length.
    for (int at = 0; at < size; at += 700) {
        int32_t n = bb->readPart(t, 4, at, 700, error, &into);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(bytesOf(into), one.substr(static_cast<size_t>(at), static_cast<size_t>(n))) << at;
    }
    // The buffer remembers which column it was reading, so that the next part can go on from there
    // instead of starting at the beginning of the value.
    EXPECT_EQ(bb->largeColumn, 4);
    EXPECT_EQ(bb->readPart(t, 4, 100, 50, error, &into), 50);
    EXPECT_EQ(bytesOf(into), one.substr(100, 50)) << "back before the piece reached";
    // This read moves the remembered place far into record 1. The next one asks for a slightly
    // later offset after the binding has moved to record 2, where a place left over from record 1
    // would give the wrong bytes.
    EXPECT_EQ(bb->readPart(t, 4, 4200, 50, error, &into), 50);
    ASSERT_EQ(findId(2, 6), DMfound);
    EXPECT_EQ(bb->readPart(t, 4, 4300, 50, error, &into), 50);
    EXPECT_EQ(bytesOf(into), two.substr(4300, 50)) << "another record's value starts afresh";
    EXPECT_EQ(DMendTrans(true, false), 0);
}

}  // namespace

namespace {

// A text index keeps only the beginning of long values: a search by value tells the records that
// begin alike apart by their whole values.
TEST_F(DataManager, FindingLongTextsComparesTheirWholeValues)
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    RECDEFsetColumnType(*d, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*d, 2, fftdesc{fftChar, 0, 120});
    RECDEFsetColumnName(*d, 1, str255("ID", STRtagInternal));
    RECDEFsetColumnName(*d, 2, str255("TITLE", STRtagInternal));
    RECDEFkeyPart part;
    part.column = 2;
    // The index is on TITLE, column 2, whose values may have up to 120 characters, more than the
    // index keeps of them.
    RECDEFputKey(*d, 1, part, 0);
    bind(6, 0, d);
    {
        work w(dm);
        ASSERT_NE(DMcreateClass(w.t, *f, str255("TITLES", STRtagInternal), *d, nullptr, 0), nullptr);
        ASSERT_EQ(w.commit(), 0);
    }
    groups.back()->name = str255("TITLES", STRtagInternal);
    // Eighty equal letters fill more than the part the index keeps, so titles that differ just
    // after them look the same to the index.
    const std::string x(80, 'x'), z(80, 'z');
    auto text = [](fldval& v, const std::string& s) { v.setChar(str255(s.c_str(), STRtagInternal), 0); };
    // Added out of order: those beginning alike stand in the index by when they were added.
    const std::vector<std::string> titles = {x + "two", x + "one", x + "three", "y", z + "a", z + "b"};
    for (size_t i = 0; i < titles.size(); ++i) {
        ASSERT_EQ(DMclearRecord(nullptr, refTo(6, 0)), 0);
        setLong(6, 1, static_cast<int32_t>(i + 1));
        fldvalbuf v;
        text(v, titles[i]);
        set(6, 2, v);
        ASSERT_EQ(DMwriteRecord(nullptr, refTo(6, 0), true, 0), 0);
    }
    dmbuffer* tb = bufferOf(6);
    ASSERT_NE(tb, nullptr);
    // The whole test rests on this: if the index held the full values, the searches below would
    // pass without a single comparison of whole texts.
    ASSERT_TRUE(DMindexFirstPartShort(*tb->findColumnIndex(2)->index));
    // One search by value and what it has to land on. The IDs are positions in the list of titles
    // counted from 1, so 2 is the title ending in one.
    struct row {
        std::string key;
        int op;
        int result;
        int32_t id;  // of the record found; 0: none, the key left in the column
    };
    const row rows[] = {
        {x + "one", DMsearchAtLeast, DMfound, 2},
        {x + "three", DMsearchAtLeast, DMfound, 3},
        {x + "two", DMsearchAtLeast, DMfound, 1},
        {x + "four", DMsearchAtLeast, 0, 2},   // the lowest above it: "one"
        {x + "tw", DMsearchAtLeast, 0, 1},     // "two"
        {x + "zz", DMsearchAtLeast, 0, 4},     // none alike above it: the next record, "y"
        {x, DMsearchAtLeast, 0, 2},            // the bare beginning is below all three
        {x + "three", DMsearchAbove, 0, 1},    // above, never the equal one
        {x + "two", DMsearchAbove, 0, 4},
        {z + "b", DMsearchAtLeast, DMfound, 6},
        {z + "c", DMsearchAtLeast, DMerrNoRecord, 0},  // the last alike, nothing after them
        {"y", DMsearchAtLeast, DMfound, 4},    // a short value: as before
    };
    for (const row& r : rows) {
        fldvalbuf key;
        text(key, r.key);
        EXPECT_EQ(DMfindByIndex(nullptr, refTo(6, 0), r.op, 2, &key, 0), r.result) << r.key;
        fldvalbuf id, shown;
        DMreadFieldRef(nullptr, refTo(6, 1), id);
        DMreadFieldRef(nullptr, refTo(6, 2), shown);
        str255 s;
        shown.getChar(s);
        // When a record was found, both the ID and the whole title are checked, because the title
        // tells that the buffer shows the record found and not the key searched for.
        if (r.id) {
            EXPECT_EQ(id.getLong(), r.id) << r.key;
            EXPECT_EQ(textOf(s), titles[size_t(r.id - 1)]) << r.key;
        } else {
            EXPECT_EQ(textOf(s), r.key) << "the key shows in the column";
        }
    }
    // A walk from a record found among those alike goes on in the index's order.
    fldvalbuf key;
    text(key, x + "one");
    ASSERT_EQ(DMfindByIndex(nullptr, refTo(6, 0), DMsearchAtLeast, 2, &key, 0), DMfound);
    // Among those alike the index holds two, one, three, with IDs 1, 2 and 3, so the step after
    // one leads to ID 3. The step uses the place in the index where the search by value ended.
    ASSERT_EQ(DMfindByIndex(nullptr, refTo(6, 0), DMsearchNext, 2, nullptr, 0), 0);
    fldvalbuf id;
    DMreadFieldRef(nullptr, refTo(6, 1), id);
    EXPECT_EQ(id.getLong(), 3);
}

}  // namespace
