// Links and images against real pages: first-match searches, the number check every numbered
// operation makes, writes by kind and clicks.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "automation/page_automation.h"
#include "tests/automation/attached_page_test.h"

namespace automation {
namespace {

using tests::ShownPage;

// Link 1 carries the back text as its text, links 2 and 3 as their href; link 4 is a named anchor
// with neither; image buttons before pictures.
constexpr char kLinksAndImages[] = R"(<!DOCTYPE html><title>start</title><body>
<img id="pic1" name="picname1" src="/p1.png" longdesc="/long1" width="30" height="40">
<a id="l1" name="ln1" type="text/html" href="/one">javascript:history.go(-1);</a>
<a href="javascript:history.go(-1);">back</a>
<a href="javascript:history.go(-1);">back again</a>
<a name="anchor"></a>
<a href="javascript:location.reload();">reload</a>
<a href="#" onclick="document.title = 'clicked'; return false">click me</a>
<a href="#" id="remover" onclick="document.getElementById('l1').remove(); return false">x</a>
<input type="image" id="ib1" name="ibname1" src="/b1.png" value="go" width="10" height="12">
<img id="pic2" name="shared" src="/p2.png">
<input type="image" id="ib2" name="shared" src="/b2.png" onclick="document.title = 'image'; return false">
<img id="pic3" name="pic3name" src="/p3.png">
</body>)";

using LinksAndImagesTest = tests::AttachedPageTest<kLinksAndImages>;

struct FindCase {
  const char* description;
  const char* text;
  std::int32_t expected;
};

class FindLinkIndexTest : public LinksAndImagesTest,
                          public testing::WithParamInterface<FindCase> {};

TEST_P(FindLinkIndexTest, FirstLinkWhoseHrefOrTextIsTheWholeText) {
  EXPECT_EQ(automation_.FindLinkIndex(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindLinkIndexTest,
    testing::Values(FindCase{"TextOfAnEarlierLinkBeatsALaterHref", "javascript:history.go(-1);", 1},
                    FindCase{"ByHref", "javascript:location.reload();", 5},
                    FindCase{"ByText", "back again", 3},
                    FindCase{"CaseMatters", "javascript:Location.reload();", 0},
                    FindCase{"TrailingBlankMatters", "javascript:location.reload(); ", 0},
                    FindCase{"NoPrefixMatch", "javascript:location.reload()", 0},
                    FindCase{"EmptyTextMatchesTheAnchor", "", 4},
                    FindCase{"Nothing", "forward", 0}),
    [](const auto& info) { return std::string(info.param.description); });

class FindImageIndexTest : public LinksAndImagesTest,
                           public testing::WithParamInterface<FindCase> {};

TEST_P(FindImageIndexTest, FirstImageWhoseIdNameOrSrcIsTheWholeText) {
  EXPECT_EQ(automation_.FindImageIndex(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindImageIndexTest,
                         testing::Values(FindCase{"ImageButtonsComeFirst", "ib2", 2},
                                         FindCase{"ByName", "picname1", 3},
                                         FindCase{"SharedNameGivesTheEarlier", "shared", 2},
                                         FindCase{"SrcIsTheResolvedAddress", "/b1.png", 0},
                                         FindCase{"ById", "pic3", 5}),
                         [](const auto& info) { return std::string(info.param.description); });

// One numbered read: the number that names the element holding the expected text.
struct ReadCase {
  const char* description;
  std::function<Text(const PageAutomation&, std::int32_t)> read;
  std::function<std::int32_t(const PageAutomation&)> count;
  std::int32_t number;
  std::function<std::string(const ShownPage&)> expected;
};

class NumberedReadTest : public LinksAndImagesTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(NumberedReadTest, ReadsTheNumberedElementAndNothingOutsideTheList) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(c.read(automation_, c.number), c.expected(*page_));
  const std::int32_t count = c.count(automation_);
  for (std::int32_t bad : {0, -1, count + 1, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(c.read(automation_, bad), "") << "number " << bad;
  }
}

std::function<std::string(const ShownPage&)> Is(std::string text) {
  return [text](const ShownPage&) { return text; };
}
std::function<std::string(const ShownPage&)> UrlOf(std::string path) {
  return [path](const ShownPage& page) { return page.Url(path); };
}
constexpr auto kLinks = [](const PageAutomation& a) { return a.GetLinkCount(); };
constexpr auto kImages = [](const PageAutomation& a) { return a.GetImageCount(); };

INSTANTIATE_TEST_SUITE_P(
    Operations, NumberedReadTest,
    testing::Values(
        ReadCase{"GetLinkHref", &PageAutomation::GetLinkHref, kLinks, 1, UrlOf("/one")},
        ReadCase{"GetLinkOuterText", &PageAutomation::GetLinkOuterText, kLinks, 2, Is("back")},
        ReadCase{"GetLinkType", &PageAutomation::GetLinkType, kLinks, 1, Is("text/html")},
        ReadCase{"GetLinkName", &PageAutomation::GetLinkName, kLinks, 1, Is("ln1")},
        ReadCase{"GetLinkId", &PageAutomation::GetLinkId, kLinks, 1, Is("l1")},
        ReadCase{"GetImageName", &PageAutomation::GetImageName, kImages, 1, Is("ibname1")},
        ReadCase{"GetImageId", &PageAutomation::GetImageId, kImages, 3, Is("pic1")},
        ReadCase{"GetImageSrc", &PageAutomation::GetImageSrc, kImages, 1, UrlOf("/b1.png")},
        ReadCase{"GetImageLongDesc", &PageAutomation::GetImageLongDesc, kImages, 3,
                 UrlOf("/long1")},
        ReadCase{"GetImageValue", &PageAutomation::GetImageValue, kImages, 1, Is("go")},
        ReadCase{"GetImageWidth", &PageAutomation::GetImageWidth, kImages, 3, Is("30")},
        ReadCase{"GetImageHeight", &PageAutomation::GetImageHeight, kImages, 1, Is("12")},
        ReadCase{"GetImageType", &PageAutomation::GetImageType, kImages, 2, Is("image")}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(LinksAndImagesTest, ElementsAreNewReferencesOnlyForValidNumbers) {
  EXPECT_TRUE(platform::IsSameObject(automation_.GetLinkElement(1), automation_.lists().links[0]));
  EXPECT_TRUE(automation_.GetLinkElement(0).IsEmpty());
  EXPECT_TRUE(automation_.GetLinkElement(automation_.GetLinkCount() + 1).IsEmpty());
  EXPECT_TRUE(
      platform::IsSameObject(automation_.GetImageElement(5), automation_.lists().images[4]));
  EXPECT_TRUE(automation_.GetImageElement(-1).IsEmpty());
}

TEST_F(LinksAndImagesTest, PicturesFollowTheImageButtons) {
  EXPECT_EQ(automation_.GetImageCount(), 5);
  EXPECT_EQ(automation_.GetImageValue(3), "");
  EXPECT_EQ(automation_.GetImageId(3), "pic1");
}

TEST_F(LinksAndImagesTest, ClickRunsTheElementsDefaultAction) {
  const std::int32_t link = automation_.FindLinkIndex("click me");
  ASSERT_EQ(link, 6);
  automation_.ClickLink(0);
  automation_.ClickLink(automation_.GetLinkCount() + 1);
  automation_.ClickImage(0);
  EXPECT_EQ(automation_.GetTitle(), "start");
  automation_.ClickLink(link);
  EXPECT_EQ(automation_.GetTitle(), "clicked");
  automation_.ClickImage(2);
  EXPECT_EQ(automation_.GetTitle(), "image");
}

struct WriteCase {
  const char* description;
  std::function<void(PageAutomation&, std::int32_t kind)> write;
  std::int32_t kind;
  std::function<Text(const PageAutomation&)> read;
  std::function<std::string(const ShownPage&)> expected;
};

class WriteByKindTest : public LinksAndImagesTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(WriteByKindTest, KindChoosesTheMember) {
  const WriteCase& c = GetParam();
  c.write(automation_, c.kind);
  EXPECT_EQ(c.read(automation_), c.expected(*page_));
}

auto WriteLink(const char* text) {
  return [text](PageAutomation& a, std::int32_t kind) { a.SetLinkProperty(2, text, kind); };
}
auto WriteImage(const char* text) {
  return [text](PageAutomation& a, std::int32_t kind) { a.SetImageProperty(3, text, kind); };
}
// Every member a kind could reach, so a write to the wrong one shows.
Text LinkMembers(const PageAutomation& a) { return a.GetLinkHref(2) + "|" + a.GetLinkOuterText(2); }
Text ImageMembers(const PageAutomation& a) {
  return a.GetImageName(3) + "|" + a.GetImageId(3) + "|" + a.GetImageSrc(3);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WriteByKindTest,
    testing::Values(
        WriteCase{"LinkHref", WriteLink("/new"), 1, LinkMembers,
                  [](const ShownPage& p) { return p.Url("/new") + "|back"; }},
        WriteCase{"LinkUnknownKind", WriteLink("x"), 3, LinkMembers,
                  Is("javascript:history.go(-1);|back")},
        WriteCase{"LinkKindZero", WriteLink("x"), 0, LinkMembers,
                  Is("javascript:history.go(-1);|back")},
        WriteCase{"ImageName", WriteImage("n"), 1, ImageMembers,
                  [](const ShownPage& p) { return "n|pic1|" + p.Url("/p1.png"); }},
        WriteCase{"ImageId", WriteImage("i"), 2, ImageMembers,
                  [](const ShownPage& p) { return "picname1|i|" + p.Url("/p1.png"); }},
        WriteCase{"ImageSrc", WriteImage("/s.png"), 3, ImageMembers,
                  [](const ShownPage& p) { return "picname1|pic1|" + p.Url("/s.png"); }},
        WriteCase{"ImageUnknownKind", WriteImage("x"), 4, ImageMembers,
                  [](const ShownPage& p) { return "picname1|pic1|" + p.Url("/p1.png"); }}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(LinksAndImagesTest, FindsByTheWholeAddress) {
  EXPECT_EQ(automation_.FindImageIndex(page_->Url("/b1.png")), 1);
  EXPECT_EQ(automation_.FindLinkIndex(page_->Url("/one")), 1);
}

// Writing outerText puts the text in the link's place, as the engine does.
TEST_F(LinksAndImagesTest, OuterTextWriteReplacesTheLink) {
  automation_.SetLinkProperty(3, "forth", 2);
  EXPECT_NE(automation_.GetBodyOuterText().find("forth"), std::string::npos);
  PageAutomation fresh;
  ASSERT_TRUE(fresh.Attach(std::nullopt, page_->handle()));
  EXPECT_EQ(fresh.FindLinkIndex("back again"), 0);
  EXPECT_EQ(fresh.GetLinkCount(), automation_.GetLinkCount() - 1);
}

TEST_F(LinksAndImagesTest, WritesWithABadNumberTouchNothing) {
  automation_.SetLinkProperty(0, "/zero", 1);
  automation_.SetLinkProperty(automation_.GetLinkCount() + 1, "/past", 1);
  automation_.SetImageProperty(-1, "minus", 2);
  for (std::int32_t i = 1; i <= automation_.GetLinkCount(); ++i) {
    EXPECT_NE(automation_.GetLinkHref(i), page_->Url("/zero"));
    EXPECT_NE(automation_.GetLinkHref(i), page_->Url("/past"));
  }
  EXPECT_EQ(automation_.FindImageIndex("minus"), 0);
}

TEST_F(LinksAndImagesTest, ARemovedLinkKeepsItsNumber) {
  const std::int32_t count = automation_.GetLinkCount();
  automation_.ClickLink(automation_.FindLinkIndex("x"));
  EXPECT_EQ(automation_.GetLinkCount(), count);
  EXPECT_EQ(automation_.GetLinkId(1), "l1");
  PageAutomation fresh;
  ASSERT_TRUE(fresh.Attach(std::nullopt, page_->handle()));
  EXPECT_EQ(fresh.GetLinkCount(), count - 1);
}

// Entries of an earlier document read as empty, one by one; a search finds what those reads give,
// in list order, whichever document each entry comes from.
TEST_F(LinksAndImagesTest, SearchesSpanEntriesOfTwoDocuments) {
  const std::int32_t before = automation_.GetLinkCount();
  page_->Show(R"(<!DOCTYPE html><title>next</title><body>
<a href="/two">second page</a><img id="next-pic" src="/n.png"></body>)");
  ASSERT_TRUE(automation_.Attach(std::nullopt, page_->handle()));
  const struct {
    std::function<std::int32_t(const PageAutomation&)> find;
    std::int32_t expected;
  } cases[] = {
      {[](const PageAutomation& a) { return a.FindLinkIndex("second page"); }, before + 1},
      {[this](const PageAutomation& a) { return a.FindLinkIndex(page_->Url("/two")); }, before + 1},
      {[](const PageAutomation& a) { return a.FindImageIndex("next-pic"); }, 6},
      {[](const PageAutomation& a) { return a.FindLinkIndex("back again"); }, 0},
      {[](const PageAutomation& a) { return a.FindLinkIndex(""); }, 1},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].find(automation_), cases[i].expected);
  }
}

TEST(EmptyListsTest, NothingIsFoundOrClicked) {
  PageAutomation automation;
  EXPECT_EQ(automation.GetLinkCount(), 0);
  EXPECT_EQ(automation.FindLinkIndex(""), 0);
  EXPECT_EQ(automation.FindImageIndex(""), 0);
  EXPECT_EQ(automation.GetImageCount(), 0);
  automation.ClickLink(automation.FindLinkIndex("javascript:history.go(-1);"));
  EXPECT_TRUE(automation.GetLinkElement(1).IsEmpty());
}

}  // namespace
}  // namespace automation
