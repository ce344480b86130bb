# The engine and the real-series step, compiled once as position-independent
# objects with hidden visibility: only the entries the C header marks with
# MIXEDRADIX_API are visible outside the shared library.
#
#   mixedradix          the library users link (static or shared as
#                       BUILD_SHARED_LIBS says), alias mixedradix::mixedradix;
#                       mixedradix::mixedradix_shared names it too when shared.
#   mixedradix_engine   a static copy for this project's test bench and tests,
#                       which look inside the engine; never installed.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${PROJECT_BINARY_DIR}/include/mixedradix/version.h @ONLY)

add_library(mixedradix_objects OBJECT
  transform/api/run_transform.cpp
  transform/loop/pass_loop.cpp
  transform/loop/pass_loop_float.cpp
  transform/loop/plan_steps.cpp
  transform/loop/factorize_length.cpp
  transform/loop/accurate_factors.cpp
  transform/api/check_transform.cpp
  transform/api/next_supported_length.cpp
  transform/api/end_process.cpp
  transform/kernels/pass_factor2.cpp
  transform/kernels/pass_factor2_float.cpp
  transform/kernels/fused_radix2_passes.cpp
  transform/kernels/fixed_odd_sweep.cpp
  transform/kernels/last_odd_pass.cpp
  transform/kernels/fused_radix2_passes_float.cpp
  transform/kernels/fused_radix42_passes.cpp
  transform/kernels/pass_factor4.cpp
  transform/kernels/pass_factor4_float.cpp
  transform/kernels/pass_odd.cpp
  transform/kernels/pass_odd_float.cpp
  transform/kernels/pass_general_odd.cpp
  transform/kernels/pass_general_odd_float.cpp
  transform/kernels/rotate_between_passes.cpp
  transform/kernels/rotate_between_passes_float.cpp
  transform/kernels/short_kernels.cpp
  transform/kernels/short_kernels_float.cpp
  transform/kernels/short_columns.cpp
  transform/kernels/faithful_short.cpp
  transform/reorder/reorder_result.cpp
  transform/reorder/reorder_result_float.cpp
  transform/served/plan.cpp
  transform/served/short_blocks.cpp
  transform/plan/engine_plan.cpp
  transform/api/library_entries.cpp
  transform/twiddles/exact_rotation.cpp
  transform/twiddles/exact_rotation_float.cpp
  transform/simd/lanes.cpp
  transform/plan/plan_any_length.cpp
  transform/convolution/chirp_plan.cpp
  transform/convolution/chirp_pair.cpp
  transform/convolution/chirp_nonfinite.cpp
  transform/convolution/next_fast_length.cpp
  transform/plan/plan_batch.cpp
  transform/threads/thread_pool.cpp
  transform/threads/pool_transform.cpp
  transform/plan_v2/program.cpp
  transform/plan_v2/real_plan.cpp
  transform/plan_v2/entries.cpp
  transform/plan_v2/single_entries.cpp
  transform/plan_v2/float_odd_tables.cpp
  transform/plan_v2/single_short.cpp
  realseries/real_series_step.cpp
)
# The generated short kernels are one large file of straight-line code:
# instrumented at -O2 it takes minutes to compile, at -O0 seconds. The
# sanitizer builds check it, and the faithful short kernels (21 s
# instrumented at -O1), at -O0; their bits do not depend on the
# optimisation level (no contraction; the Debug suite checks the same bits).
if(PULSEBENCH_SANITIZE OR PULSEBENCH_TSAN OR PULSEBENCH_FUZZ)
  set_source_files_properties(transform/kernels/short_kernels.cpp transform/kernels/short_kernels_float.cpp
                              transform/kernels/short_columns.cpp transform/kernels/faithful_short.cpp
                              PROPERTIES COMPILE_OPTIONS "-O0")
else()
  # The faithful short kernels' scalar butterflies: the straight-line
  # vectorizers pack them into vectors through the stack (8 points: 30 -> 20
  # ns a call; the explicit vectors of the radix-4 passes are kept).
  # GCC and Clang name the switches differently.
  set_source_files_properties(transform/kernels/faithful_short.cpp PROPERTIES COMPILE_OPTIONS
    "$<$<CXX_COMPILER_ID:GNU>:-fno-tree-slp-vectorize;-fno-tree-loop-vectorize>;$<$<CXX_COMPILER_ID:Clang,AppleClang>:-fno-slp-vectorize;-fno-vectorize>")
endif()
set_target_properties(mixedradix_objects PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_compile_features(mixedradix_objects PRIVATE cxx_std_20)
target_compile_definitions(mixedradix_objects PRIVATE MIXEDRADIX_BUILDING_LIBRARY)
target_include_directories(mixedradix_objects PRIVATE
  ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include
  ${PROJECT_SOURCE_DIR}/include/legacy)

# What users see: the public headers, the generated version header, and the
# version 1.0 header paths, which forward to the public headers.
set(public_include_dirs
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include/legacy>
  $<INSTALL_INTERFACE:include>)

# A plan's worker threads (mixedradix_plan_set_threads).
find_package(Threads REQUIRED)

add_library(mixedradix $<TARGET_OBJECTS:mixedradix_objects>)
target_include_directories(mixedradix PUBLIC ${public_include_dirs})
target_link_libraries(mixedradix PRIVATE m Threads::Threads)
get_target_property(mixedradix_type mixedradix TYPE)
if(mixedradix_type STREQUAL "SHARED_LIBRARY")
  set_target_properties(mixedradix PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  if(NOT PULSEBENCH_SANITIZE AND NOT PULSEBENCH_TSAN AND NOT PULSEBENCH_FUZZ)
    # Every symbol the library uses resolves at its own link.
    target_link_options(mixedradix PRIVATE LINKER:--no-undefined)
  endif()
endif()
add_library(mixedradix::mixedradix ALIAS mixedradix)
if(mixedradix_type STREQUAL "SHARED_LIBRARY")
  add_library(mixedradix::mixedradix_shared ALIAS mixedradix)
endif()

add_library(mixedradix_engine STATIC EXCLUDE_FROM_ALL $<TARGET_OBJECTS:mixedradix_objects>)
target_include_directories(mixedradix_engine PUBLIC
  ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include
  ${PROJECT_SOURCE_DIR}/include/legacy)
target_link_libraries(mixedradix_engine PUBLIC m Threads::Threads)
