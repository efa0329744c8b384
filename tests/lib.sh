# SPDX-License-Identifier: MIT
# Shell helpers that the check scripts source.  Each script sets `name`
# (for its messages) before sourcing this file.

fail() {
    echo "$name: $*" >&2
    exit 1
}

# A skip that CTest counts (SKIP_RETURN_CODE 77), saying why.
skip() {
    echo "Skipped: $*"
    exit 77
}

# Makes a scratch folder, $work, that any user can enter, and removes it
# when the script ends, whether it passes or fails.  Anything a script
# mounts is mounted in a namespace of its own, which ends with it.
make_scratch() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/zone-temp-check.XXXXXX") || fail "cannot make a scratch folder"
    chmod 755 "$work"
    trap 'rm -rf "$work"' EXIT
    trap 'exit 1' HUP INT TERM
}

# What configure printed, white space folded, is in $out, and its log in
# $dir.log: each says or does not say TEXT.
expect() {
    case "$out" in
    *"$1"*) ;;
    *) fail "configure did not say '$1'; it said: $(cat "$dir.log")" ;;
    esac
}
refuse() {
    case "$out" in
    *"$1"*) fail "configure said '$1': $(cat "$dir.log")" ;;
    esac
}

# One fact of a build, from the zone-temp.build-info that configure wrote.
build_fact() {
    (. "$1/zone-temp.build-info" && eval "printf '%s' \"\${ZONE_TEMP_$2}\"")
}

# The mount point that holds PATH: the longest one that PATH lies under.
mount_holding() {
    awk -v path="$1" '
        { point = $5; gsub(/\\040/, " ", point)
          under = point == "/" || path == point || index(path, point "/") == 1
          if (under && length(point) > length(best)) best = point }
        END { print best }' /proc/self/mountinfo
}

# In a mount namespace of the script's own: a fresh tmpfs over PATH.  The
# mount that holds PATH is made private first, so that nothing reaches the
# machine's own mounts, also where / is no mount point (a plain chroot, in
# which unshare's own `mount --make-rprivate /` fails).
private_tmpfs() {
    holder=$(mount_holding "$1")
    [ -n "$holder" ] || fail "no mount holds $1"
    mount --make-rprivate "$holder" || fail "cannot make $holder private"
    mount -t tmpfs zone-temp "$1" || fail "cannot mount a tmpfs over $1"
}

# Sets ns_options to the unshare options that give a mount namespace here,
# or skips, saying why.
mount_namespace_options() {
    command -v unshare >/dev/null 2>&1 ||
        skip "unshare is not installed (util-linux), so there is no private mount namespace"
    ns_options="--mount --propagation unchanged"
    [ "$(id -u)" -eq 0 ] || ns_options="--user --map-root-user $ns_options"
    # shellcheck disable=SC2086 # the options are words
    why=$(unshare $ns_options true 2>&1) || skip "no private mount namespace here: $why"
}

# Runs a command as the unprivileged user nobody (root reads and removes
# any file, whatever its mode); as anyone else, as that user.
as_unprivileged() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
    else
        "$@"
    fi
}
