#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Idempotent: when everything is present it installs nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libdeflate-dev libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev nlohmann-json3-dev
  libssl-dev openssl libpq-dev postgresql-15 nginx
  libtinyxml2-dev libcairo2-dev libpango1.0-dev libpng-dev libmp3lame-dev
  fonts-noto-cjk xdg-user-dirs
  xvfb xdotool x11-apps openbox python3
  default-jdk-headless
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  dpkg-dev fakeroot lintian desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  if [ -n "$SUDO" ] && ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The server's tests start their own PostgreSQL (initdb in a temporary
# directory); it refuses to run as root, so as root they run it as this
# unprivileged user, which the package normally creates.
if ! id postgres >/dev/null 2>&1; then
  echo "install-deps: adding the system user postgres"
  $SUDO useradd --system --no-create-home --home-dir /var/lib/postgresql --shell /usr/sbin/nologin postgres
fi
