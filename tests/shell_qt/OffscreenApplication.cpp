// The test program's one QApplication, on Qt's offscreen platform.
#include "tests/shell_qt/MainFormViewFixture.h"

namespace wq::shell::qt::test {
namespace {

[[maybe_unused]] testing::Environment* const kQtApplication =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment("offscreen"));

}  // namespace
}  // namespace wq::shell::qt::test
