# Installation of the distributed transform (with MIXEDRADIX_INSTALL): its
# header, libmixedradix_mpi, the CMake package mixedradix_mpi with the
# imported target mixedradix::mixedradix_mpi (it finds the installed
# mixedradix package and MPI for the consumer), and mixedradix_mpi.pc, which
# carries the MPI compile and link flags this build found, so that a plain
# compiler builds an MPI program with it.
if(NOT MIXEDRADIX_INSTALL)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/include/mixedradix/mixedradix_mpi.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mixedradix)
install(TARGETS mixedradix_mpi EXPORT mixedradix_mpiTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

if(mixedradix_mpi_type STREQUAL "SHARED_LIBRARY")
  set(MIXEDRADIX_MPI_IS_SHARED TRUE)
else()
  set(MIXEDRADIX_MPI_IS_SHARED FALSE)
endif()
set(mpi_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/mixedradix_mpi)
install(EXPORT mixedradix_mpiTargets NAMESPACE mixedradix:: DESTINATION ${mpi_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/mixedradix_mpiConfig.cmake.in
  ${PROJECT_BINARY_DIR}/mixedradix_mpiConfig.cmake INSTALL_DESTINATION ${mpi_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/mixedradix_mpiConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/mixedradix_mpiConfig.cmake
              ${PROJECT_BINARY_DIR}/mixedradix_mpiConfigVersion.cmake
        DESTINATION ${mpi_package_dir})

# pkg-config: the directories as install.cmake wrote them for mixedradix.pc
# (pc_prefix, pc_libdir, pc_includedir); MPI's flags as FindMPI reported them.
set(pc_mpi_cflags "-DOMPI_SKIP_MPICXX -DMPICH_SKIP_MPICXX")
foreach(option IN LISTS MPI_C_COMPILE_OPTIONS)
  string(APPEND pc_mpi_cflags " ${option}")
endforeach()
foreach(definition IN LISTS MPI_C_COMPILE_DEFINITIONS)
  string(APPEND pc_mpi_cflags " -D${definition}")
endforeach()
foreach(directory IN LISTS MPI_C_INCLUDE_DIRS)
  string(APPEND pc_mpi_cflags " -I${directory}")
endforeach()
set(pc_mpi_flags "")
foreach(flag IN LISTS MPI_C_LINK_FLAGS)
  string(APPEND pc_mpi_flags " ${flag}")
endforeach()
foreach(library IN LISTS MPI_C_LIBRARIES)
  # A shared library by its directory and name, so that the program records
  # its SONAME; anything else as it is.
  if(library MATCHES "^(.*)/lib([^/]+)\\.so$")
    string(APPEND pc_mpi_flags " -L${CMAKE_MATCH_1} -l${CMAKE_MATCH_2}")
  else()
    string(APPEND pc_mpi_flags " ${library}")
  endif()
endforeach()
if(mixedradix_mpi_type STREQUAL "SHARED_LIBRARY")
  set(pc_mpi_libs "-L\${libdir} -lmixedradix_mpi")
  if(MIXEDRADIX_PKGCONFIG_RPATH)
    set(pc_mpi_libs "-L\${libdir} -Wl,-rpath,\${libdir} -lmixedradix_mpi")
  endif()
else()
  set(pc_mpi_libs "-L\${libdir} -lmixedradix_mpi")
endif()
string(APPEND pc_mpi_libs "${pc_mpi_flags}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/mixedradix_mpi.pc.in ${PROJECT_BINARY_DIR}/mixedradix_mpi.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/mixedradix_mpi.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
