// Reads, writes and calls through the late-bound layer against real pages.
#include "platform/dispatch_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tests/late_bound/fixture_pages.h"
#include "tests/support/wait.h"

namespace tests {
namespace {

using platform::Arguments;
using platform::DispatchObject;
using platform::Text;
using platform::TextFromUtf8;
using platform::TextToUtf8;
using platform::VariantValue;

class DispatchObjectTest : public testing::Test {
 protected:
  void SetUp() override { document = OpenFixture("/elements"); }
  DispatchObject Element(const char* id) {
    return platform::InvokeForObject(document, "getElementById", {Text(id)});
  }
  DispatchObject Window() { return platform::ReadObject(document, "parentWindow"); }
  std::string InPage(const std::string& script) { return SharedPage().EvaluateInPage(script); }

  DispatchObject document;
};

TEST_F(DispatchObjectTest, ReadsMembersOfDocumentsAndElements) {
  EXPECT_EQ(TextToUtf8(platform::ReadText(document, "title")), "Elements 元素");
  DispatchObject link = Element("home");
  ASSERT_FALSE(link.IsEmpty());
  EXPECT_EQ(platform::ReadText(link, "href"), FixtureServer().Url("/target?q=1"));
  EXPECT_EQ(TextToUtf8(platform::ReadText(link, "outerText")), "Home 首页");
  EXPECT_EQ(platform::ReadText(Element("user"), "value"), "alice");
  EXPECT_EQ(platform::ReadNumber(Element("choice"), "selectedIndex"), 1);
  EXPECT_EQ(platform::ReadText(document, "readyState"), "complete");
}

TEST_F(DispatchObjectTest, FindsMembersWithoutRegardToCase) {
  EXPECT_EQ(platform::ReadText(document, "url"), FixtureServer().Url("/elements"));
  EXPECT_EQ(TextToUtf8(platform::ReadText(document, "TITLE")), "Elements 元素");
  EXPECT_EQ(platform::ReadText(document, "ReadyState"), "complete");
  DispatchObject box = platform::InvokeForObject(document, "GETELEMENTBYID", {Text("box")});
  EXPECT_EQ(platform::ReadText(box, "outertext"), "Box text");
  EXPECT_TRUE(platform::InvokeForTruth(document, "execcommand", {Text("SelectAll")}));
  EXPECT_EQ(InPage("String(getSelection()).includes('Box text')"), "true");
}

TEST_F(DispatchObjectTest, ConvertsValuesToTheKindAskedFor) {
  DispatchObject agree = Element("agree");
  EXPECT_EQ(platform::ReadNumber(agree, "checked"), -1);
  EXPECT_TRUE(platform::ReadTruth(agree, "checked"));
  EXPECT_EQ(platform::ReadText(agree, "checked"), "-1");
  EXPECT_EQ(platform::ReadNumber(Element("spam"), "checked"), 0);
  EXPECT_EQ(platform::ReadText(Element("grid"), "border"), "1");
  EXPECT_EQ(platform::ReadNumber(Element("grid"), "border"), 1);
  // A text that is no number reads as 0.
  EXPECT_EQ(platform::ReadNumber(Element("user"), "value"), 0);

  VariantValue index = platform::ReadVariant(Element("choice"), "selectedIndex");
  EXPECT_EQ(index.ToNumber(), 1);
  EXPECT_EQ(index.ToText(), "1");
  EXPECT_TRUE(platform::ReadVariant(Element("box"), "onclick").IsEmpty());
}

TEST_F(DispatchObjectTest, KeepsNumbersThatJsonCannotWrite) {
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(platform::ReadNumber(Window(), "Infinity"), infinity);
  EXPECT_EQ(platform::ReadVariant(Window(), "Infinity").ToNumber(), infinity);
  // Read as a number, NaN is 0; as a variant it stays NaN.
  EXPECT_EQ(platform::ReadNumber(Window(), "NaN"), 0);
  EXPECT_TRUE(std::isnan(platform::ReadVariant(Window(), "NaN").ToNumber()));
  const double fraction = platform::ReadNumber(Element("grid"), "border") / 3;
  DispatchObject box = Element("box");
  ASSERT_TRUE(platform::WriteMember(box, "number", fraction));
  EXPECT_EQ(platform::ReadNumber(box, "number"), fraction);
}

// A page text becomes a number by one rule, whether the page converts it (ReadNumber) or the
// program does (ToNumber of the text read as a variant).
TEST_F(DispatchObjectTest, TextsConvertToNumbersAlikeOnBothPaths) {
  const struct {
    const char* text;
    double number;
  } cases[] = {
      {"42", 42},  {" \t-0.25\n", -0.25}, {"+7", 7},        {"1e3", 1000}, {".5", 0.5},  {"5.", 5},
      {"0x1A", 0}, {"Infinity", 0},       {"-Infinity", 0}, {"NaN", 0},    {"1e400", 0}, {"", 0},
      {"  ", 0},   {"12px", 0},           {"1,5", 0},       {"0b11", 0},   {"1e", 0},    {"--1", 0},
  };
  DispatchObject box = Element("box");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    ASSERT_TRUE(platform::WriteMember(box, "numberText", Text(c.text)));
    EXPECT_EQ(platform::ReadNumber(box, "numberText"), c.number);
    EXPECT_EQ(platform::ReadVariant(box, "numberText").ToNumber(), c.number);
  }
}

TEST_F(DispatchObjectTest, ReadsAnObjectAsTextAsItsDefaultValue) {
  EXPECT_EQ(VariantValue(Element("home")).ToText(), FixtureServer().Url("/target?q=1"));
  EXPECT_EQ(VariantValue(Element("box")).ToText(), "");
  EXPECT_EQ(platform::ReadText(Element("box"), "parentElement"), "");
  EXPECT_EQ(platform::ReadVariant(document, "location").ToText(), FixtureServer().Url("/elements"));
}

TEST_F(DispatchObjectTest, ReadsAMethodByCallingItWithoutArguments) {
  DispatchObject all = platform::ReadObject(document, "all");
  // item() without argument gives the first element.
  EXPECT_EQ(platform::ReadText(platform::ReadObject(all, "item"), "tagName"), "HTML");
  EXPECT_EQ(platform::ReadText(Element("box"), "toString"), "[object HTMLDivElement]");
}

TEST_F(DispatchObjectTest, WritesProperties) {
  DispatchObject user = Element("user");
  EXPECT_TRUE(platform::WriteMember(user, "Value", Text("bob")));
  EXPECT_EQ(InPage("document.getElementById('user').value"), "bob");
  EXPECT_TRUE(platform::WriteMember(Element("spam"), "checked", true));
  EXPECT_TRUE(platform::ReadTruth(Element("spam"), "checked"));
  EXPECT_TRUE(platform::WriteMember(Element("choice"), "selectedIndex", 2.0));
  EXPECT_EQ(InPage("document.getElementById('choice').value"), "three");
  EXPECT_TRUE(platform::WriteMember(document, "title", TextFromUtf8("新标题")));
  EXPECT_EQ(InPage("document.title"), "新标题");
  // An expando lands in the page's own world, where its scripts see it.
  EXPECT_TRUE(platform::WriteMember(Element("box"), "note", std::int32_t{7}));
  EXPECT_EQ(InPage("String(document.getElementById('box').note)"), "7");

  EXPECT_FALSE(platform::WriteMember(Element("box"), "nodeType", 3.0));
  EXPECT_FALSE(platform::WriteMember(Element("box"), "", Text("x")));
}

TEST_F(DispatchObjectTest, CallsMethodsWithArgumentsOfEveryKind) {
  DispatchObject select = Element("choice");
  DispatchObject option = platform::InvokeForObject(platform::ReadObject(select, "document"),
                                                    "createElement", {Text("option")});
  ASSERT_FALSE(option.IsEmpty());
  EXPECT_TRUE(platform::WriteMember(option, "text", Text("four")));
  platform::Invoke(select, "add", {option, std::int32_t{0}});
  EXPECT_EQ(InPage("document.getElementById('choice').options[0].text"), "four");
  platform::Invoke(select, "remove", {std::int32_t{0}});
  EXPECT_EQ(InPage("document.getElementById('choice').options[0].text"), "one");

  DispatchObject options = platform::ReadObject(select, "options");
  EXPECT_EQ(platform::ReadText(platform::InvokeForObject(options, "item", {2.0}), "text"), "three");
  EXPECT_EQ(
      platform::ReadText(platform::InvokeForObject(options, "item", {VariantValue(1.0)}), "text"),
      "two");
  DispatchObject box = Element("box");
  EXPECT_TRUE(platform::InvokeForTruth(box, "hasAttribute", {Text("title")}));
  EXPECT_TRUE(platform::InvokeForTruth(platform::ReadObject(document, "body"), "contains", {box}));

  // A by-reference argument reaches the member as its value; the variable keeps what it held.
  VariantValue variable(Text("title"));
  EXPECT_TRUE(platform::InvokeForTruth(box, "hasAttribute", {platform::ByReference{&variable}}));
  EXPECT_EQ(variable.ToText(), "title");
}

TEST_F(DispatchObjectTest, ClicksAndFiresEvents) {
  platform::Invoke(Element("press"), "click");
  EXPECT_EQ(platform::ReadNumber(Window(), "pressed"), 1);
  VariantValue handler = platform::ReadVariant(Element("press"), "onclick");
  EXPECT_TRUE(platform::InvokeForTruth(Element("press"), "FireEvent", {Text("onclick"), handler}));
  EXPECT_EQ(platform::ReadNumber(Window(), "pressed"), 2);
  EXPECT_FALSE(platform::InvokeForTruth(Element("press"), "fireEvent", {Text("nonsense")}));
}

TEST_F(DispatchObjectTest, ReachesCollectionsOfTheOldObjectModel) {
  DispatchObject all = platform::ReadObject(document, "all");
  DispatchObject inputs = platform::InvokeForObject(all, "tags", {Text("input")});
  EXPECT_EQ(platform::ReadNumber(inputs, "length"), 4);
  EXPECT_EQ(platform::ReadText(platform::InvokeForObject(inputs, "item", {1.0}), "id"), "agree");
  DispatchObject spans = platform::InvokeForObject(all, "tags", {Text("SPAN")});
  EXPECT_EQ(platform::ReadNumber(spans, "length"), 2);
  DispatchObject formAll = platform::ReadObject(Element("form1"), "all");
  EXPECT_EQ(platform::ReadNumber(formAll, "length"), 8);

  DispatchObject cells = platform::ReadObject(Element("grid"), "cells");
  EXPECT_EQ(platform::ReadNumber(cells, "length"), 5);
  EXPECT_EQ(platform::ReadText(platform::InvokeForObject(cells, "item", {4.0}), "innerText"),
            "r1c2");
  EXPECT_TRUE(platform::InvokeForObject(cells, "item", {5.0}).IsEmpty());
  EXPECT_TRUE(IsSameObject(
      platform::ReadObject(platform::InvokeForObject(cells, "item", {0.0}), "document"), document));
}

TEST_F(DispatchObjectTest, ReachesFramesAndTheirDocuments) {
  DispatchObject frames = platform::ReadObject(document, "frames");
  EXPECT_EQ(platform::ReadNumber(frames, "length"), 1);
  DispatchObject frame = platform::InvokeForObject(frames, "item", {0.0});
  ASSERT_FALSE(frame.IsEmpty());
  EXPECT_EQ(platform::ReadText(frame, "name"), "innerFrame");
  DispatchObject frameElement = platform::ReadObject(frame, "frameElement");
  EXPECT_EQ(platform::ReadText(frameElement, "id"), "inner");
  EXPECT_EQ(platform::ReadNumber(frameElement, "height"), 80);
  DispatchObject frameDocument = platform::ReadObject(frame, "document");
  EXPECT_EQ(platform::ReadText(frameDocument, "title"), "Frame");
  DispatchObject frameLinks =
      platform::InvokeForObject(platform::ReadObject(frameDocument, "all"), "tags", {Text("a")});
  EXPECT_EQ(platform::ReadNumber(frameLinks, "length"), 3);
  EXPECT_TRUE(platform::InvokeForObject(frames, "item", {1.0}).IsEmpty());
  EXPECT_EQ(platform::ReadNumber(platform::ReadObject(Window(), "frames"), "length"), 1);
}

TEST_F(DispatchObjectTest, GivesTheDocumentMembersOfTheOldObjectModel) {
  EXPECT_EQ(platform::ReadText(document, "protocol"), "HyperText Transfer Protocol");
  EXPECT_EQ(platform::ReadText(document, "URLUnencoded"), FixtureServer().Url("/elements"));
  EXPECT_GT(platform::ReadNumber(document, "fileSize"), 0);
  EXPECT_EQ(platform::ReadText(document, "fileCreatedDate").size(), 10u);  // MM/DD/YYYY
  DispatchObject grid = Element("grid");
  EXPECT_EQ(platform::ReadText(grid, "borderColorLight"), "#ff0000");
  EXPECT_TRUE(platform::WriteMember(grid, "borderColorLight", Text("#0000ff")));
  EXPECT_EQ(InPage("document.getElementById('grid').getAttribute('bordercolorlight')"), "#0000ff");
  EXPECT_TRUE(IsSameObject(platform::ReadObject(grid, "document"), document));
}

TEST_F(DispatchObjectTest, WorksOnTheSelectionThroughATextRange) {
  InPage("getSelection().selectAllChildren(document.getElementById('box')); 1");
  DispatchObject range =
      platform::InvokeForObject(platform::ReadObject(document, "selection"), "createRange");
  ASSERT_FALSE(range.IsEmpty());
  EXPECT_EQ(platform::ReadText(range, "Text"), "Box text");
  EXPECT_EQ(platform::ReadText(range, "htmlText"), "Box text");
  platform::Invoke(range, "execcommand", {Text("Bold")});
  EXPECT_EQ(InPage("document.getElementById('box').innerHTML"), "<b>Box text</b>");
  InPage("getSelection().selectAllChildren(document.getElementById('box')); 1");
  range = platform::InvokeForObject(platform::ReadObject(document, "selection"), "createRange");
  platform::Invoke(range, "pasteHTML", {Text("<i>pasted</i>")});
  EXPECT_EQ(InPage("document.getElementById('box').innerHTML"), "<i>pasted</i>");
  EXPECT_EQ(InPage("document.designMode"), "off");
}

TEST_F(DispatchObjectTest, RunsExecScriptInThePagesOwnWorld) {
  DispatchObject window = Window();
  platform::Invoke(window, "execScript", {Text("function alert(){return 42;}"), Text("JScript")});
  EXPECT_EQ(InPage("String(alert())"), "42");
  platform::Invoke(window, "execScript", {Text("var ranAsVb = 1;"), Text("VBScript")});
  EXPECT_EQ(InPage("typeof ranAsVb"), "undefined");

  // In a frame of the same origin, through the page-world helper of that frame.
  DispatchObject frame =
      platform::InvokeForObject(platform::ReadObject(document, "frames"), "item", {0.0});
  platform::Invoke(frame, "execScript",
                   {Text("function confirm(){return 'frame';}"), Text("JavaScript")});
  EXPECT_EQ(InPage("String(frames[0].confirm())"), "frame");
  EXPECT_EQ(InPage("String(window.confirm).includes('native code')"), "true");
}

TEST_F(DispatchObjectTest, ReachesPageGlobalsAndExpandos) {
  DispatchObject window = Window();
  EXPECT_EQ(platform::ReadText(window, "pageGlobal"), "from the page");
  EXPECT_EQ(platform::ReadText(Element("box"), "EXPANDO"), "box expando");
  EXPECT_TRUE(platform::InvokeForTruth(window, "pageFunction", {Text("a"), std::int32_t{2}}));
  EXPECT_EQ(platform::ReadText(window, "lastCall"), "a 2");
  // Read, the page's function is called without arguments.
  EXPECT_EQ(platform::ReadText(window, "pageFunction"), "-1");
  EXPECT_EQ(platform::ReadText(window, "lastCall"), "undefined undefined");
}

TEST_F(DispatchObjectTest, NavigatesTheWindow) {
  platform::Invoke(Window(), "navigate", {Text(FixtureServer().Url("/target"))});
  EXPECT_TRUE(
      WaitUntil([] { return platform::ReadText(SharedPage().Document(), "title") == "Target"; }));
}

TEST_F(DispatchObjectTest, GivesOneIdToOneObjectAndCountsReferences) {
  DispatchObject body = platform::ReadObject(document, "body");
  DispatchObject again = platform::ReadObject(document, "BODY");
  EXPECT_TRUE(IsSameObject(body, again));
  EXPECT_FALSE(IsSameObject(body, Element("box")));
  DispatchObject copy = body;
  body.Release();
  again.Release();
  EXPECT_TRUE(body.IsEmpty());
  // The releases travel with this call; the copy still holds its object.
  EXPECT_EQ(platform::ReadText(document, "title").empty(), false);
  EXPECT_EQ(platform::ReadText(copy, "tagName"), "BODY");
  copy = DispatchObject();
  EXPECT_EQ(platform::ReadText(platform::ReadObject(document, "body"), "tagName"), "BODY");
}

// --- Failures give the empty result -------------------------------------------------------------

struct FailureCase {
  const char* description;
  std::function<Text(DispatchObject& document)> read;
};

class FailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, GivesTheEmptyResult) {
  DispatchObject document = OpenFixture("/elements");
  EXPECT_EQ(GetParam().read(document), "");
}

