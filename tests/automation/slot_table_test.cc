// The numbered table: calls made through a slot's number reach that slot's operation.
#include "automation/slot_table.h"

#include <gtest/gtest.h>

#include "tests/automation/attached_page_test.h"

namespace automation {
namespace {

constexpr char kTwoLinks[] = R"(<!DOCTYPE html><title>slots</title><a href="/1">one</a>
<a href="/2">two</a>
<form><input type="submit"><input type="reset"><input type="button"></form>)";

using SlotTableTest = tests::AttachedPageTest<kTwoLinks>;

TEST_F(SlotTableTest, CallsThroughTheirNumbers) {
  EXPECT_EQ((automation_.*SlotOperation<9>())(), 1);          // GetFormCount
  EXPECT_EQ((automation_.*SlotOperation<83>())(), 3);         // GetButtonCount
  EXPECT_EQ((automation_.*SlotOperation<143>())(), 2);        // GetLinkCount
  EXPECT_EQ((automation_.*SlotOperation<145>())(2), "two");   // GetLinkOuterText
  EXPECT_EQ((automation_.*SlotOperation<231>())(), "slots");  // GetTitle
  EXPECT_EQ(SlotOperation<238>()(0x0000FF), "FF0000");        // ColorToHtmlText
  (automation_.*SlotOperation<7>())();                        // Clear
  EXPECT_TRUE(automation_.pageDocument().IsEmpty());
}

}  // namespace
}  // namespace automation
