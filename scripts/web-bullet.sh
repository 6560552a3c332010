#!/usr/bin/env bash
# Bullet for the browser build: the source of Debian's bullet package,
# fetched with apt into DEPS (the machine's apt configuration is left as it
# is), compiled with emscripten into DEPS/bullet once, then reused.
#   bash scripts/web-bullet.sh DEPS [JOBS]
set -euo pipefail
deps=${1:?usage: web-bullet.sh DEPS [JOBS]}
jobs=${2:-2}
mkdir -p "$deps"
deps="$(cd "$deps" && pwd)"
bullet="$deps/bullet"
stamp="$bullet/built"

# Only what the engine links: collision, dynamics and their maths.
libraries=(LinearMath BulletCollision BulletDynamics)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "${libraries[*]}" ]; then
  exit 0
fi

# A private apt configuration: the machine's Debian sources, as source
# entries, with their lists kept here.
apt="$deps/apt"
rm -rf "$apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
: > "$apt/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$apt/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >> "$apt/sources.list"
done
options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Debug::NoLocking=true")
# As root apt would hand the download to its own user, who may not write here.
[ "$(id -u)" -eq 0 ] && options+=(-o "APT::Sandbox::User=root")

echo "web-bullet.sh: fetching Bullet's Debian source"
apt-get "${options[@]}" -qq update
rm -rf "$bullet"
mkdir -p "$bullet/download"
(cd "$bullet/download" && apt-get "${options[@]}" -qq source --download-only bullet >/dev/null)
dsc=$(ls "$bullet"/download/bullet_*.dsc)
dpkg-source --no-check -x "$dsc" "$bullet/source" >/dev/null

echo "web-bullet.sh: building Bullet ($(basename "$dsc" .dsc)) with emscripten"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
log="$bullet/build.log"
quietly() {
  "$@" >>"$log" 2>&1 || { tail -40 "$log" >&2; echo "web-bullet.sh: failed, see $log" >&2; exit 1; }
}
quietly emcmake cmake -S "$bullet/source" -B "$bullet/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET3=OFF \
  -DBUILD_PYBULLET=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DINSTALL_LIBS=OFF
quietly cmake --build "$bullet/build" -j "$jobs" --target "${libraries[@]}"
rm -rf "$bullet/download" "$apt"
echo "${libraries[*]}" > "$stamp"
