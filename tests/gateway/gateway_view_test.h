// A suite whose cases look at an origin's pages in a real view through a real gateway: the
// gateway on a free loopback port, the origin on a thread of its own, and helpers that read and
// drive the shown page.
#pragma once

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

#include "gateway/gateway_server.h"
#include "tests/support/loopback_server.h"
#include "tests/support/page_fixture.h"
#include "tests/support/wait.h"

namespace tests {

class GatewayViewTest : public testing::Test {
 protected:
  explicit GatewayViewTest(const gateway::ScriptSupport& scripts = {})
      : gateway_(0, {}, {}, scripts), origin_(LoopbackServer::Threading::OwnThread) {}

  // The gateway's address for the origin's `path`.
  std::string Through(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(gateway_.port()) + "/dir/" + origin_.Url(path);
  }
  std::string Eval(const std::string& script) { return page_.EvaluateInPage(script); }
  // Watched on the view rather than asked of the page, which cannot answer while it navigates.
  bool TitleBecomes(const std::string& title,
                    std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    return WaitUntil(
        [&] {
          const char* shown = webkit_web_view_get_title(page_.view());
          return shown != nullptr && title == shown && !webkit_web_view_is_loading(page_.view());
        },
        bound);
  }
  void Click(const std::string& selector) {
    Eval("document.querySelector(" + Quoted(selector) + ").click(); ''");
  }
  // `text` as a script's string literal.
  static std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
      if (c == '\'' || c == '\\') out += '\\';
      out += c;
    }
    return out + "'";
  }

  gateway::Server gateway_;
  LoopbackServer origin_;
  PageFixture page_;
};

}  // namespace tests
