#!/usr/bin/env bash
# Installs the mingw-w64 cross compiler and builds the static Windows libraries (minizip, libxml2,
# Lua, GoogleTest, the deflate engines libdeflate and ISA-L, the preview's cairo, pixman,
# FreeType, libpng, libjpeg-turbo, giflib, stb and nettle's Base64, and zel serve's cpp-httplib)
# from Debian's own sources into a cache folder outside the clone, keyed by the package
# versions; a second run finds them there and builds nothing. Prints the prefix folder.
#
#   scripts/windows-deps.sh            # ZEL_MINGW_CACHE overrides ~/.cache/zel-mingw
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${ZEL_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zel-mingw}
host=x86_64-w64-mingw32
suite=bookworm
log() { echo "windows-deps: $*" >&2; }

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
          googletest nlohmann-json3-dev libcli11-dev libstb-dev cmake dpkg-dev lz4 nasm make)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  log "installing ${missing[*]}"
  $sudo flock /tmp/zel-apt.lock env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
  $sudo flock /tmp/zel-apt.lock env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >&2
fi

# A private apt configuration holding only the source entries of the release suite, so the
# system's own sources stay untouched.
apt_dir=$cache/apt
mkdir -p "$apt_dir"/lists/partial "$apt_dir"/cache/archives/partial "$apt_dir"/sources.list.d \
  "$apt_dir"/preferences.d
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
  > "$apt_dir"/sources.list
apt_options=(-o Dir::Etc::SourceList="$apt_dir"/sources.list
             -o Dir::Etc::SourceParts="$apt_dir"/sources.list.d
             -o Dir::Etc::PreferencesParts="$apt_dir"/preferences.d
             -o Dir::State::Lists="$apt_dir"/lists -o Dir::Cache="$apt_dir"/cache
             -o APT::Sandbox::User=root)
if ! compgen -G "$apt_dir/lists/*_Sources*" >/dev/null; then
  log "reading the $suite source index"
  apt-get "${apt_options[@]}" update -qq >&2
fi
source_version() {
  apt-cache "${apt_options[@]}" showsrc --only-source "$1" | sed -n 's/^Version: //p' | head -1
}
installed_version() { dpkg-query -W -f='${Version}' "$1"; }

versions="minizip=$(source_version minizip) libxml2=$(source_version libxml2)"
versions+=" lua5.4=$(source_version lua5.4) googletest=$(installed_version googletest)"
versions+=" zlib=$(installed_version libz-mingw-w64-dev) nlohmann=$(installed_version nlohmann-json3-dev)"
versions+=" gcc=$(installed_version g++-mingw-w64-x86-64-posix)"
versions+=" libdeflate=$(source_version libdeflate) libisal=$(source_version libisal) nasm=$(installed_version nasm)"
for p in pixman cairo freetype libpng1.6 libjpeg-turbo giflib nettle; do
  versions+=" $p=$(source_version $p)"
done
versions+=" cli11=$(installed_version libcli11-dev) stb=$(installed_version libstb-dev)"
versions+=" cpp-httplib=$(source_version cpp-httplib)"
versions+=" script=$(cat "$0" "$root"/cmake/mingw-w64-x86_64.cmake | sha256sum | cut -c1-16)"
key=$(echo "$versions" | sha256sum | cut -c1-16)
prefix=$cache/$key
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

