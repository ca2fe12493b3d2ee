#!/usr/bin/env bash
# The Debian package: built from the tests' build, checked by lintian and the desktop and
# AppStream validators (package.sh), its contents listed, unpacked into a temporary root, and
# the program run from there.
set -euo pipefail
src=$1
build=$2
version=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

deb=$("$src/package.sh" "$build" "$out" | tail -n 1)
[ "$(basename "$deb")" = "roulix_${version}_amd64.deb" ] || { echo "paquet inattendu : $deb"; exit 1; }

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/roulix ./usr/share/applications/roulix.desktop \
         ./usr/share/metainfo/com.roulix.roulix.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/roulix.svg ./usr/share/icons/hicolor/48x48/apps/roulix.png \
         ./usr/share/man/man1/roulix.1.gz ./usr/share/doc/roulix/copyright ./usr/share/doc/roulix/changelog.gz \
         ./usr/share/doc/roulix/guide/index.html ./usr/share/doc/roulix/guide/images/accueil.png; do
  grep -qxF "$f" <<<"$contents" || { echo "absent du paquet : $f"; exit 1; }
done
# No development package among its dependencies; the engine and gbak among them.
depends=$(dpkg-deb -f "$deb" Depends)
if grep -q -- '-dev' <<<"$depends"; then echo "dépendance de développement : $depends"; exit 1; fi
for p in firebird3.0-server-core firebird3.0-utils libfbclient2 libqt6widgets6; do
  grep -q "$p" <<<"$depends" || { echo "dépendance manquante : $p"; exit 1; }
done
# The guide's pages link to each other as HTML.
dpkg-deb -x "$deb" "$out/root"
grep -q 'href="journee.html"' "$out/root/usr/share/doc/roulix/guide/index.html" || { echo "liens du guide"; exit 1; }

# Run from the unpacked root, without a display.
said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$out/root/usr/bin/roulix" --version)
[ "$said" = "ROULIX $version" ] || { echo "roulix --version : $said"; exit 1; }
env -u DISPLAY "$out/root/usr/bin/roulix" --help | grep -q "^Usage : roulix" || { echo "roulix --help"; exit 1; }
echo "paquet vérifié : $(basename "$deb")"
