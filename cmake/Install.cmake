# What `cmake --install` puts in place: the public headers, the runtime (lib/libmirrtl.so), the package
# Mirage (lib/mirage/libMirage.so, where the host looks for it), the mirage host, a CMake package
# configuration (find_package(Mirage) gives Mirage::Runtime and Mirage::Controls) and a
# pkg-config file.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(MIRAGE_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Mirage)
# The host looks for the package in lib/mirage beside its bin, whatever the library directory.
set(MIRAGE_INSTALL_PACKAGEDIR lib/mirage)

# The headers an application includes, folder by folder (cmake/Headers.cmake). A header in
# neither list stops the configuration instead of being left out (or shipped) unnoticed.
# scripts/hello.sh compiles every installed header on its own against the staged install, which
# catches a public header that includes a private one; the test headers.private, that no file
# outside a private header's folder includes it.
include(cmake/Headers.cmake)

file(GLOB_RECURSE MIRAGE_FOUND_HEADERS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/src/mirage
  CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/mirage/*.h)
list(FILTER MIRAGE_FOUND_HEADERS EXCLUDE REGEX "^controls/")
file(GLOB MIRAGE_FOUND_CONTROLS_HEADERS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/src/mirage/controls
  CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/mirage/controls/*.h)
set(MIRAGE_UNPLACED_HEADERS)
foreach(Header IN LISTS MIRAGE_FOUND_HEADERS)
  if(NOT Header IN_LIST MIRAGE_PUBLIC_HEADERS AND NOT Header IN_LIST MIRAGE_PRIVATE_HEADERS
      AND NOT Header IN_LIST MIRAGE_RUNTIME_HEADERS)
    list(APPEND MIRAGE_UNPLACED_HEADERS src/mirage/${Header})
  endif()
endforeach()
foreach(Header IN LISTS MIRAGE_FOUND_CONTROLS_HEADERS)
  if(NOT Header IN_LIST MIRAGE_PUBLIC_CONTROLS_HEADERS)
    list(APPEND MIRAGE_UNPLACED_HEADERS src/mirage/controls/${Header})
  endif()
endforeach()
if(MIRAGE_UNPLACED_HEADERS)
  list(JOIN MIRAGE_UNPLACED_HEADERS " " MIRAGE_UNPLACED_HEADERS)
  message(FATAL_ERROR "place ${MIRAGE_UNPLACED_HEADERS} in "
    "cmake/Headers.cmake: MIRAGE_PUBLIC_HEADERS (installed), MIRAGE_PRIVATE_HEADERS (its folder's "
    "own) or MIRAGE_RUNTIME_HEADERS (the runtime's own)")
endif()

foreach(Header IN LISTS MIRAGE_PUBLIC_HEADERS)
  get_filename_component(Folder ${Header} DIRECTORY)
  install(FILES src/mirage/${Header}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mirage/${Folder})
endforeach()
list(TRANSFORM MIRAGE_PUBLIC_CONTROLS_HEADERS PREPEND src/mirage/controls/)
install(FILES ${MIRAGE_PUBLIC_CONTROLS_HEADERS}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mirage/controls)

set_target_properties(MirageRuntime PROPERTIES EXPORT_NAME Runtime)
# Linking the package library itself is how an application uses the controls from C++.
set_target_properties(Mirage PROPERTIES EXPORT_NAME Controls
  INSTALL_RPATH "$ORIGIN/../../${CMAKE_INSTALL_LIBDIR}")
target_link_libraries(Mirage INTERFACE MirageRuntime)
set_target_properties(mirage PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

# The include folders come from each target's INSTALL_INTERFACE alone (an INCLUDES DESTINATION
# here would list the include folder a second time).
install(TARGETS MirageRuntime EXPORT MirageTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS Mirage EXPORT MirageTargets
  LIBRARY DESTINATION ${MIRAGE_INSTALL_PACKAGEDIR})
install(TARGETS mirage RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT MirageTargets NAMESPACE Mirage:: DESTINATION ${MIRAGE_INSTALL_CMAKEDIR})

configure_package_config_file(cmake/MirageConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/MirageConfig.cmake INSTALL_DESTINATION ${MIRAGE_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/MirageConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/MirageConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/MirageConfigVersion.cmake DESTINATION ${MIRAGE_INSTALL_CMAKEDIR})

file(RELATIVE_PATH MIRAGE_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
configure_file(cmake/mirage.pc.in ${CMAKE_CURRENT_BINARY_DIR}/mirage.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/mirage.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
