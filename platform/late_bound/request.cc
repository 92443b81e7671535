#include "platform/late_bound/request.h"

namespace platform::detail {

Request::Request(const DispatchObject& anchor, std::string_view op) {
  if (!anchor.IsEmpty()) {
    channel_ = anchor.channel();
    serial_ = PageChannel::SerialOf(anchor.id());
  }
  fields_ = "\"op\":";
  AppendJsonString(fields_, op);
}

Request::Request(std::shared_ptr<PageChannel> channel, std::string_view op)
    : channel_(std::move(channel)), serial_(channel_ ? channel_->current() : 0) {
  fields_ = "\"op\":";
  AppendJsonString(fields_, op);
}

Request& Request::Field(std::string_view name) {
  fields_ += ',';
  AppendJsonString(fields_, name);
  fields_ += ':';
  return *this;
}

Request& Request::String(std::string_view utf8) {
  AppendJsonString(fields_, utf8);
  return *this;
}

Request& Request::Number(double number) {
  AppendJsonNumber(fields_, number);
  return *this;
}

Request& Request::KindOf(Kind kind) {
  static constexpr std::string_view names[] = {"text", "number", "truth", "object", "variant"};
  return String(names[static_cast<int>(kind)]);
}

Request& Request::Object(const DispatchObject& object) {
  fields_ += std::to_string(channel_ ? channel_->NumberInRequest(object, serial_) : 0);
  return *this;
}

void Request::Variant(const VariantValue& value) {
  std::visit(
      [this](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          fields_ += "{\"empty\":true}";
        } else if constexpr (std::is_same_v<T, platform::Text>) {
          String(TextToUtf8(v));
        } else if constexpr (std::is_same_v<T, double>) {
          Number(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          fields_ += v ? "true" : "false";
        } else {
          fields_ += "{\"object\":";
          Object(v);
          fields_ += '}';
        }
      },
      value.value());
}

Request& Request::Argument(const platform::Argument& argument) {
  std::visit(
      [this](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, platform::Text>) {
          String(TextToUtf8(a));
        } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, double>) {
          Number(a);
        } else if constexpr (std::is_same_v<T, bool>) {
          fields_ += a ? "true" : "false";
        } else if constexpr (std::is_same_v<T, DispatchObject>) {
          fields_ += "{\"object\":";
          Object(a);
          fields_ += '}';
        } else if constexpr (std::is_same_v<T, VariantValue>) {
          Variant(a);
        } else {
          fields_ += "{\"byReference\":";
          Variant(a.variable == nullptr ? VariantValue() : *a.variable);
          fields_ += '}';
        }
      },
      argument);
  return *this;
}

Request& Request::ArgumentList(const Arguments& arguments) {
  fields_ += '[';
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) fields_ += ',';
    Argument(arguments[i]);
  }
  fields_ += ']';
  return *this;
}

Request& Request::PathSteps(const Path& path) {
  fields_ += '[';
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) fields_ += ',';
    fields_ += '[';
    String(path[i].member);
    fields_ += path[i].isCall ? ",true," : ",false,";
    ArgumentList(path[i].arguments);
    fields_ += ']';
  }
  fields_ += ']';
  return *this;
}

Request& Request::Collections(std::span<const CollectRequest> requests) {
  fields_ += '[';
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (i > 0) fields_ += ',';
    fields_ += '[';
    PathSteps(requests[i].path);
    fields_ += ',';
    String(requests[i].itemMember);
    fields_ += ']';
  }
  fields_ += ']';
  return *this;
}

Request& Request::Null() {
  fields_ += "null";
  return *this;
}

Request& Request::Punctuation(char mark) {
  fields_ += mark;
  return *this;
}

std::optional<PageChannel::Reply> Request::Send() {
  if (!channel_) return std::nullopt;
  return channel_->Call(serial_, fields_);
}

VariantValue VariantOf(PageChannel& channel, std::uint32_t serial, JsonReader& reader) {
  // null or [kind, value]
  if (reader.Null() || !reader.BeginArray() || !reader.NextInArray()) return {};
  const std::optional<std::string> kind = reader.String();
  if (!reader.NextInArray()) return {};
  VariantValue value;
  if (kind == "text") {
    value = VariantValue(TextFromUtf8(reader.String().value_or(std::string())));
  } else if (kind == "number") {
    value = VariantValue(reader.Number().value_or(0));
  } else if (kind == "truth") {
    value = VariantValue(reader.Truth().value_or(false));
  } else if (kind == "object") {
    DispatchObject object = channel.Adopt(serial, reader.Number().value_or(0));
    if (!object.IsEmpty()) value = VariantValue(std::move(object));
  }
  reader.NextInArray();
  return value;
}

Text TextResult(const std::optional<PageChannel::Reply>& reply) {
  return reply ? TextFromUtf8(reply->Result().String().value_or(std::string())) : Text();
}

double NumberResult(const std::optional<PageChannel::Reply>& reply) {
  return reply ? reply->Result().Number().value_or(0) : 0;
}

bool TruthResult(const std::optional<PageChannel::Reply>& reply) {
  return reply && reply->Result().Truth().value_or(false);
}

DispatchObject ObjectResult(const std::optional<PageChannel::Reply>& reply) {
  return reply ? reply->channel->Adopt(reply->serial, reply->Result().Number().value_or(0))
               : DispatchObject();
}

VariantValue VariantResult(const std::optional<PageChannel::Reply>& reply) {
  if (!reply) return {};
  JsonReader reader = reply->Result();
  return VariantOf(*reply->channel, reply->serial, reader);
}

}  // namespace platform::detail
