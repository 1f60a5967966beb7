#!/usr/bin/env bash
# `cmake --install` into a fresh prefix, in the layout the build was
# configured with: the game folder (or Debian's folders for games), the
# launcher, the desktop entry with its icons, the software centre's entry, the
# manual page and, in the default layout, the licences, where a Linux desktop
# looks for them, and nothing that belongs to a distribution's package. With
# every installed file read-only, a user without privileges, in a home of
# their own and another current folder, starts the game through the launcher:
# the window opens and Escape ends it with code 0 and the exit lines. The
# install manifest then removes every file again.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# The build's own manifest (of an install of its user's) is put back as it was.
manifest=$BUILD_DIR/install_manifest.txt
[ ! -f "$manifest" ] || cp -p "$manifest" "$E2E_TMP/manifest.saved"
restore_manifest() {
  if [ -f "$E2E_TMP/manifest.saved" ]; then
    cp -p "$E2E_TMP/manifest.saved" "$manifest"
  else
    rm -f "$manifest"
  fi
}
prefix=$E2E_TMP/prefix
trap 'chmod -R u+w "$prefix" 2>/dev/null || true; restore_manifest; e2e_cleanup' EXIT

cmake --install "$BUILD_DIR" --prefix "$prefix" >"$E2E_TMP/install.log" ||
  { cat "$E2E_TMP/install.log" >&2; e2e_fail "cmake --install failed"; }
cp "$manifest" "$E2E_TMP/manifest"
restore_manifest

app_id=net.pulvaneta.pulvaneta
games_layout=$(sed -n 's/^PULVANETA_GAMES_LAYOUT:BOOL=//p' "$BUILD_DIR/CMakeCache.txt")
case "$games_layout" in
  ON | TRUE | 1)
    launcher=games/pulvaneta
    game=lib/games/pulvaneta/pulvaneta
    data=share/games/pulvaneta
    docs=()
    ;;
  *)
    launcher=bin/pulvaneta
    game=lib/pulvaneta/pulvaneta
    data=lib/pulvaneta
    docs=(share/doc/pulvaneta/LICENSE share/doc/pulvaneta/HERSHEY-FONTS.txt)
    ;;
esac
for file in "$launcher" "$game" "$(dirname "$game")/drawless-egl/libEGL.so.1" \
  "$(dirname "$game")/drawless-egl/libGL.so.1" share/applications/$app_id.desktop \
  share/icons/hicolor/scalable/apps/$app_id.svg share/metainfo/$app_id.metainfo.xml \
  share/man/man6/pulvaneta.6 "${docs[@]}"; do
  [ -f "$prefix/$file" ] || e2e_fail "$file is not installed"
done
e2e_expect_icons "$prefix/share" "$app_id"
[ -x "$prefix/$launcher" ] || e2e_fail "the launcher is not executable"
[ -x "$prefix/$game" ] || e2e_fail "the game is not executable"
for file in tuk.wav zvuk.wav triplex.jhf small.jhf sans.jhf script.jhf; do
  [ -e "$prefix/$data/$file" ] || [ -L "$prefix/$data/$file" ] || e2e_fail "$file is not in $data"
done
# A distribution's package adds its own files, compresses and strips: an
# install leaves that to it.
extra=$(cd "$prefix" && find . \( -name '*.gz' -o -path '*/lintian/*' -o -name copyright \
  -o -name 'changelog*' \) -print)
