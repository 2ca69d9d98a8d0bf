#!/usr/bin/env python3
"""The saver beside xscreensaver's glslideshow, on the same six photographs.

Both run full-screen under a private Xvfb at 1920x1080, in alternating
rounds, each with the present counter (glimmer_swap_counter.so) preloaded:
frames are the buffers each program presents. For each round and program:
CPU per frame (every thread, and the children a program waits for), frames
per second, CPU per second, peak resident memory, and launch to first
frame. The reference for the first frame is a plain libjpeg-turbo decode of
the six files (djpeg). The last line reads

  ratios: cpu-per-frame R cpu-per-second R memory R first-frame R

(saver over peer, medians; first frame over the plain decode).

  peer_bench.py GLIMMERKIT COUNTER.so [--rounds N] [--seconds S] [--photos DIR] [--size WxH]

--size runs both on a screen of another size (2560x1440: whether the
saver's 25 ms frame timer still holds there, in presented frames a second).

Without --photos the six pictures come from Debian's ukui-wallpapers
(downloaded into a scratch folder, never installed): its five 9-megapixel
JPEGs and one of its PNGs turned into a JPEG. glslideshow comes from the
package xscreensaver-gl (scripts/setup-bench).
"""
import argparse
import glob
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

PEER = "/usr/libexec/xscreensaver/glslideshow"
WIDTH, HEIGHT = 1920, 1080
FRAME_TIMER_FPS = 1000.0 / 25
TICKS = os.sysconf("SC_CLK_TCK")


def fail(message):
    print("bench_peer: " + message, file=sys.stderr)
    sys.exit(1)


def six_photos(scratch, given):
    if given:
        photos = sorted(glob.glob(os.path.join(given, "*.jpg")) + glob.glob(os.path.join(given, "*.jpeg")))
        if len(photos) < 6:
            fail("%s holds fewer than six JPEG pictures" % given)
        return photos[:6]
    unpacked = os.path.join(scratch, "wallpapers")
    os.makedirs(unpacked)
    subprocess.run(["apt-get", "download", "ukui-wallpapers"], cwd=scratch, check=True,
                   stdout=subprocess.DEVNULL)
    package = glob.glob(os.path.join(scratch, "ukui-wallpapers_*.deb"))[0]
    subprocess.run(["dpkg", "-x", package, unpacked], check=True)
    backgrounds = os.path.join(unpacked, "usr", "share", "backgrounds")
    photos = sorted(glob.glob(os.path.join(backgrounds, "*.jpg")))[:6]
    for png in sorted(glob.glob(os.path.join(backgrounds, "*.png"))):
        if len(photos) >= 6:
            break
        made = os.path.join(scratch, os.path.basename(png)[:-4] + ".jpg")
        subprocess.run(["convert", png, "-quality", "92", made], check=True)
        photos.append(made)
    if len(photos) < 6:
        fail("ukui-wallpapers gave fewer than six pictures")
    return photos


def start_xvfb(scratch):
    for number in range(140, 200):
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        log = open(os.path.join(scratch, "xvfb.log"), "w")
        xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT),
                                 "-nolisten", "tcp"], stdout=log, stderr=log)
        for _ in range(50):
            time.sleep(0.1)
            if xvfb.poll() is not None:
                break
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                return xvfb, ":%d" % number
        if xvfb.poll() is None:
            xvfb.kill()
            xvfb.wait()
    fail("no Xvfb display could be started")


