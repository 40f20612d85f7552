#include "settings/MakerSite.h"

#ifndef WQ_MAKER_SITE_BASE
#error "WQ_MAKER_SITE_BASE is set by settings/CMakeLists.txt"
#endif

namespace wq::settings {

std::string_view MakerSiteBase() { return WQ_MAKER_SITE_BASE; }

}  // namespace wq::settings
