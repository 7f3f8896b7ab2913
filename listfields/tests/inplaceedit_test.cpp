// Cells of a headed list and labels of an icon array edited in place on the headless display: the
// slow second click that opens the editor (and the double click and keys that do not), method 279,
// the events 65 to 67 and 69 to 71 with their line, column and text, refusals that keep the editor
// open, Escape, the edited cell left out of its line, the label stored in the list, and one editor
// at a time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/appevent.h"
#include "core/eventmessage.h"
#include "core/keys.h"
#include "core/ticks.h"
#include "fields/fldnums.h"
#include "fields/inplaceedit.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "listfields/headedlist.h"
#include "listfields/iconarray.h"
#include "platform/wnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// One event as the method received it, copied out while the call is still running. An event
// without a line or column leaves that member at -1, and hasText tells an event without text from
// one whose text is empty.
struct Heard {
    int32_t code = 0, line = -1, column = -1;
    std::string text;
    bool hasText = false;
};

// Fields made here run against a window whose method records every event in heard before it may
// refuse it, and against a clock that moves only through wait(). A test therefore checks three
// things separately: the open editor, the stored list and the events. Each test deletes its own
// fields before TearDown.
class InPlace : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        // Replaces real time, so the double-click delay passes without sleeping. The function
        // captures this and must be taken out again before the fixture goes.
        TIMEsetClock([this] { return clock; });
        window = openWindow(qrect{10, 10, 509, 309});
        method = [this](evtmessage& m) {
            Heard h;
            h.code = m.code;
            // The parameters are read from index 1 on; slots that are null or of another kind are
            // passed over and leave the defaults of Heard.
            for (int i = 1; i < m.paramCount; ++i) {
                if (!m.params[i])
                    continue;
                if (m.paramKind[i] == FLDparLine)
                    h.line = m.params[i]->getLong();
                else if (m.paramKind[i] == FLDparColumn)
                    h.column = m.params[i]->getLong();
                else if (m.paramKind[i] == FLDparText) {
                    const unsigned char* d = nullptr;
                    int32_t length = 0;
                    m.params[i]->getCharData(STRtagOs, d, length);
                    // A null pointer must not reach the std::string constructor, so a null text is
                    // kept as an empty one; hasText is still set.
                    h.text = d ? std::string(reinterpret_cast<const char*>(d), size_t(length)) : std::string();
                    h.hasText = true;
                }
            }
            heard.push_back(h);
            // The event is already in heard at this point, so a refused event can still be found
            // through last() and editCodes().
            if (refuse == m.code)
                m.result = EVTresultDiscarded;
        };
    }

    void TearDown() override
    {
        TIMEsetClock({});
        Fields::TearDown();
    }
    void wait(uint64_t ms) { clock += ms; }

    // Builds a three-column list with one line for each row, the cells filled from column 1 on. A
    // shorter row leaves its remaining cells unset; a row must not have more than three cells.
    static qlist* listOf(const std::vector<std::vector<std::string>>& rows, fftdesc first = fftdesc{fftChar, 0, 40})
    {
        auto* l = new qlist(LSTstandard);
        l->addColumn(nullptr, first);
        l->addColumn(nullptr, fftdesc{fftChar, 0, 40});
        l->addColumn(nullptr, fftdesc{fftChar, 0, 40});
        for (const auto& row : rows) {
            int32_t made = 0;
            // made receives the number of the new line, and the cells below are put on that line.
            l->insertRow(0, nullptr, 0, &made);
            for (size_t c = 0; c < row.size(); ++c) {
                fldval cell;
                cell.setCharData(STRtagOs, row[c].data(), int32_t(row[c].size()), 0);
                l->putColVal(made, int(c + 1), cell);
            }
        }
        return l;
    }

    fldhlist* headed(const std::vector<std::vector<std::string>>& rows)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, 309, 159};
        auto* h = new fldhlist(&rec);
        h->updateFlags |= FLDuClassField;
        h->setDefaults();
        h->createWindow(rec);
        h->setList(listOf(rows), true);
        h->alwaysColumns = true;
        // onCell() counts on this width of 50; the two must be changed together.
        h->setColumnWidths("A+B+C+");  // 50 each
        h->setCurrentLine(1, true);
        FLDsetFocusField(h);
        FLDsetHotField(h);
        // Cleared last, so events from setting the field up do not count in a test.
        heard.clear();
        return h;
    }

    // Column 1 holds the numbers 1, 2 and so on, column 2 the label, which is why the tests read a
    // label back with cell(list, line, 2). Labels are switched on because renaming is refused
    // without them.
    fldicons* icons(const std::vector<std::string>& labels)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 2;
        rec.rect = qrect{10, 170, 309, 289};
        auto* f = new fldicons(&rec, false);
        f->updateFlags |= FLDuClassField;
        f->setDefaults();
        f->createWindow(rec);
        f->iconMode = ICONSmSmall | ICONSmLabels;
        f->maxLabel = 40;
        auto* l = new qlist(LSTstandard);
        l->addColumn(nullptr, fftdesc{fftInteger, 0, 4});
        l->addColumn(nullptr, fftdesc{fftChar, 0, 100});
        for (size_t i = 0; i < labels.size(); ++i) {
            int32_t made = 0;
            l->insertRow(0, nullptr, 0, &made);
            fldval id, text;
            id.setLong(int32_t(i + 1));
            text.setCharData(STRtagOs, labels[i].data(), int32_t(labels[i].size()), 0);
            l->putColVal(made, 1, id);
            l->putColVal(made, 2, text);
        }
        // The last two arguments are the list columns of the number and of the label filled above.
        f->setIconList(l, true, 1, 2);
        f->layout(true, true);
        f->setCurrentLine(1, true);
        FLDsetFocusField(f);
        FLDsetHotField(f);
        heard.clear();
        return f;
    }

    static void mouseAt(fldbasic* f, uint32_t message, qpoint p)
    {
        f->mouseEvent(FLDgetHwnd(f), message, qkey::fromModifiers(), p, true);
    }
    // A press and release, then the double-click time passing while the mouse stays.
    void slowClick(fldbasic* f, qpoint p, bool waits = true)
    {
        mouseAt(f, FLDmLeftDown, p);
        mouseAt(f, FLDmLeftUp, p);
        // Without the wait the click is left pending, so a test can put another message or its own
        // wait in between.
        if (!waits)
            return;
        // Turns ticks of 1/60 second into milliseconds and goes past the limit: 30 ticks would
        // give 500 + 20 = 520. The 20 also covers what the integer division drops.
        wait(TIMEdoubleClickTicks() * 1000 / 60 + 20);
        // The field notices the elapsed time only when a message reaches it; this null message at
        // the same point gives it that chance.
        mouseAt(f, os::msg::null, p);
    }
    // Sends one key down for each byte. The first character replaces the text the editor opened
    // with, so "new" typed over "b1" leaves "new". The cast keeps a byte above 127 from turning
    // negative.
    static void type(fldedinplace* e, const std::string& s)
    {
        for (char ch : s)
            e->keyEvent(FLDgetHwnd(e), FLDmKeyDown, qkey::qkeyChar(static_cast<unsigned char>(ch), false, false, false),
                        true);
    }
    // Return and Escape may close the editor, so after this call the tests ask
    // FLDEDMULcurrentInPlaceEditor() before they use e again.
    static void key(fldedinplace* e, uint8_t vchar)
    {
        e->keyEvent(FLDgetHwnd(e), FLDmKeyDown, qkey::qkeyVirtual(vchar, false, false, false), true);
    }
    // Reads the value from the list and not from what the field shows, so it tells whether a text
    // was really stored.
    static std::string cell(qlist* l, int32_t line, int32_t column)
    {
        fldval v;
        l->getColVal(line, column, fftChar, 0, v);
        const unsigned char* d = nullptr;
        int32_t length = 0;
        v.getCharData(STRtagOs, d, length);
        return d ? std::string(reinterpret_cast<const char*>(d), size_t(length)) : std::string();
    }
    // Keeps the edit events in the order they came and drops the rest. Both ranges include their
    // ends, so with 65 to 67 and 69 to 71 a 68 is left out.
    std::vector<int32_t> editCodes() const
    {
        std::vector<int32_t> out;
        for (const Heard& h : heard)
            if ((h.code >= FLDevLabelEditing && h.code <= FLDevLabelEdited) ||
                (h.code >= FLDevCellEditing && h.code <= FLDevCellEdited))
                out.push_back(h.code);
        return out;
    }
    // Searches from the newest event back and returns null when the code was not heard. The
    // pointer leads into heard and is good only until another event is recorded or heard is
    // cleared.
    const Heard* last(int32_t code) const
    {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }
    // A point on a headed list's cell (line and column from 1; columns are 50 wide).
    static qpoint onCell(fldhlist* h, int32_t line, int32_t column)
    {
        const qrect r = h->lineRect(line);
        // 10 pixels into the column and 2 below the top of the line: column 2 gives left + 50 + 10
        // = left + 60.
        return qpoint{int16_t(r.left + (column - 1) * 50 + 10), int16_t(r.top + 2)};
    }
    // The expectation checks that the field knows method 279; the return value tells whether an
    // editor opened. For a headed list the first argument is the column, and a second of 1 takes
    // the focus first. The list may be empty, as for the label of the current line.
    static bool callEdit(fldbasic* f, std::vector<int32_t> args)
    {
        std::vector<fldval> p(args.size());
        for (size_t i = 0; i < args.size(); ++i)
            p[i].setLong(args[i]);
        fldval result;
        EXPECT_TRUE(f->callMethod(279, p.data(), int(p.size()), result));
        return result.getLong() != 0;
    }

    fldtest::RecWindow* window = nullptr;
    std::vector<Heard> heard;
    // The one event code the method refuses, 0 for none. It stays in force until a test sets it
    // back.
    int32_t refuse = 0;
    // Milliseconds, moved on by wait() alone.
    uint64_t clock = 1000000;
};

