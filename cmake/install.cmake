# Install rules: the two programs into bin, their manual pages into share/man/man1, and the
# README, licence and changelog into share/doc/<project>. `cmake --install <build> --prefix
# <dir>` lays out exactly what the packages (cmake/package.cmake) hold.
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
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/pwcalc.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(TARGET costab)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/man/costab.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
