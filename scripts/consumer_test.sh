#!/usr/bin/env bash
# The library as other projects and packagers take it, from outside the tree.
# Builds the library alone, shared and static, configured as if GoogleTest,
# FFTW and GSL were absent (or takes the shared one from a Release tree
# already built, MIXEDRADIX_CONSUMER_SHARED_TREE below); installs each into a
# temporary prefix; then
# checks:
#   - the shared library's exported symbols: exactly the documented C API
#     (tests/consumer/allowed_symbols.txt), its SONAME from the major version;
#   - pkg-config: C and C++17 programs built with
#     `$(pkg-config --cflags --libs mixedradix)` run, shared and static;
#   - find_package: C, C++17 and C++20 programs, shared and static; the C++
#     header's own refusal of C++17;
#   - add_subdirectory and FetchContent (the source archive that the
#     package_source target makes of this tree, no network) from a C++17
#     parent without a build type;
#   - the distributed transform (built with MPI beside the library): its
#     shared library's exported symbols (tests/consumer/allowed_mpi_symbols.txt)
#     and SONAME; MPI programs in C11 and C++17 and the MPI example built with
#     `$(pkg-config --cflags --libs mixedradix_mpi)` and with
#     find_package(mixedradix_mpi), shared and static, run under mpirun.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure_packages.sh cmake g++ make pkgconf binutils libopenmpi-dev openmpi-bin
source_dir=$PWD
consumer_dir=$source_dir/tests/consumer
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
# Runs one check, its output kept in a log that is shown when it fails.
run() {
    local name=$1
    shift
    local status
    # Outside an if, so that the first failing command ends the check.
    set +e
    (
        set -e
        "$@"
    ) >"$work/$name.log" 2>&1
    status=$?
    set -e
    if [ "$status" = 0 ]; then
        passed=$((passed + 1))
        echo "ok     $name"
    else
        failed=$((failed + 1))
        echo "FAILED $name"
        sed 's/^/    /' "$work/$name.log"
    fi
}

# The tree the shared library is installed from. MIXEDRADIX_CONSUMER_SHARED_TREE
# may name a Release build tree of this source with BUILD_SHARED_LIBS=ON
# already built (the test command's Release tree): the shared install then
# comes from it, and only the static library is built here.
shared_tree=${MIXEDRADIX_CONSUMER_SHARED_TREE:-$work/build-shared}

# Configures, builds and installs the library alone (and the distributed
# transform) into $work/<kind>. Ignoring /usr for find_* hides GoogleTest,
# FFTW and GSL from the configure; MPI is found through its compiler wrapper.
library_alone() {
    local kind=$1 shared=$2
    if [ "$kind" = shared ] && [ -n "${MIXEDRADIX_CONSUMER_SHARED_TREE:-}" ]; then
        grep -q '^BUILD_SHARED_LIBS:BOOL=ON$' "$shared_tree/CMakeCache.txt"
        grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$shared_tree/CMakeCache.txt"
        cmake --install "$shared_tree" --prefix "$work/$kind"
        return
    fi
    cmake -S "$source_dir" -B "$work/build-$kind" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS="$shared" \
        -DBUILD_TESTING=OFF -DPULSEBENCH_BUILD_DRIVER=OFF -DPULSEBENCH_BUILD_BENCHMARKS=OFF \
        -DCMAKE_IGNORE_PREFIX_PATH=/usr -DMPI_C_COMPILER="$(command -v mpicc)"
    cmake --build "$work/build-$kind" -j "$jobs"
    cmake --install "$work/build-$kind" --prefix "$work/$kind"
}

# The default top-level configure with only the tests switched off needs
# none of the test or benchmark packages either.
configure_without_test_packages() {
    cmake -S "$source_dir" -B "$work/build-default" -DBUILD_TESTING=OFF -DCMAKE_IGNORE_PREFIX_PATH=/usr
}

# With the tests on, the configure stops and names what is missing.
configure_names_missing_test_packages() {
    local output
    output=$(cmake -S "$source_dir" -B "$work/build-tests" -DCMAKE_IGNORE_PREFIX_PATH=/usr 2>&1) && return 1
    grep -F 'The tests need GoogleTest (libgtest-dev) and FFTW' <<<"$output"
}

shared_library() { find "$work/shared" -name 'libmixedradix.so' | head -n 1; }

# Exactly the documented names are defined in the dynamic symbol table; the
# direct entries end the process on a refusal, so exit stays imported.
exported_symbols() {
    local library
    library=$(shared_library)
    nm -D --defined-only "$library" | awk '{ print $NF }' | sort >"$work/exported.txt"
    sort "$consumer_dir/allowed_symbols.txt" | diff -u - "$work/exported.txt"
    nm -D --undefined-only "$library" | awk '{ print $NF }' | grep -q '^exit@'
}

soname_from_major() {
    local library major
    library=$(shared_library)
    major=$(sed -n 's/^#define MIXEDRADIX_VERSION_MAJOR \([0-9]*\)$/\1/p' \
        "$work/shared/include/mixedradix/version.h")
    readelf -d "$library" | grep -F "Library soname: [libmixedradix.so.$major]"
}

