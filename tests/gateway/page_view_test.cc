// Converted decks shown in a real view through a real gateway, with a loopback origin: the page
// runtime switches cards, posts fields, fires timers and substitutes variables as text.
#include <gtest/gtest.h>

#include <string>

#include "tests/gateway/gateway_view_test.h"
#include "tests/support/wait.h"

namespace {

using namespace std::chrono_literals;

constexpr char kWml[] = "text/vnd.wap.wml";

std::string Deck(const std::string& cards) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
         "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml>" +
         cards + "</wml>";
}

class PageViewTest : public tests::GatewayViewTest {
 protected:
  void Serve(const std::string& path, const std::string& deck) {
    origin_.Route(path, tests::Response{.contentType = kWml, .body = deck});
  }
  // Loads the origin's `path` through the gateway, `card` (as "#id") selecting a card.
  bool Open(const std::string& path, const std::string& card = {}) {
    return page_.Load(Through(path) + card);
  }
  std::string Title() { return Eval("document.title"); }
  // The text of the card on show.
  std::string ShownText() {
    return Eval("document.querySelector('section.zw-card:not([hidden])').textContent.trim()");
  }
  // Text typed into the card's input, as the user's edits reach it.
  void Type(const std::string& text) {
    Eval("{ const i = document.querySelector('input.zw-input'); i.value = " + Quoted(text) +
         "; i.dispatchEvent(new Event('input')); } ''");
  }
};

TEST_F(PageViewTest, CardsDecksAndHistory) {
  Serve("/deck.wml",
        Deck("<card id=\"one\" title=\"First\"><p><a href=\"#two\">to two</a></p></card>"
             "<card id=\"two\" title=\"Second\" onenterbackward=\"#three\">"
             "<p><a href=\"next.wml\">next</a></p></card>"
             "<card id=\"three\" title=\"Third\"><p>three</p></card>"));
  Serve("/next.wml", Deck("<card title=\"Next deck\"><p><anchor>back<prev/></anchor></p></card>"));
  ASSERT_TRUE(Open("/deck.wml"));
  EXPECT_EQ(Title(), "First");
  EXPECT_EQ(ShownText(), "to two");

  Click("a[href$='#two']");
  ASSERT_TRUE(TitleBecomes("Second"));
  EXPECT_EQ(ShownText(), "next");

  // The soft keys step back, reload and step forward, under the gateway's script policy.
  Click("a[href='javascript:history.go(-1);'].zw-key");
  ASSERT_TRUE(TitleBecomes("First"));
  Click("a[href='javascript:history.go(1);'].zw-key");
  ASSERT_TRUE(TitleBecomes("Second"));
  const std::size_t asked = origin_.CountRequests("/deck.wml");
  Click("a[href='javascript:location.reload();'].zw-key");
  ASSERT_TRUE(tests::WaitUntil([&] { return origin_.CountRequests("/deck.wml") > asked; }));
  ASSERT_TRUE(TitleBecomes("Second"));

  Click("a[href$='/next.wml']");
  ASSERT_TRUE(TitleBecomes("Next deck"));
  EXPECT_EQ(origin_.CountRequests("/next.wml"), 1u);

  // Back onto the second card fires its onenterbackward, which goes on to the third.
  Click("a.zw-link");
  ASSERT_TRUE(TitleBecomes("Third"));

  // A deck#card address selects the card on load.
  ASSERT_TRUE(Open("/next.wml"));
  ASSERT_TRUE(Open("/deck.wml", "#two"));
  EXPECT_EQ(Title(), "Second");
}

