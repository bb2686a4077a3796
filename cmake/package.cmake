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

# The same sources make the same package, byte for byte: every time in the archives is
# SOURCE_DATE_EPOCH, the release's date in CHANGELOG.md (cmake/install.cmake) unless the
# environment of cpack sets another.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @RTL_SOURCE_DATE_EPOCH@)
endif()
# A ZIP's times are local times: those of UTC, whatever the time zone of cpack's caller.
set(ENV{TZ} UTC0)
]] @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
# Modes, owners and the order of members that do not depend on who packs, nor where
# (cmake/package_normalize.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_normalize.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_normalize.cmake)

include(CPack)

# The npm package of the WebAssembly build (npm/): both programs as the commands of its bin, with
# their manual pages, packed by npm pack beside the site's ZIP as <project>-<version>.tgz.
# `cmake --build build/web --target npm_package`; it needs npm.
#
# The oldest Node.js on which every end-to-end case passes. The READMEs name it ("Node.js 14 or
# later") and the manifest's engines take it; every build checks that they agree.
set(NPM_NODE_MIN 14)
foreach(readme README.md npm/README.md)
  file(STRINGS ${PROJECT_SOURCE_DIR}/${readme} _lines REGEX "Node\\.js [0-9]+ or later")
  string(REGEX MATCHALL "Node\\.js [0-9]+ or later" _mentions "${_lines}")
  if(NOT _mentions)
    message(FATAL_ERROR "${readme} does not name the oldest Node.js (\"Node.js N or later\")")
  endif()
  foreach(_mention IN LISTS _mentions)
    if(NOT _mention STREQUAL "Node.js ${NPM_NODE_MIN} or later")
      message(FATAL_ERROR "${readme}: \"${_mention}\", where the package needs Node.js "
                          "${NPM_NODE_MIN} (NPM_NODE_MIN in cmake/package.cmake)")
    endif()
  endforeach()
endforeach()
file(READ ${PROJECT_SOURCE_DIR}/npm/package.json.in _manifest)
string(CONFIGURE "${_manifest}" _manifest @ONLY)
string(JSON _engine ERROR_VARIABLE _no_engine GET "${_manifest}" engines node)
if(_no_engine OR NOT _engine STREQUAL ">=${NPM_NODE_MIN}")
  message(FATAL_ERROR "npm/package.json.in: engines.node is \"${_engine}\", where the READMEs "
                      "name Node.js ${NPM_NODE_MIN} or later (\">=${NPM_NODE_MIN}\")")
endif()
if(EMSCRIPTEN)
  find_program(RTL_NPM npm)
  mark_as_advanced(RTL_NPM)
  set(NPM_BIN "")
  set(NPM_MAN "")
  set(NPM_FILES "")
  set(_npm_program_files "")
  foreach(program IN LISTS RTL_PROGRAMS)
    list(APPEND NPM_BIN "    \"${program}\": \"${program}.js\"")
    list(APPEND NPM_MAN "    \"man/${program}.1\"")
    list(APPEND NPM_FILES "    \"${program}.js\"")
    list(APPEND _npm_program_files ${RTL_SITE_DIR}/${program}.js
         ${PROJECT_SOURCE_DIR}/docs/man/${program}.1)
  endforeach()
  list(APPEND NPM_FILES "    \"man/\"")
  list(JOIN NPM_BIN ",\n" NPM_BIN)
  list(JOIN NPM_MAN ",\n" NPM_MAN)
  list(JOIN NPM_FILES ",\n" NPM_FILES)
  configure_file(${PROJECT_SOURCE_DIR}/npm/package.json.in ${PROJECT_BINARY_DIR}/npm/package.json
                 @ONLY)
  set(RTL_NPM_PACKAGE ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}.tgz)
  string(REPLACE ";" "\\;" _npm_program_list "${RTL_PROGRAMS}")
  if(RTL_NPM)
    add_custom_command(
      OUTPUT ${RTL_NPM_PACKAGE}
      COMMAND ${CMAKE_COMMAND} -DNPM=${RTL_NPM} -DPROGRAMS=${_npm_program_list}
              -DPROGRAM_DIR=${RTL_SITE_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
              -DPACKAGE_JSON=${PROJECT_BINARY_DIR}/npm/package.json
              -DSTAGE=${PROJECT_BINARY_DIR}/npm/package -DOUTPUT_DIR=${PROJECT_BINARY_DIR}
              -P ${PROJECT_SOURCE_DIR}/npm/make_package.cmake
      DEPENDS site ${_npm_program_files} ${PROJECT_BINARY_DIR}/npm/package.json
              ${PROJECT_SOURCE_DIR}/npm/make_package.cmake ${PROJECT_SOURCE_DIR}/npm/README.md
              ${PROJECT_SOURCE_DIR}/LICENSE
      COMMENT "The npm package ${RTL_NPM_PACKAGE}"
      VERBATIM)
    add_custom_target(npm_package DEPENDS ${RTL_NPM_PACKAGE})
  else()
    add_custom_target(npm_package COMMAND ${CMAKE_COMMAND} -E echo "npm_package needs npm"
                      COMMAND ${CMAKE_COMMAND} -E false)
  endif()
endif()