TEST_F(InPlace, ASlowSecondClickOnTheCurrentLineOpensTheCellAndItsTextGoesToTheMethods)
{
    fldhlist* h = headed({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}});
    // Before the double-click time has passed nothing opens; after it, the cell under the click does.
    slowClick(h, onCell(h, 1, 2), false);
    // The clock has not moved since the release, so this message comes too early. The click must
    // stay pending through it, because the later message has to open the cell without a new click.
    mouseAt(h, os::msg::null, onCell(h, 1, 2));
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor(), nullptr);
    wait(TIMEdoubleClickTicks() * 1000 / 60 + 20);
    mouseAt(h, os::msg::null, onCell(h, 1, 2));
    fldedinplace* e = FLDEDMULcurrentInPlaceEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->str(), "b1");
    EXPECT_EQ(FLDglobals().focus, e);
    ASSERT_NE(last(FLDevCellEditing), nullptr);
    EXPECT_EQ(last(FLDevCellEditing)->line, 1);
    EXPECT_EQ(last(FLDevCellEditing)->column, 2);
    // While it is open the cell's value is left out of its line, the tab stays.
    EXPECT_EQ(h->getLineText(1), "a1\t\tc1");
    type(e, "new");
    key(e, VCHenter);
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor(), nullptr);
    ASSERT_NE(last(FLDevCellStoring), nullptr);
    EXPECT_EQ(last(FLDevCellStoring)->text, "new");
    EXPECT_EQ(last(FLDevCellStoring)->column, 2);
    // The exact sequence matters: asked first, then offered the text, then told that the edit is
    // over.
    EXPECT_EQ(editCodes(), (std::vector<int32_t>{FLDevCellEditing, FLDevCellStoring, FLDevCellEdited}));
    // The list itself is the methods' to change; the line shows its value again and the focus is back.
    EXPECT_EQ(h->getLineText(1), "a1\tb1\tc1");
    EXPECT_EQ(FLDglobals().focus, h);
    delete h;
}

