# What `cmake --install` puts in place: the headers, the runtime (lib/libmirrtl.so), the package
# Mirage (lib/mirage/libMirage.so, where the host looks for it), the mirage host, a CMake package
# configuration (find_package(Mirage) gives Mirage::Runtime and Mirage::Controls) and a
# pkg-config file.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(MIRAGE_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Mirage)
# The host looks for the package in lib/mirage beside its bin, whatever the library directory.
set(MIRAGE_INSTALL_PACKAGEDIR lib/mirage)

install(DIRECTORY platform/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mirage/platform
  FILES_MATCHING PATTERN "*.h")
install(DIRECTORY controls/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mirage/controls
  FILES_MATCHING PATTERN "*.h")

set_target_properties(MirageRuntime PROPERTIES EXPORT_NAME Runtime)
# Linking the package library itself is how an application uses the controls from C++.
set_target_properties(Mirage PROPERTIES EXPORT_NAME Controls
  INSTALL_RPATH "$ORIGIN/../../${CMAKE_INSTALL_LIBDIR}")
target_include_directories(Mirage INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/mirage>)
target_link_libraries(Mirage INTERFACE MirageRuntime)
set_target_properties(mirage PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

install(TARGETS MirageRuntime EXPORT MirageTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mirage/platform)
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
