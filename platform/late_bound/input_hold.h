// Keeps input to the program's windows from running handlers nested inside a call into the page.
#pragma once

namespace platform::detail {

// While one lives, key, button, pointer and scroll events are kept back; when the outermost one
// ends they are put back on the queue in the order they came, to be handled as usual.
class InputHold {
 public:
  InputHold();
  ~InputHold();
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;
};

}  // namespace platform::detail
