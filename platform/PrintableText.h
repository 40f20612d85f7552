#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wq::platform {

// `text` as a message shows it: printable ASCII as it is, a backslash and a double quote
// escaped, every other byte as \xHH; beyond `limit` bytes cut short with "..." and the whole
// length. For texts from outside (a file's content, a path) in messages on a terminal.
std::string PrintableText(std::string_view text, std::size_t limit = 40);

}  // namespace wq::platform
