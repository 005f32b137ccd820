# The compiler warnings of this project, kept to its own targets: an INTERFACE target that every
# target defined in this project links, so that imported targets and the code they bring in are
# compiled as their authors meant.

option(QUINDLE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors (on in CI)" OFF)

add_library(quindle_warnings INTERFACE)
add_library(quindle::warnings ALIAS quindle_warnings)
target_compile_options(quindle_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  $<$<BOOL:${QUINDLE_WARNINGS_AS_ERRORS}>:-Werror>)

# Links quindle::warnings into every compiled target defined in DIRECTORY and the directories
# below it.
function(quindle_link_warnings directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE quindle::warnings)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    quindle_link_warnings(${subdirectory})
  endforeach()
endfunction()

# Once the whole tree is added, so that no target can be left out.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quindle_link_warnings ${PROJECT_SOURCE_DIR})
