#pragma once

#include <chrono>
#include <functional>

namespace tests {

using namespace std::chrono_literals;

// Iterates the default main context until `done` holds or `bound` has passed; gives `done()`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 5000ms);

// Iterates the default main context for `period`.
void Pump(std::chrono::milliseconds period);

}  // namespace tests