# pkg-config for the install in $work/<kind>, its .pc file found where it lies.
pc() {
    local kind=$1
    shift
    PKG_CONFIG_PATH=$(dirname "$(find "$work/$kind" -name mixedradix.pc)") pkg-config "$@" mixedradix
}

# A C and a C++17 program, the C examples and a C program on the version
# 1.0 paths, built with the flags pkg-config gives, run with no library path
# set.
pkg_config_programs() {
    local kind=$1 static_flag=${2:-}
    local out=$work/pc-$kind$static_flag
    mkdir -p "$out"
    # shellcheck disable=SC2046,SC2086
    cc -std=c11 -Wall -Wextra -Werror -o "$out/c_api" "$consumer_dir/c_api.c" \
        $(pc "$kind" --cflags --libs $static_flag)
    # shellcheck disable=SC2046,SC2086
    c++ -std=c++17 -Wall -Wextra -Werror -o "$out/c_api_cxx17" "$consumer_dir/c_api_cxx17.cpp" \
        $(pc "$kind" --cflags --libs $static_flag)
    # shellcheck disable=SC2046,SC2086
    # shellcheck disable=SC2046,SC2086
    cc -std=c11 -Wall -Wextra -o "$out/legacy_paths" "$consumer_dir/legacy_paths.c" \
        $(pc "$kind" --cflags --libs $static_flag)
    for task in one_dimension image batch real_signal; do
        # shellcheck disable=SC2046,SC2086
        cc -std=c11 -Wall -Wextra -Werror -o "$out/example_$task" "examples/c/$task.c" \
            $(pc "$kind" --cflags --libs $static_flag) -lm
    done
    env -u LD_LIBRARY_PATH "$out/c_api" | grep -Fx "mixedradix $(pc "$kind" --modversion): ok"
    env -u LD_LIBRARY_PATH "$out/c_api_cxx17"
    env -u LD_LIBRARY_PATH "$out/legacy_paths"
    for task in one_dimension image batch real_signal; do env -u LD_LIBRARY_PATH "$out/example_$task"; done
    # The shared install links the shared library, the static one copies it in.
    if [ "$kind" = shared ]; then
        readelf -d "$out/c_api" | grep -F 'Shared library: [libmixedradix.so.'
    elif readelf -d "$out/c_api" | grep -F libmixedradix; then
        return 1
    fi
}

# mixedradix.hpp says, when included from C++17, that it needs C++20.
cxx_header_asks_for_cxx20() {
    local message
    message=$(echo '#include <mixedradix/mixedradix.hpp>' |
        c++ -std=c++17 -fsyntax-only -x c++ - -I"$work/shared/include" 2>&1) && return 1
    grep -F 'mixedradix.hpp needs C++20' <<<"$message"
}

find_package_programs() {
    local kind=$1
    local out=$work/fp-$kind
    cmake -S "$consumer_dir/find_package" -B "$out" -DCMAKE_PREFIX_PATH="$work/$kind" \
        -DEXAMPLES_DIR="$source_dir/examples"
    cmake --build "$out" -j "$jobs"
    for program in consumer_c consumer_cxx17 legacy_paths; do env -u LD_LIBRARY_PATH "$out/$program"; done
    for task in one_dimension image batch real_signal; do
        env -u LD_LIBRARY_PATH "$out/example_c_$task"
        env -u LD_LIBRARY_PATH "$out/example_cpp_$task"
    done
}

# The parent is configured without CMAKE_BUILD_TYPE; its install must not
# carry the library's files.
subproject_programs() {
    local name=$1
    shift
    local out=$work/sub-$name
    cmake -S "$consumer_dir/subproject" -B "$out" "$@"
    cmake --build "$out" -j "$jobs"
    "$out/consumer_c"
    "$out/consumer_cxx17"
    cmake --install "$out" --prefix "$out/prefix"
    [ ! -e "$out/prefix" ] || [ -z "$(find "$out/prefix" -name 'mixedradix*')" ]
}

# The source archive as docs/building.md makes it, the package_source target of a
# configured tree: mixedradix-<version>.tar.gz in the build tree, for
# FetchContent to fetch from a file: URL.
source_archive_path() {
    local version
    version=$(sed -n 's/^#define MIXEDRADIX_VERSION "\(.*\)"$/\1/p' "$work/shared/include/mixedradix/version.h")
    echo "$shared_tree/mixedradix-$version.tar.gz"
}

# The archive holds the tree under one folder mixedradix-<version>/, without
# build trees or version control.
source_archive() {
    local archive folder
    archive=$(source_archive_path)
    folder=$(basename "$archive" .tar.gz)
    cmake --build "$shared_tree" --target package_source
    tar -tzf "$archive" >"$work/archive-files.txt"
    grep -Fx "$folder/CMakeLists.txt" "$work/archive-files.txt"
    if grep -v "^$folder/" "$work/archive-files.txt" ||
        grep -E "^$folder/(build|\.git)(/|$)" "$work/archive-files.txt"; then
        return 1
    fi
}

# ---- The distributed transform ----

