#!/usr/bin/env bash
# Builds the HTML API reference (build/docs/html/index.html); any doxygen
# warning (an undocumented public entry point, a broken reference) fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh doxygen
mkdir -p build/docs
doxygen docs/Doxyfile
echo "ok: docs: the API reference builds with no doxygen warning (build/docs/html/index.html)"