DispatchObject ById(const DispatchObject& document, const char* id) {
  return platform::InvokeForObject(document, "getElementById", {Text(id)});
}

INSTANTIATE_TEST_SUITE_P(
    LateBound, FailureTest,
    testing::Values(
        FailureCase{"missing member",
                    [](DispatchObject& d) { return platform::ReadText(d, "noSuchMember"); }},
        FailureCase{"empty object",
                    [](DispatchObject&) { return platform::ReadText({}, "title"); }},
        FailureCase{"object read of a text",
                    [](DispatchObject& d) {
                      return platform::ReadText(platform::ReadObject(d, "title"), "length");
                    }},
        FailureCase{"too many arguments",
                    [](DispatchObject& d) {
                      platform::Invoke(ById(d, "press"), "click", {Text("extra")});
                      return platform::ReadText(platform::ReadObject(d, "parentWindow"), "pressed");
                    }},
        FailureCase{"too many arguments for a lookup",
                    [](DispatchObject& d) {
                      return platform::ReadText(
                          platform::InvokeForObject(d, "getElementById", {Text("box"), Text("x")}),
                          "id");
                    }},
        FailureCase{"method that needs arguments, read",
                    [](DispatchObject& d) { return platform::ReadText(d, "createElement"); }},
        FailureCase{
            "page getter that throws",
            [](DispatchObject& d) { return platform::ReadText(ById(d, "box"), "explodes"); }},
        FailureCase{"unnamed member", [](DispatchObject& d) { return platform::ReadText(d, ""); }},
        FailureCase{"stale handle after navigation",
                    [](DispatchObject& d) {
                      DispatchObject link = ById(d, "home");
                      EXPECT_TRUE(SharedPage().Load(FixtureServer().Url("/elements")));
                      return platform::ReadText(link, "href") + platform::ReadText(d, "title");
                    }}),
    [](const testing::TestParamInfo<FailureCase>& info) {
      std::string name = info.param.description;
      for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// --- Texts ---------------------------------------------------------------------------------------

TEST(LateBoundTexts, RoundTripThroughGb18030) {
  DispatchObject document = OpenFixture("/elements");
  DispatchObject span = ById(document, "wide");
  Text read = platform::ReadText(span, "innerText");
  EXPECT_EQ(TextToUtf8(read), kWideText);
  EXPECT_TRUE(platform::WriteMember(span, "innerText", read + TextFromUtf8("!")));
  EXPECT_EQ(SharedPage().EvaluateInPage(
                "document.getElementById('wide').innerText === '中文 \\u{1F600} a\\u2028b!'"),
            "true");
  EXPECT_EQ(platform::ReadText(span, "innerText"), read + "!");
}

// --- The page cannot change or reach the layer --------------------------------------------------

TEST(LateBoundIsolation, PageReplacementsDoNotChangeWhatTheLayerDoes) {
  DispatchObject document = OpenFixture("/tampered");
  DispatchObject grid = ById(document, "grid");
  EXPECT_EQ(platform::ReadText(grid, "borderColorLight"), "#00ff00");
  EXPECT_EQ(platform::ReadText(grid, "ID"), "grid");

  platform::Invoke(ById(document, "press"), "click");
  DispatchObject window = platform::ReadObject(document, "parentWindow");
  EXPECT_EQ(platform::ReadNumber(window, "pressed"), 1);
  EXPECT_EQ(platform::ReadNumber(window, "forgedClicks"), 0);

  std::string dialogMessage;
  gulong handler = g_signal_connect(
      SharedPage().view(), "script-dialog",
      G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer message) -> gboolean {
        *static_cast<std::string*>(message) = webkit_script_dialog_get_message(dialog);
        return TRUE;
      }),
      &dialogMessage);
  platform::Invoke(window, "alert", {Text("the engine's own")});
  g_signal_handler_disconnect(SharedPage().view(), handler);
  EXPECT_EQ(dialogMessage, "the engine's own");
  EXPECT_EQ(platform::ReadText(document, "title"), "Tampered");
}

TEST(LateBoundIsolation, PageScriptsCannotReachTheRegistryOrTheMessageHandlers) {
  OpenFixture("/elements");
  EXPECT_EQ(SharedPage().EvaluateInPage(R"(
      [typeof zwAgent, typeof globalThis.zwAgent,
       String(window.webkit && window.webkit.messageHandlers &&
              window.webkit.messageHandlers.zwAgentEpoch),
       Object.getOwnPropertyNames(window).filter(n => /^zw/i.test(n)).length].join())"),
            "undefined,undefined,undefined,0");
}

}  // namespace
}  // namespace tests
