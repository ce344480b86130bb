# Installation: the public headers (and the version 1.0 paths forwarding to
# them), the library, a CMake package with the imported target
# mixedradix::mixedradix, and a pkg-config file. On by default only at top
# level, so that a parent project's install does not carry this library
# unless it asks.
option(MIXEDRADIX_INSTALL "Install the library, its headers and package files" ${PROJECT_IS_TOP_LEVEL})
if(NOT MIXEDRADIX_INSTALL)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(FILES include/mixedradix/mixedradix.h include/mixedradix/mixedradix.hpp
              ${PROJECT_BINARY_DIR}/include/mixedradix/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mixedradix)
install(DIRECTORY include/legacy/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(TARGETS mixedradix EXPORT mixedradixTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

get_target_property(mixedradix_type mixedradix TYPE)
if(mixedradix_type STREQUAL "SHARED_LIBRARY")
  set(MIXEDRADIX_IS_SHARED TRUE)
else()
  set(MIXEDRADIX_IS_SHARED FALSE)
endif()

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/mixedradix)
install(EXPORT mixedradixTargets NAMESPACE mixedradix:: DESTINATION ${package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/mixedradixConfig.cmake.in
  ${PROJECT_BINARY_DIR}/mixedradixConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/mixedradixConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/mixedradixConfig.cmake
              ${PROJECT_BINARY_DIR}/mixedradixConfigVersion.cmake
        DESTINATION ${package_dir})

# pkg-config. Relocatable when the directories are relative to the prefix:
# the prefix is found from where the .pc file lies.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH pc_to_prefix "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  set(pc_prefix "\${pcfiledir}/${pc_to_prefix}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(pc_libdir "${CMAKE_INSTALL_LIBDIR}")
else()
  set(pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(pc_includedir "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# The engine is C++ and uses libm and threads. A shared library records
# them itself, so they are needed only for a static link (Libs.private); a program linking
# the static library needs them on its own link line (Libs). A shared
# library outside the loader's directories is found through a run path.
set(pc_runtime_libraries "-lstdc++ -lm -pthread")
if(MIXEDRADIX_IS_SHARED)
  set(pc_libs "-L\${libdir} -lmixedradix")
  if(MIXEDRADIX_PKGCONFIG_RPATH)
    set(pc_libs "-L\${libdir} -Wl,-rpath,\${libdir} -lmixedradix")
  endif()
  set(pc_libs_private "${pc_runtime_libraries}")
else()
  set(pc_libs "-L\${libdir} -lmixedradix ${pc_runtime_libraries}")
  set(pc_libs_private "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/mixedradix.pc.in ${PROJECT_BINARY_DIR}/mixedradix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/mixedradix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
