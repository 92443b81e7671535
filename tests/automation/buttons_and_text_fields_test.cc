// Buttons, text fields and text areas on a real form: first-match searches, numbered reads, writes
// by kind, values written as typing leaves them, selecting a field's text, and a click that
// submits the form to the loopback server.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "automation/page_automation.h"
#include "tests/automation/attached_page_test.h"
#include "tests/support/wait.h"

namespace automation {
namespace {

using platform::TextFromUtf8;
using tests::ShownPage;

// The submit button's value equals the later button's id. The page's own listeners retitle the
// page with what they hear from the first text field and the first text area.
constexpr char kForm[] = R"(<!DOCTYPE html><meta charset="utf-8"><title>form</title><body>
<form id="f1" action="/submitted" method="get">
<input type="submit" id="s1" name="sn1" value="go">
<input type="button" id="go" name="bn2" value="other" onclick="document.title = 'clicked'">
<input type="text" id="t1" name="tn1" value="hello">
<input type="email" id="e1" name="en1">
<input type="password" id="t2" name="tn2" value="secret">
<textarea id="a1" name="an1">first</textarea>
<input type="reset" id="r1" name="rn1" value="Reset">
<textarea id="a2" name="an2"></textarea>
</form>
<script>
const heard = [];
for (const field of document.querySelectorAll("#t1, #a1")) {
  for (const type of ["input", "change"]) {
    field.addEventListener(type, (e) => {
      heard.push(e.type + ":" + e.target.id + ":" + e.target.value);
      document.title = heard.join("|");
    });
  }
}
</script>
</body>)";

using ButtonsAndTextFieldsTest = tests::AttachedPageTest<kForm>;

struct FindCase {
  const char* description;
  std::function<std::int32_t(const PageAutomation&, const Text&)> find;
  const char* text;
  std::int32_t expected;
};

class ButtonAndFieldFindTest : public ButtonsAndTextFieldsTest,
                               public testing::WithParamInterface<FindCase> {};

TEST_P(ButtonAndFieldFindTest, FirstElementWithAMatchingMember) {
  EXPECT_EQ(GetParam().find(automation_, GetParam().text), GetParam().expected);
}

constexpr auto kFindButton = &PageAutomation::FindButtonIndex;
constexpr auto kFindTextField = &PageAutomation::FindTextFieldIndex;
constexpr auto kFindTextArea = &PageAutomation::FindTextAreaIndex;

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonAndFieldFindTest,
    testing::Values(FindCase{"ButtonValueBeatsALaterButtonsId", kFindButton, "go", 1},
                    FindCase{"ButtonByName", kFindButton, "bn2", 2},
                    FindCase{"ResetButtonById", kFindButton, "r1", 3},
                    FindCase{"ButtonCaseMatters", kFindButton, "Go", 0},
                    FindCase{"TextFieldValueIsNotCompared", kFindTextField, "hello", 0},
                    FindCase{"TextFieldByName", kFindTextField, "tn1", 1},
                    FindCase{"PasswordFieldById", kFindTextField, "t2", 2},
                    FindCase{"EmailFieldIsNoTextField", kFindTextField, "e1", 0},
                    FindCase{"TextAreaById", kFindTextArea, "a2", 2},
                    FindCase{"TextAreaByName", kFindTextArea, "an1", 1},
                    FindCase{"TextAreaValueIsNotCompared", kFindTextArea, "first", 0}),
    [](const auto& info) { return std::string(info.param.description); });

struct ReadCase {
  const char* description;
  std::function<Text(const PageAutomation&, std::int32_t)> read;
  std::function<std::int32_t(const PageAutomation&)> count;
  std::int32_t number;
  const char* expected;
};

class ButtonAndFieldReadTest : public ButtonsAndTextFieldsTest,
                               public testing::WithParamInterface<ReadCase> {};

