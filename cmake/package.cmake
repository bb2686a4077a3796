# Packages made with CPack from the install rules (cmake/install.cmake): a .deb on Linux and a
# .zip holding pwcalc.exe and costab.exe on Windows. Run `cpack` in the build directory.

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The pwcalc developers")
set(CPACK_PACKAGE_CONTACT "The pwcalc developers <pwcalc@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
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
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "pwcalc asks for a real number x, tells in Russian which case of the piecewise
function y = a + a/(a+1) + 2.5x applies (a = 3.5x for x >= -2, a = x + 1.5 for
x < -2) and prints y with four decimals. costab prints a table of x and cos(x)
with two decimals for x from -pi/3 to pi in steps of 0.1. Both are console
programs that read standard input and write standard output only.")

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

include(CPack)
