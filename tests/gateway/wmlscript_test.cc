// WMLScript units called from decks, run in a real view through a real gateway with a loopback
// origin: the language's types and conversions, the standard libraries, what WMLBrowser does to
// the deck, dialogs, and hostile units that must fail without effect.
#include "gateway/wmlscript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gateway/gateway_view_test.h"
#include "tests/support/wait.h"

namespace {

using namespace std::chrono_literals;

constexpr char kScript[] = "text/vnd.wap.wmlscript";

std::string Deck(const std::string& cards) {
  return "<?xml version=\"1.0\"?>\n<wml>" + cards + "</wml>";
}

// A deck whose start card calls `call` on entering it, and a card the scripts go to.
std::string CallingDeck(const std::string& call) {
  return Deck("<card id=\"start\" title=\"Start\"><onevent type=\"onenterforward\"><go href=\"" +
              call +
              "\"/></onevent><p>[$(t)]</p></card><card id=\"done\" title=\"Done\"><p>done</p>"
              "</card>");
}

struct ValueCase {
  std::string expression;
  std::string expected;  // typeof, ":", then String.toString of the value
};

// One unit that sets r0, r1, ... to each expression's type and value, then goes to #done.
std::string ValueUnit(const std::vector<ValueCase>& cases) {
  std::string source =
      "use access domain \"127.0.0.1\" path \"/\";\n"
      "function show(v) { return typeof v + \":\" + String.toString(v); }\n"
      "extern function run() {\n"
      "  var window = 5; var constructor = \"c\"; var __proto__ = 3; var eval = 0;\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    source +=
        "  WMLBrowser.setVar(\"r" + std::to_string(i) + "\", show(" + cases[i].expression + "));\n";
  }
  return source + "  WMLBrowser.go(\"#done\");\n}\n";
}

class WmlScriptTest : public tests::GatewayViewTest {
 protected:
  explicit WmlScriptTest(const gateway::ScriptSupport& support = {}) : GatewayViewTest(support) {}

  void ServeScript(const std::string& path, const std::string& source,
                   const std::string& type = kScript) {
    origin_.Route(path, tests::Response{.contentType = type, .body = source});
  }
  void ServeDeck(const std::string& path, const std::string& deck) {
    origin_.Route(path, tests::Response{.contentType = "text/vnd.wap.wml", .body = deck});
  }
  // Serves `source` and opens a new deck that calls `call` of it on entering; every run gets
  // its own deck, so that it is entered forward.
  bool Run(const std::string& source, const std::string& call = "run()") {
    const std::string name = "/run" + std::to_string(++runs_);
    ServeScript(name + ".wmls", source);
    ServeDeck(name + ".wml", CallingDeck(name.substr(1) + ".wmls#" + call));
    return page_.Load(Through(name + ".wml"));
  }
  // A deck variable as the page keeps it; "<unset>" when it has none.
  std::string Var(const std::string& name) {
    return Eval("{ const v = JSON.parse(sessionStorage.getItem('zw.vars') || '{}')[" +
                Quoted(name) + "]; v === undefined ? '<unset>' : v; }");
  }
  bool VarBecomes(const std::string& name, const std::string& value) {
    return tests::WaitUntil([&] { return Var(name) == value; }, 5s);
  }
  // The text of the card on show, dialogs and error cards included.
  std::string ShownText() {
    return Eval(
        "{ const c = document.querySelector('section.zw-card:not([hidden])'); "
        "c ? c.textContent.trim() : ''; }");
  }
  bool Shows(const std::string& selector) {
    return tests::WaitUntil(
        [&] {
          return Eval("document.querySelector(" + Quoted(selector + ":not([hidden])") +
                      ") ? 'y' : 'n'") == "y";
        },
        5s);
  }
  bool ErrorCardShown() { return Shows("section.zw-error"); }

  // Runs the unit of `cases` and checks each variable it set.
  void ExpectValues(const std::vector<ValueCase>& cases) {
    ASSERT_TRUE(Run(ValueUnit(cases)));
    ASSERT_TRUE(TitleBecomes("Done")) << ShownText();
    for (std::size_t i = 0; i < cases.size(); ++i) {
      EXPECT_EQ(Var("r" + std::to_string(i)), cases[i].expected) << cases[i].expression;
    }
  }