TEST_F(PageViewTest, PostedFieldsArriveAtTheOrigin) {
  Serve("/form.wml",
        Deck("<card title=\"Form\"><p><input name=\"user\" value=\"x\"/>"
             "<anchor>send<go href=\"post.wml\" method=\"post\">"
             "<postfield name=\"user\" value=\"$(user)\"/>"
             "<postfield name=\"fixed\" value=\"a&amp;b=c\"/></go></anchor>"
             "<anchor>ask<go href=\"get.wml\"><postfield name=\"q\" value=\"$(user)\"/></go>"
             "</anchor></p></card>"));
  Serve("/post.wml", Deck("<card title=\"Posted\"><p>thanks</p></card>"));
  Serve("/get.wml", Deck("<card title=\"Got\"><p>thanks</p></card>"));
  ASSERT_TRUE(Open("/form.wml"));
  Eval(
      "const i = document.querySelector('input.zw-input'); i.value = '小明 & co';"
      "i.dispatchEvent(new Event('input')); ''");
  Click("a[data-task='0']");
  ASSERT_TRUE(TitleBecomes("Posted"));
  const auto posted = [&] {
    for (const tests::RecordedRequest& request : origin_.requests()) {
      if (request.path == "/post.wml") return request;
    }
    return tests::RecordedRequest{};
  }();
  EXPECT_EQ(posted.method, "POST");
  EXPECT_EQ(posted.body, "user=%E5%B0%8F%E6%98%8E+%26+co&fixed=a%26b%3Dc");
  EXPECT_EQ(posted.headers.at("Content-Type").rfind("application/x-www-form-urlencoded", 0), 0u);

  ASSERT_TRUE(Open("/form.wml"));
  Click("a[data-task='1']");
  ASSERT_TRUE(TitleBecomes("Got"));
  bool asked = false;
  for (const tests::RecordedRequest& request : origin_.requests()) {
    asked =
        asked || (request.path == "/get.wml" && request.query == "q=%E5%B0%8F%E6%98%8E%20%26%20co");
  }
  EXPECT_TRUE(asked);
}

// The timer fires once the card was entered forward (whose event ran first); the soft keys of the
// deck, the card's shadowing the template's by name, and a new context that clears variables.
TEST_F(PageViewTest, TimerEventsSoftKeysAndNewContext) {
  Serve(
      "/timer.wml",
      Deck("<template><do type=\"options\" name=\"k\" label=\"Template\"><go href=\"#wait\"/>"
           "</do></template>"
           "<card id=\"wait\" title=\"Waiting\" ontimer=\"#done\"><onevent type=\"onenterforward\">"
           "<refresh><setvar name=\"seen\" value=\"yes\"/></refresh></onevent>"
           "<timer name=\"t\" value=\"5\"/><p>wait</p></card>"
           "<card id=\"done\" title=\"Done\"><do type=\"options\" name=\"k\" label=\"Own\">"
           "<go href=\"#fresh\"/></do><p>t=$(t) seen=$(seen)</p></card>"
           "<card id=\"fresh\" title=\"Fresh\" newcontext=\"true\"><p>seen=$(seen)</p></card>"));
  ASSERT_TRUE(Open("/timer.wml"));
  EXPECT_EQ(Title(), "Waiting");
  EXPECT_EQ(Eval("document.querySelector('section:not([hidden]) .zw-do').textContent"), "Template");
  ASSERT_TRUE(TitleBecomes("Done", 5s));
  EXPECT_EQ(ShownText(), "t=0 seen=yesOwn");
  Click("section:not([hidden]) .zw-do a");
  ASSERT_TRUE(TitleBecomes("Fresh"));
  EXPECT_EQ(ShownText(), "seen=Template");
}

TEST_F(PageViewTest, VariablesAreSubstitutedAsText) {
  Serve("/vars.wml",
        Deck("<card id=\"set\" title=\"Set\"><p><anchor>go<go href=\"#show\">"
             "<setvar name=\"v\" value=\"&lt;b&gt;x&lt;/b&gt;&amp;$$\"/></go></anchor></p></card>"
             "<card id=\"show\" title=\"Show $(v)\"><p>[$(v)] [$(v:e)] [$v]</p>"
             "<p><a href=\"find.wml?q=$(v:e)\">find</a></p></card>"));
  Serve("/find.wml", Deck("<card title=\"Found\"><p>f</p></card>"));
  ASSERT_TRUE(Open("/vars.wml"));
  Click("a[data-task]");
  ASSERT_TRUE(TitleBecomes("Show <b>x</b>&$"));
  EXPECT_EQ(ShownText().rfind("[<b>x</b>&$] [%3Cb%3Ex%3C%2Fb%3E%26%24] [<b>x</b>&$]", 0), 0u)
      << ShownText();
  EXPECT_EQ(Eval("String(document.querySelectorAll('section.zw-card b').length)"), "0");

  Click("section.zw-card:not([hidden]) a");
  ASSERT_TRUE(TitleBecomes("Found"));
  bool asked = false;
  for (const tests::RecordedRequest& request : origin_.requests()) {
    asked = asked || (request.path == "/find.wml" && request.query == "q=%3Cb%3Ex%3C%2Fb%3E%26%24");
  }
  EXPECT_TRUE(asked);
}

