#include "tests/late_bound/fixture_pages.h"

#include <gtest/gtest.h>

namespace tests {
namespace {

// Elements of every kind the page automation object reads.
constexpr char kElementsPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Elements 元素</title></head>
<body>
<a id="home" name="homeLink" href="/target?q=1">Home 首页</a>
<a id="back" href="javascript:history.go(-1);">Back</a>
<div id="box" title="a box">Box text</div>
<span id="wide">)"
                                 "中文 \xF0\x9F\x98\x80 a\xE2\x80\xA8"
                                 "b"
                                 R"(</span>
<span id="escapes">"quoted" \back\slash	tab/</span>
<form id="form1" name="login" action="/submit" method="post">
  <input type="text" id="user" name="userName" value="alice">
  <input type="checkbox" id="agree" checked>
  <input type="checkbox" id="spam">
  <input type="button" id="press" value="Press" onclick="window.pressed = (window.pressed || 0) + 1">
  <select id="choice"><option>one</option><option selected>two</option><option>three</option></select>
</form>
<table id="grid" border="1" bordercolorlight="#ff0000">
  <tr><td>r0c0</td><td>r0c1</td></tr>
  <tr><td>r1c0</td><td>r1c1</td><td>r1c2</td></tr>
</table>
<iframe id="inner" name="innerFrame" src="/frame" width="200" height="80"></iframe>
<script>
  window.pageGlobal = "from the page";
  window.pageFunction = function (a, b) { window.lastCall = a + " " + b; return true; };
  document.getElementById("box").expando = "box expando";
  Object.defineProperty(document.getElementById("box"), "explodes", { get() { throw new Error("boom"); } });
</script>
</body></html>)";

constexpr char kFramePage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Frame</title></head>
<body><a id="frameLink" href="/in-frame">In frame</a><a href="/two">Two</a><a href="/three">Three</a></body></html>)";

constexpr char kTargetPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Target</title></head><body><p id="p">target</p></body></html>)";

// A page that replaces what it can of its own world's DOM.
constexpr char kTamperedPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Tampered</title></head>
<body>
<table id="grid" bordercolorlight="#00ff00"><tr><td>cell</td></tr></table>
<input type="button" id="press" value="Press" onclick="window.pressed = (window.pressed || 0) + 1">
<script>
  Element.prototype.getAttribute = function () { return "forged"; };
  HTMLElement.prototype.click = function () { window.forgedClicks = (window.forgedClicks || 0) + 1; };
  window.alert = function () { document.title = "forged alert"; };
  Object.getOwnPropertyNames = function () { return []; };
  String.prototype.toLowerCase = function () { return "forged"; };
</script>
</body></html>)";

// A page whose global can keep its web process busy for a given time.
constexpr char kBusyPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Busy</title></head>
<body><script>
  window.busy = function (ms) { const end = Date.now() + ms; while (Date.now() < end) {} return true; };
</script></body></html>)";

}  // namespace

LoopbackServer& FixtureServer() {
  static LoopbackServer* server = [] {
    auto* s = new LoopbackServer();
    s->Route("/elements", kElementsPage);
    s->Route("/frame", kFramePage);
    s->Route("/target", kTargetPage);
    s->Route("/tampered", kTamperedPage);
    s->Route("/busy", kBusyPage);
    return s;
  }();
  return *server;
}

PageFixture& SharedPage() {
  static PageFixture* page = new PageFixture();
  return *page;
}

platform::DispatchObject OpenFixture(const std::string& path) {
  EXPECT_TRUE(SharedPage().Load(FixtureServer().Url(path))) << path;
  platform::DispatchObject document = SharedPage().Document();
  EXPECT_FALSE(document.IsEmpty()) << path;
  return document;
}

}  // namespace tests
