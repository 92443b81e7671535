// The object itself: creation and copying, attaching by document or by window, the snapshot into
// the thirteen lists, and clearing.
#include "automation/page_automation.h"

#include <span>
#include <string_view>

#include "platform/native_windows.h"

namespace automation {
namespace {

using ListMember = ElementList ElementLists::*;

// A text of the page (an input's type or a tag) and the list its elements go to.
struct ListFor {
  std::string_view text;
  ListMember list;
};

// The input types a snapshot keeps, compared in this order; any other type is skipped.
constexpr ListFor kInputKinds[] = {
    {"button", &ElementLists::buttons},      {"submit", &ElementLists::buttons},
    {"reset", &ElementLists::buttons},       {"radio", &ElementLists::radios},
    {"checkbox", &ElementLists::checkboxes}, {"text", &ElementLists::textFields},
    {"password", &ElementLists::textFields}, {"file", &ElementLists::textFields},
    {"hidden", &ElementLists::hiddenFields}, {"image", &ElementLists::images},
};

// The tags whose every element is kept, taken after the inputs and in this order, so that the
// image buttons stand before the pictures.
constexpr ListFor kTagRuns[] = {
    {"table", &ElementLists::tables},       {"select", &ElementLists::selects},
    {"textarea", &ElementLists::textAreas}, {"a", &ElementLists::links},
    {"div", &ElementLists::divs},           {"form", &ElementLists::forms},
    {"img", &ElementLists::images},         {"SPAN", &ElementLists::spans},
};

// document.body.all.tags(tag): the body's elements only, none of the frames' documents.
platform::CollectRequest BodyElementsTagged(std::string_view tag, std::string itemMember = {}) {
  return {.path = {platform::Read("body"), platform::Read("all"),
                   platform::Call("tags", {platform::Text(tag)})},
          .itemMember = std::move(itemMember)};
}

ListMember ListForInputType(const platform::Text& type) {
  for (const ListFor& kind : kInputKinds) {
    if (type == kind.text) return kind.list;
  }
  return nullptr;
}

// What a snapshot collects: the inputs with their types, then every tag run. Made once.
const std::vector<platform::CollectRequest>& SnapshotRequests() {
  static const std::vector<platform::CollectRequest> requests = [] {
    std::vector<platform::CollectRequest> made{BodyElementsTagged("input", "type")};
    for (const ListFor& run : kTagRuns) made.push_back(BodyElementsTagged(run.text));
    return made;
  }();
  return requests;
}

// Appends what a snapshot collected to the lists.
void FillLists(ElementLists& lists, std::vector<std::vector<platform::CollectedItem>>& collected) {
  collected.resize(1 + std::size(kTagRuns));
  for (platform::CollectedItem& input : collected[0]) {
    if (ListMember list = ListForInputType(input.memberText)) {
      (lists.*list).push_back(std::move(input.object));
    }
  }
  for (std::size_t run = 0; run < std::size(kTagRuns); ++run) {
    ElementList& list = lists.*kTagRuns[run].list;
    list.reserve(list.size() + collected[run + 1].size());
    for (platform::CollectedItem& item : collected[run + 1]) list.push_back(std::move(item.object));
  }
}

}  // namespace

void PageAutomation::Destroy() {
  pageDocument_.Release();
  for (ListMember list : kListsInOrder) ElementList().swap(lists_.*list);
}

PageAutomation PageAutomation::Duplicate(const PageAutomation& source) {
  return PageAutomation(source);
}

bool PageAutomation::Attach(std::optional<DispatchObject> document,
                            std::optional<WindowHandle> window) {
  if (document) {
    pageDocument_ = std::move(*document);
    TakeSnapshot();
    return !pageDocument_.IsEmpty();
  }
  if (window) {
    hostWindow_ = *window;
    return AttachToWindow(*window, pageDocument_);
  }
  return false;
}

bool PageAutomation::AttachToWindow(WindowHandle window, DispatchObject& target) {
  if (platform::WindowClassName(window) != platform::kBrowserDocumentClass) {
    window = FindBrowserWindow(window);
    if (window == 0) return false;
  }
  // The page is asked even when its document is known, so that one that does not answer gives
  // false and leaves the lists as they were. The snapshot of the own document comes in the same
  // round trip.
  const bool own = &target == &pageDocument_;
  std::vector<std::vector<platform::CollectedItem>> collected;
  target = platform::BrowserDocumentWithItems(
      window, own ? std::span(SnapshotRequests()) : std::span<const platform::CollectRequest>(),
      collected);
  if (target.IsEmpty()) return false;
  if (own) {
    FillLists(lists_, collected);
  } else {
    TakeSnapshot();
  }
  return true;
}

WindowHandle PageAutomation::FindBrowserWindow(WindowHandle parent) {
  for (WindowHandle child = platform::NextChildWindow(parent, 0);
       static_cast<std::int32_t>(child) > 0; child = platform::NextChildWindow(parent, child)) {
    if (platform::WindowClassName(child) == platform::kBrowserDocumentClass) return child;
    if (WindowHandle below = FindBrowserWindow(child)) return below;
  }
  return 0;
}

void PageAutomation::SetDocument(DispatchObject document) {
  Clear();
  pageDocument_ = std::move(document);
  TakeSnapshot();
}

void PageAutomation::TakeSnapshot() {
  if (pageDocument_.IsEmpty()) return;
  std::vector<std::vector<platform::CollectedItem>> collected =
      platform::CollectItems(pageDocument_, SnapshotRequests());
  FillLists(lists_, collected);
}

void PageAutomation::Clear() {
  pageDocument_.Release();
  for (ListMember list : kListsInOrder) (lists_.*list).clear();
}

}  // namespace automation
