#pragma once

#include <exception>
#include <string>

// What every view's error box says.
namespace wq::shell {

// The message an exception carries; "Unknown error" for one that is no std::exception.
inline std::string ExceptionMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

// The error box's text: the message with a full stop added where it has none.
inline std::string ErrorBoxText(std::string message) {
  if (!message.empty() && message.back() != '.') {
    message += '.';
  }
  return message;
}

}  // namespace wq::shell
