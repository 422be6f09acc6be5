# mirage_package_resources(TARGET SCRIPT): builds the resource script SCRIPT with rescomp into
# <name>.res in the current binary directory and links the source that embeds it into TARGET (a
# package library: its start-up unit hands the bytes to the runtime). TARGET may be defined in
# another directory. The .res file's path is left in TARGET's property MIRAGE_RES_FILE.
function(mirage_package_resources Target Script)
  if(NOT IS_ABSOLUTE "${Script}")
    set(Script "${CMAKE_CURRENT_SOURCE_DIR}/${Script}")
  endif()
  get_filename_component(Base "${Script}" NAME_WE)
  set(Res "${CMAKE_CURRENT_BINARY_DIR}/${Base}.res")
  set(Cpp "${CMAKE_CURRENT_BINARY_DIR}/${Base}_res.cpp")
  add_custom_command(OUTPUT "${Res}" "${Cpp}"
    COMMAND rescomp "${Script}" -o "${Res}" --cpp "${Cpp}"
    DEPENDS rescomp "${Script}"
    COMMENT "Building the resources ${Base}.res"
    VERBATIM)
  add_library(${Target}_resources OBJECT "${Cpp}")
  target_link_libraries(${Target} PRIVATE ${Target}_resources)
  set_property(TARGET ${Target} PROPERTY MIRAGE_RES_FILE "${Res}")
endfunction()

# Compile options of code that goes into a package library: no STB_GNU_UNIQUE symbols, which
# would keep the system from ever detaching the library again.
set(MIRAGE_PACKAGE_COMPILE_OPTIONS)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(MIRAGE_PACKAGE_COMPILE_OPTIONS -fno-gnu-unique)
endif()
