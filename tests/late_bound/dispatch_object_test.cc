// Reads, writes and calls through the late-bound layer against real pages.
#include "platform/dispatch_object.h"

#include <gtest/gtest.h>

#include "tests/late_bound/fixture_pages.h"

namespace tests {
namespace {

using platform::DispatchObject;
using platform::Text;
using platform::TextFromUtf8;
using platform::TextToUtf8;

class DispatchObjectTest : public testing::Test {
 protected:
  void SetUp() override { document = OpenFixture("/elements"); }
  DispatchObject Element(const char* id) {
    return platform::InvokeForObject(document, "getElementById", {TextFromUtf8(id)});
  }
  DispatchObject document;
};

TEST_F(DispatchObjectTest, ReadsMembersOfDocumentsAndElements) {
  EXPECT_EQ(TextToUtf8(platform::ReadText(document, "title")), "Elements 元素");
  DispatchObject link = Element("home");
  ASSERT_FALSE(link.IsEmpty());
  EXPECT_EQ(platform::ReadText(link, "href"), FixtureServer().Url("/target?q=1"));
  EXPECT_EQ(TextToUtf8(platform::ReadText(link, "outerText")), "Home 首页");
  EXPECT_EQ(platform::ReadText(link, "id"), "home");
}

}  // namespace
}  // namespace tests