[ -z "$extra" ] || e2e_fail "installed what belongs to a package: $extra"
readelf -S "$prefix/$game" | grep -q '\.symtab' || e2e_fail "the install stripped the game"
fonts_link=
if [ "$data" != lib/pulvaneta ]; then
  # The fonts are links into the fonts package's folder, relative: where they
  # end inside the prefix, the prefix gets the system's folder there.
  [ -d /usr/share/hershey-fonts ] || e2e_fail "/usr/share/hershey-fonts is missing (hershey-fonts-data)"
  target=$(dirname "$(cd "$prefix/$data" && readlink -m "$(readlink small.jhf)")")
  case "$target" in
    "$prefix"/*) fonts_link=$target; mkdir -p "$(dirname "$target")"; ln -s /usr/share/hershey-fonts "$target" ;;
  esac
  for font in triplex small sans script; do
    [ -f "$prefix/$data/$font.jhf" ] || e2e_fail "$font.jhf reaches no font"
  done
fi

desktop=$prefix/share/applications/$app_id.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || e2e_fail "the desktop entry does not validate"
else
  e2e_note "desktop-file-validate is missing (package desktop-file-utils): checking keys only"
fi
[ "$(head -1 "$desktop")" = "[Desktop Entry]" ] || e2e_fail "the desktop entry has no group header"
for key in Type=Application Name=Pulvaneta Exec=pulvaneta Icon=$app_id Terminal=false; do
  grep -qx "$key" "$desktop" || e2e_fail "the desktop entry lacks $key"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" ||
  e2e_fail "the icon is no SVG"

# Installed files are read-only; the user is nobody when we are root.
chmod -R a-w "$prefix"
chmod a+rx "$E2E_TMP"
home=$E2E_TMP/home
mkdir -m 777 "$home"
as_user=()
if (e2e_unprivileged) 2>/dev/null; then
  e2e_unprivileged
  as_user=("${E2E_AS_USER[@]}")
else
  e2e_note "root cannot become the user nobody here: the game runs as root"
fi

# The user's session: a runtime folder and a session bus of the user's own
# (its services with a home of their own, so that what the game writes
# shows apart).
runtime=$E2E_TMP/user-runtime
mkdir -m 700 "$runtime" "$E2E_TMP/user-session-home"
[ ${#as_user[@]} -eq 0 ] || chown 65534:65534 "$runtime" "$E2E_TMP/user-session-home"
e2e_stop_session_bus
export XDG_RUNTIME_DIR=$runtime
E2E_BUS_AS=("${as_user[@]}")
HOME=$E2E_TMP/user-session-home e2e_start_session_bus
e2e_start_xvfb
# On that bus, and with no bus named at all, where libdbus would launch one
# for the display (with dbus-x11) that outlives the game and writes into the
# home folder.
printf " Zvukova karta bola uspesne zavedena.\\r\\n$E2E_EXIT_LINES" >"$E2E_TMP/wanted"
for bus in session none; do
  unset_bus=()
  [ "$bus" = session ] || unset_bus=(env -u DBUS_SESSION_BUS_ADDRESS)
  xdotool mousemove 5 1020
  HOME=$home SDL_AUDIODRIVER=dummy e2e_start_in / /dev/null "${unset_bus[@]}" "${as_user[@]}" \
    "$prefix/$launcher"
  e2e_find_window
  e2e_keys Escape
  e2e_wait_game 10
  [ "$GAME_RC" = 0 ] || { cat "$E2E_TMP/stderr" >&2; e2e_fail "bus $bus: exit code $GAME_RC, not 0"; }
  e2e_same_bytes "$E2E_TMP/stdout" "$E2E_TMP/wanted" "bus $bus: standard output"
  [ -z "$(ls -A "$home")" ] ||
    e2e_fail "bus $bus: the game wrote into the home folder: $(ls -A "$home")"
done

# The launcher hands the game its arguments.
version=$(cd / && HOME=$home "${as_user[@]}" "$prefix/$launcher" --version </dev/null) ||
  e2e_fail "the launcher's --version failed"
[ "$version" = "pulvaneta $E2E_VERSION" ] || e2e_fail "the launcher's --version printed '$version'"

# Uninstalling, as docs/building.md says: every file in the manifest removed.
chmod -R u+w "$prefix"
[ -z "$fonts_link" ] || rm "$fonts_link"
xargs rm -f <"$E2E_TMP/manifest"
left=$(find "$prefix" -type f -o -type l)
[ -z "$left" ] || e2e_fail "left after uninstalling: $left"
echo "PASS"
