// Fields of an open window made from their class's records and written back into it: each kind
// of field is made again as it was, with its variable, calculation, texts, flags and look.
#include "windows/tests/winstfixture.h"

TEST_F(WindowInstances, AnErrorFieldStandsWhereATableCannotGo)
{
    wrfmt format(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(format, 12, true, 0, 0, 100, 200, 0), 0);
    ASSERT_EQ(WRFMTaddField(format, 12, true, 10, 10, 50, 50, 1), 0);
    fldwindow* window = openWindow();
    fldbasic* outer = nullptr;
    WRFMTbuild build;
    build.container = window;
    build.number = 1;
    WRFMTsetCurrentField(format, 1);
    ASSERT_TRUE(WRFMTmakeField(format, outer, build));
    EXPECT_EQ(build.error, 0);
    // The second table's container is the first: a table inside a table.
    WRFMTsetCurrentField(format, 2);
    fldbasic* inner = nullptr;
    WRFMTbuild nested;
    nested.container = outer;
    nested.containerNumber = 1;
    nested.number = 1;
    ASSERT_TRUE(WRFMTmakeField(format, inner, nested));
    EXPECT_EQ(nested.error, WRerrTableInTable);
    auto* standIn = dynamic_cast<fldstandin*>(inner);
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(standIn->readOnly);
    EXPECT_EQ(standIn->recordKind, WRkindEntry);
    str255 text, expected;
    ASSERT_TRUE(FLDgetText(inner, text));
    ERRgetText(WRerrTableInTable, nullptr, expected);
    EXPECT_EQ(textOf(text), textOf(expected));
    // A field of another container is not made here.
    fldbasic* none = nullptr;
    EXPECT_FALSE(WRFMTmakeField(format, none, build));
}

TEST_F(WindowInstances, FieldsTakeTheSettingsOfTheirRecords)
{
    wrfmt format(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(format, WRkindEntry, true, 10, 20, 24, 100, 0), 0);
    format.setFieldLong(WRfldHeight, -2);  // two lines
    WRFMTsetFieldFlagBit(format, WRfldFlags, WRflagBitHidden, true);
    WRFMTsetFieldFlagBit(format, WRfldFlags, WRflagBitDisabled, true);
    format.setFieldLong(WRfldBackColour, 0x00FF0000);
    format.setFieldLong(WRfldTextColour, WRdefaultColour);
    format.setFieldLong(WRfldPattern, 2);
    fldwindow* window = openWindow();
    fldbasic* f = makeField(format, 1, window, 1);
    ASSERT_NE(f, nullptr);
    qfnt font = FLDfontOf(nullptr);
    qrect r;
    FLDgetRectInParent(f, r);
    EXPECT_EQ(r.bottom - r.top + 1, 2 * GDIfontHeight(&font));
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 10);
    EXPECT_FALSE(FLDisShown(f, false));
    EXPECT_TRUE(FLDisDisabled(f));
    EXPECT_EQ(f->background, 0x00FF0000u);
    EXPECT_EQ(f->foreground, uint32_t(FLDcolourText));  // the default value keeps the default
    EXPECT_EQ(f->pattern, 2);
}

TEST_F(WindowInstances, AFieldWrittenBackReadsTheSame)
{
    wrfmt source(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(source, WRkindEntry, true, 10, 20, 24, 100, 0), 0);
    source.setLineText(1, str255("eCity", STRtagInternal));
    WRFMTsetFieldText(source, reinterpret_cast<const unsigned char*>("City"), 4);
    fldwindow* window = openWindow();
    fldbasic* f = makeField(source, 1, window, 1);
    ASSERT_NE(f, nullptr);
    // Changed as a method would, then written into another class and made again from there.
    FLDsetColours(f, 5, 0x00112233, 0x00445566);
    f->settingFlags |= FLDtOwnDisabled;
    WNDmoveWindow(FLDgetHwnd(f), 30, 40, 120, 28, 0);
    WNDborderStruct border;
    WNDgetBorderSpec(f->fieldWindow, &border);
    border.kind = 1;
    border.pen.width = 3;
    border.pen.colour = 0x00ABCDEF;
    WNDsetBorderSpec(f->fieldWindow, &border, 1);
    wrfmt target(nullptr, nullptr, false);
    ASSERT_EQ(FLDstoreField(f, target, 0), 1);
    WRFMTsetCurrentField(target, 1);
    EXPECT_TRUE(uint32_t(target.fieldLong(WRfldFlags2)) & (1u << WRflagBitFormatVersion));
    EXPECT_FALSE(f->updateFlags & FLDuChanged);
    fldbasic* again = makeField(target, 1, window, 2);
    ASSERT_NE(again, nullptr);
    qrect a, b;
    FLDgetRectInParent(f, a);
    FLDgetRectInParent(again, b);
    EXPECT_EQ(std::vector<int32_t>({a.left, a.top, a.right, a.bottom}), std::vector<int32_t>({b.left, b.top, b.right, b.bottom}));
    EXPECT_EQ(again->background, f->background);
    EXPECT_EQ(again->foreground, f->foreground);
    EXPECT_EQ(again->pattern, f->pattern);
    EXPECT_TRUE(FLDisDisabled(again));
    WNDborderStruct kept;
    WNDgetBorderSpec(again->fieldWindow, &kept);
    EXPECT_EQ(kept.kind, 1);
    EXPECT_EQ(kept.pen.width, 3);
    EXPECT_EQ(kept.pen.colour, 0x00ABCDEFu);
    EXPECT_EQ(FLDgetName(window, again), "eCity");
    str255 text;
    ASSERT_TRUE(FLDgetText(again, text));
    EXPECT_EQ(textOf(text), "City");
}

