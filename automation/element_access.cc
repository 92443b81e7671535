#include "automation/element_access.h"

#include <algorithm>
#include <limits>

namespace automation::detail {

const platform::DispatchObject* EntryAt(const ElementList& list, std::int32_t number) {
  if (number < 1 || static_cast<std::size_t>(number) > list.size()) return nullptr;
  return &list[static_cast<std::size_t>(number) - 1];
}

std::int32_t CountOf(const ElementList& list) {
  constexpr auto kMost = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(std::min(list.size(), kMost));
}

platform::Text ReadEntryText(const ElementList& list, std::int32_t number,
                             std::string_view member) {
  const platform::DispatchObject* entry = EntryAt(list, number);
  return entry == nullptr ? platform::Text() : platform::ReadText(*entry, member);
}

platform::DispatchObject EntryElement(const ElementList& list, std::int32_t number) {
  const platform::DispatchObject* entry = EntryAt(list, number);
  return entry == nullptr ? platform::DispatchObject() : *entry;
}

void InvokeEntry(const ElementList& list, std::int32_t number, std::string_view method) {
  if (const platform::DispatchObject* entry = EntryAt(list, number)) {
    platform::Invoke(*entry, method);
  }
}

void WriteEntryByKind(const ElementList& list, std::int32_t number,
                      std::span<const std::string_view> memberByKind, std::int32_t kind,
                      const platform::Text& text) {
  const platform::DispatchObject* entry = EntryAt(list, number);
  if (entry == nullptr || kind < 1 || static_cast<std::size_t>(kind) > memberByKind.size()) return;
  platform::WriteMember(*entry, memberByKind[static_cast<std::size_t>(kind) - 1], text);
}

void CallAlong(const platform::DispatchObject& start, const platform::Path& path) {
  platform::ReadObjectAlong(start, path).Release();
}

void RunInWindow(const platform::DispatchObject& document, const platform::Text& script,
                 std::string_view language) {
  CallAlong(document, {platform::Read("parentWindow"),
                       platform::Call("execScript", {script, platform::Text(language)})});
}

platform::Path SelectionRange() {
  return {platform::Read("selection"), platform::Call("createRange")};
}

void RunSelectionCommand(const platform::DispatchObject& document, std::string_view command) {
  platform::Path path = SelectionRange();
  path.push_back(platform::Call("execcommand", {platform::Text(command)}));
  CallAlong(document, path);
}

void RunDocumentCommand(const platform::DispatchObject& document, std::string_view command) {
  platform::Invoke(document, "execcommand", {platform::Text(command)});
}

}  // namespace automation::detail
