# A Windows program's own resources, compiled by windres (mingw-w64): its application manifest,
# its version information and, where it has one, its icon. Included on Windows only.
#
#   quindle_windows_resources(TARGET cutseq
#                             DESCRIPTION "Quindle's cut-scene tool"
#                             [ICON app/quindle.ico]
#                             [LONG_PATHS]       # paths of any length where the system allows
#                             [UTF8_CODE_PAGE]   # UTF-8 as the process's ANSI code page
#                             [PER_MONITOR_DPI]  # a window drawn at each monitor's own scale
#                             [COMMON_CONTROLS]) # version 6 of the common controls
#
# Every program runs with the rights of the user who starts it (asInvoker), never asking for an
# administrator's.

enable_language(RC)

set(QUINDLE_WINDOWS_RESOURCE_TEMPLATES ${CMAKE_CURRENT_LIST_DIR}/windows)

function(quindle_windows_resources)
  cmake_parse_arguments(ARG "LONG_PATHS;UTF8_CODE_PAGE;PER_MONITOR_DPI;COMMON_CONTROLS"
                        "TARGET;DESCRIPTION;ICON" "" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "quindle_windows_resources needs TARGET and DESCRIPTION")
  endif()

  # The manifest's settings, each in the namespace of the Windows version that brought it.
  set(settings "")
  if(ARG_LONG_PATHS)
    string(APPEND settings "      <longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                           "WindowsSettings\">true</longPathAware>\n")
  endif()
  if(ARG_UTF8_CODE_PAGE)
    string(APPEND settings "      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/"
                           "WindowsSettings\">UTF-8</activeCodePage>\n")
  endif()
  if(ARG_PER_MONITOR_DPI)
    string(APPEND settings "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/"
                           "WindowsSettings\">true/pm</dpiAware>\n"
                           "      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                           "WindowsSettings\">PerMonitorV2</dpiAwareness>\n")
  endif()
  set(QUINDLE_MANIFEST_SETTINGS "${settings}")
  set(QUINDLE_MANIFEST_DEPENDENCIES "")
  if(ARG_COMMON_CONTROLS)
    set(QUINDLE_MANIFEST_DEPENDENCIES
        "  <dependency>\n    <dependentAssembly>\n      <assemblyIdentity type=\"win32\" "
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" "
        "processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\n"
        "    </dependentAssembly>\n  </dependency>\n")
    string(JOIN "" QUINDLE_MANIFEST_DEPENDENCIES ${QUINDLE_MANIFEST_DEPENDENCIES})
  endif()

  set(QUINDLE_PROGRAM ${ARG_TARGET})
  set(QUINDLE_PROGRAM_DESCRIPTION "${ARG_DESCRIPTION}")
  # Windows' versions have four parts.
  set(QUINDLE_VERSION_PARTS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(QUINDLE_VERSION_DOTTED "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")

  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}-resources)
  set(QUINDLE_MANIFEST_FILE ${folder}/${ARG_TARGET}.manifest)
  set(QUINDLE_ICON_RESOURCE "")
  if(ARG_ICON)
    get_filename_component(icon "${ARG_ICON}" ABSOLUTE)
    set(QUINDLE_ICON_RESOURCE "1 ICON \"${icon}\"")
  endif()
  configure_file(${QUINDLE_WINDOWS_RESOURCE_TEMPLATES}/program.manifest.in
                 ${QUINDLE_MANIFEST_FILE} @ONLY)
  configure_file(${QUINDLE_WINDOWS_RESOURCE_TEMPLATES}/program.rc.in
                 ${folder}/${ARG_TARGET}.rc @ONLY)
  target_sources(${ARG_TARGET} PRIVATE ${folder}/${ARG_TARGET}.rc)
  # The resource script names the manifest and the icon, which windres reads as it compiles it.
  set_property(SOURCE ${folder}/${ARG_TARGET}.rc APPEND PROPERTY OBJECT_DEPENDS
               ${QUINDLE_MANIFEST_FILE} ${icon})
endfunction()
