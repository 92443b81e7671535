// The bundled demo site: served without a network, every deck converts, every link finds a deck.
#include <glib.h>
#include <gtest/gtest.h>

#include <set>

#include "gateway/conversion.h"
#include "gateway/wmlscript.h"
#include "tests/gateway/converted_page.h"

namespace {

const std::string kHost(gateway::kDemoHost);

TEST(DemoSiteTest, BareHostGivesTheHomeDeck) {
  for (const std::string& typed : {kHost, kHost + "/", "http://" + kHost, "http://" + kHost + "/",
                                   std::string("HTTP://WAP.ZELVANOWAP.EXAMPLE/")}) {
    const auto answer = gateway::DemoAnswer(typed);
    ASSERT_TRUE(answer) << typed;
    EXPECT_EQ(answer->address, "http://" + kHost + "/index.wml") << typed;
    EXPECT_EQ(answer->contentType, "text/vnd.wap.wml");
    const tests::ConvertedPage page = tests::ReadPage(gateway::ConvertAnswer(*answer));
    EXPECT_EQ(page.title, "Zelvanowap 演示");
  }
  EXPECT_FALSE(gateway::DemoAnswer("wap.example.com/"));
  EXPECT_FALSE(gateway::DemoAnswer("http://" + kHost + ".evil.example/"));
}

// Starting at the home deck, every deck and picture a link reaches is one the site has.
TEST(DemoSiteTest, EveryLinkedDeckConvertsAndExists) {
  const std::string prefix = "/dir/http://" + kHost + "/";
  std::set<std::string> seen;
  std::vector<std::string> pending = {"http://" + kHost + "/index.wml"};
  while (!pending.empty()) {
    const std::string address = pending.back();
    pending.pop_back();
    if (!seen.insert(address).second) continue;
    const auto answer = gateway::DemoAnswer(address);
    ASSERT_TRUE(answer) << address;
    if (address.ends_with(".wbmp")) {
      EXPECT_EQ(answer->contentType, "image/vnd.wap.wbmp");
      continue;
    }
    if (address.ends_with(".wmls")) {
      EXPECT_EQ(answer->contentType, "text/vnd.wap.wmlscript");
      EXPECT_TRUE(gateway::ScriptAnswer(*answer).starts_with("ZwWmlScript.unit(")) << address;
      continue;
    }
    const tests::ConvertedPage page = tests::ReadPage(gateway::ConvertAnswer(*answer));
    EXPECT_FALSE(page.errorCard) << address;
    EXPECT_EQ(page.text.find("没有这个页面"), std::string::npos) << address;
    for (const tests::PageAddress& link : page.addresses) {
      EXPECT_TRUE(tests::StaysOnGateway(link.value)) << link.value;
      if (!link.value.starts_with(prefix)) continue;
      std::string target = link.value.substr(5);
      target = target.substr(0, target.find_first_of("?#"));
      if (!target.ends_with("/echo.wml")) pending.push_back(target);
    }
  }
  EXPECT_GE(seen.size(), 10u);
}

TEST(DemoSiteTest, GbkDeckIsInGbkBytesAndShowsChinese) {
  const auto answer = gateway::DemoAnswer(kHost + "/gbk.wml");
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->body.find("encoding=\"GBK\""), std::string::npos);
  EXPECT_FALSE(
      g_utf8_validate(answer->body.data(), static_cast<gssize>(answer->body.size()), nullptr));
  const tests::ConvertedPage page = tests::ReadPage(gateway::ConvertAnswer(*answer));
  EXPECT_EQ(page.title, "中文（GBK）");
  EXPECT_NE(page.text.find("白日依山尽"), std::string::npos);
}

TEST(DemoSiteTest, EchoShowsTheSentFieldsAsText) {
  const auto answer =
      gateway::DemoAnswer(kHost + "/echo.wml?name=%3Cscript%3Ex%3C%2Fscript%3E&city=sh&v=%24x");
  ASSERT_TRUE(answer);
  const tests::ConvertedPage page = tests::ReadPage(gateway::ConvertAnswer(*answer));
  EXPECT_FALSE(page.errorCard);
  EXPECT_NE(page.text.find("name<script>x</script>"), std::string::npos) << page.text;
  EXPECT_NE(page.text.find("citysh"), std::string::npos);
  EXPECT_NE(page.text.find("v$x"), std::string::npos);
  EXPECT_EQ(page.scripts.size(), 2u);
}

TEST(DemoSiteTest, UnknownPathGivesANotFoundDeck) {
  const auto answer = gateway::DemoAnswer(kHost + "/nothing.wml");
  ASSERT_TRUE(answer);
  EXPECT_NE(tests::ReadPage(gateway::ConvertAnswer(*answer)).text.find("没有这个页面"),
            std::string::npos);
}

}  // namespace
