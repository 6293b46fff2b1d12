# Shared by the scripts: paths and settings-file reading.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# ini_get FILE SECTION KEY DEFAULT: the raw value, sections and keys compared without case.
ini_get() {
    local file=$1 section=$2 key=$3 def=$4 value
    [ -f "$file" ] || { printf '%s\n' "$def"; return; }
    value=$(awk -v s="$section" -v k="$key" '
        BEGIN { s = tolower(s); k = tolower(k) }
        { sub(/\r$/, "") }
        /^[ \t]*\[.*\][ \t]*$/ { t = $0; gsub(/^[ \t]*\[[ \t]*|[ \t]*\][ \t]*$/, "", t); insec = (tolower(t) == s); next }
        insec && index($0, "=") > 0 {
            name = substr($0, 1, index($0, "=") - 1); gsub(/^[ \t]+|[ \t]+$/, "", name)
            if (tolower(name) == k) { v = substr($0, index($0, "=") + 1); gsub(/^[ \t]+|[ \t]+$/, "", v); print v; exit }
        }' "$file")
    if [ -n "$value" ]; then printf '%s\n' "$value"; else printf '%s\n' "$def"; fi
}

# ini_set FILE SECTION KEY VALUE: sets one key of a settings file (sections and keys compared
# without case), adding the key or the section where missing; every other line stays as it is.
ini_set() {
    local file=$1 section=$2 key=$3 value=$4 tmp
    tmp=$(mktemp "$file.XXXXXX")
    awk -v S="$section" -v K="$key" -v v="$value" '
        BEGIN { s = tolower(S); k = tolower(K) }
        function add() { if (insec && !done) { print K "=" v; done = 1 } }
        { line = $0; sub(/\r$/, "", line) }
        line ~ /^[ \t]*\[.*\][ \t]*$/ {
            add(); t = line; gsub(/^[ \t]*\[[ \t]*|[ \t]*\][ \t]*$/, "", t); insec = (tolower(t) == s)
            if (insec) seen = 1
            print; next
        }
        insec && !done && index(line, "=") > 0 {
            name = substr(line, 1, index(line, "=") - 1); gsub(/^[ \t]+|[ \t]+$/, "", name)
            if (tolower(name) == k) { print substr(line, 1, index(line, "=")) v; done = 1; next }
        }
        { print }
        END { add(); if (!seen) { print "[" S "]"; print K "=" v } }' "$file" > "$tmp"
    chmod --reference="$file" "$tmp"
    mv "$tmp" "$file"
}

# free_port FROM: the first port from FROM on where nothing listens on 127.0.0.1.
free_port() {
    local p=$1
    while (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; do p=$((p + 1)); done
    printf '%s\n' "$p"
}

# write_db_ini FILE DATABASE PORT: a settings file for a private server beside FILE (kept when it
# exists). The password is made at random once; the file is readable by its owner only.
write_db_ini() {
    local file=$1 database=$2 port=$3 dir password
    [ -f "$file" ] && return 0
    dir=$(dirname "$file")
    mkdir -p "$dir"
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 20)
    local socket="$dir/mysqld.sock"
    # Unix socket paths are limited to 107 bytes.
    if [ ${#socket} -gt 100 ]; then socket="/tmp/yemekhane-$(printf '%s' "$dir" | md5sum | cut -c1-12).sock"; fi
    (umask 077; cat > "$file" <<INI
[login]
server=127.0.0.1
port=$port
socket=$socket
user=root
password=$password
database=$database

[ayarlar]
cihazmodel=0
okumaaraligi=5
tetiksuresi=30
kontoryaz=1
INI
    )
}

# ini_mariadb FILE [ARGS...]: the mariadb client against the server and login of FILE's [login]
# section (the password travels in the environment, not on the command line).
ini_mariadb() {
    local file=$1; shift
    MYSQL_PWD=$(ini_get "$file" login password vuk) mariadb --no-defaults \
        -h"$(ini_get "$file" login server 127.0.0.1)" -P"$(ini_get "$file" login port 3306)" \
        -u"$(ini_get "$file" login user root)" "$@"
}
