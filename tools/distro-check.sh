#!/usr/bin/env bash
# A distribution's package, built as a packager builds one: in a clean Debian 12 chroot that
# holds only the package's build dependencies, with the plain debian/ folder of tests/distro
# (dh, its cmake build system, compat 13), as a user who is not root, without network and
# without a display. Its tests must pass or skip, none fail; and the package must hold the
# programs in /usr/games and none of upstream's own packaging files. CI runs this.
#   tools/distro-check.sh
# The chroot is made once by mmdebstrap from Debian's archive and kept as a tarball outside
# the clone, in DICE_RACE_CHROOT_CACHE (default ~/.cache/dice-race); it is made anew when the
# build dependencies change. Every run unpacks it afresh into a folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "distro-check.sh: $1" >&2
    exit 1
}
start=$SECONDS
step() { echo "== $1 ($((SECONDS - start)) s)"; }
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: a chroot needs root"
    exit 0
fi
for tool in mmdebstrap unshare chroot; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (debian-packages.txt lists it)"
done

suite=bookworm
control=tests/distro/debian/control
# The build dependencies, one name each (debhelper-compat is debhelper's).
mapfile -t deps < <(sed -n 's/^Build-Depends: *//p' "$control" | tr ',' '\n' |
    sed -e 's/([^)]*)//g' -e 's/^ *//' -e 's/ *$//' -e 's/^debhelper-compat$/debhelper/' |
    grep -v '^$')
[ ${#deps[@]} -gt 0 ] || fail "no Build-Depends in $control"

cache=${DICE_RACE_CHROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dice-race}
key=$(printf '%s\n' "$suite" "${deps[@]}" | sha256sum | cut -c1-16)
tarball=$cache/chroot-$suite-$key.tar
if [ ! -f "$tarball" ]; then
    step "making the $suite chroot (kept in $cache)"
    mkdir -p "$cache"
    rm -rf "$cache"/chroot-"$suite"-*.tar
    log=$cache/mmdebstrap.log
    mmdebstrap --variant=buildd --format=tar --include="$(
        IFS=,
        echo "${deps[*]}"
    )" "$suite" "$tarball.part" >"$log" 2>&1 || {
        tail -n 30 "$log" >&2
        rm -f "$tarball.part"
        fail "mmdebstrap failed (its output: $log)"
    }
    mv "$tarball.part" "$tarball"
fi

step "unpacking the chroot"
work=$(mktemp -d "${TMPDIR:-/tmp}/dice-race-distro.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir "$root"
tar -xf "$tarball" -C "$root"

# The source as a packager has it, its debian/ folder beside, owned by a user of its own.
builder=4242
chroot "$root" useradd --uid $builder --user-group --create-home --home-dir /build builder
src=$root/build/dice-race
mkdir "$src"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$src"
cp -r tests/distro/debian "$src/debian"
cp packaging/copyright "$src/debian/copyright"
version=$(sed -n 's/^project(dice-race VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
cat >"$src/debian/changelog" <<CHANGELOG
dice-race ($version-1) unstable; urgency=medium

  * Packaged by a distribution (tools/distro-check.sh).

 -- A Packager <packager@dice-race.invalid>  $(date -u -R -d "@$epoch")
CHANGELOG
chown -R $builder:$builder "$root/build"

step "dpkg-buildpackage as a user, without network or display"
# A network namespace of its own (only a loopback, down), its own /proc, an environment with
# no DISPLAY, and no X server, xdotool or browser installed.
log=$work/build.log
if ! unshare --net --mount --pid --fork --mount-proc="$root/proc" \
    chroot --userspec=$builder:$builder "$root" \
    env -i HOME=/build PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEB_BUILD_OPTIONS="parallel=${DICE_RACE_DISTRO_JOBS:-8}" SOURCE_DATE_EPOCH="$epoch" \
    sh -c 'cd /build/dice-race && dpkg-buildpackage -us -uc -b' >"$log" 2>&1; then
    tail -n 80 "$log" >&2
    fail "the package build failed (above)"
fi
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" || true)
[ -n "$summary" ] || fail "the package build ran no tests"
echo "$summary; skipped: $(grep -c '(Skipped)$' "$log" || true)"
grep -q ' 0 tests failed' <<<"$summary" || fail "tests failed"
# Why they skipped, each reason once.
grep -oE '(SKIPPED|skipped): .*' "$log" | sort | uniq -c | sort -rn

step "what the package holds"
deb=$(ls "$root"/build/dice-race_"$version"-1_*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for program in dice-race dice-race-replay; do
    grep -qx "./usr/games/$program" <<<"$contents" || fail "no /usr/games/$program in the package"
done
! grep -q '^./usr/share/lintian/' <<<"$contents" || fail "the package holds upstream's lintian override"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/dice-race/changelog.Debian.gz | zcat |
    grep -q 'tools/distro-check.sh' || fail "the Debian changelog is not the packager's"
# lintian's errors fail; its warnings are the packager's to judge, and shown. (A first upload
# closes no bug here: that one is not the package's.)
if command -v lintian >/dev/null; then
    lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$deb" 2>&1 |
        { grep -v 'root privileges' || true; }
    [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian finds errors in the packager's package"
fi
echo "$(basename "$deb"): $(grep -c . <<<"$contents") entries, programs in /usr/games"
step "the package builds as a distribution builds it"
