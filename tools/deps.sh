#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-translations-l10n
  libsqlcipher-dev libzip-dev libpugixml-dev zipcmp
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-noto-cjk python3 python3-docx python3-fonttools
  icu-devtools poppler-utils
  # the package checks: cpack's .deb (dpkg-shlibdeps, file), desktop entry, metainfo, MIME type
  dpkg-dev file desktop-file-utils appstream libxml2-utils shared-mime-info
  qt6-svg-dev libuemf-dev libwmf-bin gsfonts
)
if [[ "${DRELLOW_WITH_OFFICE:-0}" == 1 ]]; then
  PACKAGES+=(libreoffice-writer-nogui libreoffice-draw-nogui)
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if (( ${#missing[@]} )); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
