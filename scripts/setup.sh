#!/usr/bin/env bash
# Installs what a task needs (Debian packages, as root or with sudo, only when
# missing), then configures and builds into build/.
#   scripts/setup.sh run          the programs only (scripts/run.sh)
#   scripts/setup.sh test         the programs and the whole test suite (scripts/test.sh)
#   scripts/setup.sh screenshots  the programs and the guide's screenshot tools
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/packages.sh
source scripts/packages.sh

task=${1:-test}
packages=("${kt_packages_run[@]}")
targets=(kt410 kt410r kt410-admin kt_guide)
case "$task" in
run) ;;
test)
    packages+=("${kt_packages_test[@]}")
    targets=(all)
    ;;
screenshots) packages+=("${kt_packages_screenshots[@]}") ;;
*)
    echo "setup: unknown task \"$task\" (run, test, screenshots)" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The program alone needs no Qt Test: its first build leaves the tests out;
# the test task turns them on.
testing=()
if [ "$task" = test ]; then
    testing=(-DBUILD_TESTING=ON)
elif [ ! -f build/CMakeCache.txt ]; then
    testing=(-DBUILD_TESTING=OFF)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${testing[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target "${targets[@]}"
