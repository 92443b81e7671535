// Forms and frames: the page's form elements, and its frames, which are in no list and are
// reached afresh through the document's frames on every call.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "automation/element_access.h"
#include "automation/page_automation.h"

namespace automation {
namespace {

using detail::EntryElement;
using detail::InvokeEntry;
using detail::ReadEntryText;
using detail::WriteEntryByKind;
using platform::Call;
using platform::Read;

constexpr std::string_view kFormMemberByKind[] = {"name", "id", "action", "method"};
constexpr std::string_view kFormMatchMembers[] = {"id", "name"};
constexpr std::string_view kFrameMemberByKind[] = {"name", "id"};

// frames.item(n - 1); n - 1 as a double, so that it never overflows.
platform::Path FramePath(std::int32_t n) {
  return {Read("frames"), Call("item", {static_cast<double>(n) - 1})};
}

platform::Path FrameElementPath(std::int32_t n) {
  platform::Path path = FramePath(n);
  path.push_back(Read("frameElement"));
  return path;
}

// The capital letters A to Z folded to small. A byte from 0x81 on leads a two-byte character,
// whose second byte may look like a letter and is left as it is.
Text FoldAsciiCase(Text text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    if (byte >= 0x81) {
      ++k;
    } else if (byte >= 'A' && byte <= 'Z') {
      text[k] = static_cast<char>(byte - 'A' + 'a');
    }
  }
  return text;
}

// The old text-to-integer rule: blanks skipped, an optional sign, then decimal digits up to the
// first other character; 0 when there is no number. Held to the 32-bit range.
std::int32_t LeadingInteger(const Text& text) {
  std::size_t k = 0;
  while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
  const bool negative = k < text.size() && text[k] == '-';
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) ++k;
  std::int64_t value = 0;
  for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
    value = std::min<std::int64_t>(value * 10 + (text[k] - '0'), std::int64_t{1} << 32);
  }
  return detail::TruncateToInt32(static_cast<double>(negative ? -value : value));
}

// The first frame of `parent` whose `member`, ASCII case folded, equals the folded key.
DispatchObject FrameWhose(const DispatchObject& parent, std::string_view member, const Text& key) {
  const platform::CollectRequest frames[] = {{{Read("frames")}, std::string(member)}};
  const Text folded = FoldAsciiCase(key);
  auto collected = platform::CollectItems(parent, frames);
  for (platform::CollectedItem& frame : collected.front()) {
    if (FoldAsciiCase(frame.memberText) == folded) return std::move(frame.object);
  }
  return {};
}

DispatchObject FrameOf(const DispatchObject& parent, const Text& key, std::int32_t kind) {
  switch (kind) {
    case 1:
      return FrameWhose(parent, "name", key);
    case 2:
      return FrameWhose(parent, "id", key);
    case 3:
      return platform::ReadObjectAlong(parent, FramePath(LeadingInteger(key)));
    default:
      return {};
  }
}

}  // namespace

void PageAutomation::SetFormProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.forms, i, kFormMemberByKind, kind, text);
}
std::int32_t PageAutomation::GetFormCount() const { return detail::CountOf(lists_.forms); }
DispatchObject PageAutomation::GetFormElement(std::int32_t i) const {
  return EntryElement(lists_.forms, i);
}
Text PageAutomation::GetFormId(std::int32_t i) const {
  return ReadEntryText(lists_.forms, i, "id");
}
Text PageAutomation::GetFormName(std::int32_t i) const {
  return ReadEntryText(lists_.forms, i, "name");
}
std::int32_t PageAutomation::FindFormIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.forms, kFormMatchMembers, text);
}
void PageAutomation::SubmitForm(std::int32_t i) const { InvokeEntry(lists_.forms, i, "submit"); }
Text PageAutomation::GetFormType(std::int32_t i) const {
  return ReadEntryText(lists_.forms, i, "type");
}

void PageAutomation::SetFrameProperty(std::int32_t n, const Text& text, std::int32_t kind) {
  const std::string_view member = detail::MemberOfKind(kFrameMemberByKind, kind);
  if (!member.empty()) platform::WriteAlong(pageDocument_, FramePath(n), member, text);
}
Text PageAutomation::GetFrameId(std::int32_t n) const {
  return platform::ReadVariantAlong(pageDocument_, FrameElementPath(n), "id").ToText();
}
Text PageAutomation::GetFrameName(std::int32_t n) const {
  return platform::ReadVariantAlong(pageDocument_, FrameElementPath(n), "name").ToText();
}
std::int32_t PageAutomation::GetFrameCount() const {
  return detail::TruncateToInt32(
      platform::ReadNumberAlong(pageDocument_, {Read("frames")}, "length"));
}
std::int32_t PageAutomation::GetFrameHeight(std::int32_t n) const {
  return detail::TruncateToInt32(
      platform::ReadVariantAlong(pageDocument_, FrameElementPath(n), "height").ToNumber());
}
std::int32_t PageAutomation::GetFrameWidth(std::int32_t n) const {
  return detail::TruncateToInt32(
      platform::ReadVariantAlong(pageDocument_, FrameElementPath(n), "width").ToNumber());
}
DispatchObject PageAutomation::GetFrame(std::optional<DispatchObject> parent, const Text& key,
                                        std::int32_t kind) const {
  return FrameOf(parent ? *parent : pageDocument_, key, kind);
}
DispatchObject PageAutomation::GetFrameDocument(std::optional<DispatchObject> parent,
                                                const Text& key, std::int32_t kind) const {
  const DispatchObject& from = parent ? *parent : pageDocument_;
  if (kind == 3) {
    platform::Path path = FramePath(LeadingInteger(key));
    path.push_back(Read("document"));
    return platform::ReadObjectAlong(from, path);
  }
  return platform::ReadObject(FrameOf(from, key, kind), "document");
}
std::int32_t PageAutomation::FindFrameIndex(const Text& key) const {
  const platform::CollectRequest frames[] = {{{Read("frames")}, "name"}, {{Read("frames")}, "id"}};
  const auto collected = platform::CollectItems(pageDocument_, frames);
  const Text folded = FoldAsciiCase(key);
  const auto& names = collected[0];
  const auto& ids = collected[1];
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (FoldAsciiCase(names[k].memberText) == folded ||
        (k < ids.size() && FoldAsciiCase(ids[k].memberText) == folded)) {
      return static_cast<std::int32_t>(k + 1);
    }
  }
  return 0;
}
bool PageAutomation::AttachToFrame(std::optional<DispatchObject> parent, std::int32_t n) {
  DispatchObject document = GetFrameDocument(std::move(parent), std::to_string(n), 3);
  return Attach(std::move(document));
}
void PageAutomation::Reattach() { Attach(std::nullopt, hostWindow_); }

}  // namespace automation
