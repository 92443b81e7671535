// Operations that the agent carries out whole, each in one round trip, with the results that the
// same reads and calls made one by one would give.
#include <algorithm>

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
  // A text that no page string converts to is matched by nothing but empty reads.
  std::string utf8 = TextToUtf8(text);
  if (TextFromUtf8(utf8) != text) return 0;
  // The entries of each document, in list order; documents in the order of their first entry.
  // Empty entries form a group of their own, whose reads are all empty.
  struct Group {
    const detail::PageChannel* channel;
    std::uint64_t serial;
    std::vector<std::size_t> positions;
  };
  std::vector<Group> groups;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const detail::PageChannel* channel = objects[i].channel().get();
    const std::uint64_t serial = detail::PageChannel::SerialOf(objects[i].id());
    auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
      return g.channel == channel && g.serial == serial;
    });
    if (group == groups.end()) group = groups.insert(groups.end(), {channel, serial, {}});
    group->positions.push_back(i);
  }
  // Each document answers for its own entries in one round trip, asked only about the entries
  // before the best match found so far.
  std::size_t best = objects.size();
  for (const Group& group : groups) {
    if (group.positions.front() >= best) break;
    // Read one by one, a page that does not answer gives empty texts, which match an empty text
    // at once.
    std::size_t found = text.empty() ? group.positions.front() : objects.size();
    if (group.channel != nullptr) {
      Request request(objects[group.positions.front()], "firstMatch");
      request.Field("targets").Punctuation('[');
      std::size_t asked = 0;
      for (std::size_t position : group.positions) {
        if (position >= best) break;
        if (asked++ > 0) request.Punctuation(',');
        request.Object(objects[position]);
      }
      request.Punctuation(']').Field("members").Punctuation('[');
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) request.Punctuation(',');
        request.String(members[i]);
      }
      auto reply = request.Punctuation(']').Field("text").String(utf8).Send();
      if (reply) {
        const double number = detail::NumberResult(reply);
        found = number >= 1 && number <= static_cast<double>(asked)
                    ? group.positions[static_cast<std::size_t>(number) - 1]
                    : objects.size();
      }
    }
    best = std::min(best, found);
  }
  return best == objects.size() ? 0 : static_cast<std::int32_t>(best + 1);
}

std::vector<std::vector<CollectedItem>> CollectItems(const DispatchObject& start,
                                                     std::span<const CollectRequest> requests) {
  auto reply = Request(start, "collect")
                   .Field("target")
                   .Object(start)
                   .Field("requests")
                   .Collections(requests)
                   .Send();
  if (!reply) return std::vector<std::vector<CollectedItem>>(requests.size());
  detail::JsonReader reader = reply->Result();
  return detail::CollectedOf(*reply, reader, requests);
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

namespace detail {

std::vector<std::vector<CollectedItem>> CollectedOf(const PageChannel::Reply& reply,
                                                    JsonReader& reader,
                                                    std::span<const CollectRequest> requests) {
  std::vector<std::vector<CollectedItem>> collected(requests.size());
  // One array per request: [id, text, id, text, ...], or with no member runs of ids
  // [first, count, ...], first 0 for that many empty objects.
  if (!reader.BeginArray()) return collected;
  for (std::size_t i = 0; i < requests.size() && reader.NextInArray() && reader.BeginArray(); ++i) {
    const bool texts = !requests[i].itemMember.empty();
    while (reader.NextInArray()) {
      std::optional<double> first = reader.Number();
      if (!reader.NextInArray()) break;
      if (texts) {
        std::optional<std::string> text = reader.String();
        if (!first || !text) break;
        collected[i].push_back({reply.channel->Adopt(reply.serial, *first), TextFromUtf8(*text)});
        continue;
      }
      std::optional<double> count = reader.Number();
      if (!first || !count || !(*count >= 1) || *count > 0xffffffffu) break;
      const auto length = static_cast<std::uint32_t>(*count);
      if (*first > 0 &&
          (*first + (length - 1) > 0xffffffffu ||
           !reply.channel->ExpectObjects(reply.serial, static_cast<std::uint32_t>(*first),
                                         static_cast<std::uint32_t>(*first + (length - 1))))) {
        break;
      }
      collected[i].reserve(collected[i].size() + length);
      for (std::uint32_t k = 0; k < length; ++k) {
        collected[i].push_back(
            {reply.channel->Adopt(reply.serial, *first == 0 ? 0 : *first + k), {}});
      }
    }
    // A list cut short leaves the rest of the reply unread.
    if (reader.Rest().empty()) break;
  }
  return collected;
}

}  // namespace detail
}  // namespace platform
