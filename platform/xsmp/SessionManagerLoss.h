#pragma once

namespace wq::platform::xsmp {

// Lets the program outlive its session manager. A session manager that crashes or is
// restarted breaks the connection the toolkit keeps to it, and ICE's default answer to a
// broken connection ends the whole process. Installed once, before or while the connection
// exists: a broken connection is then left silent (nothing more is read from it, so its
// watcher never wakes again) and the program goes on without session management.
void OutliveTheSessionManager();

}  // namespace wq::platform::xsmp
