// Member tables of beans: what the Java side's reports become, and the lists the host is offered.
#include <gtest/gtest.h>

#include "javabean/jbmembers.h"
#include "javabean/jbnums.h"
#include "javabean/jbsupport.h"

namespace {

JBmemberContext context(bool showAll = false)
{
    std::string names;
    for (int id = JBtextFirstEventName; id <= JBtextLastEventName; ++id)
        names += JBtext(id);
    return JBmemberContext{names, showAll};
}

std::vector<std::string> texts(const std::vector<JBmemberRow>& rows)
{
    std::vector<std::string> out;
    for (const JBmemberRow& r : rows)
        out.push_back(r.text);
    return out;
}

TEST(MemberTables, TextsCarryTheDescriptionAndTheJavaClassAndMethodsTheirResultType)
{
    tBeanComponent bean;
    JBannounceTable(bean, JBkindProperties, 2);
    JBaddProperty(bean, "level", "How high", "int", JBtypeInteger, JBflagRead | JBflagWrite);
    JBaddProperty(bean, "label", "", "java.lang.String", JBtypeChar, JBflagRead);
    JBannounceTable(bean, JBkindMethods, 3);
    JBaddMember(bean, false, 0, "raise", "Adds", "testbeans.Gauge", JBtypeInteger, 1);
    JBaddMember(bean, false, 1, "fail", "", "testbeans.Gauge", 0, 0);
    JBaddMember(bean, false, 2, "ratio", "", "testbeans.Gauge", JBtypeNumber, 0);
    EXPECT_EQ(texts(JBpropertyRows(bean)),
              (std::vector<std::string>{"$level:How high (Java Class int)", "$label: (Java Class java.lang.String)",
                                        JBtext(JBtextShowAllMethods)}));
    EXPECT_EQ(texts(JBmethodRows(bean, context())),
              (std::vector<std::string>{"$raise:returns integer. Adds (Java Class testbeans.Gauge)",
                                        "$fail: (Java Class testbeans.Gauge)",
                                        "$ratio:returns number.  (Java Class testbeans.Gauge)"}));
    std::vector<JBmemberRow> methods = JBmethodRows(bean, context());
    EXPECT_EQ(methods[0].id, 4097);
    EXPECT_EQ(methods[0].type, JBtypeInteger);
    EXPECT_EQ(methods[2].id, 4099);
}

TEST(MemberTables, PropertyFlagsDecideWhetherAndHowAPropertyIsOffered)
{
    struct {
        uint32_t reported;
        bool offered;
        int32_t flags;
    } cases[] = {
        {0, false, 0},
        {JBflagRead, true, 0},
        {JBflagWrite, true, 0},
        {JBflagRead | JBflagAdvanced, true, int32_t(JBflagHostAdvanced)},
        {JBflagRead | JBflagColour | 0x40, true, int32_t(JBflagColour)},
        {JBflagAdvanced, false, 0},
    };
    for (const auto& c : cases) {
        tBeanComponent bean;
        JBannounceTable(bean, JBkindProperties, 1);
        JBaddProperty(bean, "p", "", "int", JBtypeInteger, int32_t(c.reported));
        std::vector<JBmemberRow> rows = JBpropertyRows(bean);
        ASSERT_EQ(rows.size(), c.offered ? 2u : 1u) << c.reported;
        EXPECT_EQ(rows.back().id, int32_t(JBidShowAllMethods));
        EXPECT_EQ(rows.back().type, JBtypeBool);
        EXPECT_EQ(rows.back().flags, int32_t(JBflagShowAllRow));
        if (c.offered) {
            EXPECT_EQ(rows[0].id, 1);
            EXPECT_EQ(rows[0].flags, c.flags) << c.reported;
        }
    }
}

TEST(MemberTables, NamesakesAreOfferedOnceUnderTheFirstReportedIgnoringCase)
{
    tBeanComponent bean;
    JBannounceTable(bean, JBkindMethods, 4);
    JBaddMember(bean, false, 10, "raise", "", "testbeans.Gauge", JBtypeInteger, 1);
    JBaddMember(bean, false, 11, "describe", "", "testbeans.Gauge", JBtypeChar, 2);
    JBaddMember(bean, false, 12, "RAISE", "", "testbeans.Gauge", JBtypeInteger, 1);
    JBaddMember(bean, false, 13, "raise", "", "testbeans.Gauge", JBtypeInteger, 2);
    std::vector<JBmemberRow> rows = JBmethodRows(bean, context());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 4097);
    EXPECT_EQ(rows[1].id, 4098);
    EXPECT_TRUE(bean.methods.entries[0].hasNamesakes);
    EXPECT_EQ(bean.methods.entries[2].namesakeIndex, 1);
    EXPECT_EQ(bean.methods.entries[3].namesakeIndex, 1);
    EXPECT_FALSE(bean.methods.entries[1].hasNamesakes);
}

