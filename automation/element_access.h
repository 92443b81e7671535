// The shapes that the operations share: for the lists, check the number, then read, write, call or
// hand out the entry; for the document, reach its window, its selection or its command. Family
// files are one-liners over these and platform::FindFirstMatch.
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

// Calls `method` of entry `number` with `arguments`; nothing for a bad number.
void InvokeEntry(const ElementList& list, std::int32_t number, std::string_view method,
                 const platform::Arguments& arguments = {});

// Kind k names memberByKind[k - 1]; a bad number or a kind outside the table writes nothing.
void WriteEntryByKind(const ElementList& list, std::int32_t number,
                      std::span<const std::string_view> memberByKind, std::int32_t kind,
                      const platform::Text& text);

// --- Values, states and paths from an entry -------------------------------------------------

// Whether `member` of entry `number`, read unconverted and made a number, is the page's true:
// within 1e-7 of -1. False for a bad number, any other number and a failed read.
bool EntryMemberIsTrue(const ElementList& list, std::int32_t number, std::string_view member);

// `member` of entry `number` read unconverted, made a number and truncated; 0 for a bad number.
std::int32_t ReadEntryInteger(const ElementList& list, std::int32_t number,
                              std::string_view member);

// `member` of the object reached along `path` from entry `number`, in one round trip, as text;
// empty for a bad number.
platform::Text ReadEntryTextAlong(const ElementList& list, std::int32_t number,
                                  const platform::Path& path, std::string_view member);

// --- Writes that report, and chains from an entry through objects in no list ------------------
// Each chain is one round trip and gives what the reads along it, made one by one, would give.

// Writes `value` to `member` of entry `number`; true when the write succeeded, false for a bad
// number.
bool WriteEntry(const ElementList& list, std::int32_t number, std::string_view member,
                const platform::Argument& value);

// `member` of the object reached along `path` from entry `number`, unconverted; empty for a bad
// number.
platform::VariantValue ReadEntryVariantAlong(const ElementList& list, std::int32_t number,
                                             const platform::Path& path, std::string_view member);

// The object reached along `path` from entry `number`; empty for a bad number.
platform::DispatchObject ReadEntryObjectAlong(const ElementList& list, std::int32_t number,
                                              const platform::Path& path);

// `member` of the object reached along `path` from entry `number`, as a number truncated toward
// zero and held to the 32-bit range; 0 for a bad number.
std::int32_t ReadEntryIntegerAlong(const ElementList& list, std::int32_t number,
                                   const platform::Path& path, std::string_view member);

// Writes `text` to `member` of the object reached along `path` from entry `number`; true when
// the write succeeded, false for a bad number.
bool WriteEntryAlong(const ElementList& list, std::int32_t number, const platform::Path& path,
                     std::string_view member, const platform::Text& text);

// The member that kind k names, memberByKind[k - 1]; empty for a kind outside the table.
std::string_view MemberOfKind(std::span<const std::string_view> memberByKind, std::int32_t kind);

// A page's number truncated toward zero, held to the 32-bit range; 0 for one that is not a number.
std::int32_t TruncateToInt32(double number);

// --- Calls on the document, its window and its selection -------------------------------------

// Walks `path` from `start` in one round trip, its last step being the call wanted; what that call
// gives is not needed.
void CallAlong(const platform::DispatchObject& start, const platform::Path& path);

// Runs `script` with the language name `language` through execScript of the document's window.
void RunInWindow(const platform::DispatchObject& document, const platform::Text& script,
                 std::string_view language);

// The text range made from the document's selection: selection, then createRange().
platform::Path SelectionRange();

// Runs `command` with no flag and no value on a range made from the document's selection.
void RunSelectionCommand(const platform::DispatchObject& document, std::string_view command);

// The document's own execCommand with `command` alone.
void RunDocumentCommand(const platform::DispatchObject& document, std::string_view command);

}  // namespace automation::detail
