#!/usr/bin/env bash
# Installs the build in $1 into a temporary prefix and builds and runs two
# programs from outside the tree: one in C through pkg-config, one in C++
# through find_package.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
pc_dir=$(dirname "$(find "$prefix" -name mixedradix.pc)")
libdir=$(PKG_CONFIG_PATH=$pc_dir pkg-config --variable=libdir mixedradix)

passed=0
failed=0
run() {
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $*"; fi
}
c_consumer() {
    # shellcheck disable=SC2046
    cc -std=c11 -Wall -Wextra -o "$work/consumer_c" examples/transform_c.c \
        $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs mixedradix) -Wl,-rpath,"$libdir" &&
        "$work/consumer_c"
}
cpp_consumer() {
    cmake -S tests/consumer -B "$work/cpp" -DCMAKE_PREFIX_PATH="$prefix" \
        -DEXAMPLE_SOURCE="$PWD/examples/transform_cpp.cpp" >/dev/null &&
        cmake --build "$work/cpp" >/dev/null && "$work/cpp/consumer_cpp"
}
run c_consumer
run cpp_consumer
echo "consumers: $passed passed, $failed failed"
[ "$failed" = 0 ]