TEST(MemberTables, InheritedMethodsAreAdvancedUnlessAllMethodsAreShown)
{
    struct {
        const char* declaring;
        bool inherited;
    } cases[] = {{"java.lang.Object", true},
                 {"java.awt.Component", true},
                 {"java.awt.ComponentOrientation", true},
                 {"java.awt.Container", false},
                 {"javax.swing.JPanel", false},
                 {"testbeans.Gauge", false}};
    for (const auto& c : cases) {
        tBeanComponent bean;
        JBannounceTable(bean, JBkindMethods, 1);
        JBaddMember(bean, false, 0, "hashCode", "", c.declaring, JBtypeInteger | 0x400, 0);
        const int32_t advanced = c.inherited ? int32_t(JBflagHostAdvanced) : 0;
        EXPECT_EQ(JBmethodRows(bean, context(false))[0].flags, 0x400 | advanced) << c.declaring;
        EXPECT_EQ(JBmethodRows(bean, context(true))[0].flags, 0x400) << c.declaring;
        EXPECT_EQ(JBmethodFlags(bean, 4097, context(false)), 0x400 | advanced) << c.declaring;
    }
    tBeanComponent bean;
    JBannounceTable(bean, JBkindMethods, 1);
    JBaddMember(bean, false, 0, "raise", "", "testbeans.Gauge", JBtypeInteger, 0);
    EXPECT_EQ(JBmethodFlags(bean, 4098, context()), 0);
}

TEST(MemberTables, ReportsOutsideTheAnnouncedTablesAreDropped)
{
    tBeanComponent bean;
    JBaddProperty(bean, "early", "", "int", JBtypeInteger, JBflagRead);
    JBaddMember(bean, false, 0, "early", "", "x", 0, 0);
    EXPECT_TRUE(JBpropertyRows(bean).empty());  // not even $showallmethods
    EXPECT_TRUE(JBmethodRows(bean, context()).empty());

    JBannounceTable(bean, 3, 5);
    EXPECT_FALSE(bean.properties.announced || bean.methods.announced || bean.events.announced);

    JBannounceTable(bean, JBkindMethods, 1);
    JBaddMember(bean, false, 0, "one", "", "x", 0, 2);
    JBaddMember(bean, false, 1, "two", "", "x", 0, 0);
    EXPECT_EQ(JBmethodRows(bean, context()).size(), 1u);
    JBaddParam(bean, false, 0, 1, "first", JBtypeInteger);
    JBaddParam(bean, false, 0, 3, "third", JBtypeInteger);
    JBaddParam(bean, false, 0, 0, "none", JBtypeInteger);
    JBaddParam(bean, false, 9, 1, "lost", JBtypeInteger);
    JBaddParam(bean, true, 0, 1, "event", JBtypeInteger);
    ASSERT_EQ(JBmethodRows(bean, context())[0].params.size(), 1u);
    EXPECT_EQ(JBmethodRows(bean, context())[0].params[0].name, "first");

    // A new description replaces the old table.
    JBannounceTable(bean, JBkindMethods, 0);
    EXPECT_TRUE(JBmethodRows(bean, context()).empty());
    EXPECT_FALSE(bean.methods.announced);
}

