#include "tests/hidraw/HidEnumerateStandIn.h"

#include <dlfcn.h>
#include <hidapi/hidapi.h>

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace wq::test {
namespace {

// A list given out: its entries and the strings they point into.
struct GivenList {
  std::vector<HidapiEntry> entries;
  std::vector<hid_device_info> infos;
};

struct StandInState {
  std::mutex mutex;
  std::optional<std::vector<HidapiEntry>> entries;  // armed while set
  std::set<std::unique_ptr<GivenList>> given;
  int lists = 0;
  int freed = 0;
};

StandInState& State() {
  static StandInState state;
  return state;
}

// The armed list as hidapi's linked entries (null for an empty one), or nothing when no
// stand-in is armed.
std::optional<hid_device_info*> GiveList() {
  StandInState& state = State();
  const std::lock_guard lock(state.mutex);
  if (!state.entries) {
    return std::nullopt;
  }
  auto list = std::make_unique<GivenList>();
  list->entries = *state.entries;
  list->infos.resize(list->entries.size());
  for (std::size_t i = 0; i < list->entries.size(); ++i) {
    HidapiEntry& entry = list->entries[i];
    hid_device_info& info = list->infos[i];
    info.path = entry.path.data();
    info.vendor_id = entry.vendorId;
    info.product_id = entry.productId;
    info.product_string = entry.product.data();
    info.usage_page = entry.usagePage;
    info.usage = entry.usage;
    info.interface_number = -1;
    info.next = i + 1 < list->infos.size() ? &list->infos[i + 1] : nullptr;
    info.bus_type = HID_API_BUS_BLUETOOTH;
  }
  ++state.lists;
  hid_device_info* first = list->infos.empty() ? nullptr : list->infos.data();
  state.given.insert(std::move(list));
  return first;
}

// Whether `first` is a list given here; it is forgotten then.
bool TakeBack(hid_device_info* first) {
  StandInState& state = State();
  const std::lock_guard lock(state.mutex);
  for (auto it = state.given.begin(); it != state.given.end(); ++it) {
    if (!(*it)->infos.empty() && (*it)->infos.data() == first) {
      state.given.erase(it);
      ++state.freed;
      return true;
    }
  }
  return false;
}

}  // namespace

HidEnumerateStandIn::HidEnumerateStandIn(std::vector<HidapiEntry> entries) {
  StandInState& state = State();
  const std::lock_guard lock(state.mutex);
  state.entries = std::move(entries);
  state.lists = 0;
  state.freed = 0;
}

HidEnumerateStandIn::~HidEnumerateStandIn() {
  StandInState& state = State();
  const std::lock_guard lock(state.mutex);
  state.entries.reset();
  state.given.clear();
}

int HidEnumerateStandIn::Lists() const {
  StandInState& state = State();
  const std::lock_guard lock(state.mutex);
  return state.lists;
}

int HidEnumerateStandIn::Freed() const {
  StandInState& state = State();
  const std::lock_guard lock(state.mutex);
  return state.freed;
}

}  // namespace wq::test

// The program's own hidapi list functions: hidapi's, unless a stand-in is armed.
extern "C" hid_device_info* hid_enumerate(unsigned short vendorId, unsigned short productId) {
  using Enumerate = hid_device_info* (*)(unsigned short, unsigned short);
  static const auto next = reinterpret_cast<Enumerate>(::dlsym(RTLD_NEXT, "hid_enumerate"));
  if (const std::optional<hid_device_info*> given = wq::test::GiveList()) {
    return *given;
  }
  return next(vendorId, productId);
}

extern "C" void hid_free_enumeration(hid_device_info* list) {
  using Free = void (*)(hid_device_info*);
  static const auto next = reinterpret_cast<Free>(::dlsym(RTLD_NEXT, "hid_free_enumeration"));
  if (list == nullptr || wq::test::TakeBack(list)) {
    return;
  }
  next(list);
}