log "building $versions"
work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"/include "$prefix"/lib/pkgconfig
jobs=${ZEL_JOBS:-$(nproc)}
cc=$host-gcc-posix
# Unpacks Debian's source of the package, patches applied; prints its folder. Where the mirror
# lacks Debian's changes of a package, its upstream tarball from the same source entry is used.
fetch() {
  if ! (cd "$work" && apt-get "${apt_options[@]}" source -qq "$1/$suite" >/dev/null 2>&1); then
    (cd "$work" && apt-get "${apt_options[@]}" source -qq --tar-only "$1/$suite" >/dev/null 2>&1 &&
      tar xf "$1"_*.orig.tar.*) || { log "cannot fetch the source of $1"; exit 1; }
    log "$1: Debian's changes cannot be fetched; building its upstream source"
  fi
  find "$work" -maxdepth 1 -type d -name "$1-*" | head -1
}
# What autotools projects need besides a host: a static library only, found by pkg-config in the
# prefix; the generated files are taken as the tarball ships them.
autotools=(--host=$host CC="$cc" --prefix="$prefix" --enable-static --disable-shared)
no_regeneration=(ACLOCAL=: AUTOMAKE=: AUTOCONF=: AUTOHEADER=:)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
cmake_build() {  # source folder, build folder, options...
  local source=$1 build=$2; shift 2
  cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZEL_MINGW_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$build" -j"$jobs" >/dev/null
  cmake --install "$build" >/dev/null
}

# zlib is Debian's mingw build; the others link against it from the prefix.
cp /usr/$host/include/zlib.h /usr/$host/include/zconf.h "$prefix"/include/
cp /usr/$host/lib/libz.a "$prefix"/lib/