  int runs_ = 0;
};

TEST_F(WmlScriptTest, TypesConversionsAndLibraries) {
  const std::vector<ValueCase> cases = {
      // Operators, their types and the automatic conversions.
      {"1 + 2", "0:3"},
      {"\"1\" + 2", "2:12"},
      {"\"5\" * \"4\"", "0:20"},
      {"\"5\" - true", "0:4"},
      {"\"a\" * 2", "4:invalid"},
      {"\"2.5\" * 2", "1:5.0"},
      {"2147483647 + 1", "0:-2147483648"},
      {"-2147483648 - 1", "0:2147483647"},
      {"65536 * 65536", "0:0"},
      {"Lang.maxInt() * 2", "0:-2"},
      {"7 div 2", "0:3"},
      {"-7 div 2", "0:-3"},
      {"7 div 0", "4:invalid"},
      {"7 % 0", "4:invalid"},
      {"7 / 2", "1:3.5"},
      {"1 / 0", "4:invalid"},
      {"0.1 + 0.2", "1:0.3"},
      {"3.0", "1:3.0"},
      {"-1 >>> 28", "0:15"},
      {"1 << 31", "0:-2147483648"},
      {"~5", "0:-6"},
      {"6 & 3 | 8 ^ 1", "0:11"},
      {"\"abc\" < \"abd\"", "3:true"},
      {"\"10\" < 9", "3:true"},
      {"10 < 9", "3:false"},
      {"2.0 == 2", "3:true"},
      {"typeof \"x\"", "0:2"},
      {"0x1F + 010", "0:39"},
      // invalid and its propagation.
      {"1 + invalid", "4:invalid"},
      {"invalid == invalid", "4:invalid"},
      {"!invalid", "4:invalid"},
      {"true && invalid", "4:invalid"},
      {"false && invalid", "3:false"},
      {"true || invalid", "3:true"},
      {"invalid ? 1 : 2", "4:invalid"},
      {"\"\" ? 1 : 2", "0:2"},
      {"isvalid (1 / 0)", "3:false"},
      {"String.length(invalid)", "4:invalid"},
      // Names that are something else in a browser are plain variables here.
      {"window + 1", "0:6"},
      {"constructor", "2:c"},
      {"__proto__ * 2", "0:6"},
      {"eval", "0:0"},
      {"\"\\\"');</script><script>window.pwned=1</script>\\u2028x\"",
       "2:\"');</script><script>window.pwned=1</script>\xE2\x80\xA8x"},
      // String.
      {"String.elementAt(\"My name is Joe; Age 50;\", 0, \" \")", "2:My"},
      {"String.elementAt(\"My name is Joe; Age 50;\", 1, \";\")", "2: Age 50"},
      {"String.elementAt(\"My name is Joe; Age 50;\", 14, \";\")", "2:"},
      {"String.elementAt(\"a;b\", -5, \";\")", "2:a"},
      {"String.elementAt(\"a;b\", 0, \"\")", "4:invalid"},
      {"String.elements(\"\", \";\")", "0:1"},
      {"String.elements(\"a;;b\", \";\")", "0:3"},
      {"String.removeAt(\"A A; B C D\", 0, \" \")", "2:A; B C D"},
      {"String.insertAt(\"B C; E\", \"A\", 0, \" \")", "2:A B C; E"},
      {"String.replaceAt(\"B C; E\", \"F\", 1, \";\")", "2:B C;F"},
      {"String.subString(\"Hello\", 1, 3)", "2:ell"},
      {"String.subString(\"Hello\", 4, 10)", "2:o"},
      {"String.charAt(\"abc\", 5)", "2:"},
      {"String.find(\"abcabc\", \"ca\")", "0:2"},
      {"String.replace(\"a-b-c\", \"-\", \"+\")", "2:a+b+c"},
      {"String.squeeze(\"  a   b \")", "2: a b "},
      {"String.trim(\"  a b  \")", "2:a b"},
      {"String.compare(\"a\", \"b\")", "0:-1"},
      {"String.format(\"%5d|\", 42)", "2:   42|"},
      {"String.format(\"%.2f\", 3.14159)", "2:3.14"},
      {"String.format(\"%s and %d\", \"x\")", "2:x and "},
      {"String.toString(invalid)", "2:invalid"},
      {"String.length(\"中文\")", "0:2"},
      // Lang.
      {"Lang.parseInt(\"12x\")", "0:12"},
      {"Lang.parseInt(\" 100 m/s\")", "0:100"},
      {"Lang.parseInt(\"x12\")", "4:invalid"},
      {"Lang.parseInt(\"99999999999\")", "4:invalid"},
      {"Lang.parseFloat(\"123.7 Hz\")", "1:123.7"},
      {"Lang.parseFloat(\".4\")", "1:0.4"},
      {"Lang.isInt(\"-123\")", "3:true"},
      {"Lang.isInt(\"abc\")", "3:false"},
      {"Lang.isInt(invalid)", "4:invalid"},
      {"Lang.abs(-5)", "0:5"},
      {"Lang.min(3, \"2\")", "0:2"},
      {"Lang.max(1.5, 1)", "1:1.5"},
      {"Lang.float()", "3:true"},
      {"Lang.random(0)", "0:0"},
      {"Lang.random(-1)", "4:invalid"},
      // Float.
      {"Float.int(-3.7)", "0:-3"},
      {"Float.floor(-3.5)", "0:-4"},
      {"Float.ceil(3.2)", "0:4"},
      {"Float.round(2.5)", "0:3"},
      {"Float.round(-2.5)", "0:-2"},
      {"Float.sqrt(-1)", "4:invalid"},
      {"Float.sqrt(16)", "1:4.0"},
      {"Float.pow(2, 10)", "1:1024.0"},
      {"Float.pow(0, -1)", "4:invalid"},
      {"Float.maxFloat() * 10", "4:invalid"},
      // URL.
      {"URL.getHost(\"http://www.host.com:8080/a/b;x=1?q=2#f\")", "2:www.host.com"},
      {"URL.getPort(\"http://www.host.com:8080/a/b;x=1?q=2#f\")", "2:8080"},
      {"URL.getPath(\"http://www.host.com:8080/a/b;x=1?q=2#f\")", "2:/a/b"},
      {"URL.getParameters(\"http://www.host.com:8080/a/b;x=1?q=2#f\")", "2:x=1"},
      {"URL.getQuery(\"http://www.host.com:8080/a/b;x=1?q=2#f\")", "2:q=2"},
      {"URL.getFragment(\"http://www.host.com:8080/a/b;x=1?q=2#f\")", "2:f"},
      {"URL.getScheme(\"a/b\")", "2:"},
      {"URL.getHost(\"http://a b\")", "4:invalid"},
      {"URL.isValid(\"http://a b\")", "3:false"},
      {"URL.resolve(\"http://x.com/a/b\", \"../c\")", "2:http://x.com/c"},
      {"URL.escapeString(\"a b/c\")", "2:a%20b%2Fc"},
      {"URL.unescapeString(\"a%20b\")", "2:a b"},
      {"WMLBrowser.getVar(\"never\")", "2:"},
      {"WMLBrowser.getVar(\"no name\")", "4:invalid"},
  };
  ExpectValues(cases);
}

