// Reads, in one pass, the JSON text that the agent packs every reply into: arrays of numbers,
// strings, truth values and nulls. One string crosses from the page far more cheaply than an array
// of many values.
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
  // A number; one that JSON cannot write ("NaN", "Infinity", "-Infinity", "-0") comes as its
  // name in a string.
  std::optional<double> Number();
  // The string as UTF-8.
  std::optional<std::string> String();
  std::optional<bool> Truth();
  // Takes a null; false, and nothing taken, when another value starts here.
  bool Null();
  // What is left to read.
  std::string_view Rest() const { return failed_ ? std::string_view() : rest_; }

 private:
  void SkipBlanks();
  bool Fail();
  bool Word(std::string_view word);

  std::string_view rest_;
  bool failed_ = false;
};

}  // namespace platform::detail