// The text specification goes into the record and comes back from it: the font as an entry of the
// library's font table with its size, the style, the justification and the text colour; a height
// in lines counts lines of the record's font.
TEST_F(WindowInstances, AFieldsFontStyleJustificationAndTextColourSurviveItsRecord)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    auto* f = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 1, nullptr, 0));
    ASSERT_NE(f, nullptr);
    const std::string third = WINSTfontEntryName(library, 3);
    ASSERT_FALSE(third.empty());
    qfnt q = FLDfontOf(f);
    GDIsetFontName(&q, third.data(), uint16_t(third.size()));
    FLDtextSpec spec = f->textSpec;
    spec.font = q.number;
    spec.size = 14;
    spec.style = 3;
    spec.property = 2;
    spec.colour = 0x00123456;
    FLDsetTextSpec(f, spec);

    wrfmt target(nullptr, nullptr, false);
    ASSERT_EQ(FLDstoreField(f, target, 0), 1);
    WRFMTsetCurrentField(target, 1);
    EXPECT_EQ(uint32_t(target.fieldLong(WRfldAppearance16)), 2u | (14u << 16));
    fldbasic* again = makeField(target, 1, w, 3);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->textSpec.font, spec.font);
    EXPECT_EQ(again->textSpec.size, 14);
    EXPECT_EQ(again->textSpec.style, 3);
    EXPECT_EQ(again->textSpec.property, 2u);
    EXPECT_EQ(again->textSpec.colour, 0x00123456u);

    // Two lines of a 14-point font.
    target.setFieldLong(WRfldHeight, -2);
    fldbasic* lines = makeField(target, 1, w, 4);
    ASSERT_NE(lines, nullptr);
    qfnt shown = FLDfontOf(lines);
    EXPECT_EQ(heightOf(lines), 2 * GDIfontHeight(&shown));

    // A record that did not come from a field (its class's properties made it) gives what was
    // set in it; where it holds 0 the field keeps its own.
    wrfmt plain(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(plain, WRkindEntry, true, 10, 20, 24, 100, 0), 0);
    plain.setFieldLong(WRfldFontStyle, 3);
    plain.setFieldLong(WRfldJustify, 2);
    fldbasic* own = makeField(plain, 1, w, 5);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->textSpec.style, 3);
    EXPECT_EQ(own->textSpec.property, 2u);
    const uint32_t kindColour = own->textSpec.colour;
    plain.setFieldLong(WRfldSpecColour, 0x00abcdef);
    fldbasic* coloured = makeField(plain, 1, w, 6);
    ASSERT_NE(coloured, nullptr);
    EXPECT_EQ(coloured->textSpec.colour, 0x00abcdefu);
    EXPECT_NE(kindColour, 0x00abcdefu);
}

TEST_F(WindowInstances, PopupMenusMadeFromTheirClassStartInTheSystemLook)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wMenuPick", "", w), 0);
    auto* menu = dynamic_cast<fldwinpopmenu*>(w->firstChild);
    ASSERT_NE(menu, nullptr);
    WNDborderStruct border;
    WNDgetBorderSpec(menu->fieldWindow, &border);
    EXPECT_EQ(border.kind, FLDsystemBorderKind);
    EXPECT_EQ(border.outer, 2);
    EXPECT_EQ(border.middle, 2);
}

TEST_F(WindowInstances, APopupListWrittenBackKeepsItsSelectionModeDataNameAndCalculation)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wPick", "", w), 0);
    auto* p = dynamic_cast<fldplist*>(w->firstChild);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->multiple);
    // Made from the class, it has the system popup button look.
    WNDborderStruct border;
    WNDgetBorderSpec(p->fieldWindow, &border);
    EXPECT_EQ(border.kind, FLDsystemBorderKind);
    // Changed as a method would: several lines, another list, another calculation.
    fldval on, name, done;
    on.setBool(fvbYes, 0);
    ASSERT_TRUE(FLDattribute(p, PLISTpropMultiple, FLDopAssign, &on, done));
    name.setChar(str255("iSizes", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(p, PLISTpropDataName, FLDopAssign, &name, done));
    ASSERT_EQ(done.getBool(), fvbYes);
    ASSERT_TRUE(p->setCalculation("iSizes.iName"));
    // The class holds the calculation as its tokens: it reads back as it was written.
    const std::string source = "iSizes.iName";
    wrfmt copy(library, classOf("wPick").number, false);
    const int line = FLDstoreField(p, copy, 0);
    ASSERT_GT(line, 0);
    WRFMTsetCurrentField(copy, line);
    EXPECT_EQ(copy.fieldKind(), WRkindPopupList);
    EXPECT_TRUE(uint32_t(copy.fieldLong(WRfldFlags)) & 0x40000u);
    str255 stored;
    copy.getFieldDataName(stored);
    EXPECT_EQ(textOf(stored), "iSizes");
    copy.getFieldText(stored);
    EXPECT_EQ(textOf(stored), source);
    // Made again from what was written, it is the same field.
    auto* again = dynamic_cast<fldplist*>(makeField(copy, line, w, 2));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->multiple);
    EXPECT_EQ(again->calc.source, source);
    EXPECT_TRUE(again->dataRef.equals(p->dataRef, false));
    // Single selection and no calculation clear what the class held.
    p->multiple = false;
    ASSERT_TRUE(p->setCalculation(""));
    const int plain = FLDstoreField(p, copy, 0);
    WRFMTsetCurrentField(copy, plain);
    EXPECT_FALSE(uint32_t(copy.fieldLong(WRfldFlags)) & 0x40000u);
    copy.getFieldText(stored);
    EXPECT_EQ(textOf(stored), "");
}

