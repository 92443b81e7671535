// The shapes that the list operations share: check the number, then read, write, call or hand out
// the entry. Family files are one-liners over these and platform::FindFirstMatch.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "automation/element_lists.h"
#include "platform/dispatch_object.h"

namespace automation::detail {

// The entry numbered `number` (from 1), or null when the number is outside 1 to count.
const platform::DispatchObject* EntryAt(const ElementList& list, std::int32_t number);

std::int32_t CountOf(const ElementList& list);

// Member `member` of entry `number` as text; empty for a bad number.
platform::Text ReadEntryText(const ElementList& list, std::int32_t number, std::string_view member);

// A new reference to entry `number`; empty for a bad number.
platform::DispatchObject EntryElement(const ElementList& list, std::int32_t number);

// Calls `method` of entry `number` without arguments; nothing for a bad number.
void InvokeEntry(const ElementList& list, std::int32_t number, std::string_view method);

// Kind k names memberByKind[k - 1]; a bad number or a kind outside the table writes nothing.
void WriteEntryByKind(const ElementList& list, std::int32_t number,
                      std::span<const std::string_view> memberByKind, std::int32_t kind,
                      const platform::Text& text);

}  // namespace automation::detail
