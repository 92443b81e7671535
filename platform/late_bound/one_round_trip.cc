// Operations that the agent carries out whole, each in one round trip, with the results that the
// same reads and calls made one by one would give.
#include "platform/dispatch_object.h"
#include "platform/late_bound/json_reader.h"
#include "platform/late_bound/page_channel.h"
#include "platform/late_bound/request.h"

namespace platform {

using detail::Kind;
using detail::Request;

namespace {

// `member` null: the object reached is the result.
std::optional<detail::PageChannel::Reply> AskAlong(const DispatchObject& start, const Path& path,
                                                   const std::string_view* member, Kind kind) {
  Request request(start, "along");
  request.Field("target").Object(start).Field("path").PathSteps(path).Field("member");
  if (member == nullptr) {
    request.Null();
  } else {
    request.String(*member);
  }
  return request.Field("kind").KindOf(kind).Send();
}

}  // namespace

Text ReadTextAlong(const DispatchObject& start, const Path& path, std::string_view member) {
  return detail::TextResult(AskAlong(start, path, &member, Kind::Text));
}

double ReadNumberAlong(const DispatchObject& start, const Path& path, std::string_view member) {
  return detail::NumberResult(AskAlong(start, path, &member, Kind::Number));
}

DispatchObject ReadObjectAlong(const DispatchObject& start, const Path& path) {
  return detail::ObjectResult(AskAlong(start, path, nullptr, Kind::Object));
}

VariantValue ReadVariantAlong(const DispatchObject& start, const Path& path,
                              std::string_view member) {
  return detail::VariantResult(AskAlong(start, path, &member, Kind::Variant));
}

bool WriteAlong(const DispatchObject& start, const Path& path, std::string_view member,
                const Argument& value) {
  Request request(start, "writeAlong");
  request.Field("target").Object(start).Field("path").PathSteps(path);
  return detail::TruthResult(
      request.Field("member").String(member).Field("value").Argument(value).Send());
}

std::vector<double> ReadNumberOfEachItem(const DispatchObject& start, const Path& path,
                                         const Path& itemPath, std::string_view member) {
  Request request(start, "eachAlong");
  request.Field("target").Object(start).Field("path").PathSteps(path);
  auto reply = request.Field("itemPath").PathSteps(itemPath).Field("member").String(member).Send();
  std::vector<double> numbers;
  if (!reply) return numbers;
  detail::JsonReader reader = reply->Result();
  if (!reader.BeginArray()) return numbers;
  while (reader.NextInArray()) {
    std::optional<double> number = reader.Number();
    if (!number) break;
    numbers.push_back(*number);
  }
  return numbers;
}

std::int32_t FindFirstMatch(std::span<const DispatchObject> objects,
                            std::span<const std::string_view> members, const Text& text) {
  if (objects.empty() || members.empty()) return 0;
  // Read one by one, a page that does not answer gives empty texts, which match an empty text at
  // once.
  const std::int32_t unanswered = text.empty() ? 1 : 0;
  // A text that no page string converts to is matched by nothing but empty reads.
  std::string utf8 = TextToUtf8(text);
  if (TextFromUtf8(utf8) != text) return 0;
  const DispatchObject* anchor = &objects.front();
  for (const auto& object : objects) {
    if (!object.IsEmpty()) {
      anchor = &object;
      break;
    }
  }
  Request request(*anchor, "firstMatch");
  request.Field("targets").Punctuation('[');
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (i > 0) request.Punctuation(',');
    request.Object(objects[i]);
  }
  request.Punctuation(']').Field("members").Punctuation('[');
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) request.Punctuation(',');
    request.String(members[i]);
  }
  auto reply = request.Punctuation(']').Field("text").String(utf8).Send();
  return reply ? static_cast<std::int32_t>(detail::NumberResult(reply)) : unanswered;
}

std::vector<std::vector<CollectedItem>> CollectItems(const DispatchObject& start,
                                                     std::span<const CollectRequest> requests) {
  std::vector<std::vector<CollectedItem>> collected(requests.size());
  Request request(start, "collect");
  request.Field("target").Object(start).Field("requests").Punctuation('[');
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (i > 0) request.Punctuation(',');
    request.Punctuation('[').PathSteps(requests[i].path).Punctuation(',');
    request.String(requests[i].itemMember).Punctuation(']');
  }
  auto reply = request.Punctuation(']').Send();
  if (!reply) return collected;
  // One array per request: [id, text, id, text, ...], or with no member runs of ids
  // [first, count, ...], first 0 for that many empty objects.
  detail::JsonReader reader = reply->Result();
  if (!reader.BeginArray()) return collected;
  for (std::size_t i = 0; i < requests.size() && reader.NextInArray() && reader.BeginArray(); ++i) {
    const bool texts = !requests[i].itemMember.empty();
    while (reader.NextInArray()) {
      std::optional<double> first = reader.Number();
      if (!reader.NextInArray()) break;
      if (texts) {
        std::optional<std::string> text = reader.String();
        if (!first || !text) break;
        collected[i].push_back({reply->channel->Adopt(reply->serial, *first), TextFromUtf8(*text)});
        continue;
      }
      std::optional<double> count = reader.Number();
      if (!first || !count || !(*count >= 1) || *count > 0xffffffffu) break;
      const auto length = static_cast<std::uint32_t>(*count);
      collected[i].reserve(collected[i].size() + length);
      reply->channel->ExpectObjects(length);
      for (std::uint32_t k = 0; k < length; ++k) {
        collected[i].push_back(
            {reply->channel->Adopt(reply->serial, *first == 0 ? 0 : *first + k), {}});
      }
    }
  }
  return collected;
}

std::vector<Text> ReadTextOfEach(const DispatchObject& start, const Path& path,
                                 std::string_view member) {
  std::vector<Text> texts;
  Request request(start, "textOfEach");
  request.Field("target").Object(start).Field("path").PathSteps(path);
  auto reply = request.Field("member").String(member).Send();
  if (!reply) return texts;
  detail::JsonReader reader = reply->Result();
  if (!reader.BeginArray()) return texts;
  while (reader.NextInArray()) {
    std::optional<std::string> text = reader.String();
    if (!text) return {};
    texts.push_back(TextFromUtf8(*text));
  }
  return texts;
}

}  // namespace platform
