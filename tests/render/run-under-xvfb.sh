#!/bin/sh
# Runs a program that needs a display under its own Xvfb server with the software GL renderer, so the
# GL tests and benchmarks run for real on machines without a screen (CI runs as root, headless).
#   run-under-xvfb.sh <program> [arguments...]
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 <program> [arguments...]" >&2
    exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "run-under-xvfb: Xvfb is not installed" >&2
    exit 1
fi

server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Does our server (pid $2) hold display :$1? Xvfb writes its pid into the lock; a parallel run that lost
# the race for the number would otherwise mistake the winner's server for its own.
owns() {
    [ "$( { tr -d ' \n' < "/tmp/.X$1-lock"; } 2>/dev/null)" = "$2" ]
}

# Is display :$1 up and taking connections?
accepts() {
    if command -v xdpyinfo >/dev/null 2>&1; then
        xdpyinfo -display ":$1" >/dev/null 2>&1
    else
        [ -S "/tmp/.X11-unix/X$1" ]
    fi
}

# Parallel runs (ctest -j) pick their numbers one at a time: Xvfb's own lock can let two servers that
# start together both believe they own a number. The lock goes away with the process that held it.
if command -v flock >/dev/null 2>&1; then
    exec 9>"${TMPDIR:-/tmp}/skyport-xvfb-start.lock"
    flock 9
fi

# Try display numbers until one starts; a number another server holds fails fast.
started=""
for n in $(seq 90 130); do
    [ -e "/tmp/.X$n-lock" ] && continue
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp -noreset >/dev/null 2>&1 9>&- &
    server=$!
    tries=0
    while [ $tries -lt 100 ]; do
        if ! kill -0 "$server" 2>/dev/null; then break; fi # exited: the number was taken after all
        if owns "$n" "$server" && accepts "$n"; then
            started=$n
            break
        fi
        tries=$((tries + 1))
        sleep 0.1
    done
    [ -n "$started" ] && break
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
done
if [ -z "$started" ]; then
    echo "run-under-xvfb: could not start Xvfb on any display from :90 to :130" >&2
    exit 1
fi

exec 9>&- # let the next run choose
export DISPLAY=":$started"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
exit $?