// Buttons and tab strips changed while open and written back into their class are made again as
// they were: a button's mode, entry flags, icon, face and text calculation; a radio's variable; a
// tab strip's names, colours, flags, margin, overlap and current tab.
TEST_F(WindowInstances, ButtonsAndTabStripsWrittenBackAreMadeAgainAsTheyWere)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wButtons", "", w), 0);
    fldwinpush* push = nullptr;
    fldwinradio* radio = nullptr;
    fldtabstrip* tabs = nullptr;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling) {
        if (auto* p = dynamic_cast<fldwinpush*>(f))
            push = p;
        if (auto* r = dynamic_cast<fldwinradio*>(f))
            radio = r;
        if (auto* t = FLDasTabStrip(f))
            tabs = t;
    }
    fldsbox* box = nullptr;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        if (FLDasScrollBox(f))
            box = FLDasScrollBox(f);
    ASSERT_TRUE(push && radio && tabs && box);
    fldval on, done;
    on.setBool(fvbYes, 0);
    ASSERT_TRUE(FLDattribute(box, FLDpropVertScrollBar, FLDopAssign, &on, done));
    // A new scroll box has both bars: the horizontal one goes.
    fldval off;
    off.setBool(fvbNo, 0);
    ASSERT_TRUE(FLDattribute(box, FLDpropHorzScrollBar, FLDopAssign, &off, done));
    push->setMode(7);
    push->entryFlags = fldwinpush::activeWhenIdle | fldwinpush::needsEntryFlag;
    push->setIconId(1601);
    push->colourFlag = 1;  // a face of style 2
    push->pushFlags &= uint8_t(~fldpush::greyWhenDisabled);
    tabs->setTabs("X,Y,Z", false);
    tabs->current = 2;
    tabs->overlap = 3;
    tabs->leftMargin = 9;
    tabs->selectedFill = 0x0000FF;
    tabs->baseline = false;

    wrfmt copy(library, classOf("wButtons").number, false);
    const int pushLine = FLDstoreField(push, copy, 0), radioLine = FLDstoreField(radio, copy, 0),
              tabsLine = FLDstoreField(tabs, copy, 0);
    ASSERT_TRUE(pushLine > 0 && radioLine > 0 && tabsLine > 0);
    auto* b = dynamic_cast<fldwinpush*>(makeField(copy, pushLine, w, 11));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mode, 7);
    EXPECT_EQ(b->entryFlags, fldwinpush::activeWhenIdle | fldwinpush::needsEntryFlag);
    EXPECT_EQ(b->iconId, 1601);
    EXPECT_EQ(b->style, PUSHstyleSystem);
    EXPECT_EQ(b->colourFlag, 1);
    EXPECT_FALSE(b->pushFlags & fldpush::greyWhenDisabled);
    ASSERT_NE(PUSHtextCalcOf(b), nullptr);
    EXPECT_EQ(PUSHtextCalcOf(b)->source, "Go [1+1]");  // the calculation, not the text it showed

    auto* r = dynamic_cast<fldwinradio*>(makeField(copy, radioLine, w, 12));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->dataRef.equals(radio->dataRef, false));

    auto* t = FLDasTabStrip(makeField(copy, tabsLine, w, 13));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tabsText(), "X,Y,Z");
    EXPECT_EQ(t->current, 2);
    EXPECT_EQ(t->overlap, 3);
    EXPECT_EQ(t->leftMargin, 9);
    EXPECT_EQ(t->selectedFill, 0x0000FFu);
    EXPECT_EQ(t->unselectedFill, FLDcolourDefault);
    EXPECT_FALSE(t->baseline);
    EXPECT_TRUE(t->secondFlag);

    // A scroll box keeps its scroll bars (bits 14 and 13 of its flags).
    const int boxLine = FLDstoreField(box, copy, 0);
    WRFMTsetCurrentField(copy, boxLine);
    EXPECT_TRUE(uint32_t(copy.fieldLong(WRfldFlags)) & 0x4000u);
    EXPECT_FALSE(uint32_t(copy.fieldLong(WRfldFlags)) & 0x2000u);
    auto* boxAgain = FLDasScrollBox(makeField(copy, boxLine, w, 14));
    ASSERT_NE(boxAgain, nullptr);
    EXPECT_TRUE(WNDgetWindowLong(FLDgetHwnd(boxAgain), -16) & FLDstyleVScroll);
}

