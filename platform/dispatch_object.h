// Late-bound access to the page's object model. A DispatchObject is a counted reference to an
// object held by the page agent inside the browser's web process; members are found by name
// without regard to letter case. Every failure gives the empty result: nothing is thrown.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/text.h"
#include "platform/window_host.h"

namespace platform {

namespace detail {
class PageChannel;
}

class DispatchObject {
 public:
  DispatchObject() = default;
  DispatchObject(std::shared_ptr<detail::PageChannel> channel, std::uint64_t id);
  DispatchObject(const DispatchObject& other);  // takes a second reference
  DispatchObject& operator=(const DispatchObject& other);
  DispatchObject(DispatchObject&& other) noexcept;
  DispatchObject& operator=(DispatchObject&& other) noexcept;
  ~DispatchObject();

  bool IsEmpty() const { return id_ == 0; }
  // Drops the reference; the object is empty afterwards. The release rides along with the next
  // call into the page instead of costing a round trip of its own.
  void Release();

  const std::shared_ptr<detail::PageChannel>& channel() const { return channel_; }
  std::uint64_t id() const { return id_; }

 private:
  friend class detail::PageChannel;
  // For a reference the channel has already counted.
  struct Counted {};
  DispatchObject(std::shared_ptr<detail::PageChannel> channel, std::uint64_t id, Counted)
      : channel_(std::move(channel)), id_(id) {}

  std::shared_ptr<detail::PageChannel> channel_;
  std::uint64_t id_ = 0;
};

// Two references to one page object.
bool IsSameObject(const DispatchObject& a, const DispatchObject& b);

// A member's value as read, unconverted.
class VariantValue {
 public:
  using Value = std::variant<std::monostate, Text, double, bool, DispatchObject>;

  VariantValue() = default;
  explicit VariantValue(Value value) : value_(std::move(value)) {}

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
  const Value& value() const { return value_; }

  // The value as text: an object gives the text of its default value; empty when that fails.
  Text ToText() const;
  // The value as a number (true is -1); 0 when that fails.
  double ToNumber() const;
  void Release() { value_ = std::monostate{}; }

 private:
  Value value_;
};

// An argument that reaches the member as the caller's variable; what the member leaves there is
// copied back.
struct ByReference {
  VariantValue* variable;
};

using Argument =
    std::variant<Text, std::int32_t, double, bool, DispatchObject, VariantValue, ByReference>;
using Arguments = std::vector<Argument>;

// A read takes the member as a property, or else calls it as a method without arguments.
Text ReadText(const DispatchObject& object, std::string_view member);
double ReadNumber(const DispatchObject& object, std::string_view member);
bool ReadTruth(const DispatchObject& object, std::string_view member);
DispatchObject ReadObject(const DispatchObject& object, std::string_view member);
VariantValue ReadVariant(const DispatchObject& object, std::string_view member);

// Assigns the value to the named property; true when the assignment succeeded.
bool WriteMember(const DispatchObject& object, std::string_view member, const Argument& value);

// A call takes the member as a method, or else reads it as a property. Trailing arguments left out
// of `arguments` are not passed.
void Invoke(const DispatchObject& object, std::string_view method, const Arguments& arguments = {});
bool InvokeForTruth(const DispatchObject& object, std::string_view method,
                    const Arguments& arguments = {});
DispatchObject InvokeForObject(const DispatchObject& object, std::string_view method,
                               const Arguments& arguments = {});

// --- One round trip for what would otherwise take many ----------------------------------------

// One step through an intermediate object: a read (as ReadObject) or a call (as InvokeForObject).
struct PathStep {
  std::string member;
  Arguments arguments;
  bool isCall = false;
};
inline PathStep Read(std::string member) { return {std::move(member), {}, false}; }
inline PathStep Call(std::string member, Arguments arguments = {}) {
  return {std::move(member), std::move(arguments), true};
}
using Path = std::vector<PathStep>;

// Walks `path` from `start` and reads `member` of the object reached, exactly as the step-by-step
// reads would (an empty object anywhere on the way gives the empty result).
Text ReadTextAlong(const DispatchObject& start, const Path& path, std::string_view member);
double ReadNumberAlong(const DispatchObject& start, const Path& path, std::string_view member);
// The object reached at the end of `path`.
DispatchObject ReadObjectAlong(const DispatchObject& start, const Path& path);

// Member `member` of the object reached along `path`, unconverted, as ReadVariant would give it.
VariantValue ReadVariantAlong(const DispatchObject& start, const Path& path,
                              std::string_view member);
// Writes `value` to `member` of the object reached along `path`; true when the write succeeded.
bool WriteAlong(const DispatchObject& start, const Path& path, std::string_view member,
                const Argument& value);
// For each item item(0) to item(length - 1) of the collection reached along `path` from `start`:
// `member`, as a number, of the object reached along `itemPath` from that item (0 where that
// fails). One round trip for what would take three calls or more per item.
std::vector<double> ReadNumberOfEachItem(const DispatchObject& start, const Path& path,
                                         const Path& itemPath, std::string_view member);

// The position, counted from 1, of the first object for which one of `members`, read as text in
// the order given, equals `text`; 0 when none does. Members after a match are not read, nor are
// objects after the first match.
std::int32_t FindFirstMatch(std::span<const DispatchObject> objects,
                            std::span<const std::string_view> members, const Text& text);

// For each request: the collection reached along `path` from `start`, its items item(0) to
// item(length - 1) registered as objects and, where `itemMember` is set, that member of each item
// read as text. All requests together cost one round trip.
struct CollectRequest {
  Path path;
  std::string itemMember;
};
struct CollectedItem {
  DispatchObject object;
  Text memberText;
};
std::vector<std::vector<CollectedItem>> CollectItems(const DispatchObject& start,
                                                     std::span<const CollectRequest> requests);

// `member`, read as text, of each item item(0) to item(length - 1) of the collection reached
// along `path` from `start`, with length read once: the texts that the reads one by one would
// give, in one round trip and without registering the items. Empty when there is no collection.
std::vector<Text> ReadTextOfEach(const DispatchObject& start, const Path& path,
                                 std::string_view member);

// The document shown by the browser whose document window is `documentWindow`; empty when the
// handle names no such window or its page does not answer within 1000 ms.
DispatchObject BrowserDocument(WindowHandle documentWindow);

}  // namespace platform
