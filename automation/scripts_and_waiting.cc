// Scripts, navigation and waiting: running scripts in the page's window, silencing its dialogs,
// writing into the document, sending the window elsewhere, waiting until the document has loaded,
// and the per-thread count of component library uses.
#include <glib.h>

#include <algorithm>

#include "automation/element_access.h"
#include "automation/page_automation.h"

namespace automation {
namespace {

using detail::CallAlong;
using detail::RunInWindow;

// Each defines one of the window's dialog functions anew, as a function that returns at once.
constexpr std::string_view kEmptyDialogs[] = {
    "function alert(){return;}",
    "function confirm(){return;}",
    "function prompt(){return;}",
    "function showModalDialog(){return;}",
};

thread_local int comUses = 0;

}  // namespace

void PageAutomation::SuppressDialogs() const {
  for (std::string_view script : kEmptyDialogs) RunInWindow(pageDocument_, Text(script), "JScript");
}

void PageAutomation::RunScript(const Text& script, std::optional<std::int32_t> language) const {
  switch (language.value_or(2)) {
    case 1:
      RunInWindow(pageDocument_, script, "JavaScript");
      break;
    case 2:
      // No engine here runs this language: the page refuses the script and nothing runs.
      RunInWindow(pageDocument_, script, "VBScript");
      break;
    default:
      break;
  }
}

void PageAutomation::WriteDocument(const Text& text) const {
  platform::Invoke(pageDocument_, "write", {text});
}

void PageAutomation::Navigate(const Text& address) const {
  CallAlong(pageDocument_, {platform::Read("parentwindow"), platform::Call("navigate", {address})});
}

void PageAutomation::WaitUntilComplete() const {
  // Without a document no reading can ever be "complete".
  if (pageDocument_.IsEmpty()) return;
  const auto deadline = std::chrono::steady_clock::now() + kCompleteWaitBound;
  for (int complete = 0; complete < 2 && std::chrono::steady_clock::now() < deadline;) {
    if (platform::ReadText(pageDocument_, "ReadyState") == "complete") ++complete;
    WaitMilliseconds(100);
    platform::ProcessPendingEvents();
  }
}

void PageAutomation::InitializeCom() { ++comUses; }
void PageAutomation::UninitializeCom() { comUses = std::max(comUses - 1, 0); }
int PageAutomation::ComUseCount() { return comUses; }

void PageAutomation::WaitMilliseconds(std::int32_t milliseconds) {
  if (milliseconds <= 0) return;
  bool due = false;
  GSource* timer = g_timeout_source_new(static_cast<guint>(milliseconds));
  g_source_set_callback(
      timer,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &due, nullptr);
  g_source_attach(timer, nullptr);
  while (!due) g_main_context_iteration(nullptr, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
}

}  // namespace automation
