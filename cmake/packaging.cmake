# The Debian package: `cpack --preset deb` after a build of the default preset. It holds what
# `cmake --install` puts in place: quindle, cutseq, the desktop entry, the icon, both manual
# pages, the copyright file and the changelog, under /usr.

set(CPACK_PACKAGE_NAME quindle)
set(CPACK_PACKAGE_VENDOR "Quindle developers")
set(CPACK_PACKAGE_CONTACT "Quindle developers <maintainers@users.noreply.c-seed-a1d6f690.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and converter for a game's cut-scene table")
# Debian shows the description's lines as they are: each stays within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Quindle shows which numbered cut-scenes a table (cutseq.bin) or its zlib\n\
package (cutseq.pak) holds, lists each cut-scene's actors by object name,\n\
and turns a package into a plain table. The command-line tool cutseq gives\n\
the same view for scripts.")
if(NOT WIN32)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link come from dpkg-shlibdeps; Qt's platform plugins are loaded at
# run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")

if(NOT WIN32)
  set(QUINDLE_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/cmake/debian)
  set(QUINDLE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quindle)

  # The changelog's latest entry is the version being built, so that a new version cannot be
  # packaged without its entry.
  file(STRINGS ${QUINDLE_DEBIAN_DIR}/changelog latest_entry LIMIT_COUNT 1)
  if(NOT latest_entry MATCHES "^quindle \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "cmake/debian/changelog has no entry for version ${PROJECT_VERSION} at "
                        "its top: add one")
  endif()
  find_program(GZIP gzip REQUIRED)
  set(changelog ${CMAKE_BINARY_DIR}/debian/changelog)
  configure_file(${QUINDLE_DEBIAN_DIR}/changelog ${changelog} COPYONLY)
  # gzip -n leaves out the time and name, so that the same source always gives the same bytes.
  add_custom_command(OUTPUT ${changelog}.gz
                     COMMAND ${GZIP} -9nkf ${changelog}
                     DEPENDS ${changelog}
                     COMMENT "Compressing the changelog")
  add_custom_target(debian_changelog ALL DEPENDS ${changelog}.gz)
  install(FILES ${QUINDLE_DEBIAN_DIR}/copyright ${changelog}.gz DESTINATION ${QUINDLE_DOC_DIR})

  # A stripped install, as the package's is, also drops the compilers' notes in .comment (the C
  # library's start-up files bring theirs too), which nothing reads at run time.
  foreach(program quindle cutseq)
    if(TARGET ${program})
      install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
          execute_process(
            COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
            COMMAND_ERROR_IS_FATAL ANY)
        endif()")
    endif()
  endforeach()
endif()

# The Windows downloads: `cpack --preset windows` after a build of the windows preset makes a zip
# of quindle.exe and cutseq.exe, their README for Windows users and the licence texts of the code
# built into the programs (cmake/windows_zip.cmake); the build itself makes the installer
# (cmake/windows_installer.cmake).
if(WIN32)
  set(CPACK_PACKAGE_FILE_NAME quindle-${PROJECT_VERSION}-windows-x86_64)
  include(windows_zip)
  include(windows_installer)
endif()

include(CPack)
