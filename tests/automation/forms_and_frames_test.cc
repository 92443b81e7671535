// Forms and frames against real pages: first-match searches over the forms, and frames reached
// by number, name and id, through a frame of a frame, and across an origin the page cannot reach.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "automation/page_automation.h"
#include "tests/automation/attached_page_test.h"

namespace automation {
namespace {

using platform::TextFromUtf8;
using tests::ShownPage;

// Form 1 is named what form 2 is identified by.
constexpr char kForms[] = R"(<!DOCTYPE html><title>forms</title>
<form name="login" id="first" action="/a" method="get"></form>
<form id="login" name="second"></form>
<form id="CaseForm"></form>
<form id="sender" action="/sent" method="get"><input name="q" value="v"></form>)";

using FormsTest = tests::AttachedPageTest<kForms>;

struct FindCase {
  const char* description;
  std::string text;
  std::int32_t expected;
};

class FindFormIndexTest : public FormsTest, public testing::WithParamInterface<FindCase> {};

TEST_P(FindFormIndexTest, FirstFormWhoseIdOrNameIsTheWholeText) {
  EXPECT_EQ(automation_.FindFormIndex(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindFormIndexTest,
                         testing::Values(FindCase{"NameOfAnEarlierFormBeatsALaterId", "login", 1},
                                         FindCase{"ByName", "second", 2},
                                         FindCase{"ById", "sender", 4},
                                         FindCase{"CaseMatters", "caseform", 0},
                                         FindCase{"Nothing", "none", 0}),
                         [](const auto& info) { return std::string(info.param.description); });

TEST_F(FormsTest, ReadsAndTheNumberCheck) {
  EXPECT_EQ(automation_.GetFormCount(), 4);
  EXPECT_EQ(automation_.GetFormId(1), "first");
  EXPECT_EQ(automation_.GetFormName(2), "second");
  EXPECT_TRUE(platform::IsSameObject(automation_.GetFormElement(3), automation_.lists().forms[2]));
  for (std::int32_t bad : {0, -1, 5}) {
    EXPECT_EQ(automation_.GetFormId(bad), "") << bad;
    EXPECT_EQ(automation_.GetFormName(bad), "") << bad;
    EXPECT_EQ(automation_.GetFormType(bad), "") << bad;
    EXPECT_TRUE(automation_.GetFormElement(bad).IsEmpty()) << bad;
  }
}

// Every member a kind could reach, so a write to the wrong one shows.
Text FormMembers(const PageAutomation& a) {
  const DispatchObject form = a.GetFormElement(1);
  return a.GetFormName(1) + "|" + a.GetFormId(1) + "|" + platform::ReadText(form, "action") + "|" +
         platform::ReadText(form, "method");
}

TEST_F(FormsTest, KindChoosesTheMember) {
  const std::string action = page_->Url("/a");
  struct {
    std::int32_t number;
    std::int32_t kind;
    const char* text;
    std::string expected;
  } const cases[] = {
      {1, 5, "x", "login|first|" + action + "|get"},
      {0, 1, "x", "login|first|" + action + "|get"},
      {1, 1, "n", "n|first|" + action + "|get"},
      {1, 2, "i", "n|i|" + action + "|get"},
      {1, 3, "/b", "n|i|" + page_->Url("/b") + "|get"},
      {1, 4, "post", "n|i|" + page_->Url("/b") + "|post"},
  };
  for (const auto& c : cases) {
    automation_.SetFormProperty(c.number, c.text, c.kind);
    EXPECT_EQ(FormMembers(automation_), c.expected) << "kind " << c.kind << " of " << c.number;
  }
}

TEST_F(FormsTest, SubmitSendsTheFormAndKeepsTheLists) {
  page_->server().Route("/sent", "<title>sent</title>");
  automation_.SubmitForm(0);
  automation_.SubmitForm(5);
  EXPECT_EQ(automation_.GetTitle(), "forms");
  automation_.SubmitForm(automation_.FindFormIndex("sender"));
  ASSERT_TRUE(page_->WaitForUrl(page_->Url("/sent?q=v")));
  EXPECT_EQ(automation_.GetFormCount(), 4);
}

// The top page has two links and four frames: two of its own origin, a third whose name is in
// Greek capitals and whose id starts with a character whose second byte is the letter A, and one
// of another origin. Frame 1 holds three links and a frame of its own.
class FramesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    page_ = new ShownPage();
    other_ = new tests::LoopbackServer();
    other_->Route("/remote", "<title>remote</title><a href='/r'>r</a>");
    page_->server().Route("/three", R"(<title>three</title>
<a href="/f1">1</a><a href="/f2">2</a><a href="/f3">3</a>
<iframe name="inner" id="innerId" src="/leaf"></iframe>)");
    page_->server().Route("/leaf", "<title>leaf</title>");
    page_->server().Route("/half", "<title>half</title>");
  }
  static void TearDownTestSuite() {
    delete page_;
    delete other_;
  }
  void SetUp() override {
    page_->Show(R"(<!DOCTYPE html><meta charset="utf-8"><title>frames</title>
<a href="/t1">t1</a><a href="/t2">t2</a>
<iframe name="FirstName" id="Shared" src="/three" height="120" width="300"></iframe>
<iframe name="shared" id="second" src="/half" height="50%" width=""></iframe>
<iframe name="ΑΒΓ" id="丄x" srcdoc="<title>greek</title>"></iframe>
<iframe name="remote" id="remoteId" src=")" +
                other_->Url("/remote") + R"("></iframe>)");
    ASSERT_TRUE(automation_.Attach(std::nullopt, page_->handle()));
  }
  static Text NameOf(const DispatchObject& frame) { return platform::ReadText(frame, "name"); }
  static Text TitleOf(const DispatchObject& document) {
    return platform::ReadText(document, "title");
  }

  static inline ShownPage* page_ = nullptr;
  static inline tests::LoopbackServer* other_ = nullptr;
  PageAutomation automation_;
};

TEST_F(FramesTest, FrameElementMembersByNumber) {
  EXPECT_EQ(automation_.GetFrameCount(), 4);
  EXPECT_EQ(automation_.GetFrameId(1), "Shared");
  EXPECT_EQ(automation_.GetFrameName(2), "shared");
  EXPECT_EQ(automation_.GetFrameId(3), TextFromUtf8("丄x"));
  EXPECT_EQ(automation_.GetFrameHeight(1), 120);
  EXPECT_EQ(automation_.GetFrameWidth(1), 300);
  EXPECT_EQ(automation_.GetFrameHeight(2), 0);  // 50%
  EXPECT_EQ(automation_.GetFrameWidth(2), 0);   // empty
  for (std::int32_t n : {0, -1, 4, 5}) {        // 4 is of another origin
    EXPECT_EQ(automation_.GetFrameId(n), "") << n;
    EXPECT_EQ(automation_.GetFrameName(n), "") << n;
    EXPECT_EQ(automation_.GetFrameHeight(n), 0) << n;
    EXPECT_EQ(automation_.GetFrameWidth(n), 0) << n;
  }
}

TEST_F(FramesTest, APageWithoutFrames) {
  page_->Show("<title>none</title><p>no frames</p>");
  PageAutomation automation;
  ASSERT_TRUE(automation.Attach(std::nullopt, page_->handle()));
  EXPECT_EQ(automation.GetFrameCount(), 0);
  EXPECT_EQ(automation.GetFrameName(1), "");
  EXPECT_EQ(automation.FindFrameIndex(""), 0);
  EXPECT_FALSE(automation.AttachToFrame(std::nullopt, 1));
}

TEST_F(FramesTest, FindFrameIndexFoldsAsciiLettersOnly) {
  const struct {
    const char* description;
    Text key;
    std::int32_t expected;
  } cases[] = {
      {"NameInOtherCase", "firstNAME", 1},
      {"IdOfAnEarlierFrameBeatsALaterName", "SHARED", 1},
      {"ById", "Second", 2},
      {"GreekCapitalsAreNotFolded", TextFromUtf8("αβγ"), 0},
      {"GreekAsWritten", TextFromUtf8("ΑΒΓ"), 3},
      {"AsciiFoldedBesideAWideCharacter", TextFromUtf8("丄X"), 3},
      // 乤 is 丄 with its second byte A folded to a.
      {"SecondByteOfAWideCharacterIsNoLetter", TextFromUtf8("乤x"), 0},
      {"AnotherOriginIsOutOfReach", "remote", 0},
      {"Nothing", "none", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(automation_.FindFrameIndex(c.key), c.expected) << c.description;
  }
}

TEST_F(FramesTest, GetFrameByNameIdAndNumber) {
  const struct {
    const char* description;
    const char* key;
    std::int32_t kind;
    const char* name;  // of the frame found; null for none
  } cases[] = {
      {"ByNameFolded", "FIRSTNAME", 1, "FirstName"},
      {"ByIdFolded", "shared", 2, "FirstName"},
      {"ByNameNotId", "second", 1, nullptr},
      {"ByNumber", "2", 3, "shared"},
      {"NumberAfterBlanksAndSign", " +2 frames", 3, "shared"},
      {"NumberZero", "0", 3, nullptr},
      {"KeyThatIsNoNumber", "two", 3, nullptr},
      {"NumberPastTheEnd", "5", 3, nullptr},
      {"AnotherOriginByNumber", "4", 3, nullptr},
      {"AnotherOriginByName", "remote", 1, nullptr},
      {"KindOutsideTheTable", "1", 4, nullptr},
      {"KindZero", "FirstName", 0, nullptr},
  };
  for (const auto& c : cases) {
    const DispatchObject frame = automation_.GetFrame(std::nullopt, c.key, c.kind);
    EXPECT_EQ(frame.IsEmpty(), c.name == nullptr) << c.description;
    if (c.name != nullptr) {
      EXPECT_EQ(NameOf(frame), c.name) << c.description;
    }
  }
}

TEST_F(FramesTest, ParentChoosesWhoseFramesAreSearched) {
  const DispatchObject first = automation_.GetFrame(std::nullopt, "1", 3);
  const DispatchObject firstDocument = automation_.GetFrameDocument(std::nullopt, "1", 3);
  EXPECT_EQ(TitleOf(firstDocument), "three");
  // A frame of a frame, from the frame's document or from its window.
  EXPECT_EQ(NameOf(automation_.GetFrame(firstDocument, "inner", 1)), "inner");
  EXPECT_EQ(NameOf(automation_.GetFrame(first, "INNERID", 2)), "inner");
  EXPECT_EQ(TitleOf(automation_.GetFrameDocument(firstDocument, "1", 3)), "leaf");
  // The top document has no frame of that name.
  EXPECT_TRUE(automation_.GetFrame(std::nullopt, "inner", 1).IsEmpty());
  // Given parents, also empty ones, are used as given.
  EXPECT_TRUE(automation_.GetFrame(DispatchObject(), "1", 3).IsEmpty());
  EXPECT_TRUE(automation_.GetFrameDocument(DispatchObject(), "1", 3).IsEmpty());
  EXPECT_EQ(TitleOf(automation_.GetFrameDocument(automation_.pageDocument(), "shared", 1)), "half");
  EXPECT_TRUE(automation_.GetFrameDocument(std::nullopt, "4", 3).IsEmpty());
  EXPECT_TRUE(automation_.GetFrameDocument(std::nullopt, "remote", 1).IsEmpty());
}

TEST_F(FramesTest, SetFramePropertyWritesTheFrame) {
  automation_.SetFrameProperty(1, "renamed", 3);
  automation_.SetFrameProperty(0, "renamed", 1);
  automation_.SetFrameProperty(5, "renamed", 1);
  EXPECT_EQ(automation_.GetFrame(std::nullopt, "renamed", 1).IsEmpty(), true);
  automation_.SetFrameProperty(1, "renamed", 1);
  EXPECT_EQ(automation_.FindFrameIndex("renamed"), 1);
  // The name is the frame's own; its element keeps the attribute.
  EXPECT_EQ(automation_.GetFrameName(1), "FirstName");
  automation_.SetFrameProperty(2, "newId", 2);
  EXPECT_EQ(automation_.GetFrameId(2), "newId");
  EXPECT_EQ(NameOf(automation_.GetFrame(std::nullopt, "NEWID", 2)), "shared");
}

TEST_F(FramesTest, AttachToFrameAppendsTheFramesElements) {
  ASSERT_EQ(automation_.GetLinkCount(), 2);
  EXPECT_TRUE(automation_.AttachToFrame(std::nullopt, 1));
  EXPECT_EQ(automation_.GetTitle(), "three");
  ASSERT_EQ(automation_.GetLinkCount(), 5);
  EXPECT_EQ(automation_.GetLinkHref(2), page_->Url("/t2"));
  EXPECT_EQ(automation_.GetLinkHref(3), page_->Url("/f1"));
  EXPECT_EQ(automation_.GetLinkHref(5), page_->Url("/f3"));
  // Numbers now count the frame's own frames.
  EXPECT_EQ(automation_.GetFrameCount(), 1);
  EXPECT_TRUE(automation_.AttachToFrame(automation_.pageDocument(), 1));
  EXPECT_EQ(automation_.GetTitle(), "leaf");

  automation_.Reattach();
  EXPECT_EQ(automation_.GetTitle(), "frames");
  EXPECT_EQ(automation_.GetLinkCount(), 7);
  EXPECT_EQ(automation_.hostWindow(), page_->handle());
}

TEST_F(FramesTest, AttachToNoFrameEmptiesTheDocumentAndKeepsTheLists) {
  for (std::int32_t n : {0, 5, 4}) {
    PageAutomation automation;
    ASSERT_TRUE(automation.Attach(std::nullopt, page_->handle()));
    EXPECT_FALSE(automation.AttachToFrame(std::nullopt, n)) << n;
    EXPECT_TRUE(automation.pageDocument().IsEmpty()) << n;
    EXPECT_EQ(automation.GetLinkCount(), 2) << n;
  }
}

TEST_F(FramesTest, ReattachGoesBackByTheHostWindowOnly) {
  automation_.Clear();
  automation_.Reattach();
  EXPECT_EQ(automation_.GetTitle(), "frames");
  EXPECT_EQ(automation_.GetLinkCount(), 2);

  // The window last given names no browser, although the object holds a document now.
  constexpr WindowHandle kNoWindow = 0x7ffffff0;
  PageAutomation byDocument;
  EXPECT_FALSE(byDocument.Attach(std::nullopt, kNoWindow));
  EXPECT_TRUE(byDocument.Attach(page_->Document()));
  byDocument.Reattach();
  EXPECT_EQ(byDocument.hostWindow(), kNoWindow);
  // Nothing was found by that window, so nothing was appended.
  EXPECT_EQ(byDocument.GetLinkCount(), 2);
}

TEST(UnattachedFramesTest, NoDocumentNoFrames) {
  PageAutomation automation;
  EXPECT_EQ(automation.GetFrameCount(), 0);
  EXPECT_EQ(automation.FindFrameIndex(""), 0);
  EXPECT_TRUE(automation.GetFrame(std::nullopt, "1", 3).IsEmpty());
  EXPECT_TRUE(automation.GetFrameDocument(std::nullopt, "", 1).IsEmpty());
  EXPECT_FALSE(automation.AttachToFrame(std::nullopt, 1));
}

// The ASCII folding of the frame searches, written out for the reference walk below.
Text Folded(Text text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    if (byte >= 0x81) {
      ++k;
    } else {
      text[k] = static_cast<char>(std::tolower(byte));
    }
  }
  return text;
}

// FindFrameIndex and the frame element reads as single reads and calls, one by one.
std::int32_t FindFrameIndexStepByStep(const DispatchObject& document, const Text& key) {
  const DispatchObject frames = platform::ReadObject(document, "frames");
  const auto count = static_cast<std::int32_t>(platform::ReadNumber(frames, "length"));
  for (std::int32_t k = 1; k <= count; ++k) {
    const DispatchObject frame = platform::InvokeForObject(frames, "item", {double(k - 1)});
    if (Folded(platform::ReadText(frame, "name")) == Folded(key) ||
        Folded(platform::ReadText(frame, "id")) == Folded(key)) {
      return k;
    }
  }
  return 0;
}
platform::VariantValue FrameElementMemberStepByStep(const DispatchObject& document, std::int32_t n,
                                                    std::string_view member) {
  const DispatchObject frames = platform::ReadObject(document, "frames");
  const DispatchObject frame = platform::InvokeForObject(frames, "item", {double(n) - 1});
  return platform::ReadVariant(platform::ReadObject(frame, "frameElement"), member);
}

TEST_F(FramesTest, OneRoundTripFormsAgreeWithTheStepByStepReads) {
  const DispatchObject& document = automation_.pageDocument();
  for (const Text& key : {Text("firstname"), Text("SHARED"), Text("second"), Text("remote"),
                          TextFromUtf8("丄X"), TextFromUtf8("乤x"), Text(""), Text("none")}) {
    EXPECT_EQ(automation_.FindFrameIndex(key), FindFrameIndexStepByStep(document, key))
        << platform::TextToUtf8(key);
  }
  for (std::int32_t n = -1; n <= automation_.GetFrameCount() + 1; ++n) {
    EXPECT_EQ(automation_.GetFrameId(n), FrameElementMemberStepByStep(document, n, "id").ToText());
    EXPECT_EQ(automation_.GetFrameName(n),
              FrameElementMemberStepByStep(document, n, "name").ToText());
    EXPECT_EQ(
        automation_.GetFrameHeight(n),
        static_cast<std::int32_t>(FrameElementMemberStepByStep(document, n, "height").ToNumber()));
    const DispatchObject frame = automation_.GetFrame(std::nullopt, std::to_string(n), 3);
    const DispatchObject stepped = platform::InvokeForObject(
        platform::ReadObject(document, "frames"), "item", {double(n) - 1});
    EXPECT_EQ(frame.IsEmpty(), stepped.IsEmpty()) << n;
    if (!stepped.IsEmpty()) {
      EXPECT_TRUE(platform::IsSameObject(frame, stepped)) << n;
    }
  }
}

}  // namespace
}  // namespace automation
