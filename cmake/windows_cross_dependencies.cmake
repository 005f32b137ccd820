# The dependencies of the Windows cross-build (toolchain cmake/toolchains/mingw-w64-x86_64.cmake),
# in place of the host's packages that the native build finds.

# zlib built for the target (libz-mingw-w64-dev), linked statically.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# CLI11 and nlohmann-json are headers only, but Debian installs them into /usr/include beside the
# host's C library, whose headers must never reach the cross compiler. A folder in the build tree
# holds links to just their two header folders.
set(QUINDLE_HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${QUINDLE_HEADER_ONLY_DIR})
foreach(header_dir CLI nlohmann)
  if(NOT EXISTS /usr/include/${header_dir})
    message(FATAL_ERROR "/usr/include/${header_dir} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK /usr/include/${header_dir} ${QUINDLE_HEADER_ONLY_DIR}/${header_dir} SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE ${QUINDLE_HEADER_ONLY_DIR})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${QUINDLE_HEADER_ONLY_DIR})

if(QUINDLE_BUILD_TESTS)
  # GoogleTest built for the target from Debian's sources (package googletest), which name its
  # targets GTest::gtest and so on as the installed package does. Its own sources are not held to
  # this project's warnings.
  set(QUINDLE_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QUINDLE_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
  foreach(library gtest gtest_main gmock gmock_main)
    target_compile_options(${library} PRIVATE -w)
  endforeach()

  # ctest runs the test programs under Wine, in a Wine prefix of this build tree. Their cases
  # are listed when the tests run, not after each link, so that building needs no Wine.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run
                                    ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
