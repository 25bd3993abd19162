#!/usr/bin/env bash
# Builds the Debian package of a build, checks its control data and layout, unpacks it into a
# temporary root with dpkg-deb and converts, checks and previews an example package with the
# unpacked zel, from an unrelated folder.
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
[[ $depends == *fonts-dejavu-core* ]] || fail "Depends lacks the font package: $depends"
[[ $(dpkg-deb -f "$deb" Package) == zel ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Maintainer) != *localhost* ]] || fail "maintainer $(dpkg-deb -f "$deb" Maintainer)"
# The private library needs no ldconfig, so the package has no maintainer scripts.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sort | paste -sd ' ' -)
[[ $control == "./control ./md5sums" ]] || fail "control files: $control"

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/zel usr/lib/zel/ZEL usr/lib/zel/libZELKernel.so usr/lib/zel/themec.exe \
            usr/lib/zel/themec.lua usr/lib/zel/messages-en.json \
            usr/lib/zel/convtags/convtag_Kestrel_K200.zel usr/share/man/man1/zel.1.gz \
            usr/share/man/man1/ZEL.1.gz usr/share/doc/zel/packages.md \
            usr/share/doc/zel/copyright usr/share/doc/zel/changelog.gz \
            usr/share/bash-completion/completions/zel usr/share/zsh/vendor-completions/_zel \
            usr/share/fish/vendor_completions.d/zel.fish; do
  [[ -f $work/root/$file && ! -L $work/root/$file ]] || fail "missing $file"
done
mode=$(stat -c %a "$work/root/usr/lib/zel/libZELKernel.so")
[[ $mode == 644 ]] || fail "the library's mode is $mode"
gzip -t "$work/root/usr/share/doc/zel/changelog.gz" || fail "changelog.gz is no gzip file"
# The font is the font package's file, reached from the tree by a relative link.
font=$work/root/usr/lib/zel/fonts/DejaVuSans.ttf
[[ -L $font && $(realpath -m "$font") == "$work/root/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" ]] ||
  fail "the font is no link to the font package's file: $(ls -l "$font")"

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
TEMP=$work/tmp "$work/root/usr/bin/zel" preview ../in/theme-qtheme.zip >"$work/preview.out" 2>&1 ||
  { cat "$work/preview.out" >&2; fail "zel preview"; }
[[ -s $work/in/theme-qtheme.png ]] || fail "no preview picture"
[[ -z $(ls -A "$work/tmp") ]] || fail "temporary folders left: $(ls -A "$work/tmp")"
echo "the unpacked package converts, checks and previews from an unrelated folder"
