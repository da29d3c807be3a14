#!/bin/sh
# Runs a test program against a private PulseAudio: a null sink as the
# default output and a pipe source, fed through a fifo, as the default
# microphone. Without PulseAudio the test still runs and skips itself.
test_program="$1"
shift

runtime=$(mktemp -d)
chmod 700 "$runtime"
pulse_pid=""
cleanup() {
    if [ -n "$pulse_pid" ]; then
        kill "$pulse_pid" 2>/dev/null
        wait "$pulse_pid" 2>/dev/null
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT INT TERM

export XDG_RUNTIME_DIR="$runtime"
export HOME="$runtime"
# The test process moves XDG_RUNTIME_DIR; the server address stays.
export PULSE_SERVER="unix:$runtime/native"
fifo="$runtime/microphone"
if command -v pulseaudio >/dev/null 2>&1; then
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$runtime/native" \
        -L "module-null-sink sink_name=vireloop_speaker" \
        -L module-always-sink \
        -L "module-pipe-source source_name=vireloop_microphone file=$fifo format=s16le rate=16000 channels=1" \
        >"$runtime/pulseaudio.log" 2>&1 &
    pulse_pid=$!
    tries=0
    until pactl info >/dev/null 2>&1 || [ $tries -ge 200 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    if pactl set-default-source vireloop_microphone >/dev/null 2>&1 \
        && pactl set-default-sink vireloop_speaker >/dev/null 2>&1; then
        export VIRELOOP_TEST_MICROPHONE_FIFO="$fifo"
    else
        export VIRELOOP_TEST_PULSEAUDIO_ERROR="PulseAudio did not start: $(tail -n 3 "$runtime/pulseaudio.log" | tr '\n' ' ')"
    fi
else
    export VIRELOOP_TEST_PULSEAUDIO_ERROR="pulseaudio is not installed"
fi

"$test_program" "$@"
status=$?
exit $status
