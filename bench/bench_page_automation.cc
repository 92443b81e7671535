// The page automation object's costs against the floor of one bare round trip
// (BM_EvaluateRoundTrip, linked in from the shared support): the snapshot by page size, a
// first-match search, what the caption handler and an in-page step do, an element's picture, and
// the main window's back step from the click to the new caption.
#include <benchmark/benchmark.h>

#include <string>

#include "automation/page_automation.h"
#include "bench/support/bench_page.h"
#include "platform/native_windows.h"
#include "platform/window_host.h"
#include "shell/main_window.h"
#include "tests/support/loopback_server.h"
#include "tests/support/wait.h"

namespace {

using automation::PageAutomation;
using namespace std::chrono_literals;

// One element of each of the thirteen lists' kinds, in turn.
constexpr const char* kElementOfEachKind[] = {
    "<div>d</div>",
    "<input type=\"submit\">",
    "<table><tr><td>t</td></tr></table>",
    "<input type=\"radio\">",
    "<input type=\"checkbox\">",
    "<input type=\"text\">",
    "<select><option>o</option></select>",
    "<a href=\"/x\">a</a>",
    "<input type=\"hidden\">",
    "<textarea></textarea>",
    "<img width=\"1\" height=\"1\">",
    "<form></form>",
    "<span>s</span>",
};

constexpr char kBackLink[] = "javascript:history.go(-1);";

// The gateway's three links after `body`; its page script stands in for the history, so that a
// step leaves the page where it is.
std::string GatewayPage(const std::string& body) {
  return "<!DOCTYPE html><title>gateway</title><script>window.steps = 0;"
         " history.go = () => { window.steps++; };</script><body>" +
         body +
         "<a href=\"javascript:history.go(-1);\">back</a>"
         "<a href=\"javascript:location.reload();\">reload</a>"
         "<a href=\"javascript:history.go(1);\">forward</a></body>";
}

// A page of some fifty elements of every kind, as a gateway page is.
std::string TypicalPage() {
  std::string body;
  for (int i = 0; i < 52; ++i) body += kElementOfEachKind[i % 13];
  return GatewayPage(body);
}

platform::WindowHandle ShowRouted(benchmark::State& state, const std::string& path,
                                  const std::string& html) {
  bench::BenchPage& page = bench::SharedBenchPage();
  page.server().Route(path, html);
  if (page.Show(path).IsEmpty()) {
    state.SkipWithError("the page did not load");
    return 0;
  }
  return platform::HandleOfWidget(GTK_WIDGET(page.view()));
}

void BM_AttachSnapshot(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  std::string body;
  for (int i = 0; i < count; ++i) body += kElementOfEachKind[i % 13];
  const platform::WindowHandle view =
      ShowRouted(state, "/snapshot/" + std::to_string(count), "<!DOCTYPE html><body>" + body);
  if (view == 0) return;
  for (auto _ : state) {
    PageAutomation page;
    if (!page.Attach(std::nullopt, view)) {
      state.SkipWithError("attach failed");
      return;
    }
    benchmark::DoNotOptimize(page.lists());
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_AttachSnapshot)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_FindLinkIndex(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  std::string body;
  for (int i = 1; i < count; ++i) body += "<a href=\"/l" + std::to_string(i) + "\">link</a>";
  body += "<a href=\"javascript:history.go(-1);\">back</a>";
  const platform::WindowHandle view =
      ShowRouted(state, "/links/" + std::to_string(count), "<!DOCTYPE html><body>" + body);
  if (view == 0) return;
  PageAutomation page;
  page.Attach(std::nullopt, view);
  for (auto _ : state) {
    if (page.FindLinkIndex(kBackLink) != count) {
      state.SkipWithError("not the last link");
      return;
    }
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_FindLinkIndex)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// One cell of a 100 x 10 table: the walk from the table through its rows and cells to the text
// is one round trip, so this stays near the floor.
void BM_GetTableCellText(benchmark::State& state) {
  std::string rows;
  for (int r = 0; r < 100; ++r) {
    rows += "<tr>";
    for (int c = 0; c < 10; ++c) rows += "<td>" + std::to_string(r * 10 + c) + "</td>";
    rows += "</tr>";
  }
  const platform::WindowHandle view =
      ShowRouted(state, "/table", "<!DOCTYPE html><body><table>" + rows + "</table>");
  if (view == 0) return;
  PageAutomation page;
  page.Attach(std::nullopt, view);
  for (auto _ : state) {
    if (page.GetTableCellText(1, 57, 3) != "573") {
      state.SkipWithError("not the cell's text");
      return;
    }
  }
}
BENCHMARK(BM_GetTableCellText)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A first match over the divs whose last one alone carries the text.
void BM_FindDivIndex(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  std::string body;
  for (int i = 1; i < count; ++i) body += "<div id=\"d" + std::to_string(i) + "\">div</div>";
  body += "<div>last</div>";
  const platform::WindowHandle view =
      ShowRouted(state, "/divs/" + std::to_string(count), "<!DOCTYPE html><body>" + body);
  if (view == 0) return;
  PageAutomation page;
  page.Attach(std::nullopt, view);
  for (auto _ : state) {
    if (page.FindDivIndex("last") != count) {
      state.SkipWithError("not the last div");
      return;
    }
  }
}
BENCHMARK(BM_FindDivIndex)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the caption handler does on every navigation.
void BM_GetTitle(benchmark::State& state) {
  const platform::WindowHandle view = ShowRouted(state, "/typical", TypicalPage());
  if (view == 0) return;
  for (auto _ : state) {
    PageAutomation page;
    page.Attach(std::nullopt, view);
    if (page.GetTitle().empty()) {
      state.SkipWithError("no title");
      return;
    }
  }
}
BENCHMARK(BM_GetTitle)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What an in-page step does: attach, find the gateway's link, click it.
void BM_BackStep(benchmark::State& state) {
  const platform::WindowHandle view = ShowRouted(state, "/typical", TypicalPage());
  if (view == 0) return;
  for (auto _ : state) {
    PageAutomation page;
    page.Attach(std::nullopt, view);
    page.ClickLink(page.FindLinkIndex(kBackLink));
  }
}
BENCHMARK(BM_BackStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A 200 x 200 picture copied through the control range and the clipboard into BMP bytes: three
// round trips, a snapshot of the view and the clipboard's image conversions.
void BM_CopyElementPicture(benchmark::State& state) {
  constexpr int kSide = 200;
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kSide, kSide);
  gdk_pixbuf_fill(picture, 0x3366ccff);
  gchar* png = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(picture, &png, &size, "png", nullptr, nullptr);
  g_object_unref(picture);
  bench::SharedBenchPage().server().Route(
      "/picture.png", tests::Response{.contentType = "image/png", .body = std::string(png, size)});
  g_free(png);
  const platform::WindowHandle view =
      ShowRouted(state, "/picture", "<!DOCTYPE html><img src=\"/picture.png\">");
  if (view == 0) return;
  PageAutomation page;
  page.Attach(std::nullopt, view);
  // At least the headers and 24-bit rows of the whole picture.
  const std::size_t least = 54 + std::size_t{kSide} * kSide * 3;
  for (auto _ : state) {
    if (page.CopyElementPicture(1).size() < least) {
      state.SkipWithError("no picture of the image");
      return;
    }
  }
}
BENCHMARK(BM_CopyElementPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// Filling in a text field: the write and the page's input and change listeners hearing of it.
void BM_SetTextFieldValue(benchmark::State& state) {
  const platform::WindowHandle view = ShowRouted(
      state, "/text-field",
      "<!DOCTYPE html><body><form><input type=\"text\" id=\"f\"></form><script>"
      "let heard = 0; const f = document.getElementById('f');"
      " f.addEventListener('input', () => heard++); f.addEventListener('change', () => heard++);"
      "</script>");
  if (view == 0) return;
  PageAutomation page;
  page.Attach(std::nullopt, view);
  const platform::Text texts[] = {platform::TextFromUtf8("你好，世界"), "typed text"};
  std::size_t turn = 0;
  for (auto _ : state) page.SetTextFieldValue(1, texts[turn++ % 2]);
  if (page.GetTextFieldValue(1) != texts[(turn + 1) % 2]) state.SkipWithError("not written");
}
BENCHMARK(BM_SetTextFieldValue)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Selecting by text in a select of n options, the match being the last option: every option is
// read in one call, then the match is written (the same write each time, as costly as any).
void BM_SelectOptionByText(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  std::string options;
  for (int i = 1; i <= count; ++i) options += "<option>option " + std::to_string(i) + "</option>";
  const platform::WindowHandle view =
      ShowRouted(state, "/select/" + std::to_string(count),
                 "<!DOCTYPE html><body><select>" + options + "</select>");
  if (view == 0) return;
  PageAutomation page;
  page.Attach(std::nullopt, view);
  const platform::Text last = "option " + std::to_string(count);
  for (auto _ : state) page.SelectOptionByText(1, last);
  if (page.GetSelectedIndex(1) != count - 1) state.SkipWithError("not the last option");
  state.SetComplexityN(count);
}
BENCHMARK(BM_SelectOptionByText)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The main window on a loopback gateway: from a click of 后退按钮 to the caption of the page it
// went back to. Going forward again between the measured steps is not timed.
void BM_BackButtonToCaption(benchmark::State& state) {
  tests::LoopbackServer gateway;
  const std::string links =
      "<a href=\"javascript:history.go(-1);\">back</a>"
      "<a href=\"javascript:history.go(1);\">forward</a>";
  gateway.Route("/dir/a", "<title>a</title>" + links);
  gateway.Route("/dir/b", "<title>b</title>" + links);
  platform::Settings settings = platform::BuiltInSettings();
  settings.gatewayHost = gateway.host();
  settings.siteHost = gateway.host();
  settings.startSite = "a";
  platform::Window& window = shell::LoadMainWindow(settings);
  const auto caption = [&] {
    return platform::TextToUtf8(platform::GetProperty(window, {}, platform::TextProperty::Caption));
  };
  const auto click = [&](std::string_view button) {
    gtk_button_clicked(
        GTK_BUTTON(platform::WidgetOfHandle(platform::GetControlHandle(window, button))));
  };
  const std::string captionA = "a - Zelvanowap浏览器";
  const std::string captionB = "b - Zelvanowap浏览器";
  bool ready = tests::WaitUntil([&] { return caption() == captionA; }, 10s);
  platform::SetProperty(window, "地址栏", platform::TextProperty::EditText, "b");
  click("进入");
  ready = ready && tests::WaitUntil([&] { return caption() == captionB; }, 10s);
  if (!ready) state.SkipWithError("the gateway's pages did not load");
  for (auto _ : state) {
    if (!ready) break;
    click("后退按钮");
    if (!tests::WaitUntil([&] { return caption() == captionA; }, 5s)) {
      state.SkipWithError("back did not reach the caption");
      break;
    }
    state.PauseTiming();
    click("前进按钮");
    ready = tests::WaitUntil([&] { return caption() == captionB; }, 5s);
    state.ResumeTiming();
  }
  gtk_widget_destroy(platform::WidgetOfHandle(platform::GetControlHandle(window, {})));
  tests::Pump(50ms);
}
BENCHMARK(BM_BackButtonToCaption)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
