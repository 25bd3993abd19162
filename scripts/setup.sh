#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the converter need; with
# --browser also headless Chromium with its driver and Selenium, which the tests of the report page and of zel serve open it in.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  zlib1g-dev libminizip-dev libisal-dev libdeflate-dev libxml2-dev liblua5.4-dev lua5.4
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev nettle-dev
  clang libclang-rt-dev
  libcli11-dev go-md2man bsdutils lintian
  zip unzip libarchive-tools 7zip python3 python3-jsonschema valgrind time file
  libcairo2-dev libstb-dev libpng-dev libjpeg62-turbo-dev libgif-dev fonts-dejavu-core
  parallel openssh-client openssh-server rsync
  libcpp-httplib-dev
)
[[ ${1:-} == --browser ]] && packages+=(chromium chromium-driver python3-selenium)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "Installing: ${missing[*]}"
# Scripts run side by side take turns on the package manager.
$sudo flock /tmp/zel-apt.lock env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo flock /tmp/zel-apt.lock env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
