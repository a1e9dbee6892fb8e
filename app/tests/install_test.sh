#!/bin/sh
# Installs the built program into a scratch prefix and starts the installed copy once, as an
# ordinary user on a virtual X server: it must find its data, keep its folders in that user's home
# and write nothing beside itself. Exit 77 means the test cannot run here (skipped).
set -eu
build=$1
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }

scratch=$(mktemp -d /tmp/farrowdex-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/farrowdex share/farrowdex/templates/README.txt share/applications/farrowdex.desktop \
    share/icons/hicolor/scalable/apps/farrowdex.svg; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ -x "$prefix/bin/farrowdex" ] || { echo "bin/farrowdex is not executable"; exit 1; }
grep -q '^Exec=farrowdex$' "$prefix/share/applications/farrowdex.desktop"
grep -q '^Icon=farrowdex$' "$prefix/share/applications/farrowdex.desktop"
before=$(cd "$prefix" && find . | sort)

home=$scratch/home
run=$scratch/run
tmp=$scratch/tmp
mkdir -p "$home" "$run" "$tmp"
chmod 700 "$run" "$tmp"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    # Root would hide every permission fault: run as the system's unprivileged user.
    chmod 755 "$scratch"
    chown -R nobody "$home" "$run" "$tmp"
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi

# The program runs until the timeout ends it as a desktop session does (124); an earlier end is a
# failure to start. Ended so, it gives back the temporary files of its pictures. In the foreground
# the timeout signals the program alone, once: otherwise it signals its whole group as well, and a
# program asked twice ends at once, as a stuck one must.
status=0
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$run" TMPDIR="$tmp" \
    $as_user xvfb-run -a -s "-screen 0 800x600x24" timeout --foreground -s TERM -k 10 6 "$prefix/bin/farrowdex" \
    >"$scratch/out.txt" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
    echo "the installed program did not run until it was asked to end (status $status):"
    cat "$scratch/out.txt"
    exit 1
fi
left=$(ls -A "$tmp")
[ -z "$left" ] || { echo "the program left files in its temporary folder: $left"; exit 1; }
for d in swf php spiderDir buttons backgrounds sounds; do
    [ -d "$home/.local/share/farrowdex/$d" ] || { echo "missing per-user folder $d"; exit 1; }
done
[ -d "$run/farrowdex/temp" ] || { echo "missing temp folder under the runtime folder"; exit 1; }
after=$(cd "$prefix" && find . | sort)
[ "$before" = "$after" ] || { echo "the program wrote into its installed folders"; exit 1; }
echo "installed program ran as $(${as_user:-true} id -un 2>/dev/null || id -un)"
