# Sourced by the bench/run_* scripts: builds this tree's benchmark targets
# and, for the scripts that measure this tree beside a git revision, the
# revision's.
#
#   source "$(dirname "$0")/build_revision.sh"
#   build_this_tree TARGET...              # into $build
#   build_revision REVISION DIR TARGET...  # sets $revision_build
#
# `build_this_tree` configures and builds into KOVASEND_BENCH_BUILD
# (build-bench at the root), as RelWithDebInfo with the benchmarks on and
# the tests off. `build_revision` takes the revision's sources from
# `git archive` into DIR/src, builds them the same way into DIR/build and
# sets revision_build to it: the revision's own benchmark sources are
# built, not this tree's. When KOVASEND_REVISION_TREE names a directory, it
# is used instead of DIR and kept, so that scripts run one after another
# share one build of the revision: it is unpacked and configured once, and
# each script builds only the targets it still lacks.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KOVASEND_BENCH_BUILD:-$root/build-bench}

configure_and_build() {
  local source=$1 binary=$2
  shift 2
  cmake -S "$source" -B "$binary" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVASEND_BENCH=ON \
    -DKOVASEND_TESTS=OFF > /dev/null
  cmake --build "$binary" --target "$@" -j 4 > /dev/null
}

build_this_tree() {
  configure_and_build "$root" "$build" "$@"
}

# Differences of earlier sources that the scripts' reading of their output
# cannot take as they are.
patch_old_sources() {
  # Earlier packet_bench printed whole milliseconds; a base of 10 needs more.
  sed -i 's/"bundling %d: %.3f s (cpu %.3f s), of which the scan %.3f s/"bundling %d: %.6f s (cpu %.6f s), of which the scan %.6f s/' \
    "$1/bench/packet_bench.cc"
}

build_revision() {
  local revision=$1 dir=${KOVASEND_REVISION_TREE:-$2}
  shift 2
  local commit
  commit=$(git -C "$root" rev-parse --verify "$revision^{commit}")
  if [ "$(cat "$dir/commit" 2> /dev/null)" != "$commit" ]; then
    rm -rf "$dir/src" "$dir/build" "$dir/commit"
    mkdir -p "$dir/src"
    git -C "$root" archive "$commit" | tar -x -C "$dir/src"
    patch_old_sources "$dir/src"
    echo "$commit" > "$dir/commit"
  fi
  revision_build=$dir/build
  configure_and_build "$dir/src" "$revision_build" "$@"
}
