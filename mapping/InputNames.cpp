#include "mapping/InputNames.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

#include "platform/InputSink.h"
#include "platform/VirtualKeys.h"

namespace wq::mapping {
namespace {

using namespace wq::platform;

constexpr std::array<MouseButtonName, 2> kMouseButtons = {{
    {"LEFT", MouseButton::Left},
    {"RIGHT", MouseButton::Right},
}};

// A key name: one key's name, or a modifier's and a key's joined by "+", each as the key
// table names it. Evaluated while compiling: a part the table does not name stops the build.
constexpr KeyName Keys(std::string_view name) {
  KeyName keys{name, {0, 0}, 0};
  for (std::string_view rest = name;;) {
    const std::size_t plus = rest.find('+');
    const std::optional<VirtualKey> key = FindVirtualKey(rest.substr(0, plus));
    if (!key || keys.count == std::size(keys.codes)) {
      throw std::logic_error("not a key name");
    }
    keys.codes[keys.count++] = key->code;
    if (plus == std::string_view::npos) {
      return keys;
    }
    rest.remove_prefix(plus + 1);
  }
}

// The key names the assignments give. L and M are pressed only with CONTROL.
constexpr std::array<KeyName, 14> kKeys = {{
    Keys("UP"),
    Keys("DOWN"),
    Keys("LEFT"),
    Keys("RIGHT"),
    Keys("SPACE"),
    Keys("RETURN"),
    Keys("ESCAPE"),
    Keys("TAB"),
    Keys("SHIFT"),
    Keys("CONTROL"),
    Keys("SHIFT+TAB"),
    Keys("CONTROL+L"),
    Keys("CONTROL+M"),
    Keys("F11"),
}};

template <typename Row, std::size_t N>
const Row* FindByName(const std::array<Row, N>& rows, std::string_view name) {
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.name == name; });
  return it == rows.end() ? nullptr : &*it;
}

}  // namespace

const MouseButtonName* FindMouseButton(std::string_view name) { return FindByName(kMouseButtons, name); }

const KeyName* FindKey(std::string_view name) { return FindByName(kKeys, name); }

}  // namespace wq::mapping
