// The one-round-trip operations give exactly what the same reads and calls give one by one.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/dispatch_object.h"
#include "tests/late_bound/fixture_pages.h"

namespace tests {
namespace {

using platform::Call;
using platform::DispatchObject;
using platform::Path;
using platform::Read;
using platform::Text;

// What a path gives when every step is its own call.
DispatchObject StepByStep(const DispatchObject& start, const Path& path) {
  DispatchObject object = start;
  for (const auto& step : path) {
    object = step.isCall ? platform::InvokeForObject(object, step.member, step.arguments)
                         : platform::ReadObject(object, step.member);
  }
  return object;
}

struct PathCase {
  const char* description;
  Path path;
  const char* member;
};

class AlongTest : public testing::TestWithParam<PathCase> {};

TEST_P(AlongTest, AgreesWithTheStepByStepReads) {
  DispatchObject document = OpenFixture("/elements");
  const PathCase& c = GetParam();
  DispatchObject end = StepByStep(document, c.path);
  EXPECT_EQ(platform::ReadTextAlong(document, c.path, c.member), platform::ReadText(end, c.member));
  EXPECT_EQ(platform::ReadNumberAlong(document, c.path, c.member),
            platform::ReadNumber(end, c.member));
  DispatchObject reached = platform::ReadObjectAlong(document, c.path);
  EXPECT_EQ(reached.IsEmpty(), end.IsEmpty());
  if (!end.IsEmpty()) {
    EXPECT_TRUE(IsSameObject(reached, end));
  }
}

INSTANTIATE_TEST_SUITE_P(
    LateBound, AlongTest,
    testing::Values(
        PathCase{"table_row_cell",
                 {Call("getElementById", {Text("grid")}), Read("rows"), Call("item", {1.0}),
                  Read("cells"), Call("item", {2.0})},
                 "innerText"},
        PathCase{
            "frame_document", {Read("frames"), Call("item", {0.0}), Read("document")}, "title"},
        PathCase{"length_of_a_collection", {Read("all"), Call("tags", {Text("a")})}, "length"},
        PathCase{"checked_as_number", {Call("getElementById", {Text("agree")})}, "checked"},
        PathCase{"missing_member_on_the_way", {Read("noSuchThing"), Read("rows")}, "length"},
        PathCase{"item_past_the_end",
                 {Call("getElementById", {Text("grid")}), Read("rows"), Call("item", {9.0})},
                 "innerText"},
        PathCase{"a_text_on_the_way", {Read("title"), Read("length")}, "length"},
        PathCase{"empty_path", {}, "title"}),
    [](const auto& info) { return std::string(info.param.description); });

TEST(LateBoundFacility, AlongFromAnEmptyObjectIsEmpty) {
  EXPECT_EQ(platform::ReadTextAlong({}, {Read("body")}, "innerText"), "");
  EXPECT_TRUE(platform::ReadObjectAlong({}, {Read("body")}).IsEmpty());
}

std::vector<DispatchObject> Links(const DispatchObject& document) {
  DispatchObject links =
      platform::InvokeForObject(platform::ReadObject(document, "all"), "tags", {Text("a")});
  std::vector<DispatchObject> result;
  for (int k = 0; k < static_cast<int>(platform::ReadNumber(links, "length")); ++k) {
    result.push_back(platform::InvokeForObject(links, "item", {double(k)}));
  }
  return result;
}

std::int32_t FirstMatchStepByStep(const std::vector<DispatchObject>& objects,
                                  const std::vector<std::string_view>& members, const Text& text) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    for (auto member : members) {
      if (platform::ReadText(objects[i], member) == text) return static_cast<std::int32_t>(i + 1);
    }
  }
  return 0;
}

