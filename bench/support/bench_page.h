// A real WebKitWebView with the page agent, shared by the benchmarks of one program, showing
// pages from a loopback server; and the floor that every late-bound benchmark is measured against.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/dispatch_object.h"
#include "tests/support/loopback_server.h"

namespace bench {

class BenchPage {
 public:
  BenchPage();
  BenchPage(const BenchPage&) = delete;
  BenchPage& operator=(const BenchPage&) = delete;

  tests::LoopbackServer& server() { return server_; }
  WebKitWebView* view() const { return view_; }

  // Shows the page routed at `path` (loading it unless it is shown) and gives its document;
  // empty when it did not load within a few seconds.
  platform::DispatchObject Show(const std::string& path);

 private:
  tests::LoopbackServer server_;
  WebKitWebView* view_;
  std::string shown_;
};

BenchPage& SharedBenchPage();

}  // namespace bench
