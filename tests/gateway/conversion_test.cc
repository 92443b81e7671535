// The converted HTML of feature decks, escaping, charsets and bad input.
#include "gateway/conversion.h"

#include <gtest/gtest.h>
#include <wbxml/wbxml.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gateway/pages.h"
#include "tests/gateway/converted_page.h"

namespace {

constexpr char kDeckAddress[] = "http://wap.example.com/shop/deck.wml";

std::string Convert(const std::string& body, const std::string& contentType = "text/vnd.wap.wml",
                    const std::string& referrer = {}) {
  return gateway::ConvertAnswer(
      {.address = kDeckAddress, .contentType = contentType, .body = body, .referrer = referrer});
}

std::string Deck(const std::string& inside) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
         "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml>" +
         inside + "</wml>";
}

std::string Card(const std::string& inside) {
  return Deck("<card id=\"main\" title=\"Main\">" + inside + "</card>");
}

struct FeatureCase {
  const char* description;
  std::string deck;
  std::vector<std::string> present;  // each must appear in the page
  std::vector<std::string> absent;   // none may appear
};

class FeatureTest : public testing::TestWithParam<FeatureCase> {};

TEST_P(FeatureTest, ConvertedPageShowsTheElement) {
  const FeatureCase& c = GetParam();
  const std::string page = Convert(c.deck);
  EXPECT_FALSE(tests::ReadPage(page).errorCard);
  for (const std::string& wanted : c.present)
    EXPECT_NE(page.find(wanted), std::string::npos) << wanted;
  for (const std::string& unwanted : c.absent) {
    EXPECT_EQ(page.find(unwanted), std::string::npos) << unwanted;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Elements, FeatureTest,
    testing::Values(
        FeatureCase{"cards: the first shown, the others hidden, the title from the first",
                    Deck("<card id=\"one\" title=\"First\"><p>1</p></card>"
                         "<card id=\"two\" title=\"Second\"><p>2</p></card>"),
                    {"<title>First</title>", "data-card=\"one\">", "data-card=\"two\" hidden>",
                     "\"id\":\"two\",\"title\":\"Second\""},
                    {"data-card=\"one\" hidden"}},
        FeatureCase{"no card title: the deck's address",
                    Deck("<card><p>x</p></card>"),
                    {"<title>http://wap.example.com/shop/deck.wml</title>"},
                    {}},
        FeatureCase{"a: relative, absolute and #card addresses through the gateway",
                    Card("<p><a href=\"next.wml?x=1&amp;y=2\">Next</a>"
                         "<a href=\"http://other.example/\">Other</a>"
                         "<a href=\"#two\">Two</a><a href=\"../up.wml#c\">Up</a></p>"),
                    {"href=\"/dir/http://wap.example.com/shop/next.wml?x=1&amp;y=2\"",
                     "href=\"/dir/http://other.example/\"",
                     "href=\"/dir/http://wap.example.com/shop/deck.wml#two\"",
                     "href=\"/dir/http://wap.example.com/up.wml#c\""},
                    {}},
        FeatureCase{"a stray ampersand in an address reads as one",
                    Card("<p><a href=\"s.wml?a=1&b=2\">S</a></p>"),
                    {"href=\"/dir/http://wap.example.com/shop/s.wml?a=1&amp;b=2\""},
                    {}},
        FeatureCase{"anchor with go: GET and POST with postfields and setvar",
                    Card("<p><anchor>Buy<go href=\"buy.wml\" method=\"post\">"
                         "<postfield name=\"item\" value=\"$(item)\"/>"
                         "<setvar name=\"bought\" value=\"yes\"/></go></anchor></p>"),
                    {"href=\"/dir/http://wap.example.com/shop/buy.wml\" data-task=",
                     "{\"kind\":\"go\",\"href\":\"buy.wml\",\"method\":\"post\","
                     "\"fields\":[[\"item\",\"$(item)\"]],\"setvars\":[[\"bought\",\"yes\"]]}"},
                    {}},
        FeatureCase{"prev, refresh and noop",
                    Card("<p><anchor>Back<prev/></anchor><anchor>Again<refresh>"
                         "<setvar name=\"n\" value=\"1\"/></refresh></anchor>"
                         "<anchor>Nothing<noop/></anchor></p>"),
                    {"<a class=\"zw-link\" href=\"javascript:history.go(-1);\" data-task=",
                     "{\"kind\":\"refresh\",\"setvars\":[[\"n\",\"1\"]]}",
                     "{\"kind\":\"noop\",\"setvars\":[]}"},
                    {}},
        FeatureCase{"do keys: the card's shadow the template's by name, noop hides one",
                    Deck("<template><do type=\"accept\" name=\"a\" label=\"TemplateA\">"
                         "<go href=\"t.wml\"/></do><do type=\"options\" name=\"b\" "
                         "label=\"TemplateB\"><go href=\"b.wml\"/></do>"
                         "<do type=\"prev\" label=\"TemplateBack\"><prev/></do></template>"
                         "<card id=\"c\"><do type=\"accept\" name=\"a\" label=\"CardA\">"
                         "<go href=\"c.wml\"/></do><do type=\"prev\"><noop/></do><p>x</p></card>"),
                    {">CardA</a>", ">TemplateB</a>", "/dir/http://wap.example.com/shop/c.wml"},
                    {"TemplateA", "TemplateBack"}},
        FeatureCase{"onevent and the event attributes, the template's as defaults",
                    Deck("<template onenterbackward=\"back.wml\"/>"
                         "<card id=\"c\" ontimer=\"late.wml\"><onevent type=\"onenterforward\">"
                         "<go href=\"first.wml\"/></onevent><timer name=\"t\" value=\"50\"/>"
                         "<p>x</p></card>"),
                    {"\"href\":\"back.wml\"", "\"href\":\"late.wml\"", "\"href\":\"first.wml\"",
                     "\"timer\":{\"name\":\"t\",\"value\":\"50\"}"},
                    {"\"onenterforward\":-1", "\"onenterbackward\":-1", "\"ontimer\":-1"}},
        FeatureCase{"input: format, emptyok, maxlength, password",
                    Card("<p><input name=\"pin\" type=\"password\" format=\"4N\" emptyok=\"true\" "
                         "maxlength=\"4\" value=\"12\"/><input name=\"q\" title=\"Ask\"/></p>"),
                    {"type=\"password\" data-name=\"pin\" value=\"12\"", "data-format=\"4N\"",
                     "data-emptyok=\"true\"", "maxlength=\"4\"", "type=\"text\" data-name=\"q\"",
                     "title=\"Ask\""},
                    {}},
        FeatureCase{"select: names, defaults, multiple, optgroup and onpick",
                    Card("<p><select name=\"s\" iname=\"i\" value=\"b\" ivalue=\"2\" "
                         "multiple=\"true\"><optgroup title=\"Group\"><option value=\"a\">A"
                         "</option><option value=\"b\" onpick=\"b.wml\">B</option></optgroup>"
                         "<option value=\"c\"><onevent type=\"onpick\"><go href=\"c.wml\"/>"
                         "</onevent>C</option></select></p>"),
                    {"data-name=\"s\" data-iname=\"i\" data-value=\"b\" data-ivalue=\"2\" multiple",
                     "<optgroup label=\"Group\"><option value=\"a\">A</option>",
                     "<option value=\"b\" data-task=", "<option value=\"c\" data-task=",
                     "\"href\":\"b.wml\"", "\"href\":\"c.wml\""},
                    {}},
        FeatureCase{"variables: $name, $(name), conversions and $$",
                    Card("<p>Hi $name and $(other:e), $(third:noesc) cost $$5</p>"),
                    {"data-var=\"name\" data-conv=\"\"", "data-var=\"other\" data-conv=\"e\"",
                     "data-var=\"third\" data-conv=\"n\"", " cost $5"},
                    {"$$5"}},
        FeatureCase{"variables in addresses are kept for the runtime",
                    Card("<p><a href=\"find.wml?q=$(q:e)\">Find</a></p>"),
                    {"\"href\":\"find.wml?q=$(q:e)\"",
                     "href=\"/dir/http://wap.example.com/shop/find.wml?q=\""},
                    {}},
        FeatureCase{"newcontext",
                    Deck("<card id=\"c\" newcontext=\"true\"><p>x</p></card>"),
                    {"\"newcontext\":true"},
                    {}},
        FeatureCase{"p align and mode, kept by the following paragraphs, br",
                    Card("<p align=\"center\" mode=\"nowrap\">a<br/>b</p><p>c</p>"
                         "<p mode=\"wrap\">d</p>"),
                    {"<p class=\"zw-p zw-nowrap\" style=\"text-align:center\">a<br>b</p>"
                     "<p class=\"zw-p zw-nowrap\">c</p><p class=\"zw-p\">d</p>"},
                    {}},
        FeatureCase{"table with columns",
                    Card("<p><table columns=\"2\"><tr><td>1</td><td>2</td></tr></table></p>"),
                    {"<table class=\"zw-table\" data-columns=\"2\"><tr><td>1</td><td>2</td></tr>"
                     "</table>"},
                    {}},
        FeatureCase{"img: src through the gateway, alt, localsrc shown as its text",
                    Card("<p><img src=\"logo.wbmp\" alt=\"Logo\" width=\"20\"/>"
                         "<img localsrc=\"heart\" alt=\"Heart\"/></p>"),
                    {"<img src=\"/dir/http://wap.example.com/shop/logo.wbmp\" alt=\"Logo\" "
                     "width=\"20\">",
                     "<span class=\"zw-alt\">Heart</span>"},
                    {}},
        FeatureCase{"text styles",
                    Card("<p><b>b</b><i>i</i><u>u</u><em>em</em><strong>s</strong><big>B</big>"
                         "<small>S</small></p>"),
                    {"<b>b</b><i>i</i><u>u</u><em>em</em><strong>s</strong><big>B</big>"
                     "<small>S</small>"},
                    {}},
        FeatureCase{"wtai: and mailto: shown, not followed",
                    Card("<p><a href=\"wtai://wp/mc;123\">Call</a>"
                         "<a href=\"mailto:a@b.example\">Mail</a></p>"),
                    {"<a class=\"zw-link zw-inert\" title=\"wtai://wp/mc;123\">Call</a>",
                     "<a class=\"zw-link zw-inert\" title=\"mailto:a@b.example\">Mail</a>"},
                    {"href=\"wtai", "href=\"mailto"}},
        FeatureCase{"the phones' entities and unknown ones",
                    Card("<p>a&nbsp;b&shy;c &amp; &copy;</p>"),
                    {"a\xC2\xA0"
                     "b\xC2\xAD"
                     "c &amp; &amp;copy;"},
                    {}}),
    [](const testing::TestParamInfo<FeatureCase>& info) {
      return "Case" + std::to_string(info.index);
    });

TEST(ConversionTest, PageHasTheScreenAndTheThreeSoftKeys) {
  const std::string page = Convert(Card("<p>x</p>"));
  int javascriptLinks = 0;
  for (const tests::PageAddress& address : tests::ReadPage(page).addresses) {
    if (address.value.starts_with("javascript:")) ++javascriptLinks;
  }
  EXPECT_EQ(javascriptLinks, 3);
  for (const char* key :
       {"href=\"javascript:history.go(-1);\"", "href=\"javascript:location.reload();\"",
        "href=\"javascript:history.go(1);\""}) {
    EXPECT_NE(page.find(key), std::string::npos) << key;
  }
}

struct AccessCase {
  const char* description;
  std::string access;
  std::string referrer;
  bool allowed;
};

class AccessTest : public testing::TestWithParam<AccessCase> {};

TEST_P(AccessTest, ReferrerIsLetInOrTurnedAway) {
  const AccessCase& c = GetParam();
  const std::string deck = Deck("<head>" + c.access + "</head><card><p>Secret</p></card>");
  const tests::ConvertedPage page = tests::ReadPage(Convert(deck, "text/vnd.wap.wml", c.referrer));
  EXPECT_EQ(page.errorCard, !c.allowed);
  EXPECT_EQ(page.text.find("Secret") != std::string::npos, c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AccessTest,
    testing::Values(
        AccessCase{"typed: no referrer", "<access domain=\"example.com\"/>", "", true},
        AccessCase{"no rules: public", "", "http://evil.example/", true},
        AccessCase{"default domain is the deck's host", "<access/>", "http://evil.example/", false},
        AccessCase{"same host by default", "<access/>", "http://wap.example.com/x.wml", true},
        AccessCase{"a subdomain", "<access domain=\"example.com\"/>",
                   "http://wap.example.com/a.wml", true},
        AccessCase{"suffix at a label boundary only", "<access domain=\"example.com\"/>",
                   "http://badexample.com/a.wml", false},
        AccessCase{"path prefix", "<access domain=\"example.com\" path=\"/shop\"/>",
                   "http://www.example.com/shop/cart.wml", true},
        AccessCase{"path prefix at a segment boundary only",
                   "<access domain=\"example.com\" path=\"/shop\"/>",
                   "http://www.example.com/shopping/x.wml", false}),
    [](const testing::TestParamInfo<AccessCase>& info) {
      return "Case" + std::to_string(info.index);
    });

struct EscapingCase {
  const char* description;
  std::string deck;
  std::string shownText;  // appears as text in the shown card; empty when nothing to check
};

class EscapingTest : public testing::TestWithParam<EscapingCase> {};

// Nothing of the deck becomes markup or script, and no link of it leaves the gateway.
TEST_P(EscapingTest, DeckStaysData) {
  const EscapingCase& c = GetParam();
  const std::string html = Convert(c.deck);
  const tests::ConvertedPage page = tests::ReadPage(html);
  EXPECT_FALSE(page.errorCard);
  EXPECT_EQ(page.scripts, (std::vector<std::string>{"application/json", ""}));
  for (const tests::PageAddress& address : page.addresses) {
    EXPECT_TRUE(tests::StaysOnGateway(address.value)) << address.value;
  }
  EXPECT_TRUE(page.handlers.empty());
  if (!c.shownText.empty()) {
    EXPECT_NE(page.text.find(c.shownText), std::string::npos) << page.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapingTest,
    testing::Values(
        EscapingCase{"script and javascript: in text show as text",
                     Card("<p>&lt;script&gt;alert(1)&lt;/script&gt; javascript:alert(2)</p>"),
                     "<script>alert(1)</script> javascript:alert(2)"},
        EscapingCase{"a script element is not one", Card("<p><script>alert(1)</script>ok</p>"),
                     "alert(1)ok"},
        EscapingCase{"markup in a title",
                     Deck("<card title=\"&lt;/title&gt;&lt;img src=x "
                          "onerror=alert(1)&gt;\"><p>t</p></card>"),
                     ""},
        EscapingCase{
            "quotes in attribute values",
            Card("<p><input name=\"a\" value=\"&quot;&gt;&lt;img src=x onerror=alert(1)"
                 "&gt;\"/><img src=\"a.wbmp\" alt=\"&quot; onerror=&quot;alert(1)\"/></p>"),
            ""},
        EscapingCase{"the end of the data element inside deck data",
                     Card("<p><anchor>x<go href=\"a.wml\"><setvar name=\"v\" "
                          "value=\"&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;\"/>"
                          "</go></anchor></p>"),
                     ""},
        EscapingCase{
            "links to javascript:, file:, data: and vbscript: are inert",
            Card("<p><a href=\"javascript:alert(1)\">j</a><a href=\" JaVaScRiPt:alert(1)\">"
                 "J</a><a href=\"java&#9;script:alert(1)\">t</a>"
                 "<a href=\"file:///etc/passwd\">f</a>"
                 "<a href=\"data:text/html,&lt;script&gt;alert(1)&lt;/script&gt;\">d</a>"
                 "<a href=\"vbscript:x\">v</a><img src=\"javascript:alert(1)\" alt=\"i\"/>"
                 "<anchor>g<go href=\"javascript:alert(1)\"/></anchor></p>"),
            "jJtfdvig"},
        EscapingCase{"a card id cannot close the attribute",
                     Deck("<card id=\"a&quot; onmouseover=&quot;alert(1)\"><p>x</p></card>"), "x"}),
    [](const testing::TestParamInfo<EscapingCase>& info) {
      return "Case" + std::to_string(info.index);
    });

TEST(ConversionTest, DataBlobKeepsTheDeckValueExactly) {
  const std::string html =
      Convert(Card("<p><anchor>x<go href=\"a.wml\"><setvar name=\"v\" "
                   "value=\"&lt;/script&gt;&amp;\u2028\"/></go></anchor></p>"));
  EXPECT_NE(html.find("[\"v\",\"\\u003c/script\\u003e\\u0026\\u2028\"]"), std::string::npos);
}

TEST(ConversionTest, ErrorPageShowsItsTextEscaped) {
  const std::string html =
      gateway::ErrorPage("<b>Title</b>", "a <script>alert(1)</script>", "http://x/?a=<i>");
  const tests::ConvertedPage page = tests::ReadPage(html);
  EXPECT_TRUE(page.errorCard);
  EXPECT_EQ(page.title, "<b>Title</b>");
  EXPECT_NE(page.text.find("a <script>alert(1)</script>"), std::string::npos);
  EXPECT_NE(page.text.find("http://x/?a=<i>"), std::string::npos);
  EXPECT_TRUE(page.scripts.empty());
  EXPECT_EQ(page.addresses.size(), 3u);
}

struct AddressCase {
  std::string base;
  std::string reference;
  std::string expected;
};

TEST(ConversionTest, GatewayAddressResolvesAndKeepsToTheWeb) {
  const std::vector<AddressCase> cases = {
      {"http://a.example/d/x.wml", "y.wml", "/dir/http://a.example/d/y.wml"},
      {"http://a.example/d/x.wml", "/top.wml?q=1", "/dir/http://a.example/top.wml?q=1"},
      {"http://a.example/d/x.wml", "#card", "/dir/http://a.example/d/x.wml#card"},
      {"http://a.example/d/x.wml", "https://b.example/", "/dir/https://b.example/"},
      {"http://a.example/d/x.wml", "//c.example/z", "/dir/http://c.example/z"},
      {"http://a.example/d/x.wml", "  y.wml\n", "/dir/http://a.example/d/y.wml"},
      {"a.example/d/x.wml", "y.wml", "/dir/http://a.example/d/y.wml"},
      {"http://a.example/", "javascript:alert(1)", ""},
      {"http://a.example/", "JAVASCRIPT:alert(1)", ""},
      {"http://a.example/", "data:text/html,x", ""},
      {"http://a.example/", "file:///etc/passwd", ""},
      {"http://a.example/", "wtai://wp/mc;1", ""},
      {"http://a.example/", "mailto:x@y.example", ""},
      {"http://a.example/", "http:nohost", ""},
  };
  for (const AddressCase& c : cases) {
    EXPECT_EQ(gateway::GatewayAddress(c.base, c.reference), c.expected)
        << c.base << " + " << c.reference;
  }
}

struct CharsetCase {
  const char* description;
  std::string contentType;
  std::string body;
  std::string charset;
};

TEST(CharsetTest, HeaderThenDeclarationThenByteOrderMark) {
  const std::vector<CharsetCase> cases = {
      {"header over declaration", "text/vnd.wap.wml; charset=GBK",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><wml/>", "GBK"},
      {"quoted header value", "text/vnd.wap.wml;charset=\"big5\"", "<wml/>", "big5"},
      {"declaration over byte order mark", "text/vnd.wap.wml",
       "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><wml/>", "ISO-8859-1"},
      {"meta charset of an HTML page", "text/html",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
       "gb2312"},
      {"byte order mark alone", "", "\xEF\xBB\xBF<wml/>", "UTF-8"},
      {"UTF-16 byte order mark", "", std::string("\xFF\xFE<\0w\0", 6), "UTF-16LE"},
      {"nothing declared", "text/vnd.wap.wml", "<wml/>", ""},
  };
  for (const CharsetCase& c : cases) {
    EXPECT_EQ(gateway::DeclaredCharset(c.contentType, c.body), c.charset) << c.description;
  }
}

struct DecodingCase {
  const char* description;
  std::string contentType;
  std::string body;
  std::string shownText;
};

TEST(CharsetTest, DecksOfEachCharsetShowTheirText) {
  const std::string gbk = "\xD6\xD0\xCE\xC4";  // 中文
  const std::string text = "\xE4\xB8\xAD\xE6\x96\x87";
  auto deck = [](const std::string& declaration, const std::string& body) {
    return "<?xml version=\"1.0\"" + declaration + "?><wml><card><p>" + body + "</p></card></wml>";
  };
  const std::vector<DecodingCase> cases = {
      {"GBK declared", "text/vnd.wap.wml", deck(" encoding=\"GBK\"", gbk), text},
      {"GB2312 declared", "text/vnd.wap.wml", deck(" encoding=\"gb2312\"", gbk), text},
      {"GB18030 four-byte text", "text/vnd.wap.wml",
       deck(" encoding=\"GB18030\"", "\x81\x30\x84\x36"), "\xC2\xA5"},
      {"GBK in the header beats UTF-8 in the declaration", "text/vnd.wap.wml; charset=gbk",
       deck(" encoding=\"UTF-8\"", gbk), text},
      {"UTF-8", "text/vnd.wap.wml", deck(" encoding=\"UTF-8\"", text), text},
      {"UTF-8 with a byte order mark", "text/vnd.wap.wml", "\xEF\xBB\xBF" + deck("", text), text},
      {"ISO-8859-1 declared", "text/vnd.wap.wml",
       deck(" encoding=\"ISO-8859-1\"",
            "Pr\xE9"
            "c\xE9"
            "dent"),
       "Pr\xC3\xA9"
       "c\xC3\xA9"
       "dent"},
      {"undeclared Latin-1", "text/vnd.wap.wml", deck("", "Men\xFC"), "Men\xC3\xBC"},
      {"unknown charset read as undeclared", "text/vnd.wap.wml; charset=x-unknown-7",
       deck("", text), text},
      {"bytes outside the charset", "text/vnd.wap.wml; charset=utf-8",
       deck("",
            "a\xFF"
            "b"),
       "a\xEF\xBF\xBD"
       "b"},
  };
  for (const DecodingCase& c : cases) {
    const tests::ConvertedPage page = tests::ReadPage(Convert(c.body, c.contentType));
    EXPECT_FALSE(page.errorCard) << c.description;
    EXPECT_NE(page.text.find(c.shownText), std::string::npos) << c.description << ": " << page.text;
  }
}

struct BadInputCase {
  const char* description;
  std::string contentType;
  std::string body;
  bool errorCard;
  std::string shownText;
};

TEST(ConversionTest, BadInputGivesAnErrorCardOrWhatCanBeRecovered) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  std::string deep = "<wml><card><p>";
  for (int i = 0; i < 100000; ++i) deep += "<b>";
  deep += "deep</p></card></wml>";
  std::string deepHtml = "<html><body>";
  for (int i = 0; i < 100000; ++i) deepHtml += "<div>";
  deepHtml += "deep</body></html>";
  const std::vector<BadInputCase> cases = {
      {"unclosed elements recovered", "text/vnd.wap.wml",
       "<wml><card title=\"T\"><p>kept <b>bold</p></card>", false, "kept bold"},
      {"a mismatched end tag recovered", "text/vnd.wap.wml",
       "<wml><card><p>one</b> two</p></card></wml>", false, "one"},
      {"not WML at all", "text/vnd.wap.wml", "<html><body>x</body></html>", true, ""},
      {"a deck without cards", "text/vnd.wap.wml", "<wml><template/></wml>", true, ""},
      {"empty", "text/vnd.wap.wml", "", true, ""},
      {"binary garbage as WML", "text/vnd.wap.wml", garbage, true, ""},
      {"binary garbage as WBXML", "application/vnd.wap.wmlc", garbage, true, ""},
      {"an answer of another kind", "image/gif", "GIF89a", true, ""},
      {"nesting deeper than the parser follows", "text/vnd.wap.wml", deep, false, ""},
      {"HTML nested deeply", "text/html", deepHtml, false, ""},
  };
  for (const BadInputCase& c : cases) {
    const tests::ConvertedPage page = tests::ReadPage(Convert(c.body, c.contentType));
    EXPECT_EQ(page.errorCard, c.errorCard) << c.description;
    EXPECT_NE(page.text.find(c.shownText), std::string::npos) << c.description << ": " << page.text;
  }
}

TEST(ConversionTest, BinaryWmlDecodesToTheSameCard) {
  const std::string wml = Card("<p>Binary <b>deck</b><a href=\"n.wml\">Next</a></p>");
  WBXMLConvXML2WBXML* conv = nullptr;
  ASSERT_EQ(wbxml_conv_xml2wbxml_create(&conv), WBXML_OK);
  wbxml_conv_xml2wbxml_disable_public_id(conv);
  wbxml_conv_xml2wbxml_enable_preserve_whitespaces(conv);
  WB_UTINY* wbxml = nullptr;
  WB_ULONG length = 0;
  std::string copy = wml;
  const WBXMLError error =
      wbxml_conv_xml2wbxml_run(conv, reinterpret_cast<WB_UTINY*>(copy.data()),
                               static_cast<WB_ULONG>(copy.size()), &wbxml, &length);
  wbxml_conv_xml2wbxml_destroy(conv);
  ASSERT_EQ(error, WBXML_OK);
  const std::string body(reinterpret_cast<const char*>(wbxml), length);
  std::free(wbxml);

  // Under its own type, and under the text type as misconfigured servers sent it.
  for (const char* type : {"application/vnd.wap.wmlc", "text/vnd.wap.wml"}) {
    const std::string html = Convert(body, type);
    const tests::ConvertedPage page = tests::ReadPage(html);
    EXPECT_FALSE(page.errorCard) << type;
    EXPECT_NE(page.text.find("Binary deck"), std::string::npos) << page.text;
    EXPECT_NE(html.find("href=\"/dir/http://wap.example.com/shop/n.wml\""), std::string::npos);
  }
}

TEST(ConversionTest, HtmlPassesThroughWithAddressesRewrittenAndScriptsRemoved) {
  const std::string html = gateway::ConvertAnswer(
      {.address = "http://www.example.com/news/index.html",
       .contentType = "text/html; charset=utf-8",
       .body = "<html><head><title>News</title><script>alert(1)</script>"
               "<meta http-equiv=\"refresh\" content=\"0; url=javascript:alert(1)\">"
               "<style>p{color:red}</style></head><body onload=\"alert(2)\">"
               "<p onclick=\"alert(3)\">Text</p><a href=\"a.html\">A</a>"
               "<a href=\"javascript:alert(4)\">J</a><img src=\"/i.png\" srcset=\"x.png 2x\">"
               "<form action=\"/search\" method=\"post\"><input name=\"q\"></form>"
               "<iframe src=\"data:text/html,x\"></iframe><svg><script>alert(5)</script></svg>"
               "</body></html>",
       .referrer = {}});
  const tests::ConvertedPage page = tests::ReadPage(html);
  EXPECT_FALSE(page.errorCard);
  EXPECT_EQ(page.title, "News");
  EXPECT_TRUE(page.scripts.empty());
  EXPECT_TRUE(page.handlers.empty());
  EXPECT_EQ(html.find("alert"), std::string::npos);
  EXPECT_EQ(html.find("srcset"), std::string::npos);
  EXPECT_NE(html.find("p{color:red}"), std::string::npos);
  EXPECT_NE(page.text.find("Text"), std::string::npos);
  for (const tests::PageAddress& address : page.addresses) {
    EXPECT_TRUE(tests::StaysOnGateway(address.value)) << address.value;
  }
  for (const char* wanted : {"href=\"/dir/http://www.example.com/news/a.html\"",
                             "src=\"/dir/http://www.example.com/i.png\"",
                             "action=\"/dir/http://www.example.com/search\""}) {
    EXPECT_NE(html.find(wanted), std::string::npos) << wanted;
  }
}

TEST(ConversionTest, XhtmlWithBaseAndCharset) {
  const std::string html = gateway::ConvertAnswer(
      {.address = "http://m.example.com/a/b.xhtml",
       .contentType = "application/vnd.wap.xhtml+xml",
       .body =
           "<?xml version=\"1.0\" encoding=\"GBK\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"
           "<head><base href=\"http://m.example.com/base/\"/><title>T</title></head><body>"
           "<p>\xD6\xD0\xCE\xC4</p><a href=\"x.xhtml\">x</a></body></html>",
       .referrer = {}});
  EXPECT_NE(html.find("\xE4\xB8\xAD\xE6\x96\x87"), std::string::npos);
  EXPECT_NE(html.find("href=\"/dir/http://m.example.com/base/x.xhtml\""), std::string::npos);
}

}  // namespace
