#!/usr/bin/env bash
# Builds the packages for players in dist/: muravo-<version>-linux-x64.tar.gz and
# muravo-<version>-windows-x64.zip, each one top folder with the engine, the compact
# learned weights (the engine makes fv.bin from them on its first start), the keys,
# the book, a setting.txt for the standard USI mode and README.txt.
#   scripts/package.sh
# The version is the first line of VERSION. Builds the Linux release engine and tools
# in build/ and the Windows engine in build-win/ (mingw-w64), only what the packages
# need; JOBS sets the parallel jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
version=$(head -n 1 VERSION | tr -d '[:space:]')
jobs=${JOBS:-$(nproc)}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs" --target muravo muravo-tools >/dev/null
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DMURAVO_TESTS=OFF --no-warn-unused-cli >/dev/null
cmake --build build-win -j"$jobs" --target muravo >/dev/null

mkdir -p dist
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
build/muravo-tools make-keys "$stage/hashv.bin" >/dev/null

# fill DIR EXECUTABLE NEWLINE: the folder's files, its texts with NEWLINE line ends.
fill() {
  local dir=$1 executable=$2 newline=$3
  mkdir -p "$dir"
  cp "$executable" "$dir/"
  cp data/learned-weights.mrw data/book.bin "$stage/hashv.bin" "$dir/"
  printf "Muravo %s${newline}\nUSI${newline}\n" "$version" >"$dir/setting.txt"
  sed "s/@VERSION@/$version/g; s/\$/${newline}/" packaging/README.txt >"$dir/README.txt"
}

name=muravo-$version-linux-x64
fill "$stage/$name" build/muravo ""
tar -C "$stage" -czf "dist/$name.tar.gz" "$name"
echo "dist/$name.tar.gz"

name=muravo-$version-windows-x64
fill "$stage/$name" build-win/muravo.exe '\r'
python3 - "$stage" "$name" "dist/$name.zip" <<'PY'
import os, sys, zipfile
stage, name, out = sys.argv[1:]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for file in sorted(os.listdir(os.path.join(stage, name))):
        z.write(os.path.join(stage, name, file), f"{name}/{file}")
PY
echo "dist/$name.zip"
