// Styles named by fields: what a style sets, the methods it refuses, the field's own values given
// back when it goes, and styles bound to one kind of field.
#include "windows/tests/winstfixture.h"

namespace {

// A field attribute as a method reaches it (get, assign or can-assign) through the field's item.
bool fieldAttribute(RECREF& ctx, fldbasic* f, int id, int op, int32_t value, fldval& result)
{
    fielditem item(f, nullptr, 0);
    fldval given;
    given.setLong(value);
    fldval* values[1] = {&given};
    notationparams params(nullptr, &ctx, op == FLDopAssign ? values : nullptr, op == FLDopAssign ? -1 : NOTnoParams);
    return item.callMethod(id, op, 0, params, result) == 1;
}

}  // namespace

TEST_F(WindowInstances, AStyleSetsWhatItNamesRefusesMethodsAndGivesTheOwnValuesBackWhenItGoes)
{
    // The fields' own colours, as the class gives them.
    fldwininst* plain = nullptr;
    ASSERT_EQ(open("wOrders", "", plain), 0);
    const uint32_t ownBack = fieldOf(plain, 1)->background, ownFore = fieldOf(plain, 1)->foreground;
    const uint32_t saveBack = fieldOf(plain, 2)->background;
    const FLDtextSpec saveText = fieldOf(plain, 2)->textSpec;
    ASSERT_TRUE(WINSTclose(plain, true, false, nullptr, false));

    fldstyletable& t = STYLEtable(*library);
    t.currentPlatform = 4;  // with no variant of its own, platform 4 takes platform 2's
    int32_t alert = 0, calm = 0;
    ASSERT_TRUE(t.addStyle("Alert", alert, false));
    ASSERT_TRUE(t.addStyle("Calm", calm, false));
    ASSERT_TRUE(t.setStyleLong(alert, STYLEcolFlags, STYLEbackColour | STYLEforeColour));
    ASSERT_TRUE(t.setVariantLong(alert, 2, STYLEvarBackColour, 0x0000FF));
    ASSERT_TRUE(t.setVariantLong(alert, 2, STYLEvarForeColour, 0x00FFFF));
    ASSERT_TRUE(t.setStyleLong(calm, STYLEcolFlags, STYLEbackColour | STYLEfontSize | STYLEfontStyle));
    ASSERT_TRUE(t.setVariantLong(calm, 2, STYLEvarBackColour, 0x00FF00));
    ASSERT_TRUE(t.setVariantLong(calm, 2, STYLEvarFontSize, 0x114));  // the low byte is the size
    ASSERT_TRUE(t.setVariantLong(calm, 2, STYLEvarFontStyle, 1));
    const int32_t alertNumber = t.getStyleLong(alert, STYLEcolNumber), calmNumber = t.getStyleLong(calm, STYLEcolNumber);
    fldwininst* w = openStyled(alertNumber, calmNumber);
    ASSERT_NE(w, nullptr);
    fldbasic* customer = fieldOf(w, 1);
    fldbasic* save = fieldOf(w, 2);
    ASSERT_TRUE(customer && save);
    EXPECT_EQ(customer->background, 0x0000FFu);
    EXPECT_EQ(customer->foreground, 0x00FFFFu);
    EXPECT_EQ(save->background, 0x00FF00u);
    EXPECT_EQ(save->textSpec.size, 0x14);
    EXPECT_EQ(save->textSpec.style, 1);
    EXPECT_EQ(save->textSpec.font, saveText.font);

    // What the style sets cannot be assigned by a method; the rest can.
    fldval result;
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropBackColour, FLDopCanAssign, 0, result));
    EXPECT_EQ(result.getBool(), fvbNo);
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropBackColour, FLDopAssign, 0x123456, result));
    EXPECT_EQ(result.getBool(), fvbNo);
    EXPECT_EQ(customer->background, 0x0000FFu);
    // (A face-less button on its parent's background has no colours of its own to set.)
    ASSERT_TRUE(fieldAttribute(ctx, save, PUSHpropMode, FLDopCanAssign, 0, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    ASSERT_TRUE(fieldAttribute(ctx, save, FLDpropFontSize, FLDopAssign, 9, result));
    EXPECT_EQ(result.getBool(), fvbNo);
    EXPECT_EQ(save->textSpec.size, 0x14);

    // Written back into a class, a styled field gives its own values and its style's number.
    wrfmt copy(nullptr, nullptr, false);
    const int line = FLDstoreField(save, copy, 0);
    ASSERT_GT(line, 0);
    EXPECT_EQ(uint32_t(copy.fieldLong(WRfldBackColour)), saveBack);
    EXPECT_EQ(copy.fieldLong(WRfldStyleNumber), calmNumber);
    EXPECT_EQ(save->background, 0x00FF00u);

    // A changed style reaches the open window at once.
    ASSERT_TRUE(t.setVariantLong(t.findStyleByNumber(calmNumber), 2, STYLEvarBackColour, 0x008800));
    EXPECT_EQ(save->background, 0x008800u);

    // Deleting the first style gives its field the exact own values back; the other field keeps
    // its style though its row moved up.
    ASSERT_TRUE(t.deleteStyle(alertNumber));
    EXPECT_EQ(customer->background, ownBack);
    EXPECT_EQ(customer->foreground, ownFore);
    EXPECT_EQ(customer->styleSlot.number, 0);
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropBackColour, FLDopAssign, 0x123456, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(customer->background, 0x123456u);
    ASSERT_TRUE(t.setVariantLong(t.findStyleByNumber(calmNumber), 2, STYLEvarBackColour, 0x004400));
    EXPECT_EQ(save->background, 0x004400u);
    EXPECT_EQ(customer->background, 0x123456u);
}

TEST_F(WindowInstances, AStyleBoundToAFieldKindGivesItsFurtherPropertiesOnlyToFieldsOfThatKind)
{
    fldwininst* plain = nullptr;
    ASSERT_EQ(open("wOrders", "", plain), 0);
    auto width = [](fldbasic* f) {
        fldval r;
        EXPECT_TRUE(FLDattribute(f, FLDpropWidth, FLDopGet, nullptr, r));
        bool ok = false;
        return r.getLongConv(ok);
    };
    const int32_t ownCustomer = width(fieldOf(plain, 1)), ownSave = width(fieldOf(plain, 2));
    const int entryType = FLDkindToType(fieldOf(plain, 1)->kind);
    ASSERT_TRUE(WINSTclose(plain, true, false, nullptr, false));

    fldstyletable& t = STYLEtable(*library);
    t.currentPlatform = 2;
    int32_t wide = 0;
    ASSERT_TRUE(t.addStyle("Wide", wide, false));
    ASSERT_TRUE(t.setStyleLong(wide, STYLEcolFlags, STYLEbackColour));
    ASSERT_TRUE(t.setVariantLong(wide, 2, STYLEvarBackColour, 0x0000FF));
    ASSERT_TRUE(t.setBinding(wide, entryType, "", ""));
    EXPECT_FALSE(t.setBinding(wide, entryType + 1, "", "")) << "bound to another kind already";
    fldval v;
    v.setLong(150);
    ASSERT_TRUE(t.addProperty(wide, FLDpropWidth, 0, v));
    EXPECT_EQ(t.findProperty(wide, FLDpropWidth), 1);
    fldval back;
    ASSERT_TRUE(t.getPropertyValue(wide, 1, FLDpropWidth, back)) << "every platform has the value";
    bool ok = false;
    EXPECT_EQ(back.getLongConv(ok), 150);
    const int32_t number = t.getStyleLong(wide, STYLEcolNumber);
    fldwininst* w = openStyled(number, number);
    ASSERT_NE(w, nullptr);
    fldbasic* customer = fieldOf(w, 1);
    fldbasic* save = fieldOf(w, 2);
    ASSERT_TRUE(customer && save);
    // The entry field takes the width; the button takes the colour but not the width.
    EXPECT_EQ(width(customer), 150);
    EXPECT_EQ(width(save), ownSave);
    EXPECT_EQ(save->background, 0x0000FFu);

    // A method cannot assign what the style sets on the entry field; the button's width is its own.
    fldval result;
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropWidth, FLDopCanAssign, 0, result));
    EXPECT_EQ(result.getBool(), fvbNo);
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropWidth, FLDopAssign, 90, result));
    EXPECT_EQ(width(customer), 150);
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropHeight, FLDopCanAssign, 0, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    ASSERT_TRUE(fieldAttribute(ctx, save, FLDpropWidth, FLDopAssign, 90, result));
    EXPECT_EQ(width(save), 90);

    // A changed value reaches the open window; unbinding the style gives the field its own width.
    fldval wider;
    wider.setLong(170);
    ASSERT_TRUE(t.setPropertyValue(t.findStyleByNumber(number), 0, FLDpropWidth, wider));
    EXPECT_EQ(width(customer), 170);
    ASSERT_TRUE(t.clearBinding(t.findStyleByNumber(number)));
    EXPECT_EQ(width(customer), ownCustomer);
    EXPECT_EQ(customer->background, 0x0000FFu) << "the rest of the style stays";
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropWidth, FLDopAssign, 90, result));
    EXPECT_EQ(width(customer), 90);
}
