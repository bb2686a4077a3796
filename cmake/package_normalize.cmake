# Run by CPack (cmake/package.cmake) before and after it makes a package, so that the package's
# bytes depend neither on the umask, the user nor the file system of whoever runs cpack:
# - before: every folder of the staged files gets 0755 (files get theirs from the install rules);
# - after, for a .deb: each member of its ar archive gets the mode 0644, where CPack takes the
#   mode of the file it wrote, which the umask decides; perl (Debian: perl-base, always there)
#   rewrites the field in place;
# - after, for a .zip: strip-nondeterminism (Debian: strip-nondeterminism) writes its members in
#   the order of their names, where CPack takes the file system's order, with owner 0 and group
#   0, where CPack takes those of the user, and at SOURCE_DATE_EPOCH.
if(NOT CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE folders LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
  set(dirs ${CPACK_TEMPORARY_DIRECTORY})
  foreach(path IN LISTS folders)
    if(IS_DIRECTORY ${path} AND NOT IS_SYMLINK ${path})
      list(APPEND dirs ${path})
    endif()
  endforeach()
  file(CHMOD ${dirs} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
             WORLD_READ WORLD_EXECUTE)
  return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    find_program(PERL perl REQUIRED)
    # An ar archive: "!<arch>\n", then for each member a 60-byte header (its mode at byte 40, 8
    # octal digits padded with spaces, its size at byte 48) and the member, padded to even size.
    execute_process(
      COMMAND ${PERL} -e [[
        open(my $f, '+<', $ARGV[0]) or die "$ARGV[0]: $!\n";
        binmode $f;
        my $magic = '';
        read($f, $magic, 8) == 8 && $magic eq "!<arch>\n" or die "$ARGV[0]: not an ar archive\n";
        my $at = 8;
        while (read($f, my $header, 60) == 60) {
          my $size = substr($header, 48, 10) + 0;
          seek($f, $at + 40, 0);
          print $f sprintf('%-8s', '100644');
          $at += 60 + $size + $size % 2;
          seek($f, $at, 0);
        }
        close($f) or die "$ARGV[0]: $!\n";
      ]] ${package}
      COMMAND_ERROR_IS_FATAL ANY)
  elseif(package MATCHES "\\.zip$")
    find_program(STRIP_NONDETERMINISM strip-nondeterminism)
    if(NOT STRIP_NONDETERMINISM)
      message(FATAL_ERROR "A ZIP of the same bytes everywhere needs strip-nondeterminism "
                          "(Debian: strip-nondeterminism)")
    endif()
    execute_process(
      COMMAND ${STRIP_NONDETERMINISM} --type zip --timestamp $ENV{SOURCE_DATE_EPOCH} ${package}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
