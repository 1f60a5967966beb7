# Sourced by the clean-room test: makes testbeds of Debian's packages and
# runs commands in them.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# debian_mirror [security]: the Debian mirror this machine's apt uses (its
# security mirror with "security"), so that a testbed reaches Debian the way
# this machine does.
debian_mirror() {
  local suffix=/debian
  [ "${1:-}" = security ] && suffix=/debian-security
  local uri
  uri=$( (cat /etc/apt/sources.list 2>/dev/null
    cat /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null) |
    grep -oE '(https?|file)://[^ ]*' | sed 's:/*$::' | grep -m1 -E "$suffix\$") || true
  echo "${uri:-http://deb.debian.org$suffix}"
}

# sources_for RELEASE: the apt sources of a testbed of RELEASE, one
# one-line entry a line, as mmdebstrap takes them.
sources_for() {
  local mirror security
  mirror=$(debian_mirror)
  security=$(debian_mirror security)
  case "$1" in
    unstable | sid) echo "deb $mirror unstable main" ;;
    *)
      echo "deb $mirror $1 main"
      echo "deb $mirror $1-updates main"
      echo "deb $security $1-security main"
      ;;
  esac
}

# make_testbed RELEASE TARBALL: a minimal RELEASE (apt and the certificate
# authorities) written to TARBALL. This machine's own authorities go in
# too: the registries are reached through them. unstable's Release file may
# be past its validity date, which only the testbed is told to accept.
make_testbed() {
  local release=$1 tarball=$2 sources
  # mmdebstrap tells the format by the name's end.
  local partial=${tarball%.tar}.partial.tar
  sources=$(sources_for "$release")
  local cas=()
  [ -d /usr/local/share/ca-certificates ] &&
    cas+=(--customize-hook='sync-in /usr/local/share/ca-certificates /usr/local/share/ca-certificates')
  mmdebstrap --quiet --mode=unshare --variant=minbase --include=ca-certificates \
    --aptopt='Acquire::Check-Valid-Until "false"' \
    --aptopt='Acquire::Retries "3"' \
    "${cas[@]}" \
    --customize-hook='chroot "$1" update-ca-certificates --fresh >/dev/null 2>&1' \
    "$release" "$partial" - <<<"$sources" || return 1
  mv "$partial" "$tarball"
}

# enter ROOT USER COMMAND...: runs COMMAND in the unpacked testbed ROOT as
# USER (root or a user of ROOT), in mount and process namespaces of its own,
# with its own /proc, /dev/shm, /run and /tmp, and ROOT as the true root
# (pivot_root, not chroot, so that user namespaces work in it, as autopkgtest's
# unshare runner needs). The network is this machine's; with --no-network
# before ROOT, there is none but a loopback of its own, as on Debian's build
# daemons. That also gives the X servers of its tests names of their own:
# an X server's abstract socket is the network namespace's, and the builds
# that run at once would otherwise share the few display numbers that
# Xwayland tries (up to 32). Needs root.
enter() {
  local namespaces=(--mount --pid)
  if [ "$1" = --no-network ]; then
    namespaces+=(--net)
    shift
  fi
  local root=$1 user=$2
  shift 2
  unshare "${namespaces[@]}" --fork --kill-child --propagation private -- \
    /bin/sh -euc '
      root=$1 user=$2
      shift 2
      # Already up where the network is that of this machine.
      ip link set lo up
      mount --bind "$root" "$root"
      mount -t proc proc "$root/proc"
      mount --rbind /sys "$root/sys"
      mount --make-rslave "$root/sys"
      mount --rbind /dev "$root/dev"
      mount --make-rslave "$root/dev"
      mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
      mount -t tmpfs -o mode=755 tmpfs "$root/run"
      mkdir -p "$root/run/lock" "$root/tmp" && chmod 1777 "$root/tmp"
      cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
      mkdir -p "$root/.old-root"
      cd "$root"
      pivot_root . .old-root
      umount -l /.old-root
      rmdir /.old-root
      cd /
      if [ "$user" = root ]; then
        exec env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
      fi
      exec runuser -u "$user" -- env -i HOME="/home/$user" USER="$user" LOGNAME="$user" \
        PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 "$@"
    ' enter "$root" "$user" "$@"
}

# unpack TARBALL ROOT: a fresh testbed from TARBALL in ROOT.
unpack() {
  mkdir -p "$2"
  tar -C "$2" --numeric-owner -xpf "$1"
}
