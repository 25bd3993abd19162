#!/usr/bin/env bash
# Builds the Debian package of a build, unpacks it into a temporary root with dpkg-deb and
# converts and checks an example package with the unpacked zel, from an unrelated folder.
set -euo pipefail
build=$1
example=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/package/zel_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "one package expected: ${debs[*]}"
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
# The theme compiler holds its Lua and nettle; the shared libraries of the rest are depended on.
for library in libminizip libxml2 libc6 libstdc++6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ $(dpkg-deb -f "$deb" Package) == zel ]] || fail "package name"

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/zel usr/lib/zel/ZEL usr/lib/zel/libZELKernel.so usr/lib/zel/themec.exe \
            usr/lib/zel/themec.lua usr/lib/zel/messages-en.json \
            usr/lib/zel/convtags/convtag_Kestrel_K200.zel usr/share/man/man1/zel.1.gz \
            usr/share/man/man1/ZEL.1.gz usr/share/doc/zel/packages.md; do
  [[ -f $work/root/$file ]] || fail "missing $file"
done

mkdir "$work/elsewhere" "$work/in" "$work/tmp"
cp "$example" "$work/in/theme.zip"
cd "$work/elsewhere"
TEMP=$work/tmp "$work/root/usr/bin/zel" convert ../in/theme.zip >"$work/convert.out" 2>&1 ||
  { cat "$work/convert.out" >&2; fail "zel convert"; }
[[ -s $work/in/theme-qtheme.zip ]] || fail "no output package"
grep -q "^zel: converted $work/in/theme.zip into $work/in/theme-qtheme.zip" "$work/convert.out" ||
  fail "result line: $(cat "$work/convert.out")"
TEMP=$work/tmp "$work/root/usr/bin/zel" check ../in/theme.zip >"$work/check.out" 2>&1 ||
  { cat "$work/check.out" >&2; fail "zel check"; }
[[ -z $(ls -A "$work/tmp") ]] || fail "temporary folders left: $(ls -A "$work/tmp")"
echo "the unpacked package converts and checks from an unrelated folder"