# minizip: the zip, unzip and file-function sources, with the wide Win32 file functions.
(
  src=$(fetch minizip)
  cd "$src"
  mkdir -p "$prefix"/include/minizip obj
  for f in ioapi unzip zip iowin32 mztools; do
    $cc -O2 -I"$prefix"/include -Wno-incompatible-pointer-types -c $f.c -o obj/$f.o
  done
  $host-ar rcs "$prefix"/lib/libminizip.a obj/*.o
  cp ioapi.h unzip.h zip.h iowin32.h mztools.h crypt.h "$prefix"/include/minizip/
  cat > "$prefix"/lib/pkgconfig/minizip.pc <<EOF
prefix=$prefix
Name: minizip
Description: Minizip zip file manipulation library
Version: $(source_version minizip)
Libs: -L\${prefix}/lib -lminizip -lz
Cflags: -I\${prefix}/include/minizip -I\${prefix}/include
EOF
)

# libxml2: static, without ICU, lzma, HTTP, FTP or Python. LIBXML_STATIC for its own objects
# too, or its functions are marked for export and leave every DLL that links it.
src=$(fetch libxml2)
cmake_build "$src" "$work/libxml2-build" -DCMAKE_C_FLAGS=-DLIBXML_STATIC -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
  -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_PYTHON=OFF \
  -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_TESTS=OFF \
  -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_THREADS=ON
cat > "$prefix"/lib/pkgconfig/libxml-2.0.pc <<EOF
prefix=$prefix
Name: libXML
Description: libXML library version2.
Version: $(source_version libxml2)
Libs: -L\${prefix}/lib -lxml2 -lws2_32
Cflags: -I\${prefix}/include/libxml2 -DLIBXML_STATIC
EOF

# Lua 5.4: the library without the two programs.
(
  src=$(fetch lua5.4)
  cd "$src"/src
  mkdir -p "$prefix"/include/lua5.4 obj
  for f in *.c; do
    [[ $f == lua.c || $f == luac.c ]] && continue
    $cc -O2 -DLUA_COMPAT_5_3 -c "$f" -o obj/"${f%.c}".o
  done
  $host-ar rcs "$prefix"/lib/liblua5.4.a obj/*.o
  cp lua.h luaconf.h lualib.h lauxlib.h lua.hpp "$prefix"/include/lua5.4/
  cat > "$prefix"/lib/pkgconfig/lua5.4.pc <<EOF
prefix=$prefix
Name: Lua
Description: Lua language engine
Version: $(source_version lua5.4)
Libs: -L\${prefix}/lib -llua5.4
Cflags: -I\${prefix}/include/lua5.4
EOF
)

# libdeflate: its static library, made by its own makefile, which knows mingw.
(
  src=$(fetch libdeflate)
  cd "$src"
  make -s CC="$cc" AR=$host-ar libdeflatestatic.lib -j"$jobs" >/dev/null
  cp libdeflatestatic.lib "$prefix"/lib/libdeflate.a
  cp libdeflate.h "$prefix"/include/
  cat > "$prefix"/lib/pkgconfig/libdeflate.pc <<EOF
prefix=$prefix
Name: libdeflate
Description: Fast implementation of DEFLATE, zlib, and gzip
Version: $(source_version libdeflate)
Libs: -L\${prefix}/lib -ldeflate
Cflags: -I\${prefix}/include
EOF
)

# ISA-L: the deflate and CRC units, with nasm's win64 objects and the same run-time choice of
# the widest code the processor runs as the Linux library, so that both deflate alike.
(
  src=$(fetch libisal)
  cd "$src"
  make -s -f Makefile.unx arch=mingw CC="$cc" AS=nasm DEBUG= DEBUG_nasm= units="igzip crc" \
    -j"$jobs" lib >/dev/null 2>&1
  cp bin/isa-l.a "$prefix"/lib/libisal.a
  mkdir -p "$prefix"/include/isa-l
  cp include/igzip_lib.h include/crc.h include/types.h "$prefix"/include/isa-l/
  cat > "$prefix"/lib/pkgconfig/libisal.pc <<EOF
prefix=$prefix
Name: libisal
Description: Library for storage systems
Version: $(source_version libisal)
Libs: -L\${prefix}/lib -lisal
Cflags: -I\${prefix}/include
EOF
)

# The preview's libraries, each static; pkg-config reads each file alone, so that every file
# names in Libs what its static library needs.
cat > "$prefix"/lib/pkgconfig/zlib.pc <<EOF
prefix=$prefix
Name: zlib
Description: zlib compression library
Version: $(installed_version libz-mingw-w64-dev)
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
EOF
src=$(fetch libpng1.6)
cmake_build "$src" "$work/libpng-build" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$prefix"
sed -i 's/^Requires.private:.*/Requires: zlib/' "$prefix"/lib/pkgconfig/libpng16.pc
ln -sf libpng16.pc "$prefix"/lib/pkgconfig/libpng.pc

# libjpeg-turbo with its SIMD code, in the libjpeg 6.2 interface as Debian's libjpeg62-turbo.
src=$(fetch libjpeg-turbo)
cmake_build "$src" "$work/libjpeg-build" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF \
  -DCMAKE_ASM_NASM_COMPILER=nasm

# giflib: the library's sources of its own makefile.
(
  src=$(fetch giflib)
  cd "$src"
  mkdir -p obj
  for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray; do
    $cc -O2 -c $f.c -o obj/$f.o
  done
  $host-ar rcs "$prefix"/lib/libgif.a obj/*.o
  cp gif_lib.h "$prefix"/include/
)

# FreeType for TrueType outlines, with Debian's options and without the libraries of colour and
# compressed fonts, which the tree's font does not need.
src=$(fetch freetype)
cmake_build "$src" "$work/freetype-build" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON

(
  src=$(fetch pixman)
  cd "$src"
  ./configure "${autotools[@]}" --disable-gtk --disable-libpng --disable-openmp >/dev/null
  make "${no_regeneration[@]}" -j"$jobs" -C pixman >/dev/null 2>&1
  make "${no_regeneration[@]}" -C pixman install >/dev/null
  make "${no_regeneration[@]}" install-pkgconfigDATA >/dev/null
)

# cairo: image surfaces, PNG output and FreeType fonts; no fontconfig, as the font comes from
# the tree.
(
  src=$(fetch cairo)
  cd "$src"
  # Cairo's Windows locks are critical sections that only the DllMain of its DLL initialises;
  # linked statically it takes the POSIX thread locks of mingw's runtime, which start ready.
  sed -i 's|^#elif defined(_WIN32) /\*|#elif defined(_WIN32) \&\& !CAIRO_WIN32_STATIC_BUILD /*|' \
    src/cairo-mutex-impl-private.h
  grep -q 'defined(_WIN32) && !CAIRO_WIN32_STATIC_BUILD' src/cairo-mutex-impl-private.h
  export PKG_CONFIG_LIBDIR="$prefix"/lib/pkgconfig PKG_CONFIG_SYSROOT_DIR=
  ./configure "${autotools[@]}" --enable-ft --disable-fc --enable-png --disable-xlib --disable-xcb \
    --disable-quartz --disable-gobject --disable-interpreter --disable-trace --disable-ps \
    --disable-pdf --disable-svg --disable-script --disable-full-testing --disable-gtk-doc \
    --disable-valgrind --disable-symbol-lookup CFLAGS="-O2 -DCAIRO_WIN32_STATIC_BUILD" >/dev/null
  make "${no_regeneration[@]}" -j"$jobs" -C src >/dev/null 2>&1
  make "${no_regeneration[@]}" -C src install >/dev/null
  sed -i -e 's/^Requires.private:.*/Requires: pixman-1 freetype2 libpng/' \
    -e 's/^Libs: .*/& -lgdi32 -lmsimg32 -lssp/' -e 's/^Cflags: .*/& -DCAIRO_WIN32_STATIC_BUILD/' \
    "$prefix"/lib/pkgconfig/cairo.pc
)

# nettle's symmetric half in C, for the report page's Base64 (the digest is the system's own on
# Windows).
(
  src=$(fetch nettle)
  cd "$src"
  ./configure "${autotools[@]}" --disable-public-key --disable-documentation --disable-openssl \
    --disable-assembler >/dev/null
  make "${no_regeneration[@]}" -j"$jobs" libnettle.a >/dev/null 2>&1
  make "${no_regeneration[@]}" install-headers install-pkgconfig >/dev/null
  cp libnettle.a "$prefix"/lib/
)

# stb's decoder and encoder for the preview's tests, compiled once as Debian's libstb is.
mkdir -p "$prefix"/include/stb "$work"/stb
cp /usr/include/stb/stb_image.h /usr/include/stb/stb_image_write.h "$prefix"/include/stb/
printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' \
  > "$work"/stb/stb.c
$cc -O2 -I"$prefix"/include/stb -c "$work"/stb/stb.c -o "$work"/stb/stb.o
$host-ar rcs "$prefix"/lib/libstb.a "$work"/stb/stb.o
cat > "$prefix"/lib/pkgconfig/stb.pc <<EOF
prefix=$prefix
Name: stb
Description: single-file image processing libraries
Version: $(installed_version libstb-dev)
Libs: -L\${prefix}/lib -lstb
Cflags: -I\${prefix}/include/stb
EOF

# GoogleTest and GoogleMock from the installed sources.
cmake_build /usr/src/googletest "$work/googletest-build" -Dgtest_disable_pthreads=OFF

# nlohmann-json is headers only: the same headers and package files, found under the prefix.
cp -r /usr/include/nlohmann "$prefix"/include/
mkdir -p "$prefix"/share/cmake
cp -r /usr/share/cmake/nlohmann_json "$prefix"/share/cmake/
# CLI11 likewise, for zel's command line.
cp -r /usr/include/CLI "$prefix"/include/
cp -r /usr/share/cmake/CLI11 "$prefix"/share/cmake/

# cpp-httplib for zel serve: Debian's source holds the library as one header of its own, the
# one the Linux package splits into a shared library; on Windows it needs the socket library.
(
  src=$(fetch cpp-httplib)
  cp "$src"/httplib.h "$prefix"/include/
  cat > "$prefix"/lib/pkgconfig/cpp-httplib.pc <<EOF
prefix=$prefix
Name: cpp-httplib
Description: A C++ HTTP server and client library in one header
Version: $(source_version cpp-httplib)
Libs: -lws2_32
Cflags: -I\${prefix}/include
EOF
)

echo "$versions" > "$prefix"/.complete
log "built into $prefix"
echo "$prefix"