class WmlScriptWithoutFloatsTest : public WmlScriptTest {
 protected:
  WmlScriptWithoutFloatsTest() : WmlScriptTest({.floats = false}) {}
};

TEST_F(WmlScriptWithoutFloatsTest, FloatValuesAndTheFloatLibraryAreInvalid) {
  const std::vector<ValueCase> cases = {
      {"Lang.float()", "3:false"},
      {"1.5", "4:invalid"},
      {"7 / 2", "4:invalid"},
      {"\"2.5\" * 2", "4:invalid"},
      {"Float.sqrt(4)", "4:invalid"},
      {"Float.int(3)", "4:invalid"},
      {"Float.maxFloat()", "4:invalid"},
      {"Lang.parseFloat(\"1.5\")", "4:invalid"},
      {"3 + 4", "0:7"},
      {"Lang.parseInt(\"12x\")", "0:12"},
  };
  ExpectValues(cases);
}

TEST_F(WmlScriptTest, ArgumentsFromTheAddress) {
  ASSERT_TRUE(
      Run("extern function run(a, b, c, d, e, f) {\n"
          "  WMLBrowser.setVar(\"a\", typeof a + \":\" + a);\n"
          "  WMLBrowser.setVar(\"b\", typeof b + \":\" + b);\n"
          "  WMLBrowser.setVar(\"c\", typeof c + \":\" + c);\n"
          "  WMLBrowser.setVar(\"d\", typeof d + \":\" + d);\n"
          "  WMLBrowser.setVar(\"e\", typeof e + \":\" + String.toString(e));\n"
          "  WMLBrowser.setVar(\"f\", typeof f + \":\" + f);\n"
          "}\n",
          "run(2, &quot;a\\&quot;);window.pwned=(&quot;, 'x\\'y', true, invalid, 1.5)"));
  ASSERT_TRUE(VarBecomes("f", "1:1.5")) << ShownText();
  EXPECT_EQ(Var("a"), "0:2");
  EXPECT_EQ(Var("b"), "2:a\");window.pwned=(");
  EXPECT_EQ(Var("c"), "2:x'y");
  EXPECT_EQ(Var("d"), "3:true");
  EXPECT_EQ(Var("e"), "4:invalid");
  EXPECT_EQ(Eval("typeof window.pwned"), "undefined");
}

