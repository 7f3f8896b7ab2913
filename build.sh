#!/usr/bin/env bash
# Set up a Debian 12 machine for zarvo, build it, and either run the program or run every test.
#   ./build.sh run    install what is missing, build, run the counter example (one more record
#                     each time); ./build.sh run ARGS... runs the program with those arguments
#   ./build.sh test   install what is missing, build with sanitizers, run every test
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}; shift || true

packages=(cmake ninja-build g++ lld python3 libgtest-dev libgmock-dev libbenchmark-dev
          zlib1g-dev libpng-dev libjpeg-dev libpixman-1-dev libfreetype-dev libfontconfig-dev
          fonts-liberation2 liblua5.4-dev libcairo2-dev libsqlite3-dev sqlite3
          libxcb1-dev libxcb-shm0-dev libxcb-xkb-dev libxcb-xtest0-dev libxkbcommon-dev libxkbcommon-x11-dev
          libxcb-cursor-dev libxcb-render0-dev libxcb-xfixes0-dev
          xvfb curl libxml2-utils python3-zeep nginx
          postgresql unixodbc unixodbc-dev odbc-postgresql libpq-dev
          openjdk-17-jdk-headless
          libcups2-dev cups printer-driver-cups-pdf poppler-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc)
case "$mode" in
  run)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVO_TESTS=OFF
    cmake --build build/release -j "$jobs"
    if [ $# -gt 0 ]; then
      exec build/release/app/zarvo "$@"
    fi
    # The example: the counter library, built from its sources and run in server mode in a
    # folder of its own; each run adds one record to counter.df1 there and shows every record
    # (server mode writes its messages to the event log, which is shown here).
    work=build/counter
    mkdir -p "$work/state"
    build/release/app/zarvo-lib examples/counter "$work/counter.lbs"
    rm -f "$work/state/zarvo/events.log"
    status=0
    (cd "$work" && XDG_STATE_HOME="$PWD/state" ZARVO_DISPLAY=headless ../release/app/zarvo /SVR counter.lbs) || status=$?
    echo "The counter example ran in $work (exit status $status); its data file counter.df1 holds:"
    if [ -f "$work/state/zarvo/events.log" ]; then
      cut -f6 "$work/state/zarvo/events.log" | sed 's/^/  /'
    fi
    exit "$status"
    ;;
  test)
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVO_SANITIZE=ON -DZARVO_BENCH=ON
    cmake --build build/asan -j "$jobs"
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ctest --test-dir build/asan -j "$jobs" --output-on-failure "$@"
    ;;
  *)
    echo "usage: $0 run|test" >&2; exit 2 ;;
esac