def cpu_seconds(pid):
    """User and system time of every thread, and of the waited-for children."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return sum(int(fields[i]) for i in (11, 12, 13, 14)) / TICKS


def peak_megabytes(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def read_counter(path):
    try:
        with open(path) as counter:
            fields = counter.read().split()
        return int(fields[0]), float(fields[1]), float(fields[2])
    except (OSError, ValueError, IndexError):
        return 0, 0.0, 0.0


def run(name, command, env, counter, scratch, seconds, warm_up, drawn_first):
    """One program for one round: (cpu ms per frame, fps, cpu %, peak MB, first frame s)."""
    count_file = os.path.join(scratch, name + ".count")
    if os.path.exists(count_file):
        os.remove(count_file)
    env = dict(env, LD_PRELOAD=counter, GLIMMER_SWAP_COUNT_FILE=count_file)
    log = open(os.path.join(scratch, name + ".log"), "w")
    launched = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=log, stderr=log, start_new_session=True)
    try:
        first = 0.0
        deadline = launched + 60
        while time.monotonic() < deadline and process.poll() is None:
            frames, first_present, first_drawn = read_counter(count_file)
            first = first_drawn if drawn_first else first_present
            if first > 0:
                break
            time.sleep(0.01)
        if first <= 0:
            fail("%s presented no frame (see %s)" % (name, os.path.join(scratch, name + ".log")))
        time.sleep(warm_up)
        frames0, cpu0, at0 = read_counter(count_file)[0], cpu_seconds(process.pid), time.monotonic()
        time.sleep(seconds)
        frames1, cpu1, at1 = read_counter(count_file)[0], cpu_seconds(process.pid), time.monotonic()
        peak = peak_megabytes(process.pid)
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    frames = max(1, frames1 - frames0)
    elapsed = at1 - at0
    cpu = cpu1 - cpu0
    return cpu * 1000.0 / frames, frames / elapsed, cpu * 100.0 / elapsed, peak, first - launched


def plain_decode_seconds(photos):
    started = time.monotonic()
    for photo in photos:
        subprocess.run(["djpeg", "-outfile", os.devnull, photo], check=True)
    return time.monotonic() - started


def main():
    global WIDTH, HEIGHT
    parser = argparse.ArgumentParser()
    parser.add_argument("glimmerkit")
    parser.add_argument("counter")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--warm-up", type=float, default=3.0)
    parser.add_argument("--photos")
    parser.add_argument("--size", default="%dx%d" % (WIDTH, HEIGHT))
    args = parser.parse_args()
    try:
        WIDTH, HEIGHT = (int(side) for side in args.size.split("x"))
    except ValueError:
        fail("--size takes WIDTHxHEIGHT, not %s" % args.size)
    for program in ("Xvfb", "djpeg", "convert"):
        if shutil.which(program) is None:
            fail("%s is missing (scripts/setup-bench)" % program)
    if not os.access(PEER, os.X_OK):
        fail("%s is missing (scripts/setup-bench installs xscreensaver-gl)" % PEER)

    scratch = tempfile.mkdtemp(prefix="glimmer-peer-bench-")
    xvfb = None
    try:
        photos = six_photos(scratch, args.photos)
        package = os.path.join(scratch, "PEER.DAT")
        # Three cubes: the main one orbiting, both satellites, as the frame
        # benchmark draws them.
        subprocess.run([args.glimmerkit, "pack", "--output", package, "--name", "Peer", "--image-count", "6",
                        "--satellites", "2", "--distance", "0", "--orbit", "--orbit-step", "3", "--spin-x", "2",
                        "--spin-y", "3", "--spin-z", "1"] + photos, check=True, stdout=subprocess.DEVNULL)
        pictures = os.path.join(scratch, "pictures")
        os.makedirs(pictures)
        for photo in photos:
            shutil.copy(photo, pictures)
        home = os.path.join(scratch, "home")
        os.makedirs(home)
        with open(os.path.join(home, ".xscreensaver"), "w") as settings:
            settings.write("imageDirectory: %s\ngrabDesktopImages: False\nchooseRandomImages: True\n" % pictures)

        xvfb, display = start_xvfb(scratch)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", GLIMMER_BACKEND="sdl",
                   XDG_RUNTIME_DIR=scratch, GLIMMER_WINDOWS_DIR=scratch,
                   GLIMMER_REGISTRY=os.path.join(scratch, "user.reg"))
        env.pop("WAYLAND_DISPLAY", None)
        peer_env = dict(env, HOME=home)
        lasting = int((60 + args.warm_up + args.seconds + 5) * 1000)
        saver_command = [args.glimmerkit, "show", "--for", str(lasting), package]
        peer_command = [PEER, "-root"]

        print("saver: %s; peer: %s -root; %dx%d Xvfb, %d photos, %d rounds of %.0f s" %
              (" ".join(saver_command[:2]), PEER, WIDTH, HEIGHT, len(photos), args.rounds, args.seconds))
        print("%-6s %5s %14s %7s %9s %9s %13s" % ("", "round", "cpu ms/frame", "fps", "cpu %", "peak MB",
                                                 "first frame s"))
        results = {"saver": [], "peer": []}
        decodes = []
        for round_number in range(1, args.rounds + 1):
            decodes.append(plain_decode_seconds(photos))
            order = [("saver", saver_command, env, True), ("peer", peer_command, peer_env, False)]
            if round_number % 2 == 0:
                order.reverse()
            for name, command, run_env, drawn_first in order:
                measured = run(name, command, run_env, args.counter, scratch, args.seconds, args.warm_up,
                               drawn_first)
                results[name].append(measured)
                print("%-6s %5d %14.2f %7.1f %9.1f %9.1f %13.3f" % ((name, round_number) + measured))
        print("plain decode of the six files (djpeg): %s s" % ", ".join("%.3f" % d for d in decodes))

        def median(name, index):
            return statistics.median(r[index] for r in results[name])

        for name in ("saver", "peer"):
            print("%-6s %5s %14.2f %7.1f %9.1f %9.1f %13.3f" %
                  ((name, "median") + tuple(median(name, i) for i in range(5))))
        decode = statistics.median(decodes)
        print("frame timer: the saver presents %.1f frames a second of the %.0f its 25 ms timer asks for (load %s)" %
              (median("saver", 1), FRAME_TIMER_FPS, " ".join("%.2f" % l for l in os.getloadavg())))
        print("ratios: cpu-per-frame %.2f cpu-per-second %.2f memory %.2f first-frame %.2f" %
              (median("saver", 0) / median("peer", 0), median("saver", 2) / median("peer", 2),
               median("saver", 3) / median("peer", 3), median("saver", 4) / decode))
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
