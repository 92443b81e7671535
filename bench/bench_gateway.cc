// The gateway's costs: converting the corpus's decks, one fetch through the gateway from a
// loopback origin, and what the user waits for: a typed address until its card's title is the
// caption of the main window, through the embedded gateway.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gateway/conversion.h"
#include "gateway/gateway_server.h"
#include "gateway/wmlscript.h"
#include "platform/native_windows.h"
#include "platform/settings.h"
#include "shell/embedded_gateway.h"
#include "shell/main_window.h"
#include "tests/support/loopback_server.h"
#include "tests/support/wait.h"

namespace {

using namespace std::chrono_literals;

struct CorpusDeck {
  std::string name;  // path below the corpus
  std::string body;
};

const std::vector<CorpusDeck>& Corpus() {
  static const std::vector<CorpusDeck> decks = [] {
    std::vector<CorpusDeck> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZW_WML_CORPUS)) {
      if (entry.path().extension() != ".wml") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      found.push_back({std::filesystem::relative(entry.path(), ZW_WML_CORPUS).generic_string(),
                       std::string(std::istreambuf_iterator<char>(in), {})});
    }
    return found;
  }();
  return decks;
}

// Every deck of the corpus converted once per iteration; items are decks.
void BM_ConvertCorpusDecks(benchmark::State& state) {
  const std::vector<CorpusDeck>& decks = Corpus();
  if (decks.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  for (auto _ : state) {
    for (const CorpusDeck& deck : decks) {
      benchmark::DoNotOptimize(gateway::ConvertAnswer({.address = "http://wap.example/" + deck.name,
                                                       .contentType = "text/vnd.wap.wml",
                                                       .body = deck.body,
                                                       .referrer = ""}));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(decks.size()));
}
BENCHMARK(BM_ConvertCorpusDecks)->Unit(benchmark::kMillisecond);

// A unit of 200 lines as shops' and forms' scripts were written: checks, loops over strings,
// library calls, variables read and set.
std::string ScriptUnit() {
  std::string unit = "use url Util \"util.wmls\";\nuse meta name \"author\" \"bench\";\n";
  // Two pragma lines and 18 functions of 11 lines: 200 lines.
  for (int i = 0; i < 18; ++i) {
    const std::string n = std::to_string(i);
    unit += "extern function check" + n +
            "(field, limit) {\n"
            "  var text = WMLBrowser.getVar(field), count = 0, i;\n"
            "  for (i = 0; i < String.length(text); i++) {\n"
            "    if (String.charAt(text, i) >= \"0\" && String.charAt(text, i) <= \"9\") count++;\n"
            "  }\n"
            "  if (count > limit || !isvalid Lang.parseInt(text)) {\n"
            "    Dialogs.alert(\"Field \" + field + \" is wrong: \" + text);\n"
            "    return false;\n"
            "  } else { WMLBrowser.setVar(field, String.trim(text)); }\n"
            "  return Util#ok(count * 2 div 3 + " +
            n + ", 1.5e" + n +
            ");\n"
            "}\n";
  }
  return unit;
}

// One WMLScript unit of 200 lines translated to JavaScript; items are lines.
void BM_TranslateWmlScript(benchmark::State& state) {
  const std::string unit = ScriptUnit();
  const auto lines = std::count(unit.begin(), unit.end(), '\n');
  for (auto _ : state) {
    const gateway::ScriptTranslation translation =
        gateway::TranslateWmlScript(unit, "http://wap.example/shop/check.wmls");
    if (translation.javascript.empty()) {
      state.SkipWithError(translation.error.c_str());
      break;
    }
    benchmark::DoNotOptimize(translation.javascript.data());
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_TranslateWmlScript)->Unit(benchmark::kMicrosecond);

// One request through the gateway for a corpus deck from a loopback origin: the fetch, the
// conversion and both HTTP hops, as a browser's request costs it.
void BM_FetchDeckThroughGateway(benchmark::State& state) {
  const std::vector<CorpusDeck>& decks = Corpus();
  if (decks.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  tests::LoopbackServer origin(tests::LoopbackServer::Threading::OwnThread);
  origin.Route("/deck.wml", {.contentType = "text/vnd.wap.wml", .body = decks.front().body});
  const gateway::Server server;
  const std::string url =
      "http://127.0.0.1:" + std::to_string(server.port()) + "/dir/" + origin.Url("/deck.wml");
  SoupSession* session = soup_session_new_with_options("timeout", 10, nullptr);
  for (auto _ : state) {
    SoupMessage* message = soup_message_new("GET", url.c_str());
    GBytes* body = soup_session_send_and_read(session, message, nullptr, nullptr);
    const bool answered = body != nullptr && soup_message_get_status(message) == 200;
    if (body != nullptr) g_bytes_unref(body);
    g_object_unref(message);
    if (!answered) {
      state.SkipWithError("the gateway did not answer");
      break;
    }
  }
  g_object_unref(session);
}
BENCHMARK(BM_FetchDeckThroughGateway)->Unit(benchmark::kMicrosecond)->UseRealTime();

std::string TitledDeck(const std::string& title) {
  return "<?xml version=\"1.0\"?>\n<wml><card id=\"c\" title=\"" + title + "\"><p>" + title +
         "</p></card></wml>";
}

// The main window on its embedded gateway: from 进入 with a typed address of a loopback origin to
// the caption that shows the card's title. Two decks alternate so that each step is a new page.
void BM_TypedAddressToCaption(benchmark::State& state) {
  tests::LoopbackServer origin(tests::LoopbackServer::Threading::OwnThread);
  origin.Route("/a.wml", {.contentType = "text/vnd.wap.wml", .body = TitledDeck("deck a")});
  origin.Route("/b.wml", {.contentType = "text/vnd.wap.wml", .body = TitledDeck("deck b")});
  platform::Settings settings = platform::BuiltInSettings();
  settings.gatewayHost.clear();
  settings.siteHost = origin.host();
  settings.startSite = origin.host() + "/a.wml";
  const shell::EmbeddedGateway gateway(settings);
  platform::Window& window = shell::LoadMainWindow(settings);
  const auto caption = [&] {
    return platform::TextToUtf8(platform::GetProperty(window, {}, platform::TextProperty::Caption));
  };
  bool ready = tests::WaitUntil([&] { return caption() == "deck a - Zelvanowap浏览器"; }, 15s);
  if (!ready) state.SkipWithError("the start deck did not show");
  GtkButton* go = GTK_BUTTON(platform::WidgetOfHandle(platform::GetControlHandle(window, "进入")));
  bool toB = true;
  for (auto _ : state) {
    if (!ready) break;
    state.PauseTiming();
    const std::string deck = toB ? "b" : "a";
    platform::SetProperty(window, "地址栏", platform::TextProperty::EditText,
                          origin.host() + "/" + deck + ".wml");
    state.ResumeTiming();
    gtk_button_clicked(go);
    if (!tests::WaitUntil([&] { return caption() == "deck " + deck + " - Zelvanowap浏览器"; },
                          10s)) {
      state.SkipWithError("the typed deck did not reach the caption");
      break;
    }
    toB = !toB;
  }
  gtk_widget_destroy(platform::WidgetOfHandle(platform::GetControlHandle(window, {})));
  tests::Pump(50ms);
}
BENCHMARK(BM_TypedAddressToCaption)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
