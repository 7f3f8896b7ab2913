// Task events reach the task's control method at once: its text and values are the method's
// event parameters, and what it assigns to the values is what the sender gets back.
#include "exec/taskevents.h"

#include <gtest/gtest.h>

#include <string>

#include "core/texts.h"
#include "exec/tasks.h"
#include "exec/tests/sourcelibrary.h"
#include "library/instance.h"
#include "values/fldval.h"

namespace {

const char* shop = R"(class Shop
kind task
method $control
  On evPageRequest
    If pRequestValues = 'fail'
      Signal error 50002, 'The shop is shut'
    End If
    Calculate pReply as join('page for ', pRequestValues)
    Calculate pRequestValues as 'seen'
  On evActivate
    Calculate pReply as 'not this one'
)";

class TaskEvents : public SourceLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openLibrary({{"Shop.cls", shop}}, "Shop");
        ASSERT_EQ(TASKopen(CLASSREF{&lib, classNumber}, nullptr, nullptr, INSTnoParameters, nullptr, task),
                  0);
        ASSERT_NE(task, nullptr);
    }
    void TearDown() override
    {
        if (task && INSTisValid(task, 0))
            task->close(false);
        SourceLibraryTest::TearDown();
    }
    static std::string textOfValue(fldval& v)
    {
        str255 s;
        v.getChar(s);
        return textOf(s);
    }

    taskinst* task = nullptr;
};

TEST_F(TaskEvents, APageRequestRunsTheControlMethodWithBothValuesByReference)
{
    fldval values, reply;
    values.setChar(str255("Ann", STRtagInternal), 0);
    str255 text;
    EXPECT_TRUE(TASKsendEvent2(task, values, reply, text));
    EXPECT_EQ(textOfValue(reply), "page for Ann");
    EXPECT_EQ(textOfValue(values), "seen");
    EXPECT_EQ(textOf(text), "");
}

TEST_F(TaskEvents, ACodeTheMethodDoesNotHandleAndAFailingHandlerAreNotHandled)
{
    // Not in the method's event list: nothing runs and the sender is told so.
    str255 text;
    EXPECT_FALSE(TASKsendEvent(task, 40, text, false));
    str255 notHandled;
    RESloadString(TASKtextNotHandled, notHandled);
    EXPECT_EQ(textOf(text), textOf(notHandled));

    // The handler's failure comes back as its text, not as "not handled".
    fldval values, reply;
    values.setChar(str255("fail", STRtagInternal), 0);
    str255 failure;
    TASKclearErrorFlag();
    EXPECT_FALSE(TASKsendEvent2(task, values, reply, failure));
    EXPECT_NE(textOf(failure).find("The shop is shut"), std::string::npos) << textOf(failure);
    EXPECT_EQ(textOfValue(reply), "");

    str255 empty;
    EXPECT_FALSE(TASKdeliverEvent(nullptr, TASKeventValues, empty, nullptr, nullptr));
}

}  // namespace
