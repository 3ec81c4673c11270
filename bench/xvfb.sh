# Sourced by the end-to-end scripts (bench/window/startup_e2e.sh,
# bench/preview/typing_e2e.sh): start_xvfb WORK [XVFB_ARGUMENT...] starts an X
# server of 1600 × 1000 on a display it picks itself, sets xvfb_pid (for the
# script's clean-up) and exports DISPLAY, and the WebEngine settings a run
# under it needs. WORK is the script's scratch folder. Exits with 2 when the
# server does not start.
start_xvfb() {
    local work=$1
    shift
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1600x1000x24 "$@" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && break
        sleep 0.1
    done
    [[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 2; }
    export DISPLAY=":$(head -n1 "$work/display")"
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
    [[ $(id -u) == 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
    return 0
}