// Rulers, static texts, icon fields, rich-text fields and colour palettes are made as what their
// records name, and written back they are made again as they were: a ruler keeps its
// orientation, a static text its text and alignment, an icon field the icon a method gave it, a
// rich text (as every entry) and a colour palette their variables.
TEST_F(WindowInstances, RulersStaticTextsIconsAndRichTextsWrittenBackAreMadeAgainAsTheyWere)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wLabels", "", w), 0);
    fldruler* ruler = nullptr;
    fldstatic* title = nullptr;
    fldicon* icon = nullptr;
    fldedrch* note = nullptr;
    fldcolorpalettecls* palette = nullptr;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling) {
        palette = palette ? palette : dynamic_cast<fldcolorpalettecls*>(f);
        ruler = ruler ? ruler : dynamic_cast<fldruler*>(f);
        title = title ? title : dynamic_cast<fldstatic*>(f);
        icon = icon ? icon : dynamic_cast<fldicon*>(f);
        note = note ? note : dynamic_cast<fldedrch*>(f);
    }
    ASSERT_TRUE(ruler && title && icon && note && palette);
    EXPECT_FALSE(palette->dataRef.isNull());
    EXPECT_EQ(ruler->orientation, 1) << "taller than wide: down the window";
    EXPECT_EQ(title->textSpec.property, 1);
    EXPECT_EQ(icon->iconId, 1710u);
    EXPECT_EQ(note->windowFlags & FLDwNoFocus, 0u);
    icon->setIcon(1706);

    wrfmt copy(library, classOf("wLabels").number, false);
    const int lines[] = {FLDstoreField(ruler, copy, 0), FLDstoreField(title, copy, 0),
                         FLDstoreField(icon, copy, 0), FLDstoreField(note, copy, 0)};
    const int kinds[] = {WRkindRuler, WRkindStaticText, WRkindIconField, WRkindRichText};
    for (int i = 0; i < 4; ++i) {
        ASSERT_GT(lines[i], 0) << i;
        WRFMTsetCurrentField(copy, lines[i]);
        EXPECT_EQ(copy.fieldKind(), kinds[i]) << i;
    }
    auto* r = dynamic_cast<fldruler*>(makeField(copy, lines[0], w, 11));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->orientation, 1);
    auto* t = dynamic_cast<fldstatic*>(makeField(copy, lines[1], w, 12));
    ASSERT_NE(t, nullptr);
    str255 text;
    FLDgetText(t, text);
    EXPECT_EQ(std::string(text.cstring(STRtagOs), size_t(text.length())), "Title");
    EXPECT_EQ(t->textSpec.property, 1);
    auto* i = dynamic_cast<fldicon*>(makeField(copy, lines[2], w, 13));
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->iconId, 1706u);
    auto* n = dynamic_cast<fldedrch*>(makeField(copy, lines[3], w, 14));
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->dataRef.equals(note->dataRef, false)) << "the copy shows the same variable";
    const int paletteLine = FLDstoreField(palette, copy, 0);
    WRFMTsetCurrentField(copy, paletteLine);
    EXPECT_EQ(copy.fieldKind(), WRkindColourPalette);
    auto* p = dynamic_cast<fldcolorpalettecls*>(makeField(copy, paletteLine, w, 15));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->dataRef.equals(palette->dataRef, false));
}

// A field object changed as a method would and written back is made again as it was: its kind,
// colours, pattern, border and line, floating edges and justification; its text for a text object.
TEST_F(WindowInstances, AFieldObjectWrittenBackKeepsItsObject)
{
    wrfmt source(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(source, WRkindBackgroundField, true, 10, 20, 30, 100, 0), 0);
    source.setFieldLong(BOBJcolObjectKind, BOBJkindRect);
    ASSERT_EQ(WRFMTaddField(source, WRkindBackgroundField, true, 50, 20, 20, 100, 0), 0);
    source.setFieldLong(BOBJcolObjectKind, BOBJkindText);
    WRFMTsetFieldText(source, reinterpret_cast<const unsigned char*>("Total"), 5);
    fldwindow* window = openWindow();
    auto* rect = FLDasBackgroundField(makeField(source, 1, window, 1));
    auto* text = FLDasBackgroundField(makeField(source, 2, window, 2));
    ASSERT_TRUE(rect && text);
    ASSERT_EQ(rect->object.kind, BOBJkindRect);
    rect->object.fore = 0x0000FF;
    rect->object.back = 0x00FF00;
    rect->object.pattern = 3;
    rect->object.border.kind = 6;
    rect->object.border.pen.width = 2;
    rect->object.floating = 3;
    rect->object.justification = 2;
    text->object.textColour = 0x123456;

    wrfmt target(nullptr, nullptr, false);
    const int rectLine = FLDstoreField(rect, target, 0), textLine = FLDstoreField(text, target, 0);
    ASSERT_TRUE(rectLine > 0 && textLine > 0);
    WRFMTsetCurrentField(target, rectLine);
    EXPECT_EQ(target.fieldKind(), WRkindBackgroundField);
    auto* again = FLDasBackgroundField(makeField(target, rectLine, window, 3));
    ASSERT_NE(again, nullptr);
    const fldbobj& o = again->object;
    EXPECT_EQ(o.kind, BOBJkindRect);
    EXPECT_TRUE(o.flags & BOBJfieldObject);
    EXPECT_EQ(std::vector<uint32_t>({o.fore, o.back}), std::vector<uint32_t>({0x0000FFu, 0x00FF00u}));
    EXPECT_EQ(o.pattern, 3);
    EXPECT_EQ(o.border.kind, 6);
    EXPECT_EQ(o.border.pen.width, 2);
    EXPECT_EQ(o.floating, 3);
    EXPECT_EQ(o.justification, 2u);
    qrect a, b;
    FLDgetRectInParent(rect, a);
    FLDgetRectInParent(again, b);
    EXPECT_EQ(std::vector<int32_t>({a.left, a.top, a.right, a.bottom}), std::vector<int32_t>({b.left, b.top, b.right, b.bottom}));

    auto* textAgain = FLDasBackgroundField(makeField(target, textLine, window, 4));
    ASSERT_NE(textAgain, nullptr);
    EXPECT_EQ(textAgain->object.kind, BOBJkindText);
    EXPECT_EQ(textAgain->object.content, "Total");
    EXPECT_EQ(textAgain->object.textColour, 0x123456u);
}

