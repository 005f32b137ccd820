# The Debian package: `cpack --preset deb` after a build of the default preset. It holds what
# `cmake --install` puts in place: quindle, cutseq, the desktop entry, the icon and both manual
# pages, under /usr.

set(CPACK_PACKAGE_NAME quindle)
set(CPACK_PACKAGE_VENDOR "Quindle developers")
set(CPACK_PACKAGE_CONTACT "Quindle developers <maintainers@users.noreply.c-seed-a1d6f690.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and converter for a game's cut-scene table")
set(CPACK_PACKAGE_DESCRIPTION
    "Quindle shows which numbered cut-scenes a table (cutseq.bin) or its zlib package\n\
(cutseq.pak) holds, lists each cut-scene's actors by object name, and turns a package\n\
into a plain table. The command-line tool cutseq gives the same view for scripts.")
if(NOT WIN32)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link come from dpkg-shlibdeps; Qt's platform plugins and the
# window's font are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-extra")

# The Windows download: `cpack --preset windows` after a build of the windows preset makes a zip
# of cutseq.exe, its README for Windows users and the licence texts of the code linked into the
# program (cmake/windows_zip.cmake).
if(WIN32)
  set(CPACK_PACKAGE_FILE_NAME cutseq-${PROJECT_VERSION}-windows-x86_64)
  include(windows_zip)
endif()

include(CPack)
