# Installation: headers, the static library (and the shared one with
# BUILD_SHARED_LIBS), a CMake package with namespaced imported targets, and a
# pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(FILES transform/transform.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/transform)
install(FILES realseries/realseries.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/realseries)
install(FILES mixedradix.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/mixedradix/mixedradix.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mixedradix)

set(installed_targets mixedradix)
if(BUILD_SHARED_LIBS)
  list(APPEND installed_targets mixedradix_shared)
endif()
install(TARGETS ${installed_targets} EXPORT mixedradixTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/mixedradix)
install(EXPORT mixedradixTargets NAMESPACE mixedradix:: DESTINATION ${package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/mixedradixConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/mixedradixConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/mixedradixConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/mixedradixConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/mixedradixConfigVersion.cmake
        DESTINATION ${package_dir})

# Relocatable: the prefix is found from where the .pc file lies, so the
# prefix given at install time holds.
file(RELATIVE_PATH pc_to_prefix "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
configure_file(${CMAKE_CURRENT_LIST_DIR}/mixedradix.pc.in ${CMAKE_CURRENT_BINARY_DIR}/mixedradix.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/mixedradix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
