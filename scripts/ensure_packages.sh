#!/usr/bin/env bash
# Installs the Debian packages given as arguments that are not installed yet
# (only when run as root; otherwise says which are missing and fails).
set -euo pipefail
missing=()
for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0
if [ "$(id -u)" != 0 ]; then
    echo "missing Debian packages: ${missing[*]} (install them, or run this as root)" >&2
    exit 1
fi
# Another apt-get or dpkg run on the machine holds the lock: wait for it (up to 10 minutes).
apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
