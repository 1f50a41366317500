#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: packages already present are left alone and no network is used.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libboost-iostreams-dev libboost-filesystem-dev libboost-system-dev libboost-dev
  libbz2-dev bzip2
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libicu-dev libsqlite3-dev libacl1-dev acl
  libgtest-dev libgmock-dev
  time
  xauth xvfb
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; run this script as root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# The package lists are fetched once; a failed install with older lists
# fetches them again and tries once more.
stamp=/var/lib/apt/periodic/qv-apt-updated
if [ ! -e "$stamp" ]; then
  apt-get update -q && mkdir -p "$(dirname "$stamp")" && touch "$stamp"
fi
if ! apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