TEST_F(WmlScriptTest, BrowserChangesTakeEffectWhenTheFunctionReturns) {
  // go, and variables set after it, then the new card.
  ASSERT_TRUE(
      Run("extern function run() { WMLBrowser.go(\"#done\"); WMLBrowser.setVar(\"after\", \"yes\");"
          " WMLBrowser.setVar(\"card\", WMLBrowser.getCurrentCard()); }"));
  ASSERT_TRUE(TitleBecomes("Done"));
  EXPECT_EQ(Var("after"), "yes");
  EXPECT_EQ(Var("card"), "run1.wml#start");

  // go("") cancels the go before it; the card shows the new values.
  ASSERT_TRUE(
      Run("extern function run() { WMLBrowser.go(\"#done\"); WMLBrowser.go(\"\");"
          " WMLBrowser.setVar(\"t\", WMLBrowser.getVar(\"after\") + \"!\"); }"));
  ASSERT_TRUE(VarBecomes("t", "yes!"));
  tests::Pump(200ms);
  EXPECT_EQ(ShownText(), "[yes!]");

  // newContext drops the variables that were there.
  ASSERT_TRUE(
      Run("extern function run() { WMLBrowser.newContext(); WMLBrowser.setVar(\"k\", \"1\");"
          " WMLBrowser.refresh(); }"));
  ASSERT_TRUE(VarBecomes("k", "1"));
  EXPECT_EQ(Var("after"), "<unset>");

  // Another deck, and prev back from it.
  ServeDeck("/other.wml", Deck("<card title=\"Other\"><p>"
                               "<a href=\"back.wmls#back()\">back</a></p></card>"));
  ServeScript("/back.wmls", "extern function back() { WMLBrowser.prev(); }");
  ASSERT_TRUE(Run("extern function run() { WMLBrowser.go(\"other.wml\"); }"));
  ASSERT_TRUE(TitleBecomes("Other"));
  Click("a.zw-link");
  ASSERT_TRUE(TitleBecomes("Start"));
}

