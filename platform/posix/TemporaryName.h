#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

// The name of a save's temporary file: hidden, beside the file it replaces, and named for the
// process that makes it, so that a later save can tell the leftovers of a killed one:
// ".<name>.<pid>.<six letters or digits>.tmp", the six made unique by mkostemps.
namespace wq::platform::posix {

// What follows the six characters that mkostemps fills in.
inline constexpr std::string_view kTemporarySuffix = ".tmp";

// The template for mkostemps of a save of `fileName` by the process `pid`:
// ".<name>.<pid>.XXXXXX.tmp".
std::string TemporaryTemplate(std::string_view fileName, pid_t pid);

// The process that made `name`, when it is the name of a temporary file of a save of
// `fileName`: in this form, or with "<stamp>.<attempt>" (digits) in place of the six
// characters, as earlier versions named them.
std::optional<pid_t> TemporaryMaker(std::string_view name, std::string_view fileName);

}  // namespace wq::platform::posix
