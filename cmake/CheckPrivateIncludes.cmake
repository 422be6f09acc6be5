# cmake -DSOURCE_DIR=... -P cmake/CheckPrivateIncludes.cmake: fails when a file outside the folder
# of a private header (cmake/Headers.cmake) and its tests, or outside the runtime for one the
# runtime's folders share, includes it; such a file reaches what it needs through a public
# header (a declared test hook, for tests) instead.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Headers.cmake)

file(GLOB_RECURSE Sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp
  ${SOURCE_DIR}/controls/*.h ${SOURCE_DIR}/controls/*.cpp
  ${SOURCE_DIR}/package/*.h ${SOURCE_DIR}/package/*.cpp
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
  ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp
  ${SOURCE_DIR}/examples/*.h ${SOURCE_DIR}/examples/*.cpp)
set(Found 0)
foreach(Source IN LISTS Sources)
  file(STRINGS ${SOURCE_DIR}/${Source} Includes REGEX "^#include \"[^\"]+\"")
  foreach(Line IN LISTS Includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" Header "${Line}")
    if(Header IN_LIST MIRAGE_PRIVATE_HEADERS)
      get_filename_component(Folder ${Header} DIRECTORY)
      if(NOT Source MATCHES "^(tests/)?platform/${Folder}/")
        message(SEND_ERROR "${Source} includes ${Header}, private to platform/${Folder}/")
        set(Found 1)
      endif()
    elseif(Header IN_LIST MIRAGE_RUNTIME_HEADERS AND NOT Source MATCHES "^platform/")
      message(SEND_ERROR "${Source} includes ${Header}, private to the runtime (platform/)")
      set(Found 1)
    endif()
  endforeach()
endforeach()
if(Found)
  message(FATAL_ERROR "private headers included from other folders")
endif()