TEST_P(ButtonAndFieldReadTest, ReadsTheNumberedElementAndNothingOutsideTheList) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(c.read(automation_, c.number), c.expected);
  const std::int32_t count = c.count(automation_);
  for (std::int32_t bad : {0, -1, count + 1, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(c.read(automation_, bad), "") << "number " << bad;
  }
}

constexpr auto kButtons = [](const PageAutomation& a) { return a.GetButtonCount(); };
constexpr auto kTextFields = [](const PageAutomation& a) { return a.GetTextFieldCount(); };
constexpr auto kTextAreas = [](const PageAutomation& a) { return a.GetTextAreaCount(); };

INSTANTIATE_TEST_SUITE_P(
    Operations, ButtonAndFieldReadTest,
    testing::Values(
        ReadCase{"GetButtonName", &PageAutomation::GetButtonName, kButtons, 2, "bn2"},
        ReadCase{"GetButtonId", &PageAutomation::GetButtonId, kButtons, 3, "r1"},
        ReadCase{"GetButtonValue", &PageAutomation::GetButtonValue, kButtons, 1, "go"},
        ReadCase{"GetButtonType", &PageAutomation::GetButtonType, kButtons, 3, "reset"},
        ReadCase{"GetTextFieldType", &PageAutomation::GetTextFieldType, kTextFields, 2, "password"},
        ReadCase{"GetTextFieldName", &PageAutomation::GetTextFieldName, kTextFields, 1, "tn1"},
        ReadCase{"GetTextFieldId", &PageAutomation::GetTextFieldId, kTextFields, 2, "t2"},
        ReadCase{"GetTextFieldValue", &PageAutomation::GetTextFieldValue, kTextFields, 1, "hello"},
        ReadCase{"GetTextAreaName", &PageAutomation::GetTextAreaName, kTextAreas, 2, "an2"},
        ReadCase{"GetTextAreaId", &PageAutomation::GetTextAreaId, kTextAreas, 1, "a1"},
        ReadCase{"GetTextAreaValue", &PageAutomation::GetTextAreaValue, kTextAreas, 1, "first"},
        ReadCase{"GetTextAreaType", &PageAutomation::GetTextAreaType, kTextAreas, 1, "textarea"}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(ButtonsAndTextFieldsTest, CountsAndElements) {
  EXPECT_EQ(automation_.GetButtonCount(), 3);
  EXPECT_EQ(automation_.GetTextFieldCount(), 2);
  EXPECT_EQ(automation_.GetTextAreaCount(), 2);
  EXPECT_TRUE(
      platform::IsSameObject(automation_.GetButtonElement(3), automation_.lists().buttons[2]));
  EXPECT_TRUE(platform::IsSameObject(automation_.GetTextFieldElement(1),
                                     automation_.lists().textFields[0]));
  EXPECT_TRUE(
      platform::IsSameObject(automation_.GetTextAreaElement(2), automation_.lists().textAreas[1]));
  EXPECT_TRUE(automation_.GetButtonElement(0).IsEmpty());
  EXPECT_TRUE(automation_.GetTextFieldElement(3).IsEmpty());
  EXPECT_TRUE(automation_.GetTextAreaElement(-1).IsEmpty());
}

struct WriteCase {
  const char* description;
  std::function<void(PageAutomation&, std::int32_t kind)> write;
  std::int32_t kind;
  std::function<Text(const PageAutomation&)> read;
  const char* expected;
};

class ButtonAndFieldWriteTest : public ButtonsAndTextFieldsTest,
                                public testing::WithParamInterface<WriteCase> {};

TEST_P(ButtonAndFieldWriteTest, KindChoosesTheMember) {
  const WriteCase& c = GetParam();
  c.write(automation_, c.kind);
  EXPECT_EQ(c.read(automation_), c.expected);
}

auto WriteButton(PageAutomation& a, std::int32_t kind) { a.SetButtonProperty(2, "w", kind); }
auto WriteTextField(PageAutomation& a, std::int32_t kind) { a.SetTextFieldProperty(1, "w", kind); }
auto WriteTextArea(PageAutomation& a, std::int32_t kind) { a.SetTextAreaProperty(1, "w", kind); }
// Every member a kind could reach, so a write to the wrong one shows.
Text ButtonMembers(const PageAutomation& a) {
  return a.GetButtonName(2) + "|" + a.GetButtonId(2) + "|" + a.GetButtonValue(2);
}
Text TextFieldMembers(const PageAutomation& a) {
  return a.GetTextFieldName(1) + "|" + a.GetTextFieldId(1) + "|" + a.GetTextFieldValue(1);
}
Text TextAreaMembers(const PageAutomation& a) {
  return a.GetTextAreaName(1) + "|" + a.GetTextAreaId(1) + "|" + a.GetTextAreaValue(1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ButtonAndFieldWriteTest,
    testing::Values(
        WriteCase{"ButtonName", WriteButton, 1, ButtonMembers, "w|go|other"},
        WriteCase{"ButtonId", WriteButton, 2, ButtonMembers, "bn2|w|other"},
        WriteCase{"ButtonValue", WriteButton, 3, ButtonMembers, "bn2|go|w"},
        WriteCase{"ButtonKindFour", WriteButton, 4, ButtonMembers, "bn2|go|other"},
        WriteCase{"ButtonKindZero", WriteButton, 0, ButtonMembers, "bn2|go|other"},
        WriteCase{"TextFieldName", WriteTextField, 1, TextFieldMembers, "w|t1|hello"},
        WriteCase{"TextFieldId", WriteTextField, 2, TextFieldMembers, "tn1|w|hello"},
        WriteCase{"TextFieldKindThree", WriteTextField, 3, TextFieldMembers, "tn1|t1|hello"},
        WriteCase{"TextAreaName", WriteTextArea, 1, TextAreaMembers, "w|a1|first"},
        WriteCase{"TextAreaId", WriteTextArea, 2, TextAreaMembers, "an1|w|first"},
        WriteCase{"TextAreaKindThree", WriteTextArea, 3, TextAreaMembers, "an1|a1|first"}),
    [](const auto& info) { return std::string(info.param.description); });

struct TypingCase {
  const char* description;
  const char* utf8;
};

class TypingTest : public ButtonsAndTextFieldsTest,
                   public testing::WithParamInterface<TypingCase> {};

// What is written reads back byte for byte, and the page's own listeners hear it as they would
// hear a user's typing.
TEST_P(TypingTest, ValueReachesThePageAsTyped) {
  const Text text = TextFromUtf8(GetParam().utf8);
  automation_.SetTextFieldValue(1, text);
  EXPECT_EQ(automation_.GetTextFieldValue(1), text);
  const std::string field = std::string(GetParam().utf8);
  EXPECT_EQ(automation_.GetTitle(), TextFromUtf8("input:t1:" + field + "|change:t1:" + field));
  automation_.SetTextAreaValue(1, text);
  EXPECT_EQ(automation_.GetTextAreaValue(1), text);
  EXPECT_EQ(automation_.GetTitle(), TextFromUtf8("input:t1:" + field + "|change:t1:" + field +
                                                 "|input:a1:" + field + "|change:a1:" + field));
}

INSTANTIATE_TEST_SUITE_P(Texts, TypingTest,
                         testing::Values(TypingCase{"Ascii", "typed text"},
                                         TypingCase{"Chinese", "你好，世界"},
                                         TypingCase{"OutsideGbk", "𠀀😀€"}, TypingCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.description); });

TEST_F(ButtonsAndTextFieldsTest, WritingTheSameValueIsNoChange) {
  automation_.SetTextFieldValue(1, "hello");
  automation_.SetTextAreaValue(1, "first");
  EXPECT_EQ(automation_.GetTitle(), "form");
}

TEST_F(ButtonsAndTextFieldsTest, ValueWritesWithABadNumberTouchNothing) {
  automation_.SetTextFieldValue(0, "zero");
  automation_.SetTextFieldValue(automation_.GetTextFieldCount() + 1, "past");
  automation_.SetTextAreaValue(-1, "minus");
  automation_.SetTextAreaValue(automation_.GetTextAreaCount() + 1, "past");
  EXPECT_EQ(TextFieldMembers(automation_), "tn1|t1|hello");
  EXPECT_EQ(automation_.GetTextFieldValue(2), "secret");
  EXPECT_EQ(automation_.GetTextAreaValue(1), "first");
  EXPECT_EQ(automation_.GetTextAreaValue(2), "");
  EXPECT_EQ(automation_.GetTitle(), "form");
}

// The field's own selection, where the engine keeps a text field's selected text (the document's
// selection does not show it).
std::pair<double, double> SelectionOf(const DispatchObject& field) {
  return {platform::ReadNumber(field, "selectionStart"),
          platform::ReadNumber(field, "selectionEnd")};
}

TEST_F(ButtonsAndTextFieldsTest, SelectTextFieldTextSelectsTheWholeText) {
  automation_.SelectTextFieldText(0);
  automation_.SelectTextFieldText(3);
  const std::pair<double, double> before = SelectionOf(automation_.GetTextFieldElement(2));
  EXPECT_EQ(before.first, before.second);
  automation_.SelectTextFieldText(2);
  EXPECT_EQ(SelectionOf(automation_.GetTextFieldElement(2)), std::make_pair(0.0, 6.0));
  EXPECT_TRUE(
      platform::IsSameObject(platform::ReadObject(automation_.pageDocument(), "activeElement"),
                             automation_.GetTextFieldElement(2)));
}

TEST_F(ButtonsAndTextFieldsTest, ClickRunsTheButtonsAction) {
  automation_.ClickButton(0);
  automation_.ClickButton(automation_.GetButtonCount() + 1);
  EXPECT_EQ(automation_.GetTitle(), "form");
  automation_.ClickButton(2);
  EXPECT_EQ(automation_.GetTitle(), "clicked");
}

// The form sends what was written, and the next attach finds the page the server answered with.
TEST_F(ButtonsAndTextFieldsTest, ClickingSubmitSendsTheFormsFields) {
  page_->server().Route("/submitted",
                        "<!DOCTYPE html><title>after</title><body>"
                        "<input type=\"submit\" value=\"again\"></body>");
  automation_.SetTextFieldValue(1, TextFromUtf8("你好"));
  automation_.SetTextAreaValue(2, TextFromUtf8("𠀀 b"));
  automation_.ClickButton(automation_.FindButtonIndex("go"));
  const std::string query =
      "sn1=go&tn1=%E4%BD%A0%E5%A5%BD&en1=&tn2=secret&an1=first&an2=%F0%A0%80%80+b";
  ASSERT_TRUE(page_->WaitForUrl(page_->Url("/submitted?" + query)));
  const auto requests = page_->server().requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().path, "/submitted");
  EXPECT_EQ(requests.back().query, query);
  PageAutomation next;
  ASSERT_TRUE(next.Attach(std::nullopt, page_->handle()));
  EXPECT_EQ(next.GetTitle(), "after");
  EXPECT_EQ(next.GetButtonCount(), 1);
  EXPECT_EQ(next.GetButtonValue(1), "again");
}

TEST(EmptyButtonListsTest, NothingIsFoundOrCounted) {
  PageAutomation automation;
  EXPECT_EQ(automation.GetButtonCount(), 0);
  EXPECT_EQ(automation.GetTextFieldCount(), 0);
  EXPECT_EQ(automation.GetTextAreaCount(), 0);
  EXPECT_EQ(automation.FindButtonIndex(""), 0);
  EXPECT_EQ(automation.FindTextFieldIndex(""), 0);
  EXPECT_EQ(automation.FindTextAreaIndex(""), 0);
  EXPECT_EQ(automation.GetTextFieldValue(1), "");
}

}  // namespace
}  // namespace automation
