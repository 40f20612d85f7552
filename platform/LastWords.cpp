#include "platform/LastWords.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace wq::platform {
namespace {

// The words of the living object; empty when none lives. atexit takes a plain function, once.
std::function<void()>& Armed() {
  static std::function<void()> words;
  return words;
}

void Speak() {
  if (std::function<void()> words = std::exchange(Armed(), nullptr)) {
    words();
  }
}

}  // namespace

LastWords::LastWords(std::function<void()> lastWords) {
  // The words first: functions registered later run at exit before the statics made earlier
  // are destroyed.
  std::function<void()>& words = Armed();
  static const bool registered = std::atexit(Speak) == 0;
  if (!registered) {
    throw std::runtime_error("cannot register a function to run at exit");
  }
  if (words) {
    throw std::logic_error("LastWords: one at a time");
  }
  words = std::move(lastWords);
}

LastWords::~LastWords() { Armed() = nullptr; }

}  // namespace wq::platform