# mpirun with the process count; Open MPI refuses to start as root and to
# place more processes than cores unless told.
mpi_run() {
    local processes=$1
    shift
    local options=()
    if mpirun --version 2>&1 | grep -q 'Open MPI'; then options=(--allow-run-as-root --oversubscribe); fi
    env -u LD_LIBRARY_PATH mpirun "${options[@]}" -np "$processes" "$@"
}

mpi_shared_library() { find "$work/shared" -name 'libmixedradix_mpi.so' | head -n 1; }

# Exactly the entries of mixedradix_mpi.h are exported; SONAME from the major version.
mpi_exported_symbols() {
    local library major
    library=$(mpi_shared_library)
    nm -D --defined-only "$library" | awk '{ print $NF }' | sort >"$work/exported_mpi.txt"
    sort "$consumer_dir/allowed_mpi_symbols.txt" | diff -u - "$work/exported_mpi.txt"
    major=$(sed -n 's/^#define MIXEDRADIX_VERSION_MAJOR \([0-9]*\)$/\1/p' "$work/shared/include/mixedradix/version.h")
    readelf -d "$library" | grep -F "Library soname: [libmixedradix_mpi.so.$major]"
}

# The MPI consumers run with 3 processes (uneven slabs) and say ok; the
# example's round trip holds.
run_mpi_programs() {
    local out=$1 version=$2
    mpi_run 3 "$out/consumer_mpi_c" | grep -Fx "mixedradix_mpi $version: ok"
    mpi_run 3 "$out/consumer_mpi_cxx17" | grep -Fx "mixedradix_mpi $version: ok"
    mpi_run 2 "$out/example_mpi" 16 12 10 | grep -F 'round trip error'
}

# Built with the flags pkg-config gives mixedradix_mpi (a plain compiler,
# no MPI wrapper), run with no library path set.
mpi_pkg_config_programs() {
    local kind=$1 static_flag=${2:-}
    local out=$work/pc-mpi-$kind$static_flag
    local flags
    mkdir -p "$out"
    flags=$(PKG_CONFIG_PATH=$(dirname "$(find "$work/$kind" -name mixedradix_mpi.pc)") \
        pkg-config --cflags --libs $static_flag mixedradix_mpi)
    # shellcheck disable=SC2086
    cc -std=c11 -Wall -Wextra -Werror -o "$out/consumer_mpi_c" "$consumer_dir/mpi_api.c" $flags -lm
    # shellcheck disable=SC2086
    c++ -std=c++17 -Wall -Wextra -Werror -o "$out/consumer_mpi_cxx17" "$consumer_dir/mpi_api_cxx17.cpp" $flags
    # shellcheck disable=SC2086
    cc -std=c11 -Wall -Wextra -o "$out/example_mpi" examples/transform_mpi.c $flags -lm
    run_mpi_programs "$out" "$(pc "$kind" --modversion)"
    if [ "$kind" = shared ]; then
        readelf -d "$out/consumer_mpi_c" | grep -F 'Shared library: [libmixedradix_mpi.so.'
    elif readelf -d "$out/consumer_mpi_c" | grep -F libmixedradix; then
        return 1
    fi
}

mpi_find_package_programs() {
    local kind=$1
    local out=$work/fp-mpi-$kind
    cmake -S "$consumer_dir/find_package_mpi" -B "$out" -DCMAKE_PREFIX_PATH="$work/$kind" \
        -DEXAMPLES_DIR="$source_dir/examples"
    cmake --build "$out" -j "$jobs"
    run_mpi_programs "$out" "$(pc "$kind" --modversion)"
}

run library_shared library_alone shared ON
run library_static library_alone static OFF
run configure_without_test_packages configure_without_test_packages
run configure_names_missing_test_packages configure_names_missing_test_packages
run exported_symbols exported_symbols
run soname_from_major soname_from_major
run pkg_config_shared pkg_config_programs shared
run pkg_config_static pkg_config_programs static
run pkg_config_static_flag pkg_config_programs static --static
run cxx_header_asks_for_cxx20 cxx_header_asks_for_cxx20
run find_package_shared find_package_programs shared
run find_package_static find_package_programs static
run add_subdirectory subproject_programs add_subdirectory -DHOW=add_subdirectory \
    -DMIXEDRADIX_SOURCE_DIR="$source_dir"
run source_archive source_archive
archive=$(source_archive_path)
archive_hash=SHA256=$( (sha256sum "$archive" 2>/dev/null || echo missing) | cut -d ' ' -f 1)
run fetchcontent_shared subproject_programs fetchcontent -DHOW=fetchcontent -DBUILD_SHARED_LIBS=ON \
    -DMIXEDRADIX_URL="file://$archive" -DMIXEDRADIX_URL_HASH="$archive_hash"
run mpi_exported_symbols mpi_exported_symbols
run mpi_pkg_config_shared mpi_pkg_config_programs shared
run mpi_pkg_config_static mpi_pkg_config_programs static
run mpi_pkg_config_static_flag mpi_pkg_config_programs static --static
run mpi_find_package_shared mpi_find_package_programs shared
run mpi_find_package_static mpi_find_package_programs static
echo "consumer checks: $passed passed, $failed failed"
[ "$failed" = 0 ]
