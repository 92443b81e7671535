// Divs and hidden fields against a real page: first-match searches, writes by kind, clicks and
// the number check.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "automation/page_automation.h"
#include "tests/automation/attached_page_test.h"

namespace automation {
namespace {

// Div 1 encloses div 2 and has exactly its text (the engine ends a block's text with a line
// break after an inner block, so the inner div is shown inline); div 3's text is div 4's id; div 6
// has no id.
constexpr char kDivsAndHiddenFields[] = R"(<!DOCTYPE html><title>divs</title><body>
<div id="outer"><div id="inner" style="display: inline">same text</div></div>
<div id="byText">target</div>
<div id="target">four</div>
<div id="Case" name="divName">case</div>
<div onclick="document.title = 'div clicked'">click</div>
<form>
<input type="hidden" id="h1" name="first" value="secret">
<input type="hidden" id="first" name="h2" value="v2">
<input type="hidden" id="h3" name="third">
</form>
</body>)";

using DivsAndHiddenFieldsTest = tests::AttachedPageTest<kDivsAndHiddenFields>;

TEST_F(DivsAndHiddenFieldsTest, FirstMatchOverIdThenTheSecondMember) {
  const struct {
    const char* description;
    std::function<std::int32_t(const PageAutomation&, const Text&)> find;
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"EnclosingDivWithTheSameTextWins", &PageAutomation::FindDivIndex, "same text", 1},
      {"TextOfAnEarlierDivBeatsALaterId", &PageAutomation::FindDivIndex, "target", 3},
      {"DivById", &PageAutomation::FindDivIndex, "Case", 5},
      {"DivIdCaseMatters", &PageAutomation::FindDivIndex, "case ", 0},
      {"DivTextCaseMatters", &PageAutomation::FindDivIndex, "Click", 0},
      {"EmptyTextMatchesTheDivWithoutId", &PageAutomation::FindDivIndex, "", 6},
      {"NameOfAnEarlierFieldBeatsALaterId", &PageAutomation::FindHiddenFieldIndex, "first", 1},
      {"FieldByName", &PageAutomation::FindHiddenFieldIndex, "third", 3},
      {"FieldValueIsNotSearched", &PageAutomation::FindHiddenFieldIndex, "secret", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.find(automation_, c.text), c.expected) << c.description;
  }
}

TEST_F(DivsAndHiddenFieldsTest, NumberedReads) {
  const struct {
    const char* description;
    std::function<Text(const PageAutomation&, std::int32_t)> read;
    std::int32_t number;
    const char* expected;
    std::int32_t past;  // the list's count + 1
  } cases[] = {
      {"DivOuterText", &PageAutomation::GetDivOuterText, 3, "target", 7},
      {"DivOuterHtml", &PageAutomation::GetDivOuterHtml, 2,
       "<div id=\"inner\" style=\"display: inline\">same text</div>", 7},
      {"DivId", &PageAutomation::GetDivId, 4, "target", 7},
      {"DivName", &PageAutomation::GetDivName, 5, "divName", 7},
      {"DivType", &PageAutomation::GetDivType, 1, "", 7},
      {"FieldName", &PageAutomation::GetHiddenFieldName, 2, "h2", 4},
      {"FieldId", &PageAutomation::GetHiddenFieldId, 3, "h3", 4},
      {"FieldValue", &PageAutomation::GetHiddenFieldValue, 1, "secret", 4},
      {"FieldType", &PageAutomation::GetHiddenFieldType, 2, "hidden", 4},
  };
  EXPECT_EQ(automation_.GetDivCount(), 6);
  EXPECT_EQ(automation_.GetHiddenFieldCount(), 3);
  for (const auto& c : cases) {
    EXPECT_EQ(c.read(automation_, c.number), c.expected) << c.description;
    for (std::int32_t bad : {0, -1, c.past, std::numeric_limits<std::int32_t>::min()}) {
      EXPECT_EQ(c.read(automation_, bad), "") << c.description << " " << bad;
    }
  }
  EXPECT_TRUE(platform::IsSameObject(automation_.GetDivElement(2), automation_.lists().divs[1]));
  EXPECT_TRUE(automation_.GetDivElement(7).IsEmpty());
  EXPECT_TRUE(platform::IsSameObject(automation_.GetHiddenFieldElement(3),
                                     automation_.lists().hiddenFields[2]));
  EXPECT_TRUE(automation_.GetHiddenFieldElement(0).IsEmpty());
}