// The phone screen is where the browser's 520 x 572 viewport shows a 980 x 980 page, for a deck
// and for an HTML page whose own styles try to move it.
TEST_F(PageViewTest, ScreenSitsWhereTheViewportShowsIt) {
  Serve("/deck.wml", Deck("<card title=\"T\"><p>x</p></card>"));
  origin_.Route("/page.html",
                "<html><head><style>body{margin:40px;width:300px} div{margin:30px}</style></head>"
                "<body><div>moved?</div></body></html>");
  for (const char* path : {"/deck.wml", "/page.html"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(Eval("const r = document.querySelector('.zw-screen').getBoundingClientRect();"
                   "const b = document.body.getBoundingClientRect();"
                   "[r.left + scrollX, r.top + scrollY, r.width, r.height, b.width, b.height]"
                   ".join(',')"),
              "263,221,520,572,980,980");
  }
}

TEST_F(PageViewTest, ScriptInTheDeckShowsAsText) {
  Serve("/evil.wml",
        Deck("<card id=\"a\" title=\"Evil\"><p>&lt;script&gt;window.ran = 1&lt;/script&gt; "
             "javascript:window.ran = 2</p><p><anchor>set<go href=\"#b\"><setvar name=\"x\" "
             "value=\"&lt;img src=x onerror=&quot;window.ran = 3&quot;&gt;\"/></go></anchor></p>"
             "</card><card id=\"b\" title=\"Set\"><p>$(x)</p></card>"));
  ASSERT_TRUE(Open("/evil.wml"));
  EXPECT_EQ(ShownText().rfind("<script>window.ran = 1</script> javascript:window.ran = 2", 0), 0u);
  Click("a[data-task]");
  ASSERT_TRUE(TitleBecomes("Set"));
  EXPECT_EQ(ShownText(), "<img src=x onerror=\"window.ran = 3\">");
  tests::Pump(200ms);
  EXPECT_EQ(Eval("String(window.ran) + document.querySelectorAll('.zw-content img').length"),
            "undefined0");
}

TEST_F(PageViewTest, InputsAndSelectsSetVariables) {
  Serve("/choose.wml",
        Deck("<card id=\"c\" title=\"Choose\"><p><input name=\"pin\" format=\"4N\"/>"
             "<select name=\"city\" iname=\"n\" value=\"sh\"><option value=\"bj\">BJ</option>"
             "<option value=\"sh\">SH</option><option value=\"gz\" onpick=\"#picked\">GZ</option>"
             "</select></p></card>"
             "<card id=\"picked\" title=\"Picked\"><p>$(pin) $(city) $(n)</p></card>"));
  ASSERT_TRUE(Open("/choose.wml"));
  EXPECT_EQ(Eval("document.querySelector('select').selectedIndex"), "1");
  Type("12a");
  EXPECT_EQ(Eval("document.querySelector('input.zw-input').className"), "zw-input zw-invalid");
  Type("1234");
  EXPECT_EQ(Eval("document.querySelector('input.zw-input').className"), "zw-input");
  Eval(
      "{ const s = document.querySelector('select'); s.selectedIndex = 2;"
      "s.dispatchEvent(new Event('change')); } ''");
  ASSERT_TRUE(TitleBecomes("Picked"));
  EXPECT_EQ(ShownText(), "1234 gz 3");
}

}  // namespace
