// Element lookup, focus, visibility and events against real pages, with elements found by the
// document's own lookups and handed back to the element operations.
#include <gtest/gtest.h>

#include "automation/page_automation.h"
#include "tests/automation/attached_page_test.h"

namespace automation {
namespace {

constexpr char kLookupPage[] = R"(<!DOCTYPE html><title>lookup</title><body style="margin:0">
<div id="corner" name="cornername" style="position:absolute;left:0;top:0;width:100px;height:100px"
     onclick="document.title = 'fired ' + event.type">corner <b>text</b></div>
<div style="height:120px"></div>
<ul><li>1</li><li>2</li><li>3</li></ul>
<input id="field" name="shared" type="text">
<input id="second" name="shared" type="checkbox">
<button id="knob" name="knobname">knob</button>
<span id="shared">not named</span>
</body>)";

using LookupTest = tests::AttachedPageTest<kLookupPage>;

TEST_F(LookupTest, ElementAtAPoint) {
  EXPECT_EQ(PageAutomation::GetElementId(automation_.GetElementAtPoint(50, 50)), "corner");
  EXPECT_TRUE(automation_.GetElementAtPoint(-10, 5000).IsEmpty());
}

TEST_F(LookupTest, TagCollection) {
  EXPECT_EQ(platform::ReadNumber(automation_.GetTagCollection("li"), "length"), 3);
  EXPECT_EQ(platform::ReadNumber(automation_.GetTagCollection("marquee"), "length"), 0);
}

struct FindCase {
  const char* description;
  const char* text;
  std::int32_t mode;
  const char* expectedId;  // empty: nothing found
};

class FindElementTest : public LookupTest, public testing::WithParamInterface<FindCase> {};

TEST_P(FindElementTest, OnlyModeOneLooksUpByName) {
  const DispatchObject found = automation_.FindElementByNameOrId(GetParam().text, GetParam().mode);
  EXPECT_EQ(found.IsEmpty(), *GetParam().expectedId == '\0');
  EXPECT_EQ(PageAutomation::GetElementId(found), GetParam().expectedId);
}

INSTANTIATE_TEST_SUITE_P(Modes, FindElementTest,
                         testing::Values(FindCase{"NameGivesTheFirstNamed", "shared", 1, "field"},
                                         FindCase{"NameIsNotAnId", "knob", 1, ""},
                                         FindCase{"IdInModeTwo", "shared", 2, "shared"},
                                         FindCase{"IdInModeZero", "knob", 0, "knob"},
                                         FindCase{"IdInModeMinusOne", "field", -1, "field"},
                                         FindCase{"IdIsNotAName", "knobname", 2, ""},
                                         FindCase{"Nothing", "nosuch", 1, ""}),
                         [](const auto& info) { return std::string(info.param.description); });

TEST(LookupWithoutDocumentTest, FindsNothing) {
  PageAutomation empty;
  EXPECT_TRUE(empty.GetElementAtPoint(1, 1).IsEmpty());
  EXPECT_TRUE(empty.GetTagCollection("li").IsEmpty());
  EXPECT_TRUE(empty.FindElementByNameOrId("shared", 1).IsEmpty());
  EXPECT_TRUE(empty.FindElementByNameOrId("shared", 2).IsEmpty());
}

TEST_F(LookupTest, ElementMembers) {
  const DispatchObject corner = automation_.FindElementByNameOrId("corner", 2);
  EXPECT_EQ(PageAutomation::GetElementOuterText(corner), "corner text");
  EXPECT_EQ(PageAutomation::GetElementId(corner), "corner");
  const DispatchObject knob = automation_.FindElementByNameOrId("knob", 2);
  EXPECT_EQ(PageAutomation::GetElementName(knob), "knobname");
  EXPECT_EQ(PageAutomation::GetElementOuterHtml(knob),
            "<button id=\"knob\" name=\"knobname\">knob</button>");
  const DispatchObject none;
  EXPECT_EQ(PageAutomation::GetElementOuterText(none), "");
  EXPECT_EQ(PageAutomation::GetElementOuterHtml(none), "");
}

// The element operations use nothing of the object they are called on.
TEST_F(LookupTest, ElementsOfAnotherObjectWork) {
  const DispatchObject field = automation_.FindElementByNameOrId("field", 2);
  PageAutomation other;
  EXPECT_EQ(other.GetElementName(field), "shared");
}

TEST_F(LookupTest, FocusAndBlur) {
  const DispatchObject field = automation_.FindElementByNameOrId("field", 2);
  PageAutomation::FocusElement(field);
  EXPECT_EQ(page_->EvaluateInPage("document.activeElement.id"), "field");
  PageAutomation::BlurElement(field);
  EXPECT_EQ(page_->EvaluateInPage("document.activeElement.tagName"), "BODY");
}

TEST_F(LookupTest, DisabledIsWrittenAndRead) {
  const DispatchObject knob = automation_.FindElementByNameOrId("knob", 2);
  EXPECT_FALSE(PageAutomation::IsElementDisabled(knob));
  EXPECT_TRUE(PageAutomation::SetElementDisabled(knob, true));
  EXPECT_TRUE(PageAutomation::IsElementDisabled(knob));
  EXPECT_EQ(page_->EvaluateInPage("String(document.getElementById('knob').disabled)"), "true");
  EXPECT_TRUE(PageAutomation::SetElementDisabled(knob, false));
  EXPECT_FALSE(PageAutomation::IsElementDisabled(knob));
  const DispatchObject none;
  EXPECT_FALSE(PageAutomation::SetElementDisabled(none, true));
  EXPECT_FALSE(PageAutomation::IsElementDisabled(none));
}

TEST_F(LookupTest, FireElementEventRunsTheElementsHandler) {
  PageAutomation::FireElementEvent(automation_.FindElementByNameOrId("corner", 2), "onnothing");
  EXPECT_EQ(automation_.GetTitle(), "lookup");
  PageAutomation::FireElementEvent(automation_.FindElementByNameOrId("corner", 2), "onclick");
  EXPECT_EQ(automation_.GetTitle(), "fired click");
  // A handler the page's script set as a property runs as well.
  page_->EvaluateInPage(
      "document.getElementById('knob').onmouseover = () => { document.title = 'over'; }; 1");
  PageAutomation::FireElementEvent(automation_.FindElementByNameOrId("knob", 2), "onmouseover");
  EXPECT_EQ(automation_.GetTitle(), "over");
  PageAutomation::FireElementEvent(DispatchObject(), "onclick");
}

// What ShowElement wrote: the element's type and its style's display, as the page sees them.
std::string TypeAndDisplay(const tests::ShownPage& page, const char* id) {
  return page.EvaluateInPage(std::string("((e) => e.type + '|' + e.style.display)(") +
                             "document.getElementById('" + id + "'))");
}

// An HTML page reports its tags in capitals, so an input takes the style branch there.
TEST_F(LookupTest, ShowElementOnAnHtmlInputAndADivChangesTheirDisplay) {
  const DispatchObject field = automation_.FindElementByNameOrId("field", 2);
  EXPECT_TRUE(PageAutomation::ShowElement(field, false));
  EXPECT_EQ(TypeAndDisplay(*page_, "field"), "text|none");
  const DispatchObject corner = automation_.FindElementByNameOrId("corner", 2);
  EXPECT_TRUE(PageAutomation::ShowElement(corner, false));
  EXPECT_EQ(TypeAndDisplay(*page_, "corner"), "undefined|none");
  EXPECT_TRUE(PageAutomation::ShowElement(corner, true));
  EXPECT_EQ(TypeAndDisplay(*page_, "corner"), "undefined|block");
  EXPECT_FALSE(PageAutomation::ShowElement(DispatchObject(), true));
}

// An XHTML page reports "input" as it is spelt: the element becomes a hidden or a text field.
constexpr char kXhtmlPage[] = R"(<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>x</title></head>
<body><input id="field" type="checkbox"/></body></html>)";

TEST_F(LookupTest, ShowElementOnAnInputSpeltInputChangesItsType) {
  page_->Show(tests::Response{.contentType = "application/xhtml+xml", .body = kXhtmlPage});
  PageAutomation xhtml;
  ASSERT_TRUE(xhtml.Attach(std::nullopt, page_->handle()));
  const DispatchObject field = xhtml.FindElementByNameOrId("field", 2);
  ASSERT_EQ(platform::ReadText(field, "tagName"), "input");
  EXPECT_TRUE(PageAutomation::ShowElement(field, false));
  EXPECT_EQ(TypeAndDisplay(*page_, "field"), "hidden|");
  EXPECT_TRUE(PageAutomation::ShowElement(field, true));
  EXPECT_EQ(TypeAndDisplay(*page_, "field"), "text|");
}

}  // namespace
}  // namespace automation