TEST(MemberTables, ParametersGiveTheirTypeInTheLowByteAndTheirFlagsAbove)
{
    tBeanComponent bean;
    JBannounceTable(bean, JBkindMethods, 1);
    JBaddMember(bean, false, 0, "describe", "", "testbeans.Gauge", JBtypeChar, 2);
    JBaddParam(bean, false, 0, 1, "prefix", JBtypeChar | 0x200000);
    JBaddParam(bean, false, 0, 2, "", JBtypeInteger);
    std::vector<JBparamRow> params = JBmethodRows(bean, context())[0].params;
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].name, "prefix");
    EXPECT_EQ(params[0].type, JBtypeChar);
    EXPECT_EQ(params[0].flags, 0x200000);
    EXPECT_EQ(params[1].name, "");
    EXPECT_EQ(params[1].type, JBtypeInteger);
}

TEST(MemberTables, EventsNamedLikeTheHostsOwnAreRenamedInListsAndEventMethodText)
{
    tBeanComponent bean;
    JBannounceTable(bean, JBkindEvents, 2);
    JBaddMember(bean, true, 0, "click", "", "testbeans.LevelListener", 0, 1);
    JBaddParam(bean, true, 0, 1, "level", JBtypeInteger);
    JBaddMember(bean, true, 1, "levelChanged", "", "testbeans.LevelListener", 0, 2);
    JBaddParam(bean, true, 1, 1, "level", JBtypeInteger);
    JBaddParam(bean, true, 1, 2, "note:what happened", JBtypeChar);
    std::vector<JBmemberRow> rows = JBeventRows(bean, context());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "Xclick: (Java Class testbeans.LevelListener)");
    EXPECT_EQ(rows[0].id, 8193);
    EXPECT_EQ(rows[1].text, "levelChanged: (Java Class testbeans.LevelListener)");
    std::vector<std::string> lines;
    ASSERT_TRUE(JBeventMethodText(bean, context(), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"On evXclick ", "; Parameters:pLevel", "", "On evLevelChanged ",
                                                "; Parameters:pLevel,pNote", ""}));
}

TEST(MemberTables, LongParameterLinesContinueOnLinesOfTheirOwn)
{
    tBeanComponent bean;
    JBannounceTable(bean, JBkindEvents, 1);
    JBaddMember(bean, true, 0, "changed", "", "x", 0, 12);
    for (int i = 1; i <= 12; ++i)
        JBaddParam(bean, true, 0, i, "param" + std::string(i < 10 ? "000" : "00") + std::to_string(i), JBtypeInteger);
    std::vector<std::string> lines;
    ASSERT_TRUE(JBeventMethodText(bean, context(), lines));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "On evChanged ");
    EXPECT_EQ(lines[1], "; Parameters:pParam0001,pParam0002,pParam0003,pParam0004,pParam0005,pParam0006");
    EXPECT_EQ(lines[2], "; pParam0007,pParam0008,pParam0009,pParam0010,pParam0011,pParam0012");
    EXPECT_EQ(lines[3], "");

    tBeanComponent empty;
    JBannounceTable(empty, JBkindEvents, 0);
    EXPECT_FALSE(JBeventMethodText(empty, context(), lines));
}

TEST(MemberTables, EventMethodTextStopsBeforeItOutgrowsTheEditorsLimit)
{
    tBeanComponent bean;
    JBannounceTable(bean, JBkindEvents, 200);
    for (int i = 0; i < 200; ++i)
        JBaddMember(bean, true, i, "ev" + std::to_string(i), "", "x", 0, 0);
    std::vector<std::string> lines;
    ASSERT_TRUE(JBeventMethodText(bean, context(), lines));
    // Two lines per event; the walk stops after the event whose empty line came at 235 or later.
    EXPECT_EQ(lines.size(), 236u);
    EXPECT_EQ(lines.back(), "");
}

}  // namespace
