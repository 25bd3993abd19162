#!/usr/bin/env bash
# Builds the Windows programs (zel.exe, ZEL.exe, ZELKernel.dll, themec.exe) with mingw-w64 and
# tests them under wine, in a wine prefix of this build's own: the packages of the Windows build
# are compared with those of the Linux default build (built here where missing), in a UTF-8 and
# in the Japanese locale; the unit tests that run under wine run through CTest; the end-to-end
# tests of ZEL and of zel run against the Windows build; and the installer and the portable zip
# that CPack makes go through an install, conversions and previews, and an uninstall.
#
#   scripts/test-windows.sh            # ZEL_WINDOWS_UNIT_TESTS=0 leaves the unit tests out
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
missing=()
for p in wine wine64 python3 python3-markdown nsis unzip locales; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  $sudo flock /tmp/zel-apt.lock env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo flock /tmp/zel-apt.lock env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
prefix=$(scripts/windows-deps.sh)
jobs=$(nproc)

# A fresh private prefix, made up front: its first start sets it up (and prints set-up noise).
# Its server is started first and kept alive for the whole run, which makes each later start
# fast, and ended at the end; no other prefix's server is touched. Wine reads Windows file names in the locale's
# character set, so a UTF-8 locale keeps names beyond ASCII.
export WINEPREFIX=$root/build-windows/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
end_wine() { wineserver -k 2>/dev/null || true; }
trap end_wine EXIT
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
echo "== wine prefix $WINEPREFIX"
# Wine's programs keep the output they were started with open; none of them may hold this
# script's output, which its caller waits on.
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1

echo "== Windows build"
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DZEL_MINGW_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Each test program is listed under wine as soon as it is linked; now and then, with many such
# starts at once in a new prefix, one ends at once with status 1 and no output, and the build
# deletes that program. A second build makes only what the first one left out, so a real build
# error still fails here.
cmake --build build-windows -j"$jobs" || {
  echo "== Windows build, once more for what the first pass left out"
  cmake --build build-windows -j"$jobs"
}

# Only the kernel class and the two destructors leave the library.
exports=$(x86_64-w64-mingw32-objdump -p build-windows/dist/ZELKernel.dll |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk 'NR > 1 && NF { print $NF }' | c++filt)
unexpected=$(grep -v -E '^(CZELKernel::|CThemeConverter::~CThemeConverter\(\)$|CQThemeCreator::~CQThemeCreator\(\)$)' \
  <<<"$exports" || true)
if [[ -n $unexpected ]]; then
  echo "ZELKernel.dll exports more than the kernel class and the two destructors:" >&2
  echo "$unexpected" >&2
  exit 1
fi
grep -q '^CThemeConverter::~CThemeConverter()$' <<<"$exports"
grep -q '^CQThemeCreator::~CQThemeCreator()$' <<<"$exports"
grep -q '^CZELKernel::ConvertTheme(int, int)$' <<<"$exports"

# The Windows build deflates with the same engines as the Linux default build (windows-deps.sh
# builds libdeflate and ISA-L from Debian's sources): its packages are the same bytes.
echo "== packages of both builds"
linux_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" --target ZEL themec convtags zel
}
scripts/setup.sh
[[ -x build/dist/ZEL && -x build/bin/zel ]] || linux_build build
grep -q '^ISAL_FOUND:INTERNAL=1' build/CMakeCache.txt ||
  { echo "the Linux build in build/ deflates with zlib alone; the packages cannot be compared" >&2; exit 1; }
grep -q '^ISAL_FOUND:INTERNAL=1' build-windows/CMakeCache.txt ||
  { echo "the Windows build deflates with zlib alone" >&2; exit 1; }
python3 tests/cross_build_packages.py build/dist build-windows/dist
# The same in the Japanese locale, whose ANSI code page 932 lacks most names of the table.
locales=$root/build-windows/locales
[[ -d $locales/ja_JP.UTF-8 ]] || { mkdir -p "$locales" && localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8"; }
echo "== packages of both builds, wine in ja_JP.UTF-8"
LOCPATH=$locales python3 tests/cross_build_packages.py --wine-locale ja_JP.UTF-8 build/dist build-windows/dist

# The installer and the portable zip, installed, used and removed as a user does.
echo "== installer and portable zip"
cpack --config build-windows/CPackConfig.cmake >/dev/null
cmake --build build -j"$jobs" --target ZEL_e2e_examples
packaging/windows_installer_test.sh build-windows build/bin/zel \
  build/tests/examples/amber_dusk.zip build/tests/examples/harbour_night.zip
# The report page that zel.exe writes, opened in Chromium (scripts/setup.sh --browser).
echo "== report page of zel.exe in Chromium"
if command -v chromium >/dev/null; then
  python3 preview/report_browser_test.py --wine build-windows/bin/zel.exe build/tests/examples
else
  echo "no chromium: scripts/setup.sh --browser installs it" >&2
  exit 1
fi

if [[ ${ZEL_WINDOWS_UNIT_TESTS:-1} != 0 ]]; then
  # The unit tests of every layer and of the theme compiler; the tests that need links, POSIX
  # names, permission bits or other programs lie in POSIX-only files. Now and then wine ends a
  # program at its start with status 1 and no output (as in the listing above), or, more rarely,
  # a program never ends; so a test that fails or passes the time limit (the slowest takes under
  # 10 s) is run once more, and one that fails twice fails the run.
  echo "== unit tests under wine"
  ctest --test-dir build-windows --output-on-failure -j"$jobs" --timeout 60 --repeat until-pass:2 \
    -L '^(platform|theme|resources|console|input|script|package|kernel|themec)$'
fi

# The Linux build's end-to-end tests of ZEL and of zel (scripts/test.sh has built them; made here
# where missing) run the Windows build's ZEL.exe and bin/zel.exe: ZEL_E2E_DIST names its
# runnable tree, and the tests start them under wine in this prefix through the Windows parent of
# build-windows/tests. The wine
# processes are not descendants that time waits for (wine starts each one detached), so its
# CPU time leaves theirs out. Now and then wine ends a program it starts at once, with no output
# (as with the unit tests above): a test that fails is run once more.
echo "== end-to-end tests under wine"
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target ZEL_e2e_tests zel_e2e_tests
/usr/bin/time -f "end-to-end tests under wine: %e s wall, %U s user and %S s system CPU of the test programs" \
  env ZEL_E2E_DIST="$root/build-windows/dist" \
  ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300 --repeat until-pass:2 \
  -L '^zel_e2e$'
echo "all Windows tests passed"
