// The floating text editor as a designer meets it: a double click on a text object of a design
// window opens an editor over it with the text selected; what is typed replaces it, and a click
// elsewhere gives it to the class, which the design then shows; Escape leaves the text as it was.
// The editor's toolbar stands above the text, and its buttons act on the text being edited: bold
// thickens the selected text there, and the design shows the text bold once the edit ends.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wNote}\n"},
    {"wNote.cls", R"(class wNote
kind window
title Note
property $width 400
property $height 260
field object tHours 40 40 20 200
text Opening hours and days of the week
field button bOne 150 150 24 120
text One
)"}};

// The selection colour of the plain look.
constexpr uint32_t selection = 0x0A246A;
constexpr uint32_t keyEnd = 0xFF57;

// The design window's caption: the widest run of the active caption colour under the frame's.
Rect designCaption(const Shot& s)
{
    const Rect first = findRun(s, activeCaption, 60, 0);
    if (first.empty())
        return {};
    const Rect run = findRun(s, activeCaption, 300, first.top + 30);
    if (run.empty())
        return {};
    int bottom = run.top;
    while (s.at(run.left, bottom) == activeCaption)
        ++bottom;
    return Rect{run.left, run.top, run.right, bottom};
}

TEST_F(ScreenTest, ADoubleClickOnATextObjectEditsItInPlace)
{
    ASSERT_TRUE(run(sources));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = designCaption(s);
        return !caption.empty() && s.at(caption.left + 100, caption.bottom + 100) == face;
    })) << "no design window came: "
        << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect text{area.left + 40, area.top + 40, area.left + 240, area.top + 60};
    // Its text, inside the selection handles a double click puts round it.
    const Rect inner{text.left + 4, text.top + 4, text.right - 10, text.bottom - 4};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(inner) > 150; })) << keep("no-text");
    const int before = shot.dark(inner);
    keep("design");

    struct Edit {
        const char* typed;
        uint32_t end;  // 0: a click elsewhere in the design
        bool kept;
    } edits[] = {
        {"Closed", 0, true},           // replaces the text, given to the class by the click
        {"Gone for good", keyEscape, false},  // Escape: the text stays
    };
    int shown = before;
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.typed);
        display->click(text.left + 20, text.top + 8);
        display->click(text.left + 20, text.top + 8);
        // The editor opens over the object, its text selected, at least 300 pixels wide: its
        // white editing area reaches past the object's right edge, where the design is plain.
        const Rect editor{text.left - 5, text.top - 5, text.left + 300, text.bottom + 5};
        const Rect beyond{text.left + 210, text.bottom - 2, text.left + 280, text.bottom - 1};
        ASSERT_TRUE(waitUntil([&](const Shot& s) {
            return s.count(editor, selection) > 200 && s.count(beyond, white) == beyond.width();
        })) << "no editor: "
            << keep("no-editor") << program->errors();
        keep("editor");
        // The whole text is selected: typing replaces it.
        display->type(e.typed);
        ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(editor, selection) == 0 && s.dark(editor) > 30; }))
            << "not typed: " << keep("typed");
        keep("typed");
        if (e.end)
            display->key(e.end);
        else
            display->click(area.left + 300, area.top + 200);
        ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(beyond, white) == 0; }))
            << "the editor stays: " << keep("stays");
        if (e.kept) {
            // Shorter text: fewer dark pixels in the object's place.
            ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(inner) > 20 && s.dark(inner) < before / 2; }))
                << "not given to the object: " << keep("not-kept") << program->errors();
            shown = shot.dark(inner);
        } else {
            ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(inner) == shown; }))
                << "changed by the cancelled edit: " << keep("cancelled");
        }
        keep(e.kept ? "kept" : "cancelled");
    }
}

// The first column of the area, from the left, with a stroke of a letter in it (three dark
// pixels: more than a border line across it gives), and the row of its first dark pixel; {-1, -1}
// when there is none.
std::pair<int, int> firstStroke(const Shot& s, const Rect& r)
{
    for (int x = r.left; x < r.right; ++x)
        if (s.dark(Rect{x, r.top, x + 1, r.bottom}) >= 3)
            for (int y = r.top; y < r.bottom; ++y)
                if (s.dark(Rect{x, y, x + 1, y + 1}))
                    return {x, y};
    return {-1, -1};
}

TEST_F(ScreenTest, TheEditorsToolbarActsOnTheTextBeingEdited)
{
    ASSERT_TRUE(run(sources));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = designCaption(s);
        return !caption.empty() && s.at(caption.left + 100, caption.bottom + 100) == face;
    })) << "no design window came: "
        << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect text{area.left + 40, area.top + 40, area.left + 240, area.top + 60};
    const Rect inner{text.left + 4, text.top + 4, text.right - 10, text.bottom - 4};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(inner) > 150; })) << keep("no-text");
    const int plain = shot.dark(inner);

    display->click(text.left + 20, text.top + 8);
    display->click(text.left + 20, text.top + 8);
    const Rect editor{text.left - 5, text.top - 5, text.left + 300, text.bottom + 5};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(editor, selection) > 200; }))
        << "no editor: " << keep("no-editor") << program->errors();
    // Its toolbar stands above the text: the labels of its buttons on the face colour, "B" first.
    const Rect strip{text.left + 2, text.top - 40, text.left + 295, text.top - 6};
    std::pair<int, int> bold{-1, -1};
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        bold = firstStroke(s, strip);
        return s.count(strip, face) > strip.width() * 10 && bold.first >= 0;
    })) << "no toolbar: "
        << keep("no-toolbar");
    keep("toolbar");
    // Its text as it shows unselected (the caret at the end), then bold on all of it selected.
    display->key(keyEnd);
    const Rect typed{text.left - 2, text.top - 2, text.left + 298, text.bottom + 2};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(editor, selection) == 0 && s.dark(typed) > 150; }))
        << keep("not-deselected");
    const int before = shot.dark(typed);
    display->keyWith(keyControl, 'a');
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(editor, selection) > 200; })) << keep("not-selected");
    display->click(bold.first + 2, bold.second + 2);
    display->key(keyEnd);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return s.count(editor, selection) == 0 && s.dark(typed) > before * 6 / 5;
    })) << "not bold in the editor: "
        << keep("not-bold");
    keep("bold");
    // The command went to the editor, not to the design window in front of the program: the
    // editor stays, and a click elsewhere ends it.
    display->click(area.left + 300, area.top + 200);
    const Rect beyond{text.left + 210, text.bottom - 2, text.left + 280, text.bottom - 1};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(beyond, white) == 0; }))
        << "the editor stays: " << keep("stays");
    // The design window shows the object's text bold, as the class now keeps it.
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(inner) > plain * 6 / 5; }))
        << "shown plain after the edit: " << keep("plain-after") << program->errors();
    keep("ended");
}

}  // namespace
}  // namespace screens
