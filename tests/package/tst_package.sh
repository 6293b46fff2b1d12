#!/usr/bin/env bash
# The Debian packages as an administrator gets them: built with cpack, checked for their files,
# dependencies, maintainer scripts, desktop entries and services, then unpacked with dpkg-deb and
# run from there against the test server: yemekhane-cli create and upgrade make a new site's
# database, and Gecitmatik (started through its launcher, without a display) serves a reader of
# the unpacked simulator, decides a card and ends in order on SIGTERM.
#   tst_package.sh BUILD_DIR SOURCE_DIR     (YEMEKHANE_TEST_INI names the test server)
set -euo pipefail
build=$1
. "$2/scripts/lib.sh"

work=$(mktemp -d)
pids=()
database=""
cleanup() {
    local p
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    [ -z "$database" ] || ini_mariadb "$YEMEKHANE_TEST_INI" -e "DROP DATABASE IF EXISTS \`$database\`" || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Building.
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
programs=$(ls "$work"/out/yemekhane_*.deb)
tools=$(ls "$work"/out/yemekhane-tools_*.deb)

# Contents.
dpkg-deb -c "$programs" | awk '{print $6}' | sed 's#^\./##' > "$work/programs.list"
dpkg-deb -c "$tools" | awk '{print $6}' | sed 's#^\./##' > "$work/tools.list"
for f in usr/bin/yemekhane usr/bin/Gecitmatik usr/bin/yemekhane-cli usr/lib/yemekhane/yemekhane \
         usr/lib/yemekhane/Gecitmatik usr/share/applications/yemekhane.desktop \
         usr/share/applications/gecitmatik.desktop usr/share/icons/hicolor/48x48/apps/yemekhane.png \
         usr/share/icons/hicolor/256x256/apps/yemekhane.png usr/share/yemekhane/sql/schema.sql \
         usr/share/yemekhane/sql/demo.sql usr/share/doc/yemekhane/README.md \
         usr/share/doc/yemekhane/examples/dodorodir.ini.example lib/systemd/system/gecitmatik@.service \
         lib/systemd/system/yemekhane-serve@.service etc/default/yemekhane; do
    grep -qx "$f" "$work/programs.list" || fail "yemekhane lacks $f"
done
grep -qx usr/bin/reader-sim "$work/tools.list" || fail "yemekhane-tools lacks usr/bin/reader-sim"
# Libraries are dependencies, never copies; no test program is shipped.
! grep -E '\.(so|a)(\.|$)|tst_|yemekhane-bench|yemekhane-icons' "$work/programs.list" "$work/tools.list" \
    || fail "a library or build-only program is in a package"
depends=$(dpkg-deb -f "$programs" Depends)
for d in libqt6sql6-mysql libmariadb3 libsodium23 libqt6widgets6 libqt6serialport6 libphp8.2-embed adduser; do
    [[ ", $depends," == *", $d"[\ ,]* ]] || fail "yemekhane does not depend on $d: $depends"
done
dpkg-deb -e "$programs" "$work/control"
grep -qx /etc/default/yemekhane "$work/control/conffiles" || fail "/etc/default/yemekhane is not a conffile"
for s in postinst prerm postrm; do sh -n "$work/control/$s" || fail "$s does not parse"; done

# Unpacked, as installed.
root="$work/root"
dpkg-deb -x "$programs" "$root"
dpkg-deb -x "$tools" "$root"
for f in "$root"/usr/share/applications/*.desktop; do
    out=$(desktop-file-validate "$f" 2>&1) || fail "desktop-file-validate $f: $out"
    [ -z "$out" ] || fail "desktop-file-validate $f: $out"
done
# systemd checks everything but the programs' place, which is the unpacked tree here.
mkdir "$work/units"
for u in gecitmatik@.service yemekhane-serve@.service; do
    sed "s#/usr/#$root/usr/#g" "$root/lib/systemd/system/$u" > "$work/units/$u"
done
out=$(systemd-analyze verify --man=no "$work/units/gecitmatik@.service" "$work/units/yemekhane-serve@.service" 2>&1) \
    || fail "systemd-analyze verify: $out"
[ -z "$out" ] || fail "systemd-analyze verify: $out"

cmp -s "$root/usr/share/yemekhane/sql/schema.sql" "$2/sql/schema.sql" || fail "the shipped schema.sql differs"

# A new site on the test server, made as an administrator does: yemekhane-cli create, then upgrade.
database="pkg$$_$(date +%s%N | tail -c 7)"
home="$work/site"
mkdir -m 700 "$home"
{
    echo "[login]"
    for k in server port socket user password; do echo "$k=$(ini_get "$YEMEKHANE_TEST_INI" login "$k" "")"; done
    echo "database=$database"
    echo "[ayarlar]"
    echo "tetiksuresi=7"
} > "$home/dodorodir.ini"
sql() { ini_mariadb "$home/dodorodir.ini" -N -B "$database" -e "$1"; }
created=$("$root/usr/bin/yemekhane-cli" create --ini "$home/dodorodir.ini") || fail "yemekhane-cli create: $created"
[[ $created == *'"personel_kartlari"'* ]] || fail "yemekhane-cli create: $created"
upgrade=$("$root/usr/bin/yemekhane-cli" upgrade --ini "$home/dodorodir.ini") || fail "yemekhane-cli upgrade: $upgrade"
[[ $upgrade == *'"version":"4.3.0.21"'* && $upgrade == *'"failed":[]'* ]] || fail "yemekhane-cli upgrade: $upgrade"

# The unpacked simulator plays a reader; the unpacked panel serves it.
coproc SIM { exec "$root/usr/bin/reader-sim" --reader 1=127.0.0.1:0; }
pids+=("$SIM_PID")
next_event() { local line; IFS= read -r -t "$1" -u "${SIM[0]}" line || return 1; printf '%s\n' "$line"; }
wait_for() { # wait_for PATTERN SECONDS: the first simulator line holding PATTERN
    local deadline=$((SECONDS + $2)) line
    while [ $SECONDS -lt $deadline ]; do
        line=$(next_event 1) || continue
        case $line in *$1*) printf '%s\n' "$line"; return 0 ;; esac
    done
    return 1
}
listening=$(wait_for '"event":"listening"' 20) || fail "reader-sim did not listen"
port=$(sed 's/.*"port":\([0-9]*\).*/\1/' <<< "$listening")
wait_for '"event":"ready"' 20 >/dev/null || fail "reader-sim not ready"
sql "insert into cihazlar (cihazadi, cihazno, aktif, baglantitipi, makineno, ipadres, ipport) values ('Kapı', 1, 1, 1, 1, '127.0.0.1', $port);
     insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (1, 'Gün', '00:00', '23:59:59', 1);
     insert into personel_kartlari (id, kartno, adi, soyadi, yemek_tip, kalankontor) values (1, '00042', 'Ayşe', 'Yılmaz', 1, 3)"

YEMEKHANE_HOME="$home" "$root/usr/bin/Gecitmatik" -platform offscreen "paket$$" 1 2> "$work/gecitmatik.log" &
panel=$!
pids=("$panel" "${pids[@]}")
wait_for '"event":"registered"' 30 >/dev/null || { cat "$work/gecitmatik.log" >&2; fail "Gecitmatik did not register at the reader"; }
printf 'card 1 42\n' >&"${SIM[1]}"
wait_for '"event":"door","seconds":7' 15 >/dev/null || { cat "$work/gecitmatik.log" >&2; fail "no door release for the card"; }
[ "$(sql "select concat(kartno,'|',gecisdurum,'|',durummesaj) from hareketler")" = "00042|1|1" ] || fail "movement row"
[ "$(sql "select kalankontor from personel_kartlari")" = 2 ] || fail "credit not taken"

kill -TERM "$panel"
status=0
wait "$panel" || status=$?
pids=("${pids[@]:1}")
[ "$status" = 0 ] || { cat "$work/gecitmatik.log" >&2; fail "Gecitmatik ended with status $status on SIGTERM"; }
grep -q "kapandı" "$work/gecitmatik.log" || { cat "$work/gecitmatik.log" >&2; fail "Gecitmatik did not close in order"; }
echo "packages: $(basename "$programs") ($(du -k "$programs" | cut -f1) KiB), $(basename "$tools") ($(du -k "$tools" | cut -f1) KiB)"