TEST(LateBoundFacility, FirstMatchAgreesWithTheStepByStepSearch) {
  DispatchObject document = OpenFixture("/elements");
  std::vector<DispatchObject> links = Links(document);
  ASSERT_EQ(links.size(), 2u);
  std::vector<DispatchObject> withEmpty = {DispatchObject(), links[0], links[1]};
  const std::vector<std::string_view> members = {"href", "outerText"};
  const Text texts[] = {"javascript:history.go(-1);",
                        "Back",
                        platform::TextFromUtf8("Home 首页"),
                        "back",
                        "",
                        "\xFF\xFF",
                        FixtureServer().Url("/target?q=1")};
  for (const auto& objects : {links, withEmpty}) {
    for (const Text& text : texts) {
      EXPECT_EQ(platform::FindFirstMatch(objects, members, text),
                FirstMatchStepByStep(objects, members, text))
          << platform::TextToUtf8(text) << " over " << objects.size();
    }
  }
  EXPECT_EQ(platform::FindFirstMatch(links, members, "Back"), 2);
  EXPECT_EQ(platform::FindFirstMatch({}, members, ""), 0);
}

TEST(LateBoundFacility, CollectAgreesWithTheStepByStepWalk) {
  DispatchObject document = OpenFixture("/elements");
  const platform::CollectRequest requests[] = {
      {{Read("all"), Call("tags", {Text("input")})}, "type"},
      {{Read("all"), Call("tags", {Text("a")})}, ""},
      {{Read("noSuchList")}, "id"},
      // Texts that the packed answer must escape: non-GBK characters, U+2028, quotes, backslashes.
      {{Read("all"), Call("tags", {Text("span")})}, "textContent"},
  };
  auto collected = platform::CollectItems(document, requests);
  ASSERT_EQ(collected.size(), std::size(requests));
  for (std::size_t r = 0; r < std::size(requests); ++r) {
    DispatchObject collection = StepByStep(document, requests[r].path);
    int count = static_cast<int>(platform::ReadNumber(collection, "length"));
    ASSERT_EQ(collected[r].size(), static_cast<std::size_t>(count)) << r;
    for (int k = 0; k < count; ++k) {
      DispatchObject item = platform::InvokeForObject(collection, "item", {double(k)});
      EXPECT_TRUE(IsSameObject(collected[r][k].object, item));
      Text text = requests[r].itemMember.empty() ? Text()
                                                 : platform::ReadText(item, requests[r].itemMember);
      EXPECT_EQ(collected[r][k].memberText, text);
    }
  }
  EXPECT_EQ(collected[0].size(), 4u);
  EXPECT_EQ(collected[0][1].memberText, "checkbox");
  ASSERT_EQ(collected[3].size(), 2u);
  EXPECT_EQ(platform::TextToUtf8(collected[3][0].memberText),
            "中文 \xF0\x9F\x98\x80 a\xE2\x80\xA8"
            "b");
  EXPECT_EQ(collected[3][1].memberText, "\"quoted\" \\back\\slash\ttab/");
}

TEST(LateBoundFacility, TextOfEachAgreesWithTheStepByStepReads) {
  DispatchObject document = OpenFixture("/elements");
  struct Case {
    Path path;
    const char* member;
  };
  const Case cases[] = {
      {{Read("all"), Call("tags", {Text("input")})}, "type"},
      {{Read("all"), Call("tags", {Text("span")})}, "textContent"},
      {{Read("all"), Call("tags", {Text("a")})}, "noSuchMember"},
      {{Read("noSuchList")}, "id"},
      {{}, "title"},
  };
  for (const Case& c : cases) {
    DispatchObject collection = StepByStep(document, c.path);
    const int count = static_cast<int>(platform::ReadNumber(collection, "length"));
    std::vector<Text> expected;
    for (int k = 0; k < count; ++k) {
      expected.push_back(
          platform::ReadText(platform::InvokeForObject(collection, "item", {double(k)}), c.member));
    }
    EXPECT_EQ(platform::ReadTextOfEach(document, c.path, c.member), expected) << c.member;
  }
  const std::vector<Text> spans = platform::ReadTextOfEach(
      document, {Read("all"), Call("tags", {Text("span")})}, "textContent");
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[1], "\"quoted\" \\back\\slash\ttab/");
  EXPECT_TRUE(platform::ReadTextOfEach(DispatchObject(), {}, "id").empty());
}

}  // namespace
}  // namespace tests
