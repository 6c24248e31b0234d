#!/usr/bin/env bash
# Installs what building and testing need on a fresh Debian machine. Safe to
# run again: packages already present are left alone.
set -euo pipefail
need=()
for pkg in g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev "$@"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
