# Packages made by CPack from the install rules (scripts/package.sh runs it): on Linux the
# Debian package quivelta-usb_<version>_amd64.deb; in the Windows cross build the NSIS
# installer QuiveltaUSB-<version>-setup.exe and the portable QuiveltaUSB-<version>-win64.zip.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quivelta")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Control and service tool for Quivelta ultrasonic cleaners")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageFileNames.cmake)

if(WIN32)
  set(CPACK_GENERATOR NSIS ZIP)
  set(CPACK_PACKAGE_NAME QuiveltaUSB)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY QuiveltaUSB)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY QuiveltaUSB)
  # A 64-bit installer: it installs into the 64-bit Program Files and registers its uninstaller
  # in the 64-bit registry view, where Windows lists 64-bit programs. It stores no file times:
  # the pages CPack generates at each run would otherwise make two builds of one commit differ,
  # so installed files take the time of the install.
  set(CPACK_NSIS_DEFINES "Target amd64-unicode\nSetDateSave off")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_PACKAGE_NAME "QuiveltaUSB")
  set(CPACK_NSIS_DISPLAY_NAME "QuiveltaUSB")
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
  set(CPACK_PACKAGE_EXECUTABLES QuiveltaUSB QuiveltaUSB)
  set(CPACK_NSIS_INSTALLED_ICON_NAME QuiveltaUSB.exe)
  set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/win32/res/QuiveltaUSB.ico)
  set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/win32/res/QuiveltaUSB.ico)
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
  # Our own NSIS.template.in (CMake's, with the option to put the install folder on the user's
  # PATH, /ADDTOPATH in a silent install): CPack looks for templates on this path first.
  set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StagedFileTimes.cmake)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripStagedPrograms.cmake)
  set(CPACK_PACKAGE_NAME quivelta-usb)
  # CPack writes apostrophes of this file as XML entities: it has none.
  set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/debian/description)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUIVELTA_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
                                         ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
