# cmake -DSOURCE_DIR=... -P cmake/CheckPrivateIncludes.cmake: fails when a file outside the folder
# of a private header (cmake/Headers.cmake) and its tests, or outside the runtime for one the
# runtime's folders share, includes it; such a file reaches what it needs through a public
# header (a declared test hook, for tests) instead.
#
# Both spellings are read: <mirage/FOLDER/X.h> (the installed name, and the file's place under
# src/) and "X.h" (beside the including file first, then on the include paths the build gives:
# src/, the source root, tests/ and tools/). An include is
# judged by the file it reaches, so "../streaming/FormPlan.h" is seen as well.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Headers.cmake)

file(GLOB_RECURSE Sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
  ${SOURCE_DIR}/package/*.h ${SOURCE_DIR}/package/*.cpp
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
  ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp
  ${SOURCE_DIR}/examples/*.h ${SOURCE_DIR}/examples/*.cpp)
# The fixture tree of this check holds violations on purpose.
list(FILTER Sources EXCLUDE REGEX "^tests/data/private-includes/")

# The part of the runtime (FOLDER/X.h, as cmake/Headers.cmake names them) that a path relative
# to the source root is, or "" for a file outside it (the controls of src/mirage/controls/ are not
# the runtime's).
function(runtime_header Relative Out)
  if(Relative MATCHES "^src/mirage/controls/")
    set(${Out} "" PARENT_SCOPE)
  elseif(Relative MATCHES "^src/mirage/(.+)$")
    set(${Out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${Out} "" PARENT_SCOPE)
  endif()
endfunction()

# The header (FOLDER/X.h) that an include of Spelled (without its quotes or brackets) from
# Source reaches, or "" when it reaches nothing of the runtime.
function(resolve_include Source Spelled Quoted Out)
  set(Candidates)
  if(Quoted)
    get_filename_component(Here ${Source} DIRECTORY)
    list(APPEND Candidates "${Here}/${Spelled}")
  endif()
  list(APPEND Candidates "src/${Spelled}" "${Spelled}" "tests/${Spelled}" "tools/${Spelled}")
  foreach(Candidate IN LISTS Candidates)
    if(EXISTS "${SOURCE_DIR}/${Candidate}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${Candidate}")
      get_filename_component(Full "${SOURCE_DIR}/${Candidate}" REALPATH)
      get_filename_component(Root "${SOURCE_DIR}" REALPATH)
      file(RELATIVE_PATH Relative "${Root}" "${Full}")
      runtime_header("${Relative}" Header)
      set(${Out} "${Header}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  # Reaches no file of this tree: judged by its name, as the header lists spell them.
  string(REGEX REPLACE "^mirage/" "" Header "${Spelled}")
  set(${Out} "${Header}" PARENT_SCOPE)
endfunction()

set(Found 0)
foreach(Source IN LISTS Sources)
  file(STRINGS ${SOURCE_DIR}/${Source} Includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(Line IN LISTS Includes)
    if(Line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(Spelled "${CMAKE_MATCH_1}")
      set(Shown "\"${Spelled}\"")
      set(Quoted TRUE)
    elseif(Line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(Spelled "${CMAKE_MATCH_1}")
      set(Shown "<${Spelled}>")
      set(Quoted FALSE)
    else()
      continue()
    endif()
    resolve_include("${Source}" "${Spelled}" ${Quoted} Header)
    if(Header STREQUAL "")
      continue()
    endif()
    if(Header IN_LIST MIRAGE_PRIVATE_HEADERS)
      get_filename_component(Folder ${Header} DIRECTORY)
      if(NOT Source MATCHES "^(src|tests)/mirage/${Folder}/")
        message(SEND_ERROR "${Source} includes ${Shown}, private to src/mirage/${Folder}/")
        set(Found 1)
      endif()
    elseif(Header IN_LIST MIRAGE_RUNTIME_HEADERS AND (NOT Source MATCHES "^src/mirage/"
        OR Source MATCHES "^src/mirage/controls/"))
      message(SEND_ERROR "${Source} includes ${Shown}, private to the runtime (src/mirage/)")
      set(Found 1)
    endif()
  endforeach()
endforeach()
if(Found)
  message(FATAL_ERROR "private headers included from other folders")
endif()
