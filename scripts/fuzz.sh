#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, address and UB sanitizers on, into build/fuzz-clang,
# and runs each for a bounded time, starting from its committed corpus (fuzz/corpus/<target>).
#
#   FUZZ_SECONDS   seconds per target (default 20; e.g. FUZZ_SECONDS=600 for a long run)
#   FUZZ_TARGETS   targets to run, separated by blanks (default: all)
#
# New inputs the fuzzer finds go to build/fuzz-clang/corpus/<target>; an input that crashes a
# target, or fails one of its checks, is left in build/fuzz-clang/artifacts/<target>/. Commit such
# an input as fuzz/corpus/<target>/crash-<what>, so the test build replays it, and fix the bug.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh clang-14 libclang-rt-14-dev cmake ninja-build

seconds=${FUZZ_SECONDS:-20}
build=build/fuzz-clang

CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUIVELTA_FUZZ=ON -DQUIVELTA_BUILD_TESTS=OFF -DQUIVELTA_BUILD_QT=OFF -DQUIVELTA_WERROR=ON >/dev/null
cmake --build "$build" --target fuzz_all -j "$(nproc)"

# Every target the build made; a run that finds none has fuzzed nothing and fails.
all_targets=$(find "$build/fuzz" -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' \
    | sed 's/^fuzz_//' | sort)
targets=${FUZZ_TARGETS:-$all_targets}
if [ -z "$targets" ]; then
    echo "fuzz: no fuzz target was built in $build/fuzz" >&2
    exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in $targets; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    log="$build/$target.log"
    echo "== fuzz $target for ${seconds}s"
    if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "fuzz/corpus/$target" \
        >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        units=$(find "$corpus" "fuzz/corpus/$target" -type f | wc -l)
        echo "   ${runs:-?} executions, corpus of $units inputs, no crash"
    else
        echo "   FAILED; the last lines of $log:"
        tail -n 40 "$log" | sed 's/^/   /'
        ls "$artifacts"
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: crashes in ${failed[*]}"
    exit 1
fi
echo "fuzz: every target ran ${seconds}s without a crash"