// A picture field shows the picture of its variable, writes its own picture back when it loses the
// focus, and is written into its class with its variable, flags and alignment.
TEST_F(WindowInstances, APictureFieldShowsAndSetsItsVariable)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wPhoto", "", w), 0);
    fldpicture* p = FLDasPicture(w->firstChild);
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->dataRef.isNull());
    const std::string first = "picture one", second = "another picture";
    auto put = [&](const std::string& bytes) {
        fldval v;
        v.setData(fftPicture, reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size()), 0);
        DMputFieldVal(p->dataRef, v);
    };
    auto held = [&] {
        fldval v;
        DMgetFieldVal(p->dataRef, 0, 0, v);
        unsigned char* bytes = nullptr;
        int32_t length = 0;
        v.getRaw(bytes, length);
        return std::string(reinterpret_cast<const char*>(bytes), size_t(std::max(length, 0)));
    };
    auto shown = [&] { return std::string(reinterpret_cast<const char*>(p->painter.picture.data()), size_t(p->painter.picture.length())); };
    put(first);
    p->refreshData(true);
    EXPECT_EQ(shown(), first);
    // A picture given to the field (as a paste would) reaches the variable when the focus leaves.
    ASSERT_TRUE(FLDsetPicture(p, reinterpret_cast<const uint8_t*>(second.data()), int32_t(second.size()), false));
    EXPECT_EQ(held(), first);
    fldevent leave(FLDevForward, p, nullptr, nullptr, 0, false, 0, nullptr);
    qevent* out = nullptr;
    p->sendEventToOwner(leave, out);
    EXPECT_EQ(held(), second);
    // A disabled field writes nothing back.
    FLDsetPicture(p, reinterpret_cast<const uint8_t*>(first.data()), int32_t(first.size()), false);
    FLDsetDisabled(p, true);
    fldevent again(FLDevForward, p, nullptr, nullptr, 0, false, 0, nullptr);
    p->sendEventToOwner(again, out);
    EXPECT_EQ(held(), second);
    FLDsetDisabled(p, false);

    // Written back with its settings and made again.
    p->noScaling = true;
    p->keepAspect = true;
    p->painter.cache = false;
    p->alignment = 0x12;
    wrfmt copy(library, classOf("wPhoto").number, false);
    const int line = FLDstoreField(p, copy, 0);
    ASSERT_GT(line, 0);
    auto* made = FLDasPicture(makeField(copy, line, w, 2));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->dataRef.equals(p->dataRef, false));
    EXPECT_TRUE(made->noScaling);
    EXPECT_TRUE(made->keepAspect);
    EXPECT_FALSE(made->painter.cache);
    EXPECT_EQ(made->alignment, 0x12);
    EXPECT_FALSE(made->calculated);

    // A calculated field shows its calculation's value and never writes back.
    fldval v, r;
    v.setBool(fvbYes, 0);
    ASSERT_TRUE(FLDattribute(p, PICTpropCalculated, FLDopAssign, &v, r));
    v.setCharData(STRtagOs, "iPhoto", 6, 0);
    ASSERT_TRUE(FLDattribute(p, PICTpropCalculation, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbYes);
    EXPECT_EQ(shown(), second);
    FLDsetPicture(p, reinterpret_cast<const uint8_t*>(first.data()), int32_t(first.size()), false);
    p->storeToData();
    EXPECT_EQ(held(), second);
    const int calculatedLine = FLDstoreField(p, copy, 0);
    auto* calculated = FLDasPicture(makeField(copy, calculatedLine, w, 3));
    ASSERT_NE(calculated, nullptr);
    EXPECT_TRUE(calculated->calculated);
    EXPECT_EQ(calculated->calc.source, "iPhoto");
}

