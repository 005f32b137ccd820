# The Windows installer, made with NSIS (Debian's nsis package) from installer/quindle.nsi as part
# of the build: build/windows/quindle-VERSION-setup.exe. It holds what the zip holds, with the
# programs stripped of their debugging information as the zip's are.

find_program(MAKENSIS makensis)
if(NOT MAKENSIS)
  message(FATAL_ERROR "makensis is missing: install the Debian package nsis (scripts/setup.sh)")
endif()

set(QUINDLE_INSTALLER ${CMAKE_BINARY_DIR}/quindle-${PROJECT_VERSION}-setup.exe)
set(stripped ${CMAKE_BINARY_DIR}/installer-programs)
add_custom_command(
  OUTPUT ${QUINDLE_INSTALLER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stripped}
  COMMAND ${CMAKE_STRIP} -o ${stripped}/quindle.exe $<TARGET_FILE:quindle>
  COMMAND ${CMAKE_STRIP} -o ${stripped}/cutseq.exe $<TARGET_FILE:cutseq>
  COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DQUINDLE_EXE=${stripped}/quindle.exe
          -DCUTSEQ_EXE=${stripped}/cutseq.exe -DREADME=${QUINDLE_ZIP_FOLDER}/README.txt
          -DLICENCES=${QUINDLE_ZIP_FOLDER}/licences -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DICON=${QUINDLE_VIEWER_ICON}
          -DOUTPUT=${QUINDLE_INSTALLER} ${PROJECT_SOURCE_DIR}/installer/quindle.nsi
  DEPENDS quindle cutseq ${PROJECT_SOURCE_DIR}/installer/quindle.nsi ${PROJECT_SOURCE_DIR}/LICENSE
          ${QUINDLE_VIEWER_ICON}
          ${QUINDLE_ZIP_FOLDER}/README.txt
  COMMENT "Making the installer ${QUINDLE_INSTALLER}")
add_custom_target(windows_installer ALL DEPENDS ${QUINDLE_INSTALLER})
add_dependencies(windows_installer quindle_viewer_icon)

if(QUINDLE_BUILD_TESTS)
  # A silent install into a Wine prefix made anew for each run, then the installed viewer and the
  # uninstaller (tests/win32/installer_test.cpp).
  add_test(NAME windows_installer_installs_and_uninstalls
           COMMAND sh -c [=[prefix=$1 wine_run=$2; shift 2
                            rm -rf "$prefix" "$prefix".display* "$prefix".lock
                            exec "$wine_run" --display "$prefix" "$@"]=]
                   installer-test ${CMAKE_BINARY_DIR}/wine-prefix-installer
                   ${PROJECT_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:win32_installer_tests>
                   ${QUINDLE_INSTALLER})
  # Its Wine prefix is ended with the others' by the tests' last one.
  set_tests_properties(windows_installer_installs_and_uninstalls PROPERTIES
                       FIXTURES_REQUIRED quindle_wine)
endif()
