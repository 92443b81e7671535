// Document properties against a real page, and the colour texts.
#include <gtest/gtest.h>

#include <functional>

#include "automation/page_automation.h"
#include "tests/automation/attached_page_test.h"

namespace automation {
namespace {

using tests::ShownPage;

constexpr char kDocument[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Page Title</title></head>
<body vlink="#00ff00"><p>Body text</p>
<a href="#" onclick="document.title = 'new title'; return false">retitle</a>
<script>document.cookie = "flavour=plain";</script>
</body></html>)";

using DocumentPropertiesTest = tests::AttachedPageTest<kDocument>;

TEST_F(DocumentPropertiesTest, TitleIsReadAfresh) {
  EXPECT_EQ(automation_.GetTitle(), "Page Title");
  automation_.ClickLink(automation_.FindLinkIndex("retitle"));
  EXPECT_EQ(automation_.GetTitle(), "new title");
}

TEST_F(DocumentPropertiesTest, UntitledPageHasAnEmptyTitle) {
  page_->Show("<p>no title</p>");
  PageAutomation automation;
  ASSERT_TRUE(automation.Attach(std::nullopt, page_->handle()));
  EXPECT_EQ(automation.GetTitle(), "");
}

TEST_F(DocumentPropertiesTest, ChainsThroughBodyDocumentElementAndFirstElement) {
  const Text document = automation_.GetDocumentOuterHtml();
  EXPECT_EQ(document.rfind("<html>", 0), 0u) << document;
  // The first element of the document's all is its root.
  EXPECT_EQ(automation_.GetFirstElementOuterHtml(), document);
  EXPECT_EQ(automation_.GetBodyOuterHtml().rfind("<body vlink=\"#00ff00\">", 0), 0u);
  EXPECT_EQ(automation_.GetBodyOuterText().rfind("Body text", 0), 0u);
  EXPECT_NE(automation_.GetDocumentInnerText().find("Body text"), std::string::npos);
  EXPECT_NE(automation_.GetFirstElementOuterText().find("Body text"), std::string::npos);
}

TEST_F(DocumentPropertiesTest, SingleMembers) {
  EXPECT_EQ(automation_.GetUrl(), page_->Url(ShownPage::kPath));
  EXPECT_EQ(automation_.GetUrlUnencoded(), page_->Url(ShownPage::kPath));
  EXPECT_EQ(automation_.GetDomain(), "127.0.0.1");
  EXPECT_EQ(automation_.GetCookie(), "flavour=plain");
  EXPECT_EQ(automation_.GetCharset(), "UTF-8");
  EXPECT_EQ(automation_.GetReferrer(), "");
  EXPECT_EQ(automation_.GetDocumentVlinkColor(), "#00ff00");
  EXPECT_NE(automation_.GetLastModified(), "");
}

TEST_F(DocumentPropertiesTest, ColourWritesReachTheDocument) {
  EXPECT_TRUE(automation_.SetDocumentBgColor(0xFF));
  EXPECT_TRUE(automation_.SetDocumentFgColor(0xFF00));
  EXPECT_TRUE(automation_.SetDocumentLinkColor(0xFF0000));
  EXPECT_EQ(platform::ReadText(automation_.pageDocument(), "bgColor"), "255");
  EXPECT_EQ(platform::ReadText(automation_.pageDocument(), "linkColor"), "16711680");
}

// url and URL are one member, whatever the spelling; writing it navigates, as it did on the old
// platform.
TEST_F(DocumentPropertiesTest, GetUrlAndSetUrlReachOneMember) {
  EXPECT_EQ(automation_.GetUrl(), platform::ReadText(automation_.pageDocument(), "URL"));
  page_->server().Route("/other", "<title>other</title>");
  const std::string other = page_->Url("/other");
  EXPECT_TRUE(automation_.SetUrl(other));
  ASSERT_TRUE(page_->WaitForUrl(other));
  PageAutomation after;
  ASSERT_TRUE(after.Attach(std::nullopt, page_->handle()));
  EXPECT_EQ(after.GetUrl(), other);
  EXPECT_EQ(after.GetTitle(), "other");
}

TEST(UnattachedDocumentTest, ReadsAreEmptyAndWritesFail) {
  PageAutomation automation;
  EXPECT_EQ(automation.GetTitle(), "");
  EXPECT_EQ(automation.GetUrl(), "");
  EXPECT_EQ(automation.GetBodyOuterHtml(), "");
  EXPECT_EQ(automation.GetFirstElementOuterText(), "");
  EXPECT_FALSE(automation.SetDocumentFgColor(0));
  EXPECT_FALSE(automation.SetUrl("http://127.0.0.1/"));
}

struct ColourCase {
  std::int32_t colour;
  const char* text;
};

class ColorToHtmlTextTest : public testing::TestWithParam<ColourCase> {};

TEST_P(ColorToHtmlTextTest, RedGreenBlueInSixDigits) {
  EXPECT_EQ(PageAutomation::ColorToHtmlText(GetParam().colour), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Colours, ColorToHtmlTextTest,
                         testing::Values(ColourCase{0, "000000"}, ColourCase{255, "FF0000"},
                                         ColourCase{65280, "00FF00"},
                                         ColourCase{0x0A0B0C, "0C0B0A"},
                                         ColourCase{1193046, "563412"}, ColourCase{-1, "FFFFFF"},
                                         ColourCase{16777216, "000000"}));

}  // namespace
}  // namespace automation
