#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: does nothing when everything is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3 python3-fonttools sqlite3
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools
  qt6-declarative-dev qt6-declarative-private-dev qt6-declarative-dev-tools
  qt6-websockets-dev qt6-multimedia-dev qt6-shadertools-dev qt6-5compat-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-positioning-dev
  libqt6sql6-sqlite libqt6opengl6-dev libgl-dev libegl-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qtqml-workerscript qml6-module-qtquick-particles
  qml6-module-qttest qml6-module-qtqml-models qml6-module-qt5compat-graphicaleffects
  qml6-module-qtmultimedia qml6-module-qtwebsockets qml6-module-qtpositioning
  qml6-module-qt-labs-platform qml6-module-qtquick-localstorage qml6-module-qtqml
  qml6-module-qt-labs-folderlistmodel
  qt6-qpa-plugins
  libprotobuf-dev protobuf-compiler libgrpc++-dev libgrpc-dev protobuf-compiler-grpc
  capnproto libcapnp-dev liblz4-dev libopus-dev libcurl4-openssl-dev libxxhash-dev
  libboost-dev libssl-dev qtkeychain-qt6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The fuzz targets: Clang and its libFuzzer and sanitizer runtimes.
  clang libclang-rt-14-dev
  xvfb xauth libgl1-mesa-dri mesa-utils
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  pulseaudio pulseaudio-utils dbus
  fonts-inter fonts-inter-variable fonts-jetbrains-mono fonts-inconsolata fonts-b612 fonts-liberation2
  fonts-material-design-icons-iconfont
  # Japanese, Chinese and Korean text (language names) by fontconfig fallback.
  fonts-noto-cjk
  # PDF pages as images, for the printing tests.
  poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