TEST_F(InPlace, NoEditorOpensOnAnotherLineADoubleClickAKeyOrARefusal)
{
    fldhlist* h = headed({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}});
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    // The actions run in turn on the same field, so each one has to undo what it changes, such as
    // refuse and editLength.
    const std::vector<Case> cases = {
        {"a click on a line that is not current", [&] { slowClick(h, onCell(h, 2, 1)); }},
        {"a double click", [&] {
             slowClick(h, onCell(h, 1, 1), false);
             // The double click arrives while the first click is pending and has to cancel it; the
             // 2000 ms that follow would otherwise open the cell.
             mouseAt(h, FLDmLeftDouble, onCell(h, 1, 1));
             wait(2000);
             mouseAt(h, os::msg::null, onCell(h, 1, 1));
         }},
        {"a key while the click waits", [&] {
             slowClick(h, onCell(h, 1, 1), false);
             h->keyEvent(FLDgetHwnd(h), FLDmKeyDown, qkey::qkeyVirtual(VCHdown, false, false, false), true);
             wait(2000);
             mouseAt(h, os::msg::null, onCell(h, 1, 1));
         }},
        {"a move of more than 3 pixels before the release", [&] {
             const qpoint p = onCell(h, 1, 1);
             mouseAt(h, FLDmLeftDown, p);
             // Six pixels to the side is beyond the limit of 3. The release alone would not show
             // this, as the later null message is back at the starting point.
             mouseAt(h, FLDmMouseMove, qpoint{int16_t(p.x + 6), p.y});
             mouseAt(h, FLDmLeftUp, qpoint{int16_t(p.x + 6), p.y});
             wait(2000);
             mouseAt(h, os::msg::null, p);
         }},
        {"the methods refusing the cell", [&] {
             refuse = FLDevCellEditing;
             slowClick(h, onCell(h, 1, 1));
             refuse = 0;
         }},
        {"an edit length of 0", [&] {
             h->editLength = 0;
             slowClick(h, onCell(h, 1, 1));
             h->editLength = 255;
         }},
    };
    for (const Case& c : cases) {
        h->setCurrentLine(1, true);
        c.act();
        EXPECT_EQ(FLDEDMULcurrentInPlaceEditor(), nullptr) << c.what;
        // After a failed case this closes the editor without its text, so that one failure does
        // not spread to the next case.
        FLDEDMULfinishInPlaceEdit(FLDEDMULcurrentInPlaceEditor(), false);
    }
    delete h;
}

