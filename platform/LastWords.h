#pragma once

#include <functional>

namespace wq::platform {

// Runs `lastWords` once if the process ends through exit() while this object lives. Some
// libraries end the process themselves on an error they cannot recover from, and do so
// through exit(), past the program's own end: Qt's X11 platform and Xlib when the X server
// goes away. Whatever the program must not lose is saved there. The program's own end
// destroys this object first and nothing runs. One at a time; main thread only.
class LastWords {
 public:
  explicit LastWords(std::function<void()> lastWords);
  LastWords(const LastWords&) = delete;
  LastWords& operator=(const LastWords&) = delete;
  ~LastWords();
};

}  // namespace wq::platform
