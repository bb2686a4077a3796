# Install rules: the programs of RTL_PROGRAMS into bin (cmake/programs.cmake), their manual pages
# into share/man/man1, and the README, licence and changelog into share/doc/<project>.
# `cmake --install <build> --prefix <dir>` lays out what the packages (cmake/package.cmake) hold,
# apart from the files that only the Debian package carries (the Debian changelog and the lintian
# overrides: the component `debian`, installed only where it is asked for by name, as CPack
# does).
#
# On Linux the layout is Debian's: manual pages and changelogs compressed with gzip -9n, the
# upstream changelog as changelog.gz. On Windows, which has no man, the manual pages are rendered
# as text into the documents' folder. The WebAssembly build installs its web page.

# The manual pages name the version in their title line; a version raised without them would
# install pages that name the old one. The changelog names it in the heading of its newest
# release.
foreach(program IN LISTS RTL_PROGRAMS)
  file(STRINGS ${PROJECT_SOURCE_DIR}/docs/man/${program}.1 title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"${PROJECT_NAME} ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "docs/man/${program}.1: the .TH line (${title}) does not name "
                        "${PROJECT_NAME} ${PROJECT_VERSION}")
  endif()
endforeach()
# The READMEs name the packages' files with the version (pwcalc-0.2.0.tgz,
# pwcalc-0.2.0-web.zip): each such name must carry this one.
foreach(readme README.md npm/README.md)
  file(STRINGS ${PROJECT_SOURCE_DIR}/${readme} _lines REGEX "${PROJECT_NAME}-[0-9]+\\.[0-9]")
  string(REGEX MATCHALL "${PROJECT_NAME}-[0-9]+\\.[0-9]+\\.[0-9]+" _names "${_lines}")
  foreach(_name IN LISTS _names)
    if(NOT _name STREQUAL "${PROJECT_NAME}-${PROJECT_VERSION}")
      message(FATAL_ERROR "${readme}: ${_name} does not name the version ${PROJECT_VERSION}")
    endif()
  endforeach()
endforeach()
# The changelog names it in the heading of its newest release, with the release's date, which the
# Debian changelog takes too.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release REGEX "^## \\[[0-9]" LIMIT_COUNT 1)
if(NOT release MATCHES "^## \\[${PROJECT_VERSION}\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "CHANGELOG.md: the newest release's heading (${release}) is not "
                      "\"## [${PROJECT_VERSION}] - YYYY-MM-DD\"")
endif()
# The date as Debian's changelog writes it ("Tue, 22 Dec 2026"); the day of the week by
# Sakamoto's method.
set(_year ${CMAKE_MATCH_1})
set(_day_text ${CMAKE_MATCH_3})
math(EXPR _month "1${CMAKE_MATCH_2} - 100")
math(EXPR _day "1${CMAKE_MATCH_3} - 100")
math(EXPR _month_index "${_month} - 1")
set(_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
list(GET _offsets ${_month_index} _offset)
set(_y ${_year})
if(_month LESS 3)
  math(EXPR _y "${_year} - 1")
endif()
math(EXPR _weekday "(${_y} + ${_y} / 4 - ${_y} / 100 + ${_y} / 400 + ${_offset} + ${_day}) % 7")
set(_names Sun Mon Tue Wed Thu Fri Sat)
list(GET _names ${_weekday} _weekday_name)
set(_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _names ${_month_index} _month_name)
set(RTL_RELEASE_DATE "${_weekday_name}, ${_day_text} ${_month_name} ${_year}")
# The release's date as seconds since 1970 (midnight UTC), SOURCE_DATE_EPOCH for the packages
# (cmake/package.cmake): the days since 1970 by Hinnant's days_from_civil.
if(_month GREATER 2)
  math(EXPR _day_of_year "(153 * (${_month} - 3) + 2) / 5 + ${_day} - 1")
else()
  math(EXPR _day_of_year "(153 * (${_month} + 9) + 2) / 5 + ${_day} - 1")
endif()
math(EXPR _era "${_y} / 400")
math(EXPR _year_of_era "${_y} - ${_era} * 400")
math(EXPR RTL_SOURCE_DATE_EPOCH
     "(${_era} * 146097 + ${_year_of_era} * 365 + ${_year_of_era} / 4 - ${_year_of_era} / 100 + ${_day_of_year} - 719468) * 86400")

# The web page: its site folder (web/CMakeLists.txt) as it is, with the README and the licence.
if(EMSCRIPTEN)
  install(DIRECTORY ${RTL_SITE_DIR}/ DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  return()
endif()

if(WIN32)
  # The manual pages as text (rtl_manual_pages, cmake/programs.cmake).
  rtl_manual_pages(${PROJECT_BINARY_DIR}/manual txt _manual_files)
  add_custom_target(manual_text ALL DEPENDS ${_manual_files})
  install(FILES ${_manual_files} ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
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
set(_man_pages "")
foreach(program IN LISTS RTL_PROGRAMS)
  _install_gz(${PROJECT_SOURCE_DIR}/docs/man/${program}.1 ${program}.1)
  list(APPEND _man_pages ${_install_gz_dir}/${program}.1.gz)
endforeach()
_install_gz(${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog)
_install_gz(${_install_gz_dir}/changelog.Debian changelog.Debian)
add_custom_target(install_gz ALL DEPENDS ${_install_gz_files})

# The lintian overrides: each program is linked statically on purpose (cmake/programs.cmake).
set(RTL_LINTIAN_STATIC "")
foreach(program IN LISTS RTL_PROGRAMS)
  string(APPEND RTL_LINTIAN_STATIC
         "${PROJECT_NAME}: statically-linked-binary [usr/${CMAKE_INSTALL_BINDIR}/${program}]\n")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides.in
               ${PROJECT_BINARY_DIR}/debian/lintian-overrides @ONLY)

install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
              ${_install_gz_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${_install_gz_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME}
        COMPONENT debian EXCLUDE_FROM_ALL)