TEST_F(InPlace, ARefusedTextKeepsTheEditorOpenAndEscapeClosesWithoutStoring)
{
    fldhlist* h = headed({{"a1", "b1", "c1"}});
    ASSERT_TRUE(callEdit(h, {3}));
    fldedinplace* e = FLDEDMULcurrentInPlaceEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->str(), "c1");
    refuse = FLDevCellStoring;
    type(e, "x");
    key(e, VCHenter);
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor(), e);
    EXPECT_EQ(e->str(), "x");
    refuse = 0;
    // Drops the events of the refused Return, so the check below sees only what Escape causes: the
    // closing event and no storing one.
    heard.clear();
    key(e, VCHescape);
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor(), nullptr);
    EXPECT_EQ(editCodes(), (std::vector<int32_t>{FLDevCellEdited}));
    EXPECT_EQ(last(FLDevCellEdited)->column, 3);
    // The focus leaving the editor takes its text as Return does.
    ASSERT_TRUE(callEdit(h, {1}));
    // Escape closed the first editor, so the pointer has to be fetched again.
    e = FLDEDMULcurrentInPlaceEditor();
    type(e, "left");
    // Stands for a Tab that the editor passes to its owner: the outer event is a forward, and the
    // code it carries is the Tab.
    fldevent leave(FLDevForward, h, nullptr, nullptr, 0, false, 0, nullptr);
    leave.forwardedCode = FLDevTab;
    qevent* out = nullptr;
    e->sendEventToOwner(leave, out);
    // Compares the address: the event handed back is the shared empty event itself.
    EXPECT_EQ(out, &EVTemptyEvent);
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor(), nullptr);
    EXPECT_EQ(last(FLDevCellStoring)->text, "left");
    delete h;
}

// A click on the frame of the top window finishes an open edit with its text; a refused text keeps
// the editor open and the click goes no further.
TEST_F(InPlace, AClickOnTheWindowFrameFinishesAnOpenEdit)
{
    fldhlist* h = headed({{"a1", "b1", "c1"}});
    qappevent click(8, nullptr);
    EXPECT_FALSE(FLDEDMULisEditing());
    EXPECT_FALSE(FLDEDMULframeClick(click));
    ASSERT_TRUE(callEdit(h, {2}));
    fldedinplace* e = FLDEDMULcurrentInPlaceEditor();
    EXPECT_TRUE(FLDEDMULisEditing());
    type(e, "framed");
    refuse = FLDevCellStoring;
    // True means the click was used up, here because the text was refused; false, before and after
    // this, lets it go on, either with no edit open or once the text is taken.
    EXPECT_TRUE(FLDEDMULframeClick(click));
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor(), e);
    refuse = 0;
    EXPECT_FALSE(FLDEDMULframeClick(click));
    EXPECT_FALSE(FLDEDMULisEditing());
    EXPECT_EQ(last(FLDevCellStoring)->text, "framed");
    delete h;
}

TEST_F(InPlace, Method279OpensOnlyWhereTheCellMayBeEdited)
{
    fldhlist* h = headed({{"a1", "b1", "c1"}});
    EXPECT_FALSE(callEdit(h, {4}));  // beyond the last column
    EXPECT_FALSE(callEdit(h, {0}));
    h->editLength = 0;
    EXPECT_FALSE(callEdit(h, {1}));
    h->editLength = 2;
    FLDsetFocusField(nullptr);
    EXPECT_FALSE(callEdit(h, {1}));        // not the focus
    // Closing this editor gives the focus back to the list, so the later call with the column
    // alone succeeds.
    EXPECT_TRUE(callEdit(h, {1, 1}));      // focus first
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor()->str(), "a1");
    FLDEDMULfinishInPlaceEdit(FLDEDMULcurrentInPlaceEditor(), false);
    // The text is cut to the edit length for the editor.
    EXPECT_TRUE(callEdit(h, {2}));
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor()->str(), "b1");
    FLDEDMULfinishInPlaceEdit(FLDEDMULcurrentInPlaceEditor(), false);
    h->setCurrentLine(0, true);
    EXPECT_FALSE(callEdit(h, {1}));        // no current line
    delete h;
}

