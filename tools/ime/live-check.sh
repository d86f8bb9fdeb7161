#!/bin/bash
# Types into the header screen, the detail grid, the master editor, the
# worksheet, the customer master, the user profile window and a plain grid
# through a real Japanese input method (fcitx5 with mozc and its Qt 6
# frontend), for a check by hand:
#
#     tools/ime/live-check.sh [build-folder]
#
# Needs the Debian packages fcitx5, fcitx5-mozc, fcitx5-frontend-qt6, xvfb,
# xdotool and dbus-x11 (not part of .ci/packages: no CI test needs them).
# mozc refuses to run as root, so as root the check runs as the ordinary
# user "obime", made when missing. It starts its own X server, session bus
# and fcitx5 (mozc on, the group's input method), then the live tests of
# test_main001, test_main002, test_editmast1, test_main003_data,
# test_kkyaku1, test_user1 and test_ime, which drive the keyboard and the
# mouse with xdotool and Qt and print what they stored: the customer boxes,
# a word composed in a grid cell and left by a click on another cell,
# "yuka Space kabe Enter Enter" typed into a cell that is not edited (the
# conversion committed by the next word's first key), the customer master's
# readings, the profile's number boxes. Then, with fcitx5 showing its own
# windows, where the candidate window of a cell's second word stands (under
# the caret, in a plain and a fixed column and a scrolled grid) beside where
# it stands under a text box.
set -eu
build=$(realpath "${1:-build}")
tests="test_main001 test_main002 test_editmast1 test_main003_data test_kkyaku1 test_user1 test_ime"
for t in $tests; do
    [ -x "$build/bin/$t" ] || { echo "missing $build/bin/$t: build the tests first" >&2; exit 2; }
done
for p in fcitx5 fcitx5-remote Xvfb xdotool dbus-launch; do
    command -v "$p" >/dev/null || { echo "missing $p: apt-get install fcitx5 fcitx5-mozc fcitx5-frontend-qt6 xvfb xdotool dbus-x11" >&2; exit 2; }
done
[ -x /usr/lib/mozc/mozc_server ] || { echo "missing mozc: apt-get install fcitx5-mozc" >&2; exit 2; }

if [ "$(id -u)" = 0 ]; then
    id obime >/dev/null 2>&1 || useradd -m -s /bin/bash obime
    # The user reads the build; it writes only its own home and temporary folders.
    exec su obime -c "$(printf '%q ' "$0" "$build")"
fi

run=$(mktemp -d)
# mozc's server leaves its parent: the ones this run starts are those not
# running before it.
mozc_before=$(pgrep -u "$(id -u)" -x mozc_server || true)
finish() {
    kill ${fcitx:-} ${DBUS_SESSION_BUS_PID:-} ${xserver:-} 2>/dev/null
    for pid in $(pgrep -u "$(id -u)" -x mozc_server || true); do
        grep -qx "$pid" <<<"$mozc_before" || kill "$pid" 2>/dev/null
    done
    rm -rf "$run"
}
trap finish EXIT
export XDG_RUNTIME_DIR=$run/runtime XDG_CONFIG_HOME=$run/config
mkdir -p -m 700 "$XDG_RUNTIME_DIR" && mkdir -p "$XDG_CONFIG_HOME/fcitx5"
cat > "$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
PROFILE

display=:$((70 + RANDOM % 20))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$run/xvfb.log" 2>&1 &
xserver=$!
export DISPLAY=$display
sleep 2
eval "$(dbus-launch --sh-syntax)"
# fcitx5 with the modules it is to leave out; "classicui" draws its windows.
start_fcitx() {
    fcitx5 --disable="$1" >>"$run/fcitx5.log" 2>&1 &
    fcitx=$!
    for _ in $(seq 30); do fcitx5-remote >/dev/null 2>&1 && break; sleep 0.5; done
    sleep 2   # mozc is loaded after the frontends
}
start_fcitx wayland,notificationitem,kimpanel,classicui

export QT_QPA_PLATFORM=xcb QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx LC_ALL=C.UTF-8 TZ=Asia/Tokyo
window_test='*LiveTheCandidateWindow*'
status=0
for t in $tests; do
    (cd "$run" && "$build/bin/$t" --gtest_filter="*Live*:-$window_test" --gtest_also_run_disabled_tests) || status=1
done
# The candidate window's place, with the windows of fcitx5 drawn.
kill "$fcitx" 2>/dev/null && wait "$fcitx" 2>/dev/null
start_fcitx wayland,notificationitem,kimpanel
(cd "$run" && "$build/bin/test_ime" --gtest_filter="$window_test" --gtest_also_run_disabled_tests) || status=1
exit $status