TEST_F(WmlScriptTest, UnitsLinksTimersAndTheirAddresses) {
  ServeScript("/lib/other.wmls",
              "extern function twice(n) { return n * 2; }\n"
              "extern function from() { return URL.getReferer(); }\n"
              "function hidden() { return 0; }\n");
  ServeScript("/unit.wmls",
              "use url Other \"lib/other.wmls\";\n"
              "use meta name \"author\" \"someone\";\n"
              "extern function tap(n) {\n"
              "  WMLBrowser.setVar(\"n\", Other#twice(n));\n"
              "  WMLBrowser.setVar(\"base\", URL.getBase());\n"
              "  WMLBrowser.setVar(\"referer\", URL.getReferer());\n"
              "  WMLBrowser.setVar(\"from\", Other#from());\n"
              "}\n"
              "extern function tick() { WMLBrowser.setVar(\"ticked\", \"yes\"); }\n"
              "extern function far() { return Other#hidden(); }\n");
  ServeDeck("/units.wml", Deck("<card id=\"u\" title=\"Units\" ontimer=\"unit.wmls#tick()\">"
                               "<timer value=\"3\"/><p><a href=\"unit.wmls#tap(21)\">tap</a></p>"
                               "<do type=\"accept\"><go href=\"unit.wmls#far()\"/></do></card>"));
  ASSERT_TRUE(page_.Load(Through("/units.wml")));
  ASSERT_TRUE(VarBecomes("ticked", "yes"));
  Click("a.zw-link");
  ASSERT_TRUE(VarBecomes("n", "42"));
  EXPECT_EQ(Var("base"), origin_.Url("/unit.wmls"));
  EXPECT_EQ(Var("referer"), "units.wml");
  EXPECT_EQ(Var("from"), "/unit.wmls");
  // Only external functions of another unit can be called.
  Click("a.zw-do-key");
  ASSERT_TRUE(ErrorCardShown());
  EXPECT_NE(ShownText().find("hidden"), std::string::npos) << ShownText();
}

TEST_F(WmlScriptTest, DialogsAreCardsInTheScreen) {
  ASSERT_TRUE(
      Run("extern function run() {\n"
          "  var name = Dialogs.prompt(\"Name?\", \"Bob\");\n"
          "  var sure = Dialogs.confirm(\"Sure, \" + name + \"?\", \"Yes\", \"No\");\n"
          "  Dialogs.alert(\"Bye\");\n"
          "  WMLBrowser.setVar(\"got\", name + \"/\" + sure);\n"
          "  WMLBrowser.go(\"#done\");\n"
          "}\n"));
  ASSERT_TRUE(Shows("section.zw-dialog"));
  EXPECT_EQ(Eval("document.querySelector('.zw-dialog-input').value"), "Bob");
  EXPECT_EQ(Var("got"), "<unset>");
  Eval("document.querySelector('.zw-dialog-input').value = 'Ann'; ''");
  Click("section.zw-dialog a.zw-do-key");
  ASSERT_TRUE(tests::WaitUntil([&] { return ShownText().rfind("Sure, Ann?", 0) == 0; }, 5s))
      << ShownText();
  Click("section.zw-dialog a.zw-do-key:last-child");  // No
  ASSERT_TRUE(tests::WaitUntil([&] { return ShownText().rfind("Bye", 0) == 0; }, 5s));
  Click("section.zw-dialog a.zw-do-key");
  ASSERT_TRUE(TitleBecomes("Done"));
  EXPECT_EQ(Var("got"), "Ann/false");
  EXPECT_EQ(Eval("String(document.querySelectorAll('section.zw-dialog').length)"), "0");
}

struct HostileCase {
  std::string reason;  // what the error card says
  std::string source;
  std::string call = "run()";
};

