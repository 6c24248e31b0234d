#!/usr/bin/env bash
# The main job: builds the library and the host program, then runs the host,
# which loads libqorvan.so at run time and uses it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target qorvan qorvan_host qorvan_host_work >/dev/null
build=build/default
exec "$build/examples/qorvan_host" "$PWD/$build/libqorvan.so" "$PWD/$build/examples/qorvan_host_work.so" "$@"
