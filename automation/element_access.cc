#include "automation/element_access.h"

#include <algorithm>
#include <cmath>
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

void InvokeEntry(const ElementList& list, std::int32_t number, std::string_view method,
                 const platform::Arguments& arguments) {
  if (const platform::DispatchObject* entry = EntryAt(list, number)) {
    platform::Invoke(*entry, method, arguments);
  }
}

void WriteEntryByKind(const ElementList& list, std::int32_t number,
                      std::span<const std::string_view> memberByKind, std::int32_t kind,
                      const platform::Text& text) {
  const platform::DispatchObject* entry = EntryAt(list, number);
  const std::string_view member = MemberOfKind(memberByKind, kind);
  if (entry == nullptr || member.empty()) return;
  platform::WriteMember(*entry, member, text);
}

bool WriteEntry(const ElementList& list, std::int32_t number, std::string_view member,
                const platform::Argument& value) {
  const platform::DispatchObject* entry = EntryAt(list, number);
  return entry != nullptr && platform::WriteMember(*entry, member, value);
}

platform::VariantValue ReadEntryVariantAlong(const ElementList& list, std::int32_t number,
                                             const platform::Path& path, std::string_view member) {
  const platform::DispatchObject* entry = EntryAt(list, number);
  return entry == nullptr ? platform::VariantValue()
                          : platform::ReadVariantAlong(*entry, path, member);
}

platform::DispatchObject ReadEntryObjectAlong(const ElementList& list, std::int32_t number,
                                              const platform::Path& path) {
  const platform::DispatchObject* entry = EntryAt(list, number);
  return entry == nullptr ? platform::DispatchObject() : platform::ReadObjectAlong(*entry, path);
}

std::int32_t ReadEntryIntegerAlong(const ElementList& list, std::int32_t number,
                                   const platform::Path& path, std::string_view member) {
  const platform::DispatchObject* entry = EntryAt(list, number);
  return entry == nullptr ? 0 : TruncateToInt32(platform::ReadNumberAlong(*entry, path, member));
}

bool WriteEntryAlong(const ElementList& list, std::int32_t number, const platform::Path& path,
                     std::string_view member, const platform::Text& text) {
  const platform::DispatchObject* entry = EntryAt(list, number);
  return entry != nullptr && platform::WriteAlong(*entry, path, member, text);
}

std::string_view MemberOfKind(std::span<const std::string_view> memberByKind, std::int32_t kind) {
  if (kind < 1 || static_cast<std::size_t>(kind) > memberByKind.size()) return {};
  return memberByKind[static_cast<std::size_t>(kind) - 1];
}

std::int32_t TruncateToInt32(double number) {
  if (std::isnan(number)) return 0;
  constexpr double kLeast = std::numeric_limits<std::int32_t>::min();
  constexpr double kMost = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::trunc(number), kLeast, kMost));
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

bool EntryMemberIsTrue(const ElementList& list, std::int32_t number, std::string_view member) {
  const platform::DispatchObject* entry = EntryAt(list, number);
  // The page reports true as -1.
  return entry != nullptr &&
         std::fabs(platform::ReadVariant(*entry, member).ToNumber() + 1) <= 1e-7;
}

std::int32_t ReadEntryInteger(const ElementList& list, std::int32_t number,
                              std::string_view member) {
  const platform::DispatchObject* entry = EntryAt(list, number);
  return entry == nullptr ? 0 : TruncateToInt32(platform::ReadVariant(*entry, member).ToNumber());
}

platform::Text ReadEntryTextAlong(const ElementList& list, std::int32_t number,
                                  const platform::Path& path, std::string_view member) {
  const platform::DispatchObject* entry = EntryAt(list, number);
  return entry == nullptr ? platform::Text() : platform::ReadTextAlong(*entry, path, member);
}

}  // namespace automation::detail
