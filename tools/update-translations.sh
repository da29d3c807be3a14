#!/usr/bin/env bash
# Refreshes the translation sources under i18n/ from the code and scenes.
# "common": the common library; "vireloop": the application, its scenes and modules.
set -euo pipefail
cd "$(dirname "$0")/.."
LUPDATE=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
LANGUAGES=(en ja es zh fr de pt it ru ko)
app_sources=()
for d in app/vireloop qml modules; do [ -d "$d" ] && app_sources+=("$d"); done
for lang in "${LANGUAGES[@]}"; do
  "$LUPDATE" -silent -no-obsolete -locations none -extensions cpp,h app/common/src \
    -target-language "$lang" -ts "i18n/common_${lang}.ts"
  "$LUPDATE" -silent -no-obsolete -locations none -extensions cpp,h,qml,js "${app_sources[@]}" \
    -target-language "$lang" -ts "i18n/vireloop_${lang}.ts"
done
