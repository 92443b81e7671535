// Table details and spans against a real page: the shape of a table's rows, a cell's document,
// the two colour writes that report, and first-match over a span's text and markup.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "automation/page_automation.h"
#include "tests/automation/attached_page_test.h"

namespace automation {
namespace {

// Span 1's markup is span 2's text; span 5 alone carries "fifth".
constexpr char kDetails[] = R"(<!DOCTYPE html><title>details</title><body>
<table id="grid" bgcolor="#ffffff" bordercolorlight="#00ff00">
<tr><td>a0</td><td>a1</td><td>a2</td></tr>
<tr><td>b0</td><td>b1</td><td>b2</td></tr>
<tr><td>c0</td><td>c1</td></tr>
</table>
<table><tr><td>1</td><td>2</td></tr><tr><td>1</td><td>2</td><td>3</td><td>4</td></tr></table>
<table><tr><td>one</td></tr></table>
<table></table>
<table><tr></tr><tr><td>x</td></tr></table>
<span id="m">m</span>
<span>&lt;span id="m"&gt;m&lt;/span&gt;</span>
<a href="/parent"><span id="linked" name="spanName">in a link</span></a>
<div><span>in a div</span></div>
<span onclick="document.title = 'span clicked'">fifth</span>
</body>)";

using TableDetailsAndSpansTest = tests::AttachedPageTest<kDetails>;

TEST_F(TableDetailsAndSpansTest, RowCellCountsJoinedByCommas) {
  const struct {
    std::int32_t table;
    const char* counts;
  } cases[] = {{1, "3,3,2"}, {2, "2,4"}, {3, "1"}, {4, ""}, {5, "0,1"}, {0, ""}, {6, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(automation_.GetTableRowCellCounts(c.table), c.counts) << c.table;
  }
}

// GetTableRowCellCounts as the single reads and calls it stands for.
Text RowCellCountsStepByStep(const DispatchObject& table) {
  const DispatchObject rows = platform::ReadObject(table, "rows");
  const auto count = static_cast<std::int32_t>(platform::ReadNumber(rows, "length"));
  Text counts;
  for (std::int32_t r = 1; r <= count; ++r) {
    const DispatchObject row = platform::InvokeForObject(rows, "item", {double(r - 1)});
    const double cells = platform::ReadNumber(platform::ReadObject(row, "cells"), "length");
    counts += (r > 1 ? "," : "") + std::to_string(static_cast<std::int32_t>(cells));
  }
  return counts;
}

TEST_F(TableDetailsAndSpansTest, OneRoundTripFormsAgreeWithTheStepByStepReads) {
  for (std::int32_t i = 1; i <= automation_.GetTableCount(); ++i) {
    const DispatchObject table = automation_.GetTableElement(i);
    EXPECT_EQ(automation_.GetTableRowCellCounts(i), RowCellCountsStepByStep(table)) << i;
    for (std::int32_t n = 0; n <= 9; ++n) {
      const DispatchObject cell =
          platform::InvokeForObject(platform::ReadObject(table, "cells"), "item", {double(n - 1)});
      const DispatchObject stepped = platform::ReadObject(cell, "document");
      const DispatchObject document = automation_.GetTableCellDocument(i, n);
      EXPECT_EQ(document.IsEmpty(), stepped.IsEmpty()) << i << " " << n;
      if (!stepped.IsEmpty()) {
        EXPECT_TRUE(platform::IsSameObject(document, stepped));
      }
    }
  }
}

TEST_F(TableDetailsAndSpansTest, CellDocumentIsThePagesDocument) {
  EXPECT_TRUE(
      platform::IsSameObject(automation_.GetTableCellDocument(1, 1), automation_.pageDocument()));
  EXPECT_TRUE(
      platform::IsSameObject(automation_.GetTableCellDocument(1, 8), automation_.pageDocument()));
  EXPECT_TRUE(automation_.GetTableCellDocument(1, 9).IsEmpty());
  EXPECT_TRUE(automation_.GetTableCellDocument(1, 0).IsEmpty());
  EXPECT_TRUE(automation_.GetTableCellDocument(4, 1).IsEmpty());
  EXPECT_TRUE(automation_.GetTableCellDocument(0, 1).IsEmpty());
}

TEST_F(TableDetailsAndSpansTest, ColourWritesReportSuccess) {
  EXPECT_EQ(automation_.GetTableBgColor(1), "#ffffff");
  EXPECT_EQ(automation_.GetTableBorderColorLight(1), "#00ff00");
  const std::int32_t past = automation_.GetTableCount() + 1;
  EXPECT_FALSE(automation_.SetTableBgColor(past, "#ff0000"));
  EXPECT_FALSE(automation_.SetTableBorderColorLight(0, "#ff0000"));
  EXPECT_EQ(automation_.GetTableBgColor(past), "");
  EXPECT_EQ(automation_.GetTableBorderColorLight(0), "");
  EXPECT_EQ(automation_.GetTableBgColor(1), "#ffffff");
  EXPECT_TRUE(automation_.SetTableBgColor(1, "#ff0000"));
  EXPECT_TRUE(automation_.SetTableBorderColorLight(2, "#0000ff"));
  EXPECT_EQ(automation_.GetTableBgColor(1), "#ff0000");
  EXPECT_EQ(automation_.GetTableBorderColorLight(2), "#0000ff");
  EXPECT_EQ(automation_.GetTableType(1), "");
}

TEST_F(TableDetailsAndSpansTest, FindSpanIndexOverTextThenMarkup) {
  const struct {
    const char* description;
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"MarkupOfAnEarlierSpanBeatsALaterText", "<span id=\"m\">m</span>", 1},
      {"ByText", "in a div", 4},
      {"OnlyTheFifth", "fifth", 5},
      {"ByMarkup", "<span id=\"linked\" name=\"spanName\">in a link</span>", 3},
      {"CaseMatters", "Fifth", 0},
      {"Nothing", "none", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(automation_.FindSpanIndex(c.text), c.expected) << c.description;
  }
}

TEST_F(TableDetailsAndSpansTest, NumberedSpanReads) {
  const struct {
    const char* description;
    std::function<Text(const PageAutomation&, std::int32_t)> read;
    std::int32_t number;
    std::function<std::string(const tests::ShownPage&)> expected;
  } cases[] = {
      {"InnerText", &PageAutomation::GetSpanInnerText, 2,
       [](const auto&) { return "<span id=\"m\">m</span>"; }},
      {"Id", &PageAutomation::GetSpanId, 3, [](const auto&) { return "linked"; }},
      {"Name", &PageAutomation::GetSpanName, 3, [](const auto&) { return "spanName"; }},
      {"ParentLinkGivesItsAddress", &PageAutomation::GetSpanParentElement, 3,
       [](const tests::ShownPage& p) { return p.Url("/parent"); }},
      {"ParentWithoutDefaultValue", &PageAutomation::GetSpanParentElement, 4,
       [](const auto&) { return ""; }},
      {"OuterHtml", &PageAutomation::GetSpanOuterHtml, 1,
       [](const auto&) { return "<span id=\"m\">m</span>"; }},
      {"Type", &PageAutomation::GetSpanType, 1, [](const auto&) { return ""; }},
  };
  EXPECT_EQ(automation_.GetSpanCount(), 5);
  for (const auto& c : cases) {
    EXPECT_EQ(c.read(automation_, c.number), c.expected(*page_)) << c.description;
    for (std::int32_t bad : {0, -1, 6, std::numeric_limits<std::int32_t>::max()}) {
      EXPECT_EQ(c.read(automation_, bad), "") << c.description << " " << bad;
    }
  }
  EXPECT_TRUE(platform::IsSameObject(automation_.GetSpanElement(5), automation_.lists().spans[4]));
  EXPECT_TRUE(automation_.GetSpanElement(6).IsEmpty());
}

TEST_F(TableDetailsAndSpansTest, SpanWritesByKind) {
  const auto members = [this] {
    return automation_.GetSpanInnerText(4) + "|" + automation_.GetSpanId(4);
  };
  automation_.SetSpanProperty(4, "x", 4);
  automation_.SetSpanProperty(4, "x", 0);
  automation_.SetSpanProperty(0, "x", 1);
  EXPECT_EQ(members(), "in a div|");
  automation_.SetSpanProperty(4, "text", 1);
  EXPECT_EQ(members(), "text|");
  automation_.SetSpanProperty(4, "sid", 3);
  EXPECT_EQ(members(), "text|sid");
}

TEST_F(TableDetailsAndSpansTest, MarkupWriteReplacesTheSpanButNotTheEntry) {
  const DispatchObject old = automation_.GetSpanElement(4);
  automation_.SetSpanProperty(4, "<span id=\"new\">new</span><span>two</span>", 2);
  EXPECT_EQ(automation_.GetSpanCount(), 5);
  EXPECT_TRUE(platform::IsSameObject(automation_.GetSpanElement(4), old));
  EXPECT_EQ(automation_.GetSpanInnerText(4), "in a div");
  PageAutomation fresh;
  ASSERT_TRUE(fresh.Attach(std::nullopt, page_->handle()));
  EXPECT_EQ(fresh.GetSpanCount(), 6);
  EXPECT_EQ(fresh.FindSpanIndex("new"), 4);
}

TEST_F(TableDetailsAndSpansTest, ClickRunsTheSpansHandler) {
  automation_.ClickSpan(0);
  automation_.ClickSpan(6);
  EXPECT_EQ(automation_.GetTitle(), "details");
  automation_.ClickSpan(automation_.FindSpanIndex("fifth"));
  EXPECT_EQ(automation_.GetTitle(), "span clicked");
}

}  // namespace
}  // namespace automation
