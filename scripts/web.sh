#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly) into build-web/ and serves it.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'EOF'
Usage: bash scripts/web.sh [--build-only] [--host ADDR] [--port N]

Installs what is missing (emscripten, Bullet's Debian source), builds the game
to WebAssembly into build-web/site/ and serves that folder.

  --build-only   build, do not serve
  --host ADDR    address to serve on (default 127.0.0.1; 0.0.0.0 lets a phone
                 on the same network in, see docs/web.md)
  --port N       port to serve on (default 8080)
  --help         print this text
EOF
}

serve=1
host=127.0.0.1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --host) host=${2:?--host needs an address}; shift ;;
    --host=*) host=${1#--host=} ;;
    --port) port=${2:?--port needs a number}; shift ;;
    --port=*) port=${1#--port=} ;;
    --help|-h) usage; exit 0 ;;
    *) echo "web.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
  esac
  shift
done
# A bad port is told before a build, not after it.
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -gt 65535 ]; then
  echo "web.sh: --port: expected a port number from 0 to 65535, got '$port'" >&2
  exit 2
fi

bash scripts/install-deps.sh --web
# Debian's emscripten finds its JavaScript modules only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

out=build-web
jobs=${PEELRUN_JOBS:-$(nproc 2>/dev/null || echo 2)}
bash scripts/web-bullet.sh "$out/deps" "$jobs"
bullet="$(cd "$out/deps/bullet" && pwd)"

if [ ! -f "$out/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPEELRUN_BULLET_SOURCE="$bullet/source" -DPEELRUN_BULLET_BUILD="$bullet/build" >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log" >&2; exit 1; }
fi
cmake --build "$out" -j "$jobs"
echo "web.sh: the game is in $out/site/"

if [ "$serve" = 1 ]; then
  exec node scripts/serve.mjs --root "$out/site" --host "$host" --port "$port"
fi