TEST_F(WmlScriptTest, HostileUnitsFailWithoutEffect) {
  const std::string setFirst = "extern function run() { WMLBrowser.setVar(\"x\", \"1\"); ";
  std::string nested = "1";
  for (int i = 0; i < 5000; ++i) nested = "(" + nested + ")";
  const std::vector<HostileCase> cases = {
      {"no library function window.alert", setFirst + "window.alert(\"x\"); }"},
      {"no variable named window", setFirst + "var w = window; }"},
      {"no function named eval", setFirst + "eval(\"window.pwned = 1\"); }"},
      {"no function named Function", setFirst + "Function(\"window.pwned = 1\"); }"},
      {"expected ;", setFirst + "var s = \"x\".constructor; }"},
      {"no library function String.constructor",
       setFirst + "String.constructor(\"window.pwned = 1\"); }"},
      {"no library function Lang.__proto__", setFirst + "Lang.__proto__(1); }"},
      {"no library function Debug.print", setFirst + "Debug.print(\"x\"); }"},
      {"String.length not called", setFirst + "var f = String.length; }"},
      {"没有可调用的函数 hidden",
       "function hidden() { WMLBrowser.setVar(\"x\", \"1\"); } extern function run() {}",
       "hidden()"},
      {"没有可调用的函数 constructor", "extern function run() {}", "constructor()"},
      {"没有可调用的函数 __proto__", "extern function run() {}", "__proto__()"},
      {"没有可调用的函数 toString", "extern function run() {}", "toString()"},
      {"参数无效", "extern function run(a) { WMLBrowser.setVar(\"x\", a); }",
       "run(window.pwned=1)"},
      {"参数个数不对", "extern function run() { WMLBrowser.setVar(\"x\", 1); }", "run(1, 2)"},
      {"调用太深", "function f(n) { return f(n + 1); } " + setFirst + "f(0); }"},
      {"运行太久", setFirst + "while (true) { } }"},
      {"运行太久", setFirst + "var i; for (i = 0; ; i++) { } }"},
      {"字符串太长", setFirst + "var s = \"ab\"; while (true) { s = s + s; } }"},
      {"nested too deeply", setFirst + "var v = " + nested + "; }"},
      {"脚本中止：stop", setFirst + "Lang.abort(\"stop\"); }"},
      {"引用的地址无效", "use url Bad \"javascript:window.pwned=1\";\n" + setFirst + "Bad#f(); }"},
      {"不允许从这里调用", "use access domain \"example.com\";\n" + setFirst + "}"},
      {"expected a name", setFirst + "var = ; }"},
  };
  for (const HostileCase& hostile : cases) {
    SCOPED_TRACE(hostile.source + " called as " + hostile.call);
    ASSERT_TRUE(Run(hostile.source, hostile.call));
    ASSERT_TRUE(ErrorCardShown()) << ShownText();
    EXPECT_NE(ShownText().find(hostile.reason), std::string::npos) << ShownText();
    EXPECT_EQ(Var("x"), "<unset>");
    EXPECT_EQ(Eval("typeof window.pwned + typeof Object.prototype.pwned"), "undefinedundefined");
    EXPECT_EQ(Eval("document.title"), "Start");
  }
}

TEST_F(WmlScriptTest, CompiledUnitsGetAnErrorCard) {
  const std::string compiled("\x01\x00\x6a\x00\x00\x01", 6);
  ServeScript("/compiled.wmlsc", compiled, "application/vnd.wap.wmlscriptc");
  ServeDeck("/calls.wml", Deck("<card title=\"Calls\"><p><a href=\"compiled.wmlsc#main()\">"
                               "run</a></p></card>"));
  ASSERT_TRUE(page_.Load(Through("/calls.wml")));
  Click("a.zw-link");
  ASSERT_TRUE(ErrorCardShown());
  EXPECT_NE(ShownText().find(gateway::kCompiledScriptMessage), std::string::npos) << ShownText();
  // The card's key goes back to the card that made the call.
  Click("section.zw-error a.zw-do-key");
  ASSERT_TRUE(tests::WaitUntil([&] { return ShownText() == "run"; }, 5s)) << ShownText();

  // A unit the origin does not have gives an error card too.
  ServeDeck("/missing.wml", Deck("<card title=\"Missing\"><p><a href=\"none.wmls#main()\">"
                                 "run</a></p></card>"));
  ASSERT_TRUE(page_.Load(Through("/missing.wml")));
  Click("a.zw-link");
  ASSERT_TRUE(ErrorCardShown());
  EXPECT_NE(ShownText().find("404"), std::string::npos) << ShownText();

  // Opened as a page, a compiled unit says it is not supported.
  ASSERT_TRUE(page_.Load(Through("/compiled.wmlsc")));
  EXPECT_NE(ShownText().find(gateway::kCompiledScriptMessage), std::string::npos) << ShownText();
}

TEST_F(WmlScriptTest, TheDemoSiteCalculatorRuns) {
  ASSERT_TRUE(page_.Load("http://127.0.0.1:" + std::to_string(gateway_.port()) + "/dir/" +
                         std::string(gateway::kDemoHost) + "/script.wml"));
  Click("a[href$='#multiply()']");
  ASSERT_TRUE(VarBecomes("result", "360"));
  EXPECT_NE(ShownText().find("结果：360"), std::string::npos) << ShownText();
  Eval(
      "document.querySelector('input.zw-input').value = 'x';"
      "document.querySelector('input.zw-input').dispatchEvent(new Event('input')); ''");
  Click("a[href$='#add()']");
  ASSERT_TRUE(Shows("section.zw-dialog"));
  EXPECT_EQ(ShownText().rfind("请输入整数。", 0), 0u) << ShownText();
  Click("section.zw-dialog a.zw-do-key");

  // An anchor's go: a prompt, then the card the script goes to.
  Click("a.zw-link[data-task]:not([href$='()'])");
  ASSERT_TRUE(Shows("section.zw-dialog"));
  EXPECT_EQ(Eval("document.querySelector('.zw-dialog-input').value"), "朋友");
  Click("section.zw-dialog a.zw-do-key");
  ASSERT_TRUE(TitleBecomes("问候"));
  EXPECT_EQ(ShownText().rfind("你好，朋友！", 0), 0u) << ShownText();
}