TEST_F(WindowInstances, AMaskedFieldTakesItsFormatsAsWrittenOrFromTheLibrarysTables)
{
    FMTloadFormatTable(*library, 4);
    ASSERT_TRUE(FMTsetFormat(*library, 4, 2, str255("##-##", STRtagInternal)));
    wrfmt format(library, classOf("wEmpty").number, false);
    auto stored = [&](int column, const char* form) {
        std::string tokens;
        ASSERT_TRUE(WRFMTtokenizeText(format, reinterpret_cast<const unsigned char*>(form), int32_t(std::strlen(form)),
                                      tokens, 16));
        format.setFieldColumnBytes(column, tokens);
    };
    ASSERT_EQ(WRFMTaddField(format, WRkindMasked, true, 10, 10, 20, 100, 0), 0);
    stored(37, "02");  // mask 2 of the table
    stored(36, "1#0.0##");
    ASSERT_EQ(WRFMTaddField(format, WRkindMasked, true, 40, 10, 20, 100, 0), 0);
    stored(37, "1AA");  // a mask as it stands
    ASSERT_EQ(WRFMTaddField(format, WRkindMasked, true, 70, 10, 20, 100, 0), 0);
    stored(37, "031");  // beyond the table: no mask
    fldwindow* window = openWindow();
    auto* fromTable = dynamic_cast<fldedmsk*>(makeField(format, 1, window, 1));
    auto* written = dynamic_cast<fldedmsk*>(makeField(format, 2, window, 2));
    auto* none = dynamic_cast<fldedmsk*>(makeField(format, 3, window, 3));
    ASSERT_TRUE(fromTable && written && none);
    EXPECT_EQ(fromTable->maskText(), "##-##");
    EXPECT_EQ(fromTable->displayFormat, "#0.0##");
    EXPECT_EQ(fromTable->formatKind, 0);
    EXPECT_EQ(written->maskText(), "AA");
    EXPECT_FALSE(none->mask);

    // Written back, a mask of the table is stored by its number, another as it stands.
    wrfmt target(library, classOf("wEmpty").number, false);
    int first = FLDstoreField(fromTable, target, 0), second = FLDstoreField(written, target, 0);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    auto form = [&](int field, int column) {
        WRFMTsetCurrentField(target, field);
        str255 text;
        WRFMTdetokenizeText(target, target.fieldColumnBytes(column), text, 16);
        return textOf(text);
    };
    EXPECT_EQ(form(first, 37), "02");
    EXPECT_EQ(form(first, 36), "1#0.0##");
    EXPECT_EQ(form(second, 37), "1AA");
    auto* again = dynamic_cast<fldedmsk*>(makeField(target, first, window, 4));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->maskText(), "##-##");
    EXPECT_EQ(again->displayFormat, "#0.0##");
}

// An entry's password character and a masked field's blank-when-empty flag are written back with
// the field and read again from there; a plain entry stays plain.
TEST_F(WindowInstances, AnEntrysPasswordAndAMaskedFieldsBlankWhenEmptyAreWrittenBack)
{
    fldwindow* window = openWindow();
    wrfmt source(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(source, WRkindMasked, true, 10, 10, 20, 100, 0), 0);
    ASSERT_EQ(WRFMTaddField(source, WRkindEntry, true, 40, 10, 20, 100, 0), 0);
    ASSERT_EQ(WRFMTaddField(source, WRkindEntry, true, 70, 10, 20, 100, 0), 0);
    auto* masked = dynamic_cast<fldedmsk*>(makeField(source, 1, window, 1));
    auto* secret = dynamic_cast<flded*>(makeField(source, 2, window, 2));
    auto* plain = dynamic_cast<flded*>(makeField(source, 3, window, 3));
    ASSERT_TRUE(masked && secret && plain);
    EXPECT_FALSE(masked->blankWhenEmpty);
    // Set as the property inspector or a method sets them.
    masked->blankWhenEmpty = true;
    secret->passwordChar = '*';
    wrfmt target(nullptr, nullptr, false);
    const int lines[] = {FLDstoreField(masked, target, 0), FLDstoreField(secret, target, 0),
                         FLDstoreField(plain, target, 0)};
    for (int line : lines)
        ASSERT_GT(line, 0);
    auto* maskedAgain = dynamic_cast<fldedmsk*>(makeField(target, lines[0], window, 4));
    auto* secretAgain = dynamic_cast<flded*>(makeField(target, lines[1], window, 5));
    ASSERT_TRUE(maskedAgain && secretAgain);
    EXPECT_TRUE(maskedAgain->blankWhenEmpty);
    EXPECT_EQ(maskedAgain->passwordChar, 0);
    EXPECT_EQ(secretAgain->passwordChar, '*');
    auto* plainAgain = dynamic_cast<flded*>(makeField(target, lines[2], window, 7));
    ASSERT_NE(plainAgain, nullptr);
    EXPECT_EQ(plainAgain->passwordChar, 0);
    // Cleared again, the flag is written back cleared.
    maskedAgain->blankWhenEmpty = false;
    wrfmt third(nullptr, nullptr, false);
    const int line = FLDstoreField(maskedAgain, third, 0);
    auto* cleared = dynamic_cast<fldedmsk*>(makeField(third, line, window, 6));
    ASSERT_NE(cleared, nullptr);
    EXPECT_FALSE(cleared->blankWhenEmpty);
}

