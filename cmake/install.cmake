# Install rules: the two programs into bin, their manual pages into share/man/man1, and the
# README, licence and changelog into share/doc/<project>. `cmake --install <build> --prefix
# <dir>` lays out exactly what the packages (cmake/package.cmake) hold.
#
# On Linux the layout is Debian's: manual pages and changelogs compressed with gzip -9n, the
# upstream changelog as changelog.gz, the Debian changelog (changelog.Debian.gz) and the
# machine-readable copyright file beside it, and the package's lintian overrides
# (cmake/debian/).
include(GNUInstallDirs)

install(TARGETS pwcalc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET costab)
  install(TARGETS costab RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The manual pages name the version in their title line; a version raised without them would
# install pages that name the old one.
foreach(page pwcalc.1 costab.1)
  file(STRINGS ${PROJECT_SOURCE_DIR}/docs/man/${page} title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"${PROJECT_NAME} ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "docs/man/${page}: the .TH line (${title}) does not name "
                        "${PROJECT_NAME} ${PROJECT_VERSION}")
  endif()
endforeach()

# Windows has no man; its ZIP carries the programs and the plain-text documents only.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
                ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  return()
endif()

# gzip -9n: the best compression and no name or time stamp, so the same sources make the same
# package.
find_program(RTL_GZIP gzip REQUIRED)
mark_as_advanced(RTL_GZIP)
set(_install_gz_dir ${PROJECT_BINARY_DIR}/install-gz)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)  # the Debian revision; cmake/package.cmake packs it
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${_install_gz_dir}/changelog.Debian
               @ONLY)
set(_install_gz_files "")
# _install_gz(SOURCE NAME): SOURCE compressed as NAME.gz in the build tree.
function(_install_gz source name)
  set(output ${_install_gz_dir}/${name}.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${_install_gz_dir}/${name}.tmp
    COMMAND ${RTL_GZIP} -9nf ${_install_gz_dir}/${name}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${_install_gz_dir}/${name}.tmp.gz ${output}
    DEPENDS ${source}
    VERBATIM)
  set(_install_gz_files ${_install_gz_files} ${output} PARENT_SCOPE)
endfunction()
_install_gz(${PROJECT_SOURCE_DIR}/docs/man/pwcalc.1 pwcalc.1)
_install_gz(${PROJECT_SOURCE_DIR}/docs/man/costab.1 costab.1)
_install_gz(${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog)
_install_gz(${_install_gz_dir}/changelog.Debian changelog.Debian)
add_custom_target(install_gz ALL DEPENDS ${_install_gz_files})

install(FILES ${_install_gz_dir}/pwcalc.1.gz ${_install_gz_dir}/costab.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
              ${_install_gz_dir}/changelog.gz ${_install_gz_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME})