TEST_F(InPlace, ARenamedLabelGoesIntoTheListUnlessRefusedOrEmpty)
{
    fldicons* f = icons({"one", "two"});
    ASSERT_TRUE(callEdit(f, {}));
    fldedinplace* e = FLDEDMULcurrentInPlaceEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->str(), "one");
    EXPECT_EQ(last(FLDevLabelEditing)->line, 1);
    // An empty text is not taken: the editor stays.
    key(e, VCHdelete);
    key(e, VCHenter);
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor(), e);
    // Refused by the methods: the label stays as it was.
    refuse = FLDevLabelStoring;
    type(e, "uno");
    key(e, VCHenter);
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor(), e);
    EXPECT_EQ(cell(f->list.list(), 1, 2), "one");
    refuse = 0;
    // Nothing is typed again: the refused "uno" is still in the editor, and a second Return is
    // enough to store it.
    key(e, VCHenter);
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor(), nullptr);
    EXPECT_EQ(cell(f->list.list(), 1, 2), "uno");
    EXPECT_EQ(last(FLDevLabelStoring)->text, "uno");
    EXPECT_EQ(last(FLDevLabelEdited)->line, 1);
    // Back at 0, no line counts as being renamed.
    EXPECT_EQ(f->renamingLine, 0);
    delete f;
}

TEST_F(InPlace, ALabelOpensOnASlowClickAndNotWhenRenamingIsOff)
{
    fldicons* f = icons({"one", "two"});
    int32_t row = 0, col = 0;
    // A label's place depends on the layout, so the line is first turned into a row and column and
    // then into rectangles; the click goes 2 pixels inside the text.
    ASSERT_TRUE(f->lineToView(1, row, col));
    qrect item, icon, text;
    f->itemRects(row, col, item, icon, text);
    const qpoint onLabel{int16_t(text.left + 2), int16_t(text.top + 2)};
    slowClick(f, onLabel);
    ASSERT_NE(FLDEDMULcurrentInPlaceEditor(), nullptr);
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor()->str(), "one");
    key(FLDEDMULcurrentInPlaceEditor(), VCHescape);
    EXPECT_EQ(cell(f->list.list(), 1, 2), "one");
    // No renaming: neither the click nor method 279 opens anything; nor with labels hidden.
    f->iconOptions |= ICONSoNoRename;
    slowClick(f, onLabel);
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor(), nullptr);
    EXPECT_FALSE(callEdit(f, {}));
    f->iconOptions &= uint8_t(~ICONSoNoRename);
    // Renaming is allowed again here, so the refusal below comes from the hidden labels alone.
    f->iconMode = ICONSmSmall;
    EXPECT_FALSE(callEdit(f, {}));
    delete f;
}

TEST_F(InPlace, OneEditorAtATimeAndItsFieldGoingClosesIt)
{
    fldhlist* h = headed({{"a1", "b1", "c1"}});
    fldicons* f = icons({"one"});
    ASSERT_TRUE(callEdit(f, {1}));
    fldedinplace* first = FLDEDMULcurrentInPlaceEditor();
    type(first, "typed");
    heard.clear();
    // The focus argument is needed, since the icon array made last holds the focus.
    ASSERT_TRUE(callEdit(h, {1, 1}));
    // The label's editor closed without its text when the cell's opened.
    EXPECT_NE(FLDEDMULcurrentInPlaceEditor(), first);
    EXPECT_EQ(cell(f->list.list(), 1, 2), "one");
    // The cell is asked for before the label's editor closes, and no storing event lies between
    // them: the typed text was dropped without being offered.
    EXPECT_EQ(editCodes(), (std::vector<int32_t>{FLDevCellEditing, FLDevLabelEdited}));
    // The cell's editor is still open; deleting its field has to close it and leave no current
    // editor behind.
    delete h;
    EXPECT_EQ(FLDEDMULcurrentInPlaceEditor(), nullptr);
    // With nothing open there is nothing to refuse, so finishing reports success.
    EXPECT_TRUE(FLDEDMULfinishCurrentInPlaceEdit());
    delete f;
}

}  // namespace
