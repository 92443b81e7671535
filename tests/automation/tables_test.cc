// Tables against a real page: the table list's reads and writes, and the rows and cells reached
// through the page's own positions.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "automation/page_automation.h"
#include "tests/automation/attached_page_test.h"

namespace automation {
namespace {

// Table 1's rows have 3, 3 and 2 cells; table 1 is named what table 2 is identified by.
constexpr char kTables[] = R"(<!DOCTYPE html><title>tables</title><body>
<table id="grid" name="two">
<tr><td>a0</td><td>a1</td><td>a2</td></tr>
<tr><td>b0</td><td>b1</td><td>b2</td></tr>
<tr><td>c0</td><td>c1</td></tr>
</table>
<table id="two" name="second"><tr><td>only</td></tr></table>
<table id="Empty"></table>
</body>)";

using TablesTest = tests::AttachedPageTest<kTables>;

TEST_F(TablesTest, FindTableIndexOverIdThenName) {
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {{"two", 1}, {"second", 2}, {"Empty", 3}, {"empty", 0}, {"", 3}};
  for (const auto& c : cases) EXPECT_EQ(automation_.FindTableIndex(c.text), c.expected) << c.text;
}

TEST_F(TablesTest, TableMembers) {
  EXPECT_EQ(automation_.GetTableCount(), 3);
  EXPECT_EQ(automation_.GetTableId(2), "two");
  EXPECT_EQ(automation_.GetTableName(1), "two");
  EXPECT_EQ(automation_.GetTableOuterHtml(2),
            "<table id=\"two\" name=\"second\"><tbody><tr><td>only</td></tr></tbody></table>");
  EXPECT_EQ(automation_.GetTableOuterText(1).rfind("a0\ta1\ta2\n", 0), 0u);
  EXPECT_TRUE(
      platform::IsSameObject(automation_.GetTableElement(3), automation_.lists().tables[2]));
}

TEST_F(TablesTest, KindChoosesTheMember) {
  const auto members = [this] {
    return automation_.GetTableName(2) + "|" + automation_.GetTableId(2);
  };
  const struct {
    std::int32_t number;
    std::int32_t kind;
    const char* text;
    const char* expected;
  } cases[] = {{2, 3, "x", "second|two"},
               {0, 1, "x", "second|two"},
               {4, 2, "x", "second|two"},
               {2, 1, "n", "n|two"},
               {2, 2, "i", "n|i"}};
  for (const auto& c : cases) {
    automation_.SetTableProperty(c.number, c.text, c.kind);
    EXPECT_EQ(members(), c.expected) << "kind " << c.kind << " of " << c.number;
  }
  EXPECT_EQ(automation_.FindTableIndex("x"), 0);
}

TEST_F(TablesTest, CountsOfRowsAndCells) {
  const struct {
    const char* description;
    std::int32_t table;
    std::optional<std::int32_t> row;
    std::int32_t cells;
  } cases[] = {
      {"FirstRow", 1, 0, 3},          {"LastRow", 1, 2, 2},      {"AllCells", 1, std::nullopt, 8},
      {"RowCount", 1, 3, 0},          {"NegativeRow", 1, -1, 0}, {"OneCell", 2, std::nullopt, 1},
      {"NoRows", 3, std::nullopt, 0}, {"TableZero", 0, 0, 0},    {"PastTheTables", 4, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(automation_.GetTableCellCount(c.table, c.row), c.cells) << c.description;
  }
  for (std::int32_t i = 0; i <= 4; ++i) {
    EXPECT_EQ(automation_.GetTableRowCount(i), automation_.CountTableRows(i)) << i;
  }
  EXPECT_EQ(automation_.GetTableRowCount(1), 3);
  EXPECT_EQ(automation_.GetTableRowCount(3), 0);
}

TEST_F(TablesTest, CellTextAndMarkup) {
  const struct {
    std::int32_t table, row, cell;
    const char* text;
  } cases[] = {{1, 0, 0, "a0"}, {1, 1, 0, "b0"}, {1, 2, 1, "c1"}, {2, 0, 0, "only"}, {1, 2, 2, ""},
               {1, 3, 0, ""},   {1, -1, 0, ""},  {0, 0, 0, ""},   {4, 0, 0, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(automation_.GetTableCellText(c.table, c.row, c.cell), c.text)
        << c.table << " " << c.row << " " << c.cell;
    EXPECT_EQ(automation_.GetTableCellHtml(c.table, c.row, c.cell),
              *c.text ? "<td>" + std::string(c.text) + "</td>" : "");
  }
}

TEST_F(TablesTest, CellWritesReportWhetherThereWasACell) {
  const Text before = automation_.GetTableOuterHtml(1);
  EXPECT_FALSE(automation_.SetTableCellText(1, 3, 0, "x"));  // the row count
  EXPECT_FALSE(automation_.SetTableCellText(1, 2, 2, "x"));
  EXPECT_FALSE(automation_.SetTableCellText(0, 0, 0, "x"));
  EXPECT_FALSE(automation_.SetTableCellHtml(4, 0, 0, "<td>x</td>"));
  EXPECT_EQ(automation_.GetTableOuterHtml(1), before);

  EXPECT_TRUE(automation_.SetTableCellText(1, 0, 1, "new <b>"));
  EXPECT_EQ(automation_.GetTableCellText(1, 0, 1), "new <b>");
  EXPECT_EQ(automation_.GetTableCellHtml(1, 0, 1), "<td>new &lt;b&gt;</td>");
}

TEST_F(TablesTest, CellMarkupReplacesTheCellAndTheListKeepsItsTable) {
  const DispatchObject table = automation_.GetTableElement(1);
  EXPECT_TRUE(automation_.SetTableCellHtml(1, 1, 1, "<td id=\"fresh\">fresh</td>"));
  EXPECT_EQ(automation_.GetTableCellText(1, 1, 1), "fresh");
  EXPECT_EQ(automation_.GetTableCellHtml(1, 1, 1), "<td id=\"fresh\">fresh</td>");
  EXPECT_EQ(automation_.GetTableCellCount(1), 8);
  EXPECT_TRUE(platform::IsSameObject(automation_.GetTableElement(1), table));
  const DispatchObject byId =
      platform::InvokeForObject(automation_.pageDocument(), "getElementById", {Text("grid")});
  EXPECT_TRUE(platform::IsSameObject(table, byId));
}

// The walk to a cell as the single reads and calls it stands for.
DispatchObject CellStepByStep(const DispatchObject& table, std::int32_t r, std::int32_t c) {
  const DispatchObject row =
      platform::InvokeForObject(platform::ReadObject(table, "rows"), "item", {r});
  return platform::InvokeForObject(platform::ReadObject(row, "cells"), "item", {c});
}

TEST_F(TablesTest, OneRoundTripFormsAgreeWithTheStepByStepReads) {
  for (std::int32_t i = 1; i <= automation_.GetTableCount(); ++i) {
    const DispatchObject table = automation_.GetTableElement(i);
    for (std::int32_t r = -1; r <= 3; ++r) {
      const DispatchObject row =
          platform::InvokeForObject(platform::ReadObject(table, "rows"), "item", {r});
      EXPECT_EQ(automation_.GetTableCellCount(i, r),
                static_cast<std::int32_t>(
                    platform::ReadNumber(platform::ReadObject(row, "cells"), "length")));
      for (std::int32_t c = -1; c <= 3; ++c) {
        const DispatchObject cell = CellStepByStep(table, r, c);
        const Text text = platform::ReadVariant(cell, "innerText").ToText();
        EXPECT_EQ(automation_.GetTableCellText(i, r, c), text);
        EXPECT_EQ(automation_.GetTableCellHtml(i, r, c),
                  platform::ReadVariant(cell, "outerHTML").ToText());
        // Writing back the text a cell holds leaves the page as it was.
        EXPECT_EQ(automation_.SetTableCellText(i, r, c, text),
                  platform::WriteMember(cell, "innerText", text))
            << i << " " << r << " " << c;
      }
    }
    EXPECT_EQ(automation_.GetTableRowCount(i), static_cast<std::int32_t>(platform::ReadNumber(
                                                   platform::ReadObject(table, "rows"), "length")));
  }
}

}  // namespace
}  // namespace automation