// Every member a kind could reach, so a write to the wrong one shows.
Text DivMembers(const PageAutomation& a) { return a.GetDivId(3) + "|" + a.GetDivOuterText(3); }
Text FieldMembers(const PageAutomation& a) {
  const DispatchObject field = a.GetHiddenFieldElement(1);
  return a.GetHiddenFieldName(1) + "|" + a.GetHiddenFieldId(1) + "|" +
         platform::ReadText(field, "value");
}

TEST_F(DivsAndHiddenFieldsTest, KindChoosesTheMember) {
  const struct {
    std::function<void(PageAutomation&)> write;
    std::function<Text(const PageAutomation&)> read;
    const char* expected;
  } cases[] = {
      {[](PageAutomation& a) { a.SetDivProperty(3, "x", 3); }, DivMembers, "byText|target"},
      {[](PageAutomation& a) { a.SetDivProperty(0, "x", 1); }, DivMembers, "byText|target"},
      {[](PageAutomation& a) { a.SetDivProperty(3, "renamed", 1); }, DivMembers, "renamed|target"},
      {[](PageAutomation& a) { a.SetHiddenFieldProperty(1, "x", 0); }, FieldMembers,
       "first|h1|secret"},
      // Kinds 3 and 4 name members a hidden field does not carry.
      {[](PageAutomation& a) { a.SetHiddenFieldProperty(1, "x", 3); }, FieldMembers,
       "first|h1|secret"},
      {[](PageAutomation& a) { a.SetHiddenFieldProperty(4, "x", 1); }, FieldMembers,
       "first|h1|secret"},
      {[](PageAutomation& a) { a.SetHiddenFieldProperty(1, "n", 1); }, FieldMembers, "n|h1|secret"},
      {[](PageAutomation& a) { a.SetHiddenFieldProperty(1, "i", 2); }, FieldMembers, "n|i|secret"},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    cases[k].write(automation_);
    EXPECT_EQ(cases[k].read(automation_), cases[k].expected) << "case " << k;
  }
  EXPECT_EQ(platform::ReadText(automation_.GetHiddenFieldElement(1), "action"), "");
}

TEST_F(DivsAndHiddenFieldsTest, OuterTextWriteReplacesTheDivButNotTheEntry) {
  automation_.SetDivProperty(2, "replaced", 2);
  EXPECT_EQ(automation_.GetDivCount(), 6);
  EXPECT_EQ(automation_.GetDivOuterText(1), "replaced");
  // The entry still holds the element that was replaced.
  EXPECT_EQ(automation_.GetDivId(2), "inner");
  PageAutomation fresh;
  ASSERT_TRUE(fresh.Attach(std::nullopt, page_->handle()));
  EXPECT_EQ(fresh.GetDivCount(), 5);
}

TEST_F(DivsAndHiddenFieldsTest, ClickRunsTheDivsHandler) {
  automation_.ClickDiv(0);
  automation_.ClickDiv(7);
  EXPECT_EQ(automation_.GetTitle(), "divs");
  automation_.ClickDiv(automation_.FindDivIndex("click"));
  EXPECT_EQ(automation_.GetTitle(), "div clicked");
}

TEST(EmptyDivsTest, NothingIsFoundOrClicked) {
  PageAutomation automation;
  EXPECT_EQ(automation.GetDivCount(), 0);
  EXPECT_EQ(automation.FindDivIndex(""), 0);
  EXPECT_EQ(automation.FindHiddenFieldIndex(""), 0);
  automation.ClickDiv(automation.FindDivIndex("any"));
  EXPECT_EQ(automation.GetHiddenFieldCount(), 0);
}

}  // namespace
}  // namespace automation
