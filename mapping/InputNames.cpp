#include "mapping/InputNames.h"

#include <algorithm>
#include <array>

#include "platform/InputSink.h"

namespace wq::mapping {
namespace {

using namespace wq::platform;

constexpr std::array<MouseButtonName, 2> kMouseButtons = {{
    {"LEFT", MouseButton::Left},
    {"RIGHT", MouseButton::Right},
}};

constexpr std::array<KeyName, 14> kKeys = {{
    {"UP", {VK_UP, 0}, 1},
    {"DOWN", {VK_DOWN, 0}, 1},
    {"LEFT", {VK_LEFT, 0}, 1},
    {"RIGHT", {VK_RIGHT, 0}, 1},
    {"SPACE", {VK_SPACE, 0}, 1},
    {"RETURN", {VK_RETURN, 0}, 1},
    {"ESCAPE", {VK_ESCAPE, 0}, 1},
    {"TAB", {VK_TAB, 0}, 1},
    {"SHIFT", {VK_SHIFT, 0}, 1},
    {"CONTROL", {VK_CONTROL, 0}, 1},
    {"SHIFT+TAB", {VK_SHIFT, VK_TAB}, 2},
    {"CONTROL+L", {VK_CONTROL, VK_L}, 2},
    {"CONTROL+M", {VK_CONTROL, VK_M}, 2},
    {"F11", {VK_F11, 0}, 1},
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
