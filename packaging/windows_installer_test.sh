#!/usr/bin/env bash
# The Windows installer and the portable zip under wine, as a new user takes them: a silent
# install into a folder of the user's choice, zel.exe converting and drawing an example from the
# installed folder and from an unrelated one (the same package bytes and preview pixels as
# Linux's zel gives), a silent uninstall that leaves nothing behind; then the same conversions
# with the tree of the portable zip.
#
#   packaging/windows_installer_test.sh WINDOWS_BUILD LINUX_ZEL EXAMPLE...
#
# WINEPREFIX names the prefix, whose server the caller keeps alive; the installer and the zip are
# those that cpack left in WINDOWS_BUILD.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
linux_zel=$(realpath "$2")
shift 2
examples=()
for example in "$@"; do examples+=("$(realpath "$example")"); done
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
installer=$build/zel-$version-win64.exe
portable=$build/zel-$version-win64.zip
[[ -f $installer && -f $portable ]] || { echo "no installer or zip in $build" >&2; exit 1; }

drive_c=$WINEPREFIX/drive_c
scratch=$(mktemp -d "$build/installer-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "installer test: $*" >&2; exit 1; }
windows() { local p="Z:$1"; echo "${p//\//\\}"; }

# What Linux's zel makes of each example, the reference for every run below.
mkdir -p "$scratch/linux"
for example in "${examples[@]}"; do
  name=$(basename "$example" .zip)
  "$linux_zel" convert -q "$example" "$scratch/linux/$name.zip"
  "$linux_zel" preview -q "$scratch/linux/$name.zip" -o "$scratch/linux/$name.png"
done

# Runs the installed zel.exe ($1, a Windows path) in the Linux folder $2 on every example, into
# the folder $3, and holds its outputs to Linux's.
convert_like_linux() {
  local zel=$1 folder=$2 out=$3 name
  mkdir -p "$out"
  for example in "${examples[@]}"; do
    name=$(basename "$example" .zip)
    (cd "$folder" && wine "$zel" convert -q "$(windows "$example")" "$(windows "$out/$name.zip")") ||
      fail "$zel could not convert $name in $folder"
    (cd "$folder" && wine "$zel" preview -q "$(windows "$out/$name.zip")" -o "$(windows "$out/$name.png")") ||
      fail "$zel could not draw $name in $folder"
    cmp -s "$out/$name.zip" "$scratch/linux/$name.zip" ||
      fail "$zel in $folder: the package of $name differs from Linux's"
    python3 "$root/tests/same_png_pixels.py" "$out/$name.png" "$scratch/linux/$name.png" ||
      fail "$zel in $folder: the preview of $name differs from Linux's"
  done
}

echo "installer: silent install"
target='C:\Programs of users\ZEL'
target_unix="$drive_c/Programs of users/ZEL"
rm -rf "$target_unix"
# The installer takes the folder only as the unquoted end of its command line, as a user types
# it: through cmd, since wine quotes an argument that holds blanks (and a quote in it).
(cd "$build" && wine cmd /c "$(basename "$installer") /S /D=$target") ||
  fail "the silent install failed"
for file in bin/zel.exe lib/zel/ZEL.exe lib/zel/ZELKernel.dll lib/zel/themec.exe \
  lib/zel/messages-en.json lib/zel/fonts/DejaVuSans.ttf doc/README.html doc/getting-started.html \
  doc/man/zel.html Uninstall.exe; do
  [[ -f $target_unix/$file ]] || fail "the install lacks $file"
done
compgen -G "$target_unix/lib/zel/convtags/convtag_*.zel" >/dev/null || fail "the install lacks the tag files"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEL' >/dev/null 2>&1 ||
  fail "no uninstaller is registered"

echo "installer: zel.exe from the installed folder and from an unrelated one"
convert_like_linux "$target\\bin\\zel.exe" "$target_unix/bin" "$scratch/installed-here"
mkdir -p "$scratch/unrelated"
convert_like_linux "$target\\bin\\zel.exe" "$scratch/unrelated" "$scratch/installed-there"
[[ -z $(find "$target_unix" -newer "$installer" -name '*.zip' -o -newer "$installer" -name '*.png') ]] ||
  fail "zel.exe wrote into the installed folder"

echo "installer: silent uninstall"
# The uninstaller copies itself into TEMP and runs from there, so the call returns at once: wait
# for the folder to go.
wine "$target\\Uninstall.exe" /S || fail "the silent uninstall failed"
for _ in $(seq 1 120); do
  [[ -e $target_unix ]] || break
  sleep 0.5
done
[[ ! -e $target_unix ]] || fail "the uninstall left $(find "$target_unix" | head -5)"
[[ -z $(find "$drive_c" -ipath '*start menu*' -iname '*ZEL*' 2>/dev/null) ]] ||
  fail "the uninstall left the Start menu entries"
! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEL' >/dev/null 2>&1 ||
  fail "the uninstall left its registry key"
! wine reg query 'HKLM\Software\ZEL' >/dev/null 2>&1 || fail "the uninstall left HKLM\\Software\\ZEL"

echo "portable zip: zel.exe from an unrelated folder"
mkdir -p "$scratch/portable"
unzip -q "$portable" -d "$scratch/portable"
zel=$(windows "$scratch/portable/zel-$version-win64/bin/zel.exe")
convert_like_linux "$zel" "$scratch/unrelated" "$scratch/portable-out"
echo "installer and portable zip: all checks passed"
