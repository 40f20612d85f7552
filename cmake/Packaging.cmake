# The Debian package, made by CPack: `cmake --build --preset package` writes
# build/package/wiiquibo_<version>_<architecture>.deb. The package installs under /usr, so
# it is made from a tree configured with that prefix (the "package" preset).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "wiiquibo")
set(CPACK_PACKAGE_VENDOR "WiiQuibo developers")
set(CPACK_PACKAGE_CONTACT "${WQ_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wii Remote as mouse and keyboard")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${WQ_MAKER_SITE_BASE}")
# The summary above is the synopsis; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"WiiQuibo turns a Wii Remote paired over Bluetooth into a mouse and keyboard
for the desktop, on Wayland and on X11. Its Japanese main window sets what
each button does: a mouse click or a key, or a program, document or address
to open; the cross key moves the cursor or sends arrow keys, and tilting the
Remote can steer the cursor. Once activated it waits in the notification area.
.
Keys, clicks and cursor moves go through a virtual keyboard and mouse of the
kernel's uinput on a Wayland session, and through XTest on X11; the
environment variable WIIQUIBO_INPUT picks one.
.
The package holds WiiQuibo_MK, WiiQuibo_MK-sim (the same program with a
simulated Remote), the udev rule that gives the user at the seat access to
the Remote and to /dev/uinput, the file that loads the uinput module at boot,
and a font alias that draws the window's face with IPAPGothic.")
# Libraries from the programs' links; besides them, what the programs use at run time:
# xdg-open for documents and addresses, the IPA P Gothic face, Qt's SVG plugins for the
# icons, and Qt's own texts in Japanese. Qt's X11 platform plugin comes with libqt6gui6,
# which the links pull in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, fonts-ipafont-gothic, libqt6svg6, qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  "${PROJECT_SOURCE_DIR}/packaging/debian/postinst;${PROJECT_SOURCE_DIR}/packaging/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Paths inside the package follow the configured prefix and udev folder: packaging any
# other tree would give links and texts that point nowhere.
set(CPACK_WQ_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_WQ_UDEV_RULES_DIR "${WQ_UDEV_RULES_DIR}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackagingChecks.cmake")

include(CPack)
