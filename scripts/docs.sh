#!/usr/bin/env bash
# Builds the HTML API reference (build/docs/html/index.html); any doxygen
# warning (an undocumented public entry point, a broken reference) fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh doxygen
mkdir -p build/docs
doxygen docs/Doxyfile
echo "docs: build/docs/html/index.html"
