// Costs of the late-bound layer, against the floor of one bare round trip (BM_EvaluateRoundTrip).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/bench_page.h"
#include "platform/dispatch_object.h"
#include "platform/late_bound/page_channel.h"

namespace bench {
namespace {

using platform::Call;
using platform::DispatchObject;
using platform::Read;
using platform::Text;

constexpr char kTablePage[] = R"(<!DOCTYPE html><title>table</title>
<a id="home" href="/home">Home</a>
<table id="grid"><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>)";

DispatchObject ShowTable(benchmark::State& state) {
  BenchPage& page = SharedBenchPage();
  page.server().Route("/table", kTablePage);
  DispatchObject document = page.Show("/table");
  if (document.IsEmpty()) state.SkipWithError("the page did not load");
  return document;
}

void BM_ReadText(benchmark::State& state) {
  DispatchObject document = ShowTable(state);
  DispatchObject link = platform::InvokeForObject(document, "getElementById", {Text("home")});
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReadText(link, "href"));
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_InvokeForObject(benchmark::State& state) {
  DispatchObject document = ShowTable(state);
  for (auto _ : state) {
    DispatchObject link = platform::InvokeForObject(document, "getElementById", {Text("home")});
    benchmark::DoNotOptimize(link.id());
  }
}
BENCHMARK(BM_InvokeForObject)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ChainRead(benchmark::State& state) {
  DispatchObject document = ShowTable(state);
  DispatchObject table = platform::InvokeForObject(document, "getElementById", {Text("grid")});
  const platform::Path path = {Read("rows"), Call("item", {1.0}), Read("cells"),
                               Call("item", {1.0})};
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReadTextAlong(table, path, "innerText"));
}
BENCHMARK(BM_ChainRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

// N links; the search text is the last one's, so every link is read, member by member.
void FirstMatch(benchmark::State& state, std::initializer_list<std::string_view> members,
                const std::string& lastText) {
  const auto n = static_cast<int>(state.range(0));
  std::string html = "<!DOCTYPE html><title>links</title>";
  for (int i = 0; i < n; ++i) {
    std::string k = std::to_string(i);
    html += "<a id=\"l" + k + "\" name=\"n" + k + "\" href=\"/link" + k + "\">link " + k + "</a>";
  }
  BenchPage& page = SharedBenchPage();
  std::string path = "/links" + std::to_string(n);
  page.server().Route(path, html);
  DispatchObject document = page.Show(path);
  const platform::CollectRequest request[] = {{{Read("all"), Call("tags", {Text("a")})}, ""}};
  auto collected = platform::CollectItems(document, request);
  std::vector<DispatchObject> links;
  for (auto& item : collected[0]) links.push_back(item.object);
  if (static_cast<int>(links.size()) != n) {
    state.SkipWithError("the links were not collected");
    return;
  }
  const std::vector<std::string_view> names(members);
  const Text wanted = lastText + std::to_string(n - 1);
  for (auto _ : state) {
    if (platform::FindFirstMatch(links, names, wanted) != n) {
      state.SkipWithError("the last link did not match");
      return;
    }
  }
}

// By id or name, as most Find...Index operations search.
void BM_FirstMatch(benchmark::State& state) { FirstMatch(state, {"name", "id"}, "l"); }
BENCHMARK(BM_FirstMatch)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// By href or outerText, as FindLinkIndex searches: here the engine's own cost of completing
// addresses and laying out text dominates.
void BM_FirstMatchLinks(benchmark::State& state) {
  FirstMatch(state, {"href", "outerText"}, "link ");
}
BENCHMARK(BM_FirstMatchLinks)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same reads as BM_FirstMatch/1000 in one bare script: what the engine itself costs for them.
void BM_FirstMatchBareScript(benchmark::State& state) {
  BenchPage& page = SharedBenchPage();
  if (page.Show("/links1000").IsEmpty()) {
    state.SkipWithError("run BM_FirstMatch/1000 first");
    return;
  }
  auto channel = platform::detail::PageChannel::OfView(page.view());
  for (auto _ : state) {
    channel->Evaluate(
        "(() => { const links = document.getElementsByTagName('a');"
        " for (let i = 0; i < links.length; i++) {"
        " if (links[i].name === 'l999' || links[i].id === 'l999') return i + 1; } return 0; })()");
  }
}
BENCHMARK(BM_FirstMatchBareScript)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace bench
