# Read by cpack before it makes the package (CPACK_PROJECT_CONFIG_FILE).
if(NOT CPACK_WQ_INSTALL_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
  message(FATAL_ERROR "This tree installs under ${CPACK_WQ_INSTALL_PREFIX}, the package under "
    "${CPACK_PACKAGING_INSTALL_PREFIX}: make the package with the package preset "
    "(cmake --preset package && cmake --build --preset package)")
endif()
if(CPACK_WQ_UDEV_RULES_DIR MATCHES "^/etc/")
  message(FATAL_ERROR "A package keeps its udev rule out of /etc (${CPACK_WQ_UDEV_RULES_DIR}), "
    "which is the administrator's: make the package with the package preset")
endif()
