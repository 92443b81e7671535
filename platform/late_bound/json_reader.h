// Reads, in one pass, the JSON text that the agent packs a large answer into: arrays of numbers
// and strings. One string crosses from the page far more cheaply than an array of many values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

class JsonReader {
 public:
  explicit JsonReader(std::string_view json) : rest_(json) {}

  // Enters an array; false when none starts here.
  bool BeginArray();
  // True when another element of the current array follows; false at its end (which is left
  // behind) or when the text is malformed.
  bool NextInArray();
  std::optional<double> Number();
  // The string as UTF-8.
  std::optional<std::string> String();

 private:
  void SkipBlanks();
  bool Fail();

  std::string_view rest_;
  bool failed_ = false;
};

}  // namespace platform::detail
