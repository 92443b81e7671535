// References to page objects and the single reads, writes and calls on them.
#include "platform/dispatch_object.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/late_bound/page_channel.h"
#include "platform/late_bound/request.h"

namespace platform {

using detail::Kind;
using detail::Request;

DispatchObject::DispatchObject(std::shared_ptr<detail::PageChannel> channel, std::uint64_t id)
    : channel_(std::move(channel)), id_(id) {
  if (channel_ == nullptr || id_ == 0) {
    channel_.reset();
    id_ = 0;
    return;
  }
  channel_->AddReference(id_);
}

DispatchObject::DispatchObject(const DispatchObject& other)
    : channel_(other.channel_), id_(other.id_) {
  if (channel_) channel_->AddReference(id_);
}

DispatchObject& DispatchObject::operator=(const DispatchObject& other) {
  if (this != &other) {
    DispatchObject copy(other);
    *this = std::move(copy);
  }
  return *this;
}

DispatchObject::DispatchObject(DispatchObject&& other) noexcept
    : channel_(std::move(other.channel_)), id_(other.id_) {
  other.id_ = 0;
}

DispatchObject& DispatchObject::operator=(DispatchObject&& other) noexcept {
  if (this != &other) {
    Release();
    channel_ = std::move(other.channel_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

DispatchObject::~DispatchObject() { Release(); }

void DispatchObject::Release() {
  if (channel_) channel_->DropReference(id_);
  channel_.reset();
  id_ = 0;
}

bool IsSameObject(const DispatchObject& a, const DispatchObject& b) {
  return !a.IsEmpty() && a.channel() == b.channel() && a.id() == b.id();
}

namespace {

// What the old platform wrote for a number: integers in full, others to 15 significant digits.
Text NumberText(double number) {
  if (std::isnan(number)) return {};
  char text[40];
  if (number == std::trunc(number) && std::fabs(number) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", number);
  } else {
    std::snprintf(text, sizeof text, "%.15g", number);
  }
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A text as a number, by the rule the agent's toNumber follows too: the whole text, blanks around
// it aside, is a decimal number (sign, digits with an optional point, optional exponent) of finite
// size; anything else (hexadecimal, "Infinity", an empty text) gives 0.
double TextNumber(const Text& text) {
  const std::string utf8 = TextToUtf8(text);
  std::size_t start = 0;
  std::size_t end = utf8.size();
  while (start < end && IsBlank(utf8[start])) ++start;
  while (end > start && IsBlank(utf8[end - 1])) --end;
  std::size_t at = start;
  if (at < end && (utf8[at] == '+' || utf8[at] == '-')) ++at;
  std::size_t digits = 0;
  for (; at < end && IsDigit(utf8[at]); ++at) ++digits;
  if (at < end && utf8[at] == '.') {
    for (++at; at < end && IsDigit(utf8[at]); ++at) ++digits;
  }
  if (digits == 0) return 0;
  if (at < end && (utf8[at] == 'e' || utf8[at] == 'E')) {
    ++at;
    if (at < end && (utf8[at] == '+' || utf8[at] == '-')) ++at;
    std::size_t exponentDigits = 0;
    for (; at < end && IsDigit(utf8[at]); ++at) ++exponentDigits;
    if (exponentDigits == 0) return 0;
  }
  if (at != end) return 0;
  const double number = std::strtod(utf8.substr(start, end - start).c_str(), nullptr);
  return std::isfinite(number) ? number : 0;
}

std::optional<detail::PageChannel::Reply> AskValue(const DispatchObject& object, Kind kind) {
  return Request(object, "value").Field("target").Object(object).Field("kind").KindOf(kind).Send();
}

std::optional<detail::PageChannel::Reply> AskRead(const DispatchObject& object,
                                                  std::string_view member, Kind kind) {
  return Request(object, "read")
      .Field("target")
      .Object(object)
      .Field("member")
      .String(member)
      .Field("kind")
      .KindOf(kind)
      .Send();
}

// A call; copies back what the member left in by-reference arguments.
std::optional<detail::PageChannel::Reply> AskCall(const DispatchObject& object,
                                                  std::string_view method,
                                                  const Arguments& arguments, Kind kind) {
  auto reply = Request(object, "call")
                   .Field("target")
                   .Object(object)
                   .Field("member")
                   .String(method)
                   .Field("args")
                   .ArgumentList(arguments)
                   .Field("kind")
                   .KindOf(kind)
                   .Send();
  if (!reply) return reply;
  // [outputs, result]: what each by-reference argument holds after the call (null for the
  // others), then the result.
  detail::JsonReader reader = reply->Result();
  const bool listed = reader.BeginArray() && reader.NextInArray() && reader.BeginArray();
  detail::JsonReader none("");
  for (const auto& argument : arguments) {
    VariantValue output = detail::VariantOf(*reply->channel, reply->serial,
                                            listed && reader.NextInArray() ? reader : none);
    const auto* byReference = std::get_if<ByReference>(&argument);
    if (byReference != nullptr && byReference->variable != nullptr) {
      *byReference->variable = std::move(output);
    }
  }
  const bool atResult = listed && !reader.NextInArray() && reader.NextInArray();
  reply->resultAt = reply->packed.size() - (atResult ? reader.Rest().size() : 0);
  return reply;
}

}  // namespace

Text VariantValue::ToText() const {
  if (const auto* text = std::get_if<Text>(&value_)) return *text;
  if (const auto* number = std::get_if<double>(&value_)) return NumberText(*number);
  if (const auto* truth = std::get_if<bool>(&value_)) return *truth ? "-1" : "0";
  if (const auto* object = std::get_if<DispatchObject>(&value_)) {
    return detail::TextResult(AskValue(*object, Kind::Text));
  }
  return {};
}

double VariantValue::ToNumber() const {
  if (const auto* text = std::get_if<Text>(&value_)) return TextNumber(*text);
  if (const auto* number = std::get_if<double>(&value_)) return *number;
  if (const auto* truth = std::get_if<bool>(&value_)) return *truth ? -1 : 0;
  if (const auto* object = std::get_if<DispatchObject>(&value_)) {
    return detail::NumberResult(AskValue(*object, Kind::Number));
  }
  return 0;
}

Text ReadText(const DispatchObject& object, std::string_view member) {
  return detail::TextResult(AskRead(object, member, Kind::Text));
}

double ReadNumber(const DispatchObject& object, std::string_view member) {
  return detail::NumberResult(AskRead(object, member, Kind::Number));
}

bool ReadTruth(const DispatchObject& object, std::string_view member) {
  return detail::TruthResult(AskRead(object, member, Kind::Truth));
}

DispatchObject ReadObject(const DispatchObject& object, std::string_view member) {
  return detail::ObjectResult(AskRead(object, member, Kind::Object));
}

VariantValue ReadVariant(const DispatchObject& object, std::string_view member) {
  return detail::VariantResult(AskRead(object, member, Kind::Variant));
}

bool WriteMember(const DispatchObject& object, std::string_view member, const Argument& value) {
  return detail::TruthResult(Request(object, "write")
                                 .Field("target")
                                 .Object(object)
                                 .Field("member")
                                 .String(member)
                                 .Field("value")
                                 .Argument(value)
                                 .Send());
}

void Invoke(const DispatchObject& object, std::string_view method, const Arguments& arguments) {
  AskCall(object, method, arguments, Kind::Truth);
}

bool InvokeForTruth(const DispatchObject& object, std::string_view method,
                    const Arguments& arguments) {
  return detail::TruthResult(AskCall(object, method, arguments, Kind::Truth));
}

DispatchObject InvokeForObject(const DispatchObject& object, std::string_view method,
                               const Arguments& arguments) {
  return detail::ObjectResult(AskCall(object, method, arguments, Kind::Object));
}

}  // namespace platform
