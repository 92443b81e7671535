// Radio buttons, check boxes and select boxes on a real form: first-match searches, checked states,
// option numbers from 1 and page positions from 0, adding and removing options, and selecting by
// text in one read of every option with the result of the reads one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "automation/page_automation.h"
#include "tests/automation/attached_page_test.h"

namespace automation {
namespace {

using platform::TextFromUtf8;

// The third radio button's value is the first group's name. Selects 3 and 4 are twins, 5 and 6
// too, for comparing a selection by text with the same reads and writes made one by one.
constexpr char kChoices[] = R"(<!DOCTYPE html><meta charset="utf-8"><title>choices</title><body>
<form action="/chosen">
<input type="radio" id="r1" name="colour" value="red" checked>
<input type="radio" id="r2" name="colour" value="green">
<input type="radio" id="r3" name="size" value="colour">
<input type="checkbox" id="c1" name="cn1" value="yes" checked>
<input type="checkbox" id="c2" name="cn2" value="no">
<input type="checkbox" id="c3" name="cn3" value="c1">
<select id="s1" name="sn1"><option>one</option><option>two</option><option>three</option></select>
<select id="s2" name="sn2" size="3"><option>a</option><option selected>b</option></select>
<select id="s3"><option>a</option><option selected>b</option><option>same</option><option></option><option>选项</option><option>same</option><option>Same</option></select>
<select id="s4"><option>a</option><option selected>b</option><option>same</option><option></option><option>选项</option><option>same</option><option>Same</option></select>
<select id="s5" multiple><option selected>same</option><option>x</option><option selected>y</option><option>same</option></select>
<select id="s6" multiple><option selected>same</option><option>x</option><option selected>y</option><option>same</option></select>
</form>
</body>)";

using ChoicesTest = tests::AttachedPageTest<kChoices>;

struct FindCase {
  const char* description;
  std::function<std::int32_t(const PageAutomation&, const Text&)> find;
  const char* text;
  std::int32_t expected;
};

class ChoiceFindTest : public ChoicesTest, public testing::WithParamInterface<FindCase> {};

TEST_P(ChoiceFindTest, FirstElementWithAMatchingMember) {
  EXPECT_EQ(GetParam().find(automation_, GetParam().text), GetParam().expected);
}

constexpr auto kFindRadio = &PageAutomation::FindRadioIndex;
constexpr auto kFindCheckBox = &PageAutomation::FindCheckBoxIndex;
constexpr auto kFindSelect = &PageAutomation::FindSelectIndex;

INSTANTIATE_TEST_SUITE_P(
    Cases, ChoiceFindTest,
    testing::Values(FindCase{"GroupNameFindsTheGroupsFirstButton", kFindRadio, "colour", 1},
                    FindCase{"RadioByValue", kFindRadio, "green", 2},
                    FindCase{"RadioById", kFindRadio, "r3", 3},
                    FindCase{"RadioCaseMatters", kFindRadio, "Colour", 0},
                    FindCase{"CheckBoxIdBeatsALaterValue", kFindCheckBox, "c1", 1},
                    FindCase{"CheckBoxByName", kFindCheckBox, "cn2", 2},
                    FindCase{"CheckBoxByValue", kFindCheckBox, "no", 2},
                    FindCase{"SelectByName", kFindSelect, "sn2", 2},
                    FindCase{"SelectById", kFindSelect, "s4", 4},
                    FindCase{"OptionTextIsNotCompared", kFindSelect, "one", 0}),
    [](const auto& info) { return std::string(info.param.description); });

struct ReadCase {
  const char* description;
  std::function<Text(const PageAutomation&, std::int32_t)> read;
  std::function<std::int32_t(const PageAutomation&)> count;
  std::int32_t number;
  const char* expected;
};

class ChoiceReadTest : public ChoicesTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ChoiceReadTest, ReadsTheNumberedElementAndNothingOutsideTheList) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(c.read(automation_, c.number), c.expected);
  const std::int32_t count = c.count(automation_);
  for (std::int32_t bad : {0, -1, count + 1, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(c.read(automation_, bad), "") << "number " << bad;
  }
}

constexpr auto kRadios = [](const PageAutomation& a) { return a.GetRadioCount(); };
constexpr auto kCheckBoxes = [](const PageAutomation& a) { return a.GetCheckBoxCount(); };
constexpr auto kSelects = [](const PageAutomation& a) { return a.GetSelectCount(); };

