#!/usr/bin/env bash
# Builds the setup program and runs it in a sandbox machine root, so that
# nothing it installs reaches the real system. With a display it shows the
# wizard; without one it installs unattended and prints its log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --parallel "$(nproc)" --target setup

root=${QV_MACHINE_ROOT:-$PWD/out/machine-root}
mkdir -p "$root"
export QV_MACHINE_ROOT=$root
echo "Machine root: $root"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/InstallTessorand5.01a "$@"
else
  exec build/bin/InstallTessorand5.01a --unattended "$@"
fi
