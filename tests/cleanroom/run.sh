#!/usr/bin/env bash
# The clean room: testbeds made afresh from Debian's packages (mmdebstrap),
# in which
# - on bookworm, a normal user with sudo follows the README: scripts/play
#   (built and started; there is no one to play it) and scripts/test (all but
#   this clean room), and leaves no file in the clone that is not theirs;
# - on bookworm, trixie and unstable, the source package is built with its
#   tests, as Debian's build daemons build it (apt-get build-dep, then
#   dpkg-buildpackage as a user), lintian checks the .changes with that
#   release's lintian, and autopkgtest tests the packages on a fresh testbed
#   of the same release (its unshare runner).
# One minimal testbed a release is made once a day into build/cleanroom/ and
# unpacked afresh for each use. The releases run at once; each part's log
# and time go to build/cleanroom/logs/. Needs root: run as a user, it asks
# sudo, and what it leaves in build/ is given back to that user.
# Usage: tests/cleanroom/run.sh [PART...]
#   PART: readme build-bookworm build-trixie build-unstable (default all)
set -euo pipefail
cd "$(dirname "$0")/../.."
here=$PWD
source tests/cleanroom/lib.sh
source scripts/lib/jobs.sh

if [ "$(id -u)" != 0 ]; then
  exec sudo --preserve-env=PULVANETA_CLEANROOM_OWNER,PULVANETA_CLEANROOM_KEEP \
    env PULVANETA_CLEANROOM_OWNER="$(id -u):$(id -g)" "$0" "$@"
