# What the Windows zip holds besides quindle.exe and cutseq.exe: its own short README, Quindle's
# licence (LICENSE.txt, the MIT licence of LICENSE) and the licences of the code built into the
# programs (the window's face among it), as text files with Windows line ends. The licences are the Debian packages' copyright files, with every licence
# that they point to in /usr/share/common-licenses (the GPL, the LGPL, ...) put beside them in
# full, and the pointers made to name those files: a Windows user has no /usr/share.

set(QUINDLE_ZIP_FOLDER ${CMAKE_BINARY_DIR}/windows-zip)

# Writes text to file with "\r\n" line ends, which every Windows editor shows.
function(quindle_write_windows_text file text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${file} "${text}")
endfunction()

# Read as CMake runs, so a change of the README runs CMake again before the next build.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                       ${PROJECT_SOURCE_DIR}/doc/windows-README.txt)
file(READ ${PROJECT_SOURCE_DIR}/doc/windows-README.txt readme)
quindle_write_windows_text(${QUINDLE_ZIP_FOLDER}/README.txt "${readme}")
install(FILES ${QUINDLE_ZIP_FOLDER}/README.txt DESTINATION .)

# Quindle's own licence, which the installer shows too.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
set(QUINDLE_LICENCE_TEXT ${QUINDLE_ZIP_FOLDER}/LICENSE.txt)
quindle_write_windows_text(${QUINDLE_LICENCE_TEXT} "${licence_text}")
install(FILES ${QUINDLE_LICENCE_TEXT} DESTINATION .)

# name:package, for each part of the program that another project wrote.
set(linked_code "zlib:libz-mingw-w64-dev" "CLI11:libcli11-dev" "nlohmann-json:nlohmann-json3-dev"
                "mingw-w64:mingw-w64-x86-64-dev" "gcc-runtime:gcc-mingw-w64-base"
                "DejaVu-fonts:fonts-dejavu-extra")
# A licence's name as Debian's folder of them names it: GPL, GPL-3, LGPL-2.1, GFDL-1.2.
set(common_licence "/usr/share/common-licenses/([A-Za-z]+(-[0-9]+(\\.[0-9]+)?)?)")
set(common_licences "")
foreach(part IN LISTS linked_code)
  string(REPLACE ":" ";" part ${part})
  list(GET part 0 name)
  list(GET part 1 package)
  set(copyright /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${copyright})
    message(FATAL_ERROR "${copyright} is missing: run scripts/setup.sh")
  endif()
  file(READ ${copyright} text)
  # Debian's unversioned LGPL is the Lesser GPL's latest version, but the GNU Library General
  # Public License, which a text may point there, had only version 2 (2.1 is the Lesser GPL).
  set(library_gpl_pointer
      "(GNU Library[ \n]+General Public License[^/]*/usr/share/common-licenses/LGPL)([^-0-9A-Za-z])")
  string(REGEX REPLACE "${library_gpl_pointer}" "\\1-2\\2" text "${text}")
  string(REGEX MATCHALL "${common_licence}" pointers "${text}")
  foreach(pointer IN LISTS pointers)
    string(REGEX REPLACE "${common_licence}" "\\1" licence "${pointer}")
    list(APPEND common_licences ${licence})
  endforeach()
  string(REGEX REPLACE "${common_licence}" "\\1.txt" text "${text}")
  # A pointer to another file of a package's documentation (the DejaVu fonts' list of authors)
  # names the package instead.
  string(REGEX REPLACE "/usr/share/doc/([^/ ]+)/([^ \n]+)"
                       "the file \\2 of the Debian package \\1" text "${text}")
  quindle_write_windows_text(${QUINDLE_ZIP_FOLDER}/licences/${name}.txt "${text}")
  install(FILES ${QUINDLE_ZIP_FOLDER}/licences/${name}.txt DESTINATION licences)
endforeach()

list(REMOVE_DUPLICATES common_licences)
list(SORT common_licences)
foreach(licence IN LISTS common_licences)
  if(NOT EXISTS /usr/share/common-licenses/${licence})
    message(FATAL_ERROR "/usr/share/common-licenses/${licence} is missing (package base-files)")
  endif()
  file(READ /usr/share/common-licenses/${licence} text)
  quindle_write_windows_text(${QUINDLE_ZIP_FOLDER}/licences/${licence}.txt "${text}")
  install(FILES ${QUINDLE_ZIP_FOLDER}/licences/${licence}.txt DESTINATION licences)
endforeach()

if(QUINDLE_BUILD_TESTS)
  add_test(NAME windows_zip_texts_are_whole
           COMMAND ${CMAKE_COMMAND} -DFOLDER=${QUINDLE_ZIP_FOLDER}
                   -DLICENCE=${PROJECT_SOURCE_DIR}/LICENSE -P
                   ${CMAKE_CURRENT_LIST_DIR}/windows_zip_check.cmake)
endif()
