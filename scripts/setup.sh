#!/usr/bin/env bash
# Installs the Debian packages listed in packages.txt that are not installed yet (needs root).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t WANTED < <(grep -v '^\s*#' packages.txt | sed 's/\s*$//' | grep -v '^$')
MISSING=()
for P in "${WANTED[@]}"; do
  dpkg-query -W -f='${Status}' "$P" 2>/dev/null | grep -q "install ok installed" || MISSING+=("$P")
done
if ((${#MISSING[@]})); then
  echo "setup: installing ${MISSING[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${MISSING[@]}"
fi