TEST_F(WindowInstances, ButtonsAndTextObjectsOfAClassShowTheirTextsCalculationsEvaluated)
{
    wrfmt format(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(format, WRkindPushButton, true, 10, 10, 24, 100, 0), 0);
    WRFMTsetFieldText(format, reinterpret_cast<const unsigned char*>("Total [2+3]"), 11);
    ASSERT_EQ(WRFMTaddField(format, WRkindRadio, true, 40, 10, 20, 100, 0), 0);
    WRFMTsetFieldText(format, reinterpret_cast<const unsigned char*>("Page [1+1]"), 10);
    ASSERT_EQ(WRFMTaddField(format, WRkindBackgroundField, true, 70, 10, 20, 100, 0), 0);
    format.setFieldLong(3, 74);  // a field object of the single-line text kind
    WRFMTsetFieldText(format, reinterpret_cast<const unsigned char*>("Sum [3*3]"), 9);
    fldwindow* window = openWindow();
    fldbasic* push = makeField(format, 1, window, 1);
    fldbasic* radio = makeField(format, 2, window, 2);
    auto* text = dynamic_cast<fldbobjfield*>(makeField(format, 3, window, 3));
    str255 shown;
    FLDgetText(push, shown);
    EXPECT_EQ(textOf(shown), "Total 5");
    FLDgetText(radio, shown);
    EXPECT_EQ(textOf(shown), "Page 2");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->object.content, "Sum [3*3]");
    EXPECT_EQ(text->object.textCalc.evaluate(), "Sum 9");
}

TEST_F(WindowInstances, AGroupBoxHoldsTheFieldsOfItsRecordAndShowsItsCaption)
{
    wrfmt format(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(format, WRkindGroupBox, true, 10, 10, 100, 200, 0), 0);
    format.setLineText(1, str255("gAddress", STRtagInternal));
    WRFMTsetFieldText(format, reinterpret_cast<const unsigned char*>("Address [1+1]"), 13);
    format.setFieldLong(42, 3);
    ASSERT_EQ(WRFMTaddField(format, WRkindEntry, true, 20, 5, 20, 80, 1), 0);
    format.setLineText(2, str255("eStreet", STRtagInternal));
    ASSERT_EQ(WRFMTaddField(format, WRkindEntry, true, 150, 10, 20, 80, 0), 0);
    fldwindow* window = openWindow();
    auto* box = dynamic_cast<fldgbox*>(makeField(format, 1, window, 1));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(format.currentField(), 1);
    EXPECT_EQ(box->borderConstant(), 1404);  // kind 3
    EXPECT_EQ(box->caption.source, "Address [1+1]");
    str255 caption;
    FLDgetText(box, caption);
    EXPECT_EQ(textOf(caption), "Address 2");
    // Only the field the box holds is made inside it, placed within it.
    ASSERT_NE(box->firstChild, nullptr);
    EXPECT_EQ(box->firstChild, box->lastChild);
    EXPECT_EQ(FLDgetName(box, box->firstChild), "eStreet");
    qrect r;
    FLDgetRectInParent(box->firstChild, r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 20);
}

TEST_F(WindowInstances, ACheckBoxMadeFromItsClassShowsItsVariableAndIsWrittenBackTheSame)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wGift", "", w), 0);
    fldcheckbound* c = FLDasCheckBox(w->firstChild);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->dataRef.isNull());
    EXPECT_EQ(c->textCalc.source, "Wrap ([iWrap])");
    EXPECT_FALSE(c->pushFlags & fldpush::greyWhenDisabled);  // property 461
    // Bound to another variable, as a method would; a name that names nothing is refused.
    fldval name, done;
    name.setChar(str255("iCard", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(c, CHECKpropDataName, FLDopAssign, &name, done));
    EXPECT_EQ(done.getBool(), fvbYes);
    name.setChar(str255("iNowhere", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(c, CHECKpropDataName, FLDopAssign, &name, done));
    EXPECT_EQ(done.getBool(), fvbNo);
    c->setIconId(201);
    wrfmt copy(library, classOf("wGift").number, false);
    const int line = FLDstoreField(c, copy, 0);
    ASSERT_GT(line, 0);
    WRFMTsetCurrentField(copy, line);
    EXPECT_EQ(copy.fieldKind(), WRkindCheckBox);
    EXPECT_EQ(copy.fieldLong(43), 201);
    EXPECT_TRUE(uint32_t(copy.fieldLong(WRfldFlags)) & (1u << 19));
    str255 stored;
    copy.getFieldDataName(stored);
    EXPECT_EQ(textOf(stored), "iCard");
    copy.getFieldText(stored);
    EXPECT_EQ(textOf(stored), "Wrap ([iWrap])");  // the label as written, not as shown
    fldcheckbound* again = FLDasCheckBox(makeField(copy, line, w, 2));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->dataRef.equals(c->dataRef, false));
    EXPECT_EQ(again->iconId, 201);
    EXPECT_EQ(again->textCalc.source, c->textCalc.source);
}

