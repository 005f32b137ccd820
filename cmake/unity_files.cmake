# Compiles a target's sources together in unity files, eight to a file unless the target groups
# them itself (UNITY_BUILD_MODE GROUP). A source on its own spends most of its compile time, and
# clang-tidy most of its checking, on headers that the target's other sources include as well.
# The sources' names at file scope, anonymous namespaces included, must therefore differ from each
# other's: what two of them share goes into a header of their own. clang-tidy checks the unity
# files as they are compiled, where including a source is what is meant.
#
# A source that includes <windows.h> is compiled on its own: the header's macros (RegSetValue,
# CreateFile, ...) would rename what the sources after it in a unity file call.
function(quindle_compile_as_unity_files target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON
    UNITY_BUILD_CODE_BEFORE_INCLUDE "// NOLINTNEXTLINE(bugprone-suspicious-include)")
  if(NOT WIN32)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
    if(source MATCHES "\\.cpp$")
      file(STRINGS ${source} windows_include REGEX "^#include <windows\\.h>")
      if(windows_include)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()