INSTANTIATE_TEST_SUITE_P(
    Operations, ChoiceReadTest,
    testing::Values(
        ReadCase{"GetRadioName", &PageAutomation::GetRadioName, kRadios, 3, "size"},
        ReadCase{"GetRadioId", &PageAutomation::GetRadioId, kRadios, 2, "r2"},
        ReadCase{"GetRadioType", &PageAutomation::GetRadioType, kRadios, 1, "radio"},
        ReadCase{"GetCheckBoxName", &PageAutomation::GetCheckBoxName, kCheckBoxes, 2, "cn2"},
        ReadCase{"GetCheckBoxId", &PageAutomation::GetCheckBoxId, kCheckBoxes, 3, "c3"},
        ReadCase{"GetCheckBoxType", &PageAutomation::GetCheckBoxType, kCheckBoxes, 1, "checkbox"},
        ReadCase{"GetSelectName", &PageAutomation::GetSelectName, kSelects, 1, "sn1"},
        ReadCase{"GetSelectId", &PageAutomation::GetSelectId, kSelects, 2, "s2"},
        ReadCase{"GetSelectType", &PageAutomation::GetSelectType, kSelects, 1, "select-one"},
        ReadCase{"GetSelectTypeOfAMultiple", &PageAutomation::GetSelectType, kSelects, 5,
                 "select-multiple"}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(ChoicesTest, CountsAndElements) {
  EXPECT_EQ(automation_.GetRadioCount(), 3);
  EXPECT_EQ(automation_.GetCheckBoxCount(), 3);
  EXPECT_EQ(automation_.GetSelectCount(), 6);
  EXPECT_TRUE(
      platform::IsSameObject(automation_.GetRadioElement(2), automation_.lists().radios[1]));
  EXPECT_TRUE(
      platform::IsSameObject(automation_.GetCheckBoxElement(3), automation_.lists().checkboxes[2]));
  EXPECT_TRUE(
      platform::IsSameObject(automation_.GetSelectElement(6), automation_.lists().selects[5]));
  EXPECT_TRUE(automation_.GetRadioElement(0).IsEmpty());
  EXPECT_TRUE(automation_.GetCheckBoxElement(4).IsEmpty());
  EXPECT_TRUE(automation_.GetSelectElement(7).IsEmpty());
}

// The checked state operations of one list, for a table over both lists.
struct CheckedStates {
  const char* description;
  std::function<bool(const PageAutomation&, std::int32_t)> isChecked;
  std::function<void(PageAutomation&, std::int32_t)> check;
  std::function<void(PageAutomation&, std::int32_t)> uncheck;
  std::function<std::int32_t(const PageAutomation&)> count;
  bool secondUnchecksFirst;  // radio buttons of one group
};

class CheckedStateTest : public ChoicesTest, public testing::WithParamInterface<CheckedStates> {};

TEST_P(CheckedStateTest, ReadAndWrittenAsThePageHoldsThem) {
  const CheckedStates& c = GetParam();
  EXPECT_TRUE(c.isChecked(automation_, 1));
  EXPECT_FALSE(c.isChecked(automation_, 2));
  for (std::int32_t bad : {0, -1, c.count(automation_) + 1}) {
    EXPECT_FALSE(c.isChecked(automation_, bad)) << "number " << bad;
    c.check(automation_, bad);
    c.uncheck(automation_, bad);
  }
  EXPECT_TRUE(c.isChecked(automation_, 1));
  EXPECT_FALSE(c.isChecked(automation_, 2));
  c.uncheck(automation_, 1);
  EXPECT_FALSE(c.isChecked(automation_, 1));
  c.check(automation_, 1);
  EXPECT_TRUE(c.isChecked(automation_, 1));
  c.check(automation_, 2);
  EXPECT_TRUE(c.isChecked(automation_, 2));
  EXPECT_EQ(c.isChecked(automation_, 1), !c.secondUnchecksFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CheckedStateTest,
    testing::Values(CheckedStates{"Radios", &PageAutomation::IsRadioChecked,
                                  &PageAutomation::CheckRadio, &PageAutomation::UncheckRadio,
                                  kRadios, true},
                    CheckedStates{"CheckBoxes", &PageAutomation::IsCheckBoxChecked,
                                  &PageAutomation::CheckCheckBox, &PageAutomation::UncheckCheckBox,
                                  kCheckBoxes, false}),
    [](const auto& info) { return std::string(info.param.description); });

struct WriteCase {
  const char* description;
  std::function<void(PageAutomation&, std::int32_t kind)> write;
  std::int32_t kind;
  std::function<Text(const PageAutomation&)> read;
  const char* expected;
};

class ChoiceWriteTest : public ChoicesTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(ChoiceWriteTest, KindChoosesTheMember) {
  const WriteCase& c = GetParam();
  c.write(automation_, c.kind);
  EXPECT_EQ(c.read(automation_), c.expected);
}

void WriteRadio(PageAutomation& a, std::int32_t kind) { a.SetRadioProperty(2, "w", kind); }
void WriteCheckBox(PageAutomation& a, std::int32_t kind) { a.SetCheckBoxProperty(2, "w", kind); }
void WriteSelect(PageAutomation& a, std::int32_t kind) { a.SetSelectProperty(1, "w", kind); }
// Every member a kind could reach, so a write to the wrong one shows; values are read through
// the search, which has no reader of its own here.
Text RadioMembers(const PageAutomation& a) {
  return a.GetRadioName(2) + "|" + a.GetRadioId(2) + "|" + std::to_string(a.FindRadioIndex("w"));
}
Text CheckBoxMembers(const PageAutomation& a) {
  return a.GetCheckBoxName(2) + "|" + a.GetCheckBoxId(2) + "|" +
         std::to_string(a.FindCheckBoxIndex("w"));
}
Text SelectMembers(const PageAutomation& a) {
  return a.GetSelectName(1) + "|" + a.GetSelectId(1) + "|" + a.GetOptionText(1, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChoiceWriteTest,
    testing::Values(WriteCase{"RadioName", WriteRadio, 1, RadioMembers, "w|r2|2"},
                    WriteCase{"RadioId", WriteRadio, 2, RadioMembers, "colour|w|2"},
                    WriteCase{"RadioValue", WriteRadio, 3, RadioMembers, "colour|r2|2"},
                    WriteCase{"RadioKindFour", WriteRadio, 4, RadioMembers, "colour|r2|0"},
                    WriteCase{"CheckBoxName", WriteCheckBox, 1, CheckBoxMembers, "w|c2|2"},
                    WriteCase{"CheckBoxValue", WriteCheckBox, 3, CheckBoxMembers, "cn2|c2|2"},
                    WriteCase{"CheckBoxKindZero", WriteCheckBox, 0, CheckBoxMembers, "cn2|c2|0"},
                    WriteCase{"SelectName", WriteSelect, 1, SelectMembers, "w|s1|one"},
                    WriteCase{"SelectId", WriteSelect, 2, SelectMembers, "sn1|w|one"},
                    WriteCase{"SelectKindThree", WriteSelect, 3, SelectMembers, "sn1|s1|one"}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(ChoicesTest, ValueWriteIsTheOnlyWayToFindByItAfterwards) {
  automation_.SetRadioProperty(3, "w", 3);
  EXPECT_EQ(automation_.FindRadioIndex("colour"), 1);
  EXPECT_EQ(automation_.FindRadioIndex("w"), 3);
}

// The texts of every option of select `i`, read by number from 1.
std::vector<Text> OptionTexts(const PageAutomation& a, std::int32_t i) {
  std::vector<Text> texts;
  for (std::int32_t n = 1; n <= a.GetOptionCount(i); ++n) texts.push_back(a.GetOptionText(i, n));
  return texts;
}
using Texts = std::vector<Text>;

TEST_F(ChoicesTest, OptionNumbersCountFromOneAndPositionsFromZero) {
  EXPECT_EQ(automation_.GetOptionCount(1), 3);
  EXPECT_EQ(automation_.GetOptionCount(0), 0);
  EXPECT_EQ(OptionTexts(automation_, 1), (Texts{"one", "two", "three"}));
  for (std::int32_t n : {0, -1, 4, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(automation_.GetOptionText(1, n), "") << "option " << n;
  }
  EXPECT_EQ(automation_.GetOptionText(0, 1), "");
  EXPECT_EQ(automation_.GetOptionText(5, 4), "same");
}

TEST_F(ChoicesTest, SelectedIndexIsThePagesPositionAndSetSelectedIndexCountsFromOne) {
  EXPECT_EQ(automation_.GetSelectedIndex(1), 0);
  EXPECT_EQ(automation_.GetSelectedIndex(0), 0);
  EXPECT_EQ(automation_.GetSelectedIndex(2), 1);
  automation_.SetSelectedIndex(1, 3);
  EXPECT_EQ(automation_.GetSelectedIndex(1), 2);
  automation_.SetSelectedIndex(1, 1);
  EXPECT_EQ(automation_.GetSelectedIndex(1), 0);
  EXPECT_EQ(automation_.GetOptionText(1, 1), "one");
  // Option number 0 is the page's -1: nothing selected.
  automation_.SetSelectedIndex(2, 0);
  EXPECT_EQ(automation_.GetSelectedIndex(2), -1);
  automation_.SetSelectedIndex(0, 2);
  automation_.SetSelectedIndex(automation_.GetSelectCount() + 1, 2);
  EXPECT_EQ(automation_.GetSelectedIndex(1), 0);
}

struct OptionEditCase {
  const char* description;
  std::function<bool(PageAutomation&)> edit;  // false when the edit reports failure
  bool reported;
  Texts expected;
};

class OptionEditTest : public ChoicesTest, public testing::WithParamInterface<OptionEditCase> {};

TEST_P(OptionEditTest, OptionsOfTheFirstSelect) {
  EXPECT_EQ(GetParam().edit(automation_), GetParam().reported);
  EXPECT_EQ(OptionTexts(automation_, 1), GetParam().expected);
}

auto Remove(std::int32_t i, std::int32_t position) {
  return [=](PageAutomation& a) {
    a.RemoveOption(i, position);
    return true;
  };
}
auto Add(std::int32_t i, const char* utf8, std::int32_t position, bool atPosition) {
  return
      [=](PageAutomation& a) { return a.AddOption(i, TextFromUtf8(utf8), position, atPosition); };
}

INSTANTIATE_TEST_SUITE_P(
    Edits, OptionEditTest,
    testing::Values(
        OptionEditCase{"RemoveAtZeroRemovesTheFirst", Remove(1, 0), true, {"two", "three"}},
        OptionEditCase{"RemoveAtOneRemovesTheSecond", Remove(1, 1), true, {"one", "three"}},
        OptionEditCase{
            "RemovePastTheEndRemovesNothing", Remove(1, 3), true, {"one", "two", "three"}},
        OptionEditCase{"RemoveFromNoSelect", Remove(0, 0), true, {"one", "two", "three"}},
        OptionEditCase{
            "AddAtZeroInsertsFirst", Add(1, "new", 0, true), true, {"new", "one", "two", "three"}},
        OptionEditCase{"AddAtTwoInsertsBeforeTheThird",
                       Add(1, "new", 2, true),
                       true,
                       {"one", "two", "new", "three"}},
        OptionEditCase{"AddNotAtPositionAppendsWhateverThePosition",
                       Add(1, "new", 0, false),
                       true,
                       {"one", "two", "three", "new"}},
        OptionEditCase{"AddChinese",
                       Add(1, "新的", 1, true),
                       true,
                       {"one", TextFromUtf8("新的"), "two", "three"}},
        OptionEditCase{"AddToNoSelect", Add(0, "new", 0, true), false, {"one", "two", "three"}},
        OptionEditCase{"AddPastTheList", Add(7, "new", 0, false), false, {"one", "two", "three"}}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(ChoicesTest, AddedOptionsAreSeenAtOnceAndSelectable) {
  ASSERT_TRUE(automation_.AddOption(1, "four", 0, false));
  EXPECT_EQ(automation_.GetOptionCount(1), 4);
  automation_.SelectOptionByText(1, "four");
  EXPECT_EQ(automation_.GetSelectedIndex(1), 3);
}

// A select whose page has gone: the option cannot be made, its text not written, and the result
// says so.
TEST_F(ChoicesTest, AddOptionReportsAFailedTextWrite) {
  page_->Show(kChoices);
  EXPECT_FALSE(automation_.AddOption(1, "late", 0, false));
  PageAutomation fresh;
  ASSERT_TRUE(fresh.Attach(std::nullopt, page_->handle()));
  EXPECT_EQ(OptionTexts(fresh, 1), (Texts{"one", "two", "three"}));
}

// Every option read and every match written, one call each, as the operation is described.
void SelectOptionStepByStep(const DispatchObject& select, const Text& text) {
  const auto count = static_cast<std::int32_t>(
      std::trunc(platform::ReadNumber(platform::ReadObject(select, "options"), "length")));
  for (std::int32_t k = 1; k <= count; ++k) {
    const DispatchObject option = platform::InvokeForObject(platform::ReadObject(select, "options"),
                                                            "item", {static_cast<double>(k) - 1});
    if (platform::ReadText(option, "text") == text) {
      platform::WriteMember(select, "selectedIndex", static_cast<double>(k) - 1);
    }
  }
}

// Which options of select `i` are selected, as the page holds them.
Text SelectedOptions(const PageAutomation& a, std::int32_t i) {
  Text selected;
  for (std::int32_t k = 0; k < a.GetOptionCount(i); ++k) {
    const Text state = platform::ReadTextAlong(
        a.GetSelectElement(i),
        {platform::Read("options"), platform::Call("item", {static_cast<double>(k)})}, "selected");
    selected += state == "-1" ? "x" : "-";
  }
  return selected;
}

struct ByTextCase {
  const char* description;
  std::int32_t select;  // of the first twin
  const char* utf8;
  const char* selected;  // which options are left selected
};

class SelectOptionByTextTest : public ChoicesTest,
                               public testing::WithParamInterface<ByTextCase> {};

// The one call over every option leaves the select as the step-by-step reads and writes leave its
// twin.
TEST_P(SelectOptionByTextTest, AsTheReadsOneByOne) {
  const ByTextCase& c = GetParam();
  const Text text = TextFromUtf8(c.utf8);
  automation_.SelectOptionByText(c.select, text);
  SelectOptionStepByStep(automation_.GetSelectElement(c.select + 1), text);
  EXPECT_EQ(SelectedOptions(automation_, c.select), c.selected);
  EXPECT_EQ(SelectedOptions(automation_, c.select + 1), c.selected);
  EXPECT_EQ(automation_.GetSelectedIndex(c.select), automation_.GetSelectedIndex(c.select + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SelectOptionByTextTest,
    testing::Values(ByTextCase{"TwoOfTheSameTextLeaveTheLater", 3, "same", "-----x-"},
                    ByTextCase{"NoneLeavesTheSelection", 3, "nothing", "-x-----"},
                    ByTextCase{"TrailingBlankMatters", 3, "same ", "-x-----"},
                    ByTextCase{"CaseMatters", 3, "Same", "------x"},
                    ByTextCase{"EmptyTextMatchesAnEmptyOption", 3, "", "---x---"},
                    ByTextCase{"Chinese", 3, "选项", "----x--"},
                    ByTextCase{"MultipleKeepsOnlyTheLastMatch", 5, "same", "---x"},
                    ByTextCase{"MultipleUntouchedWithoutAMatch", 5, "z", "x-x-"}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(ChoicesTest, SelectOptionByTextWithABadNumberDoesNothing) {
  for (std::int32_t bad : {0, -1, automation_.GetSelectCount() + 1}) {
    automation_.SelectOptionByText(bad, "b");
  }
  EXPECT_EQ(SelectedOptions(automation_, 3), "-x-----");
  EXPECT_EQ(SelectedOptions(automation_, 1), "x--");
}

TEST(EmptyChoiceListsTest, NothingIsFoundOrCounted) {
  PageAutomation automation;
  EXPECT_EQ(automation.GetRadioCount(), 0);
  EXPECT_EQ(automation.GetCheckBoxCount(), 0);
  EXPECT_EQ(automation.GetSelectCount(), 0);
  EXPECT_EQ(automation.FindRadioIndex(""), 0);
  EXPECT_EQ(automation.FindCheckBoxIndex(""), 0);
  EXPECT_EQ(automation.FindSelectIndex(""), 0);
  EXPECT_FALSE(automation.IsRadioChecked(1));
  EXPECT_FALSE(automation.AddOption(1, "x", 0, false));
}

}  // namespace
}  // namespace automation
