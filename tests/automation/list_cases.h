// Rows of the tables that every family of list operations is checked against: a first-match
// search, a numbered read (with the numbers outside the list), and a write by kind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "automation/page_automation.h"

namespace tests {

using automation::PageAutomation;
using platform::Text;

struct FindCase {
  const char* description;
  std::function<std::int32_t(const PageAutomation&, const Text&)> find;
  const char* text;
  std::int32_t expected;
};

struct ReadCase {
  const char* description;
  std::function<Text(const PageAutomation&, std::int32_t)> read;
  std::function<std::int32_t(const PageAutomation&)> count;
  std::int32_t number;
  const char* expected;
};

struct WriteCase {
  const char* description;
  std::function<void(PageAutomation&, std::int32_t kind)> write;
  std::int32_t kind;
  // Every member a kind could reach, so that a write to the wrong one shows.
  std::function<Text(const PageAutomation&)> read;
  const char* expected;
};

inline void ExpectFound(const FindCase& c, const PageAutomation& automation) {
  EXPECT_EQ(c.find(automation, c.text), c.expected);
}

// The numbered element reads as expected; 0, -1, count + 1 and the least integer read nothing.
inline void ExpectRead(const ReadCase& c, const PageAutomation& automation) {
  EXPECT_EQ(c.read(automation, c.number), c.expected);
  const std::int32_t count = c.count(automation);
  for (std::int32_t bad : {0, -1, count + 1, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(c.read(automation, bad), "") << "number " << bad;
  }
}

inline void ExpectWritten(const WriteCase& c, PageAutomation& automation) {
  c.write(automation, c.kind);
  EXPECT_EQ(c.read(automation), c.expected);
}

// Names a parameterised case by its row's description.
inline constexpr auto kCaseName = [](const auto& info) {
  return std::string(info.param.description);
};

}  // namespace tests
