// Requests to the page agent, written as JSON literals (never spliced as source), and the values
// read back from its replies.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dispatch_object.h"
#include "platform/late_bound/page_channel.h"

namespace platform::detail {

// How the agent converts a result before it answers.
enum class Kind { Text, Number, Truth, Object, Variant };

class Request {
 public:
  // A request about the document that `anchor` belongs to, sent through its view's channel.
  Request(const DispatchObject& anchor, std::string_view op);
  // A request through `channel` about the document it shows now, as far as it knows.
  Request(std::shared_ptr<PageChannel> channel, std::string_view op);

  Request& Field(std::string_view name);
  Request& String(std::string_view utf8);
  Request& Number(double number);
  Request& KindOf(Kind kind);
  Request& Object(const DispatchObject& object);
  Request& Argument(const platform::Argument& argument);
  Request& ArgumentList(const Arguments& arguments);
  Request& PathSteps(const Path& path);
  // The collections of CollectItems, as one JSON list.
  Request& Collections(std::span<const CollectRequest> requests);
  Request& Null();
  // JSON punctuation between values: "[", ",", "]".
  Request& Punctuation(char mark);

  // Empty when there is no channel or the page did not answer.
  std::optional<PageChannel::Reply> Send();
  const std::shared_ptr<PageChannel>& channel() const { return channel_; }

 private:
  void Variant(const VariantValue& value);

  std::shared_ptr<PageChannel> channel_;
  std::uint32_t serial_ = 0;
  std::string fields_;
};

// The reply's result as the kind asked for; the empty result when it is not one.
Text TextResult(const std::optional<PageChannel::Reply>& reply);
double NumberResult(const std::optional<PageChannel::Reply>& reply);
bool TruthResult(const std::optional<PageChannel::Reply>& reply);
DispatchObject ObjectResult(const std::optional<PageChannel::Reply>& reply);
VariantValue VariantResult(const std::optional<PageChannel::Reply>& reply);

// The collections that the agent gave for `requests`, read from where `reader` stands in `reply`.
std::vector<std::vector<CollectedItem>> CollectedOf(const PageChannel::Reply& reply,
                                                    JsonReader& reader,
                                                    std::span<const CollectRequest> requests);

// A variant, read from where `reader` stands in a reply of the document `serial`.
VariantValue VariantOf(PageChannel& channel, std::uint32_t serial, JsonReader& reader);

}  // namespace platform::detail
