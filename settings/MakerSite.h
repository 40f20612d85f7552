#pragma once

#include <string_view>

namespace wq::settings {

// The address of the maker's web site, without a trailing '/': the default launcher text of
// the HOME button (Edit1) and the beginning of the information page address. Fixed at build
// time by the CMake cache variable WQ_MAKER_SITE_BASE.
std::string_view MakerSiteBase();

}  // namespace wq::settings