// The translation itself: what it refuses, and that names never reach JavaScript as written.
TEST(WmlScriptTranslationTest, RefusesWhatTheLanguageForbidsAndAnswersEveryType) {
  const struct {
    std::string source;
    std::string error;
  } cases[] = {
      {"extern function f() { return x; }", "no variable named x"},
      {"extern function f() { var a; var a; }", "declared twice"},
      {"extern function f() { g(1); } function g() {}", "wrong number of arguments for g"},
      {"extern function f() { break; }", "outside a loop"},
      {"extern function f() { return 2147483648; }", "too large"},
      {"extern function f() { var this = 1; }", "expected a name"},
      {"extern function f() { return \"\\q\"; }", "malformed escape"},
      {"extern function f() { return String.length; }", "not called"},
      {"extern function f() { return 1 @ 2; }", "unexpected character"},
      {"extern function f() { /* open", "unterminated comment"},
  };
  // A long chain of operators translates; a unit of more than 200000 tokens is refused.
  const auto chain = [](int operators) {
    std::string source = "extern function f() { return 1";
    for (int i = 0; i < operators; ++i) source += "+1";
    return gateway::TranslateWmlScript(source + "; }", "http://a.example/u.wmls");
  };
  EXPECT_TRUE(chain(99000).error.empty());
  EXPECT_EQ(chain(100000).error, "line 1: unit too large");
  for (const auto& c : cases) {
    const gateway::ScriptTranslation translation =
        gateway::TranslateWmlScript(c.source, "http://a.example/u.wmls");
    EXPECT_TRUE(translation.javascript.empty()) << c.source;
    EXPECT_NE(translation.error.find(c.error), std::string::npos)
        << c.source << " -> " << translation.error;
  }
  // What the runtime gets for each kind of answer: a unit, or a report for an error card.
  const struct {
    std::string contentType;
    std::string body;
    std::string start;
  } answers[] = {
      {"text/vnd.wap.wmlscript; charset=utf-8", "extern function f() {}", "ZwWmlScript.unit("},
      {"text/plain", "extern function f() {}", "ZwWmlScript.unit("},
      {"", "extern function f() {}", "ZwWmlScript.unit("},
      {"application/vnd.wap.wmlscriptc", "\x01\x00", "ZwWmlScript.fail("},
      {"application/octet-stream", std::string("\x01\x00\x00", 3), "ZwWmlScript.fail("},
      {"text/vnd.wap.wml", "<wml/>", "ZwWmlScript.fail("},
      {"text/vnd.wap.wmlscript", "extern function f( {", "ZwWmlScript.fail("},
  };
  for (const auto& a : answers) {
    const std::string script = gateway::ScriptAnswer(
        {.address = "http://a.example/u.wmls", .contentType = a.contentType, .body = a.body});
    EXPECT_TRUE(script.starts_with(a.start)) << a.contentType << ": " << script;
  }

  const gateway::ScriptTranslation ok = gateway::TranslateWmlScript(
      "extern function window(eval) { var constructor = \"</script>\\u2028\"; "
      "return eval + constructor; }",
      "http://a.example/u.wmls");
  ASSERT_TRUE(ok.error.empty()) << ok.error;
  EXPECT_NE(ok.javascript.find("function* f_window(v_eval)"), std::string::npos);
  EXPECT_NE(ok.javascript.find("\"\\u003c/script\\u003e\\u2028\""), std::string::npos);
  EXPECT_EQ(ok.javascript.find("</"), std::string::npos);
  for (char c : ok.javascript) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F));
}

}  // namespace