TEST_F(WindowInstances, ADropListWrittenBackKeepsItsFixedContentsLinesShownAndStyledLines)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wChoose", "", w), 0);
    auto* d = dynamic_cast<flddlistbound*>(w->firstChild);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->linesShown, 7);
    d->setFixedContents("small\rlarge");
    d->styled = true;
    wrfmt copy(library, classOf("wChoose").number, false);
    const int line = FLDstoreField(d, copy, 0);
    ASSERT_GT(line, 0);
    WRFMTsetCurrentField(copy, line);
    EXPECT_EQ(copy.fieldKind(), WRkindDropList);
    EXPECT_EQ(copy.fieldLong(WRfldLines), 7);
    auto* again = dynamic_cast<flddlistbound*>(makeField(copy, line, w, 2));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->styled);
    EXPECT_EQ(again->fixedContents, "small\rlarge");
    ASSERT_NE(again->getList(), nullptr);
    EXPECT_EQ(again->getList()->rowCount(), 2);
    EXPECT_EQ(again->getList()->curRow(), 1);
}

TEST_F(WindowInstances, AComboBoxMadeFromItsClassIsWrittenBackWithItsListDataCalculationAndEntryFlags)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wShade", "", w), 0);
    auto* c = dynamic_cast<fldcombobound*>(w->firstChild);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->listRef.isNull());
    EXPECT_FALSE(c->entry->dataRef.isNull());
    EXPECT_NE(c->calc.source.find("iShades.iName"), std::string::npos) << c->calc.source;
    EXPECT_EQ(c->linesShown, 8);
    EXPECT_TRUE(c->entry->has(EDoUpperCase));
    c->entry->autoTab = 4;
    c->linesShown = 0;  // as property 511 would never leave it; written as it stands
    wrfmt copy(library, classOf("wShade").number, false);
    const int line = FLDstoreField(c, copy, 0);
    ASSERT_GT(line, 0);
    WRFMTsetCurrentField(copy, line);
    EXPECT_EQ(copy.fieldKind(), WRkindCombo);
    str255 stored;
    copy.getFieldDataName(stored);
    EXPECT_EQ(textOf(stored), "iShade");
    copy.getFieldText(stored);
    EXPECT_EQ(textOf(stored), c->calc.source);
    auto* again = dynamic_cast<fldcombobound*>(makeField(copy, line, w, 2));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->listRef.equals(c->listRef, false));
    EXPECT_TRUE(again->entry->dataRef.equals(c->entry->dataRef, false));
    EXPECT_EQ(again->linesShown, 5);  // 0 is read as 5
    EXPECT_EQ(again->entry->autoTab, 4);
    EXPECT_TRUE(again->entry->has(EDoUpperCase));
    // Without a list, its fixed contents are kept.
    c->fixedContents = "a\rb";
    fldval none, done;
    none.setChar(str255("", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(c, COMBOpropListName, FLDopAssign, &none, done));
    EXPECT_TRUE(c->listRef.isNull());
    c->fixedContents = "a\rb";
    const int second = FLDstoreField(c, copy, 0);
    auto* fixed = dynamic_cast<fldcombobound*>(makeField(copy, second, w, 3));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->fixedContents, "a\rb");
    EXPECT_EQ(fixed->lineCount(), 2);
}

// A calculated entry field keeps its text as its calculation: made disabled it shows the value,
// never the calculation's own text, and the calculation reads back and can be replaced.
TEST_F(WindowInstances, ACalculatedEntryFieldShowsTheValueOfItsCalculation)
{
    wrfmt source(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(source, WRkindEntry, true, 10, 20, 24, 100, 0), 0);
    source.setLineText(1, str255("ePrice", STRtagInternal));
    source.setFieldLong(WRfldFlags, source.fieldLong(WRfldFlags) | 0x4);  // calculated
    ASSERT_TRUE(WRFMTsetFieldText(source, reinterpret_cast<const unsigned char*>("2*3+1"), 5));
    fldwindow* window = openWindow();
    auto* f = FLDasEntry(makeField(source, 1, window, 1));
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->calculation.empty());
    EXPECT_EQ(f->str(), "");
    f->settingFlags |= FLDtOwnDisabled;
    f->refreshData(false);
    EXPECT_EQ(f->str(), "7");

    fldval text, given, done;
    ASSERT_TRUE(FLDattribute(f, EDpropCalculationText, FLDopGet, nullptr, text));
    str255 shown;
    text.getChar(shown);
    EXPECT_EQ(std::string(shown.cstring(STRtagInternal), size_t(shown.length())), "2*3+1");
    given.setChar(str255("10-4", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(f, EDpropCalculation, FLDopAssign, &given, done));
    EXPECT_EQ(done.getBool(), fvbYes);
    EXPECT_EQ(f->str(), "6");
    // A text that does not compile is refused and leaves the calculation.
    given.setChar(str255("10-", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(f, EDpropCalculation, FLDopAssign, &given, done));
    EXPECT_EQ(done.getBool(), fvbNo);
    f->refreshData(false);
    EXPECT_EQ(f->str(), "6");
}
