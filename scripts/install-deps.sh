#!/usr/bin/env bash
# Installs every Debian package the project needs. Quick when all are present.
# --web adds the browser build's and its test's: emscripten, the tools that
# unpack Bullet's source package, node and npm, Chromium, and fonttools (the
# page packs only the glyphs the game draws); then the browser
# test's one npm package, playwright-core, at the version its lock file names
# (it drives Debian's Chromium and never downloads a browser).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config python3
  libglm-dev libbullet-dev libsdl2-dev libepoxy-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev libsndfile1-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev libimgui-dev libgl1 clang-format git
  clang libclang-rt-dev
)
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten dpkg-dev xz-utils chromium python3-fonttools)
  # A machine whose node came with its own npm keeps it.
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "${1:-}" = "--web" ]; then
  web_test="$(cd "$(dirname "$0")/../tests/web" && pwd)"
  want=$(node -p "require('$web_test/package-lock.json').packages['node_modules/playwright-core'].version")
  have=$(node -p "require('$web_test/node_modules/playwright-core/package.json').version" 2>/dev/null || true)
  if [ "$want" != "$have" ]; then
    echo "installing: playwright-core $want (tests/web/node_modules)"
    (cd "$web_test" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