fi
owner=${PULVANETA_CLEANROOM_OWNER:-0:0}
scripts/setup-deps cleanroom
[ $# -gt 0 ] || set -- readme build-bookworm build-trixie build-unstable

out=build/cleanroom
logs=$out/logs
mkdir -p "$logs" "$out/testbeds"
for part in "$@"; do rm -f "$logs/$part".*; done
work=$(mktemp -d "$here/$out/work.XXXXXX")
cleanup() {
  # PULVANETA_CLEANROOM_KEEP=1 keeps the testbeds of a failed run to look into.
  [ "${PULVANETA_CLEANROOM_KEEP:-}" = 1 ] || rm -rf "$work"
  # What is left is the user's again, but the testbeds being used: those
  # keep the owners inside them.
  [ "$owner" = 0:0 ] || find "$out" -path "$out/work.*" -prune -o -exec chown "$owner" {} +
}
trap cleanup EXIT

# The chroots run one test suite each at once: their build jobs share the
# machine.
jobs=$(build_jobs)
build_user=builder

# testbed RELEASE: the path of today's testbed of RELEASE, made when missing.
testbed() {
  local tarball
  tarball=$here/$out/testbeds/$1-$(date -u +%Y%m%d).tar
  if [ ! -s "$tarball" ]; then
    rm -f "$here/$out/testbeds/$1"-*.tar
    make_testbed "$1" "$tarball" >&2 || fail "mmdebstrap could not make a $1 testbed"
  fi
  echo "$tarball"
}

# add_user ROOT NAME: a normal user in the testbed ROOT, allowed sudo.
add_user() {
  enter "$1" root sh -euc '
    useradd --create-home --shell /bin/bash "$1"
    if [ -d /etc/sudoers.d ]; then
      echo "$1 ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/"$1"
      chmod 440 /etc/sudoers.d/"$1"
    fi' add_user "$2"
}

# timed NAME COMMAND...: runs COMMAND with its output in logs/NAME.log and
# its time in logs/NAME.time; says how it went.
timed() {
  local name=$1 start rc=0
  shift
  start=$(date +%s)
  ("$@") >"$logs/$name.log" 2>&1 || rc=$?
  echo "$(($(date +%s) - start))" >"$logs/$name.time"
  if [ "$rc" = 0 ]; then
    echo "cleanroom: $name passed in $(cat "$logs/$name.time") s" >&2
  else
    echo "cleanroom: $name FAILED ($rc) in $(cat "$logs/$name.time") s; its failures (the log: $logs/$name.log):" >&2
    grep -E '^([0-9]+: )?FAIL|\((Failed|Timeout)\)|error:' "$logs/$name.log" | tail -n 30 | sed "s/^/  $name: /" >&2
  fi
  return "$rc"
}

# The source package of the committed tree, as scripts/package makes it.
source_package() {
  local dir=$work/source tarball version
  rm -rf "$dir"
  mkdir -p "$dir"
  tarball=$(scripts/release --untagged HEAD --out "$dir")
  version=$(basename "$tarball" .tar.gz)
  version=${version#pulvaneta-}
  mv "$tarball" "$dir/pulvaneta_$version.orig.tar.gz"
  rm -f "$tarball.sha256"
  tar -xzf "$dir/pulvaneta_$version.orig.tar.gz" -C "$dir"
  cp -r "$dir/pulvaneta-$version/packaging/debian" "$dir/pulvaneta-$version/debian"
  (cd "$dir" && dpkg-source --build "pulvaneta-$version" >/dev/null)
  rm -rf "${dir:?}/pulvaneta-$version"
  ls "$dir"/pulvaneta_*.dsc
}

# build_in RELEASE: the package built with its tests in a fresh RELEASE,
# lintian on its .changes there, then autopkgtest on a fresh RELEASE.
build_in() {
  local release=$1 tarball root result
  tarball=$(testbed "$release")
  root=$work/build-$release
  result=$out/$release
  rm -rf "$result"
  mkdir -p "$result"
  unpack "$tarball" "$root"
  add_user "$root" "$build_user"
  mkdir -p "$root/home/$build_user/src"
  cp "$work"/source/* "$root/home/$build_user/src/"
  enter "$root" root chown -R "$build_user:" "/home/$build_user/src"
  echo "== build dependencies" >&2
  enter "$root" root sh -euc '
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get build-dep -y -qq --no-install-recommends "$1"
    apt-get install -y -qq --no-install-recommends lintian >/dev/null' build_in \
    "$(ls "$root/home/$build_user/src/"*.dsc | sed "s:^$root::")" >&2
  echo "== dpkg-buildpackage with its tests" >&2
  enter --no-network "$root" "$build_user" sh -euc '
    cd "$HOME/src"
    dpkg-source --extract pulvaneta_*.dsc build >/dev/null
    cd build
    DEB_BUILD_OPTIONS="parallel=$1" dpkg-buildpackage --no-sign -j"$1"
    ' build_in "$jobs" >&2 || fail "the package build on $release failed"
  echo "== lintian ($release)" >&2
  enter "$root" "$build_user" sh -euc '
    cd "$HOME/src"
    lintian --version
    lintian -EvIL +pedantic --fail-on error,warning pulvaneta_*.changes >lintian.log 2>&1 ||
      { cat lintian.log; exit 1; }
    cat lintian.log
    ! grep -q "^[EW]: " lintian.log' >&2 ||
    fail "lintian on $release found faults"
  cp "$root/home/$build_user/src/"pulvaneta_* "$result/"
  rm -rf "$root"
  echo "== autopkgtest ($release)" >&2
  local deb
  deb=$(ls "$result"/pulvaneta_*.deb | grep -v dbgsym)
  autopkgtest --apt-upgrade --output-dir "$work/autopkgtest-$release" --summary-file "$result/autopkgtest-summary" \
    "$(ls "$result"/pulvaneta_*.dsc)" "$deb" -- unshare --release "$release" --tarball "$tarball" >&2 ||
    { cat "$result/autopkgtest-summary" >&2 || true; fail "autopkgtest on $release failed"; }
  cat "$result/autopkgtest-summary" >&2
}

# readme: a fresh bookworm, a normal user with sudo, the clone, the README's
# two commands.
readme() {
  local tarball root user=player
  tarball=$(testbed bookworm)
  root=$work/readme
  unpack "$tarball" "$root"
  # A minimal system as a user has it: with sudo, and git for the clone.
  enter "$root" root sh -euc '
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends sudo git >/dev/null'
  add_user "$root" "$user"
  git clone --quiet --no-local "$here" "$root/home/$user/pulvaneta"
  enter "$root" root chown -R "$user:" "/home/$user/pulvaneta"
  # Today's testbed for the autopkgtest step in the clone: made here once.
  mkdir -p "$root/home/$user/testbeds"
  cp "$tarball" "$root/home/$user/testbeds/"
  enter "$root" root chown -R "$user:" "/home/$user/testbeds"
  echo "== scripts/play (no display: built, then started)" >&2
  local rc=0
  enter "$root" "$user" sh -euc 'cd "$HOME/pulvaneta" && scripts/play </dev/null' \
    >"$work/play.out" 2>&1 || rc=$?
  cat "$work/play.out" >&2
  [ -x "$root/home/$user/pulvaneta/build/default/game/pulvaneta" ] ||
    fail "scripts/play built no game"
  # The game started: with no sound card in the testbed it asks whether to
  # go on, and standard input's end answers.
  grep -q "Zvukova karta nie je zavedena" "$work/play.out" || fail "the game built by scripts/play did not start"
  [ "$rc" != 0 ] || fail "the game ran without a display"
  echo "== scripts/test (without the clean room)" >&2
  rc=0
  enter "$root" "$user" env PULVANETA_CLEANROOM=skip \
    PULVANETA_TESTBED="/home/$user/testbeds/$(basename "$tarball")" \
    sh -euc 'cd "$HOME/pulvaneta" && scripts/test' >&2 || rc=$?
  # Whatever the tests made of it, the clone is still the user's alone.
  local foreign
  foreign=$(enter "$root" root find "/home/$user/pulvaneta" ! -user "$user" -printf '%u %p\n' | head)
  [ -z "$foreign" ] || fail "scripts/test left files in the clone that are not the user's: $foreign"
  [ "$rc" = 0 ] || fail "scripts/test failed on bookworm as a user"
  rm -rf "$root"
}

# Today's testbeds first, all at once; then the parts, all at once.
for release in bookworm trixie unstable; do testbed "$release" >/dev/null & done
wait
source_package >/dev/null
pids=()
names=()
for part in "$@"; do
  case "$part" in
    readme) timed readme readme & ;;
    build-*) timed "$part" build_in "${part#build-}" & ;;
    *) fail "unknown part $part" ;;
  esac
  pids+=($!)
  names+=("$part")
done
failed=()
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("${names[$i]}")
done
for part in "$@"; do
  printf '%-16s %5s s\n' "$part" "$(cat "$logs/$part.time" 2>/dev/null || echo '?')" >&2
done
[ ${#failed[@]} = 0 ] || fail "the clean room failed in: ${failed[*]}"
echo "PASS"
