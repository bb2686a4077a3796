# Packages made with CPack from the install rules (cmake/install.cmake): a .deb on Linux, a .zip
# holding the programs (.exe) and their manuals as text on Windows, and a .zip of the web page's
# folder from the WebAssembly build. Run `cpack` in the build directory.

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The pwcalc developers")
set(CPACK_PACKAGE_CONTACT "The pwcalc developers <pwcalc@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
elseif(EMSCRIPTEN)
  # The web page's folder, to unpack and serve as it is.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME web)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR TGZ)
endif()

# Debian names architectures its own way. Take the target's processor, which a cross toolchain
# file sets, so that an aarch64 cross build is packaged as arm64 and not as the build machine's
# architecture (CPack's default asks dpkg on the build machine).
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" _pkg_processor)
if(_pkg_processor MATCHES "^(x86_64|amd64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
elseif(_pkg_processor MATCHES "^(aarch64|arm64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
elseif(_pkg_processor MATCHES "^i[3-6]86$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
elseif(_pkg_processor MATCHES "^arm")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
elseif(_pkg_processor STREQUAL "s390x")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE s390x)
endif()
unset(_pkg_processor)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPACK_DEBIAN_PACKAGE_RELEASE, the Debian revision, is set in cmake/install.cmake, which writes
# it into the Debian changelog too.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The extended description, CPack puts the summary above it: a line for each program, the NAME
# line of its manual page.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Console programs that read standard input and write standard output only:")
foreach(program IN LISTS RTL_PROGRAMS)
  file(STRINGS ${PROJECT_SOURCE_DIR}/docs/man/${program}.1 _pkg_name_line REGEX "^${program} \\\\- ")
  string(REPLACE "\\-" "-" _pkg_name_line "${_pkg_name_line}")
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "\n * ${_pkg_name_line}")
endforeach()
unset(_pkg_name_line)
# A line end closes the list, so that CPack, which strips the last line, keeps the last item's
# indent.
string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "\n")

# Native builds take their run-time dependencies, with versions, from dpkg-shlibdeps (package
# dpkg-dev): none for the statically linked programs. A cross build has no dpkg database for the
# target's libraries; its programs are linked statically too, so it names none. A native build
# on a machine without dpkg-shlibdeps names the C and C++ run-time packages without versions,
# in case it was made with dynamic linking.
find_program(PKG_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(PKG_DPKG_SHLIBDEPS)
if(PKG_DPKG_SHLIBDEPS AND NOT CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(NOT CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

# The Debian package is one package of every component, the Debian-only files (cmake/install.cmake)
# included.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL Unspecified debian)
endif()

include(CPack)
