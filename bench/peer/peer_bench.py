#!/usr/bin/env python3
"""The saver beside xscreensaver's glslideshow, on the same six photographs.

Both run full-screen under one private Xvfb (1920x1080 unless --size says
otherwise), in alternating rounds, each with the present counter
(glimmer_swap_counter.so) preloaded: frames are the buffers each program
presents. glslideshow runs as the xscreensaver daemon runs it: its hack
folder on PATH, so that it finds xscreensaver-getimage, and a HOME whose
~/.xscreensaver points that at the folder of the six photos. It runs with
-verbose, and the bench stops with an error unless the pictures it says it
loaded are those photos.

Both programs draw through the X server, which spends its own CPU on every
frame, so the server's CPU over each program's window is counted too (the
server's memory settings, XVFB_MALLOC, keep that cost steady). A warm-up
round runs first and is thrown away. For each round and program: CPU per
frame (every thread of every process the program started), the X
server's CPU per frame, both together, frames per second, CPU per second
of each, peak resident memory of every process the program started
together (sampled every 20 ms, and never below the program's own peak:
glslideshow decodes its photos in children, the saver in its own
process) and the program's own peak, and launch to first present (the
first buffer presented, whatever it shows). The last line reads

  ratios: cpu-per-frame R cpu-per-second R memory R first-frame R with-x-server R

(saver over peer, medians; with-x-server is the CPU per frame of the
program and the X server together). The saver then runs alone, the same
number of rounds each: on a 3840x2160 Xvfb (its GL frames a second), and
on weston headless with the pixman renderer at the bench's size, against
its Xvfb rounds (CPU per GL frame: presented on X11, read back into the
window's store on Wayland). Three lines follow the ratios:

  4k: frames a second at 3840x2160, CPU a frame of the saver and the server
  wayland: CPU per GL frame on weston over Xvfb, with the figures of each
  with-x-server: the ratio above, on its own line

  peer_bench.py GLIMMERKIT COUNTER.so [--saver GLIMMER_SAVER] [--rounds N] [--seconds S]
                [--photos DIR] [--size WxH]

The saver runs as an installed one does: the engine (glimmer-saver, beside
the build's tools folder unless --saver names it) under a saver's name,
PEER.scr /s, its package in the data root. GLIMMERKIT packs that package.

--size runs both on a screen of another size, up to 3840x2160 (2560x1440:
whether the saver's 25 ms frame timer still holds there, in presented
frames a second).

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
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
from peer_output import photos_problem  # noqa: E402

HACKS = "/usr/libexec/xscreensaver"
PEER = os.path.join(HACKS, "glslideshow")
FRAME_TIMER_FPS = 1000.0 / 25
TICKS = os.sysconf("SC_CLK_TCK")
PAGE = os.sysconf("SC_PAGE_SIZE")
# Xvfb takes each frame a program sends into a buffer of the frame's size
# and frees it after. With glibc's default settings such a buffer is mapped
# afresh for every frame, and faulting its pages in costs the server some
# 20 times the copy (38 ms against 2 ms a 1920x1080 frame), until, after a
# time that differs from run to run, glibc's own adjustment keeps it in the
# heap. Kept in the heap from the start, the server's cost per frame is the
# same in every round, for both programs and at every screen size.
XVFB_MALLOC = "glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=4294967296"
COLUMNS = ("cpu ms/frame", "X ms/frame", "both ms/frame", "fps", "cpu %", "X cpu %", "peak MB", "own peak MB",
           "first frame s")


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


def start_xvfb(scratch, width, height):
    for number in range(140, 200):
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        log = open(os.path.join(scratch, "xvfb.log"), "w")
        xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "%dx%dx24" % (width, height),
                                 "-nolisten", "tcp"], stdout=log, stderr=log,
                                env=dict(os.environ, GLIBC_TUNABLES=XVFB_MALLOC))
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


def stat_fields(pid):
    """The fields of /proc/PID/stat after the program's name (state first)."""
    with open("/proc/%s/stat" % pid) as stat:
        return stat.read().rsplit(")", 1)[1].split()


def server_cpu_seconds(pid):
    """User and system time of every thread of the X server."""
    fields = stat_fields(pid)
    return (int(fields[11]) + int(fields[12])) / TICKS


def group_cpu_seconds(group):
    """User and system time of every process in the group, with the children they waited for.

    glslideshow loads its pictures in a child (xscreensaver-getimage, which
    runs xscreensaver-getimage-file). Between two readings, a child that
    ended adds what it spent after the first (its whole time moves into its
    parent's count of waited-for children), one still running what it spent
    so far.
    """
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            fields = stat_fields(pid)
        except OSError:
            continue  # ended while the list was read
        if int(fields[2]) == group:
            total += sum(int(fields[i]) for i in (11, 12, 13, 14))
    return total / TICKS


def group_resident_megabytes(group):
    """The resident memory of every process in the group now, together.

    The group's processes started after its leader: only later process ids
    are read, which keeps a sample cheap beside the programs measured.
    """
    pages = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) < group:
            continue
        try:
            if int(stat_fields(pid)[2]) != group:
                continue
            with open("/proc/%s/statm" % pid) as statm:
                pages += int(statm.read().split()[1])
        except (OSError, ValueError, IndexError):
            continue  # ended while it was read
    return pages * PAGE / (1024.0 * 1024.0)


class GroupMemoryPeak(threading.Thread):
    """The largest group_resident_megabytes seen, sampled every 20 ms until stopped."""

    def __init__(self, group):
        super().__init__(daemon=True)
        self.group = group
        self.peak = 0.0
        self.stopped = threading.Event()
        self.start()

    def run(self):
        while not self.stopped.wait(0.02):
            self.peak = max(self.peak, group_resident_megabytes(self.group))

    def stop(self):
        self.stopped.set()
        self.join()
        return self.peak


def peak_megabytes(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def read_counter(path):
    """(buffers presented so far, when the first was presented, GL frames).

    GL frames are the frames of GL windows: presented straight to the
    display (X11), or read back into their windows' stores (Wayland).
    """
    try:
        with open(path) as counter:
            fields = counter.read().split()
        return int(fields[0]), float(fields[1]), int(fields[2]) + int(fields[5])
    except (OSError, ValueError, IndexError):
        return 0, 0.0, 0


class Snapshot:
    """Presents so far and the CPU of the program and of the X server, at one moment."""

    def __init__(self, count_file, pid, server_pid):
        self.frames, _, self.gl_frames = read_counter(count_file)
        self.cpu = group_cpu_seconds(pid)
        self.server_cpu = server_cpu_seconds(server_pid)
        self.at = time.monotonic()


def run(name, command, env, counter, scratch, server_pid, seconds, warm_up):
    """One program for one round: the figures of COLUMNS, the program's output, and GlFigures."""
    count_file = os.path.join(scratch, name + ".count")
    if os.path.exists(count_file):
        os.remove(count_file)
    env = dict(env, LD_PRELOAD=counter, GLIMMER_SWAP_COUNT_FILE=count_file)
    log_path = os.path.join(scratch, name + ".log")
    with open(log_path, "w") as log:
        launched = time.monotonic()
        process = subprocess.Popen(command, env=env, stdout=log, stderr=log, start_new_session=True)
    memory = GroupMemoryPeak(process.pid)
    try:
        first = 0.0
        deadline = launched + 60
        gl_frames = 0
        while time.monotonic() < deadline and process.poll() is None:
            _, first, gl_frames = read_counter(count_file)
            if first > 0 or gl_frames > 0:  # on Wayland the frames are read back, not presented
                break
            time.sleep(0.01)
        if first <= 0 and gl_frames <= 0:
            fail("%s presented no frame (see %s)" % (name, log_path))
        time.sleep(warm_up)
        before = Snapshot(count_file, process.pid, server_pid)
        time.sleep(seconds)
        after = Snapshot(count_file, process.pid, server_pid)
        own_peak = peak_megabytes(process.pid)
        peak = max(memory.stop(), own_peak)
    finally:
        memory.stop()
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    frames = max(1, after.frames - before.frames)
    elapsed = after.at - before.at
    cpu = after.cpu - before.cpu
    server_cpu = after.server_cpu - before.server_cpu
    figures = (cpu * 1000.0 / frames, server_cpu * 1000.0 / frames, (cpu + server_cpu) * 1000.0 / frames,
               frames / elapsed, cpu * 100.0 / elapsed, server_cpu * 100.0 / elapsed, peak, own_peak,
               first - launched)
    gl_frames = max(1, after.gl_frames - before.gl_frames)
    gl = GlFigures(cpu * 1000.0 / gl_frames, server_cpu * 1000.0 / gl_frames, gl_frames / elapsed)
    with open(log_path, errors="replace") as log:
        return figures, log.read(), gl


class GlFigures:
    """CPU of the program and of its display server per GL frame (ms), and GL frames a second."""

    def __init__(self, cpu, server, fps):
        self.cpu, self.server, self.fps = cpu, server, fps


def start_weston(scratch, width, height):
    """weston headless with the pixman renderer (as the Wayland tests run it): (process, its environment)."""
    runtime = os.path.join(scratch, "runtime")
    os.makedirs(runtime, mode=0o700)
    socket = "glimmer-bench"
    log = open(os.path.join(scratch, "weston.log"), "w")
    weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0",
                               "--use-pixman", "--width=%d" % width, "--height=%d" % height],
                              stdout=log, stderr=log, env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
    for _ in range(100):
        if os.path.exists(os.path.join(runtime, socket)):
            return weston, {"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": socket}
        if weston.poll() is not None:
            break
        time.sleep(0.1)
    weston.kill()
    weston.wait()
    fail("weston did not start (see %s)" % os.path.join(scratch, "weston.log"))


def load():
    return " ".join("%.2f" % figure for figure in os.getloadavg())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("glimmerkit")
    parser.add_argument("counter")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--warm-up", type=float, default=3.0)
    parser.add_argument("--photos")
    parser.add_argument("--saver")
    parser.add_argument("--size", default="1920x1080")
    args = parser.parse_args()
    try:
        width, height = (int(side) for side in args.size.split("x"))
    except ValueError:
        fail("--size takes WIDTHxHEIGHT, not %s" % args.size)
    for program in ("Xvfb", "convert"):
        if shutil.which(program) is None:
            fail("%s is missing (scripts/setup-bench)" % program)
    if not os.access(PEER, os.X_OK):
        fail("%s is missing (scripts/setup-bench installs xscreensaver-gl)" % PEER)
    engine = os.path.abspath(args.saver or os.path.join(os.path.dirname(args.glimmerkit), "..", "..",
                                                        "glimmer-saver"))
    if not os.access(engine, os.X_OK):
        fail("no saver engine at %s (--saver names it)" % engine)

    scratch = tempfile.mkdtemp(prefix="glimmer-peer-bench-")
    xvfb = None
    try:
        photos = six_photos(scratch, args.photos)
        # The data root is the scratch folder (GLIMMER_WINDOWS_DIR below).
        saver_folder = os.path.join(scratch, "vantrel", "ssavers", "PEER")
        os.makedirs(saver_folder)
        package = os.path.join(saver_folder, "PEER.DAT")
        saver_link = os.path.join(scratch, "PEER.scr")
        os.symlink(engine, saver_link)
        # Three cubes: the main one orbiting, both satellites, as the frame
        # benchmark draws them; the photos stretched onto the faces, as the
        # peer shows them.
        subprocess.run([args.glimmerkit, "pack", "--output", package, "--name", "Peer", "--image-count", "6",
                        "--satellites", "2", "--distance", "0", "--orbit", "--orbit-step", "3", "--spin-x", "2",
                        "--spin-y", "3", "--spin-z", "1", "--fit", "stretch"] + photos,
                       check=True, stdout=subprocess.DEVNULL)
        pictures = os.path.join(scratch, "pictures")
        os.makedirs(pictures)
        for photo in photos:
            shutil.copy(photo, pictures)
        # xscreensaver-getimage takes its image source from the user's
        # ~/.xscreensaver, as the daemon's settings left it.
        home = os.path.join(scratch, "home")
        os.makedirs(home)
        with open(os.path.join(home, ".xscreensaver"), "w") as settings:
            settings.write("imageDirectory: %s\ngrabDesktopImages: False\ngrabVideoFrames: False\n"
                           "chooseRandomImages: True\n" % pictures)

        xvfb, display = start_xvfb(scratch, width, height)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", GLIMMER_BACKEND="sdl",
                   XDG_RUNTIME_DIR=scratch, GLIMMER_WINDOWS_DIR=scratch,
                   GLIMMER_REGISTRY=os.path.join(scratch, "user.reg"))
        env.pop("WAYLAND_DISPLAY", None)
        peer_env = dict(env, HOME=home, PATH=HACKS + os.pathsep + env.get("PATH", "/usr/bin:/bin"))
        saver_command = [saver_link, "/s"]
        peer_command = [PEER, "-root", "-verbose"]

        print("saver: %s; peer: %s; %dx%d Xvfb, %d photos, a warm-up round and %d rounds of %.0f s" %
              ("PEER.scr /s, PEER.scr -> %s" % engine, " ".join(peer_command), width, height, len(photos), args.rounds,
               args.seconds))
        print("%-6s %6s " % ("", "round") + " ".join("%13s" % column for column in COLUMNS))
        row = "%-6s %6s " + " ".join("%13.2f" for _ in COLUMNS)
        results = {"saver": [], "peer": []}
        saver_on_xvfb = []
        for round_number in range(args.rounds + 1):
            order = [("saver", saver_command, env), ("peer", peer_command, peer_env)]
            if round_number % 2 == 0:
                order.reverse()
            for name, command, run_env in order:
                figures, output, gl = run(name, command, run_env, args.counter, scratch, xvfb.pid, args.seconds,
                                          args.warm_up)
                if name == "saver" and round_number > 0:
                    saver_on_xvfb.append(gl)
                if name == "peer":
                    problem = photos_problem(output, photos)
                    if problem is not None:
                        fail("the peer did not show the photos: %s; its output:\n%s" % (problem, output))
                if round_number > 0:
                    results[name].append(figures)
                print(row % ((name, round_number or "warm") + figures))

        def median(name, index):
            return statistics.median(r[index] for r in results[name])

        medians = {name: [median(name, i) for i in range(len(COLUMNS))] for name in results}
        for name in ("saver", "peer"):
            print(row % ((name, "median") + tuple(medians[name])))
        saver, peer = (dict(zip(COLUMNS, medians[name])) for name in ("saver", "peer"))

        def ratio(column):
            return saver[column] / peer[column]

        print("frame timer: the saver presents %.1f frames a second of the %.0f its 25 ms timer asks for (load %s)" %
              (saver["fps"], FRAME_TIMER_FPS, " ".join("%.2f" % l for l in os.getloadavg())))
        print("ratios: cpu-per-frame %.2f cpu-per-second %.2f memory %.2f first-frame %.2f with-x-server %.2f" %
              (ratio("cpu ms/frame"), ratio("cpu %"), ratio("peak MB"), ratio("first frame s"),
               ratio("both ms/frame")))
        xvfb.terminate()
        xvfb.wait()
        xvfb = None

        # The saver alone: on weston at the same size, and on a 3840x2160 Xvfb.
        def saver_rounds(server_pid, run_env):
            return [run("saver", saver_command, run_env, args.counter, scratch, server_pid, args.seconds,
                        args.warm_up)[2] for _ in range(args.rounds)]

        def gl_median(runs, field):
            return statistics.median(getattr(r, field) for r in runs)

        if shutil.which("weston") is None:
            wayland_line = "wayland: weston is not installed (scripts/setup); not measured"
        else:
            weston, weston_env = start_weston(scratch, width, height)
            try:
                wayland_env = dict(env, GLIMMER_BACKEND="wayland", **weston_env)
                wayland_env.pop("DISPLAY", None)
                on_weston = saver_rounds(weston.pid, wayland_env)
            finally:
                weston.terminate()
                weston.wait()
            wayland_line = ("wayland: cpu-per-frame on weston (headless, pixman) %.2f of Xvfb's at %dx%d (aim 1.10 or "
                            "less; the saver %.2f against %.2f ms a GL frame, %.1f against %.1f frames a second; "
                            "weston %.2f, Xvfb %.2f ms a frame; load %s)" %
                            (gl_median(on_weston, "cpu") / gl_median(saver_on_xvfb, "cpu"), width, height,
                             gl_median(on_weston, "cpu"), gl_median(saver_on_xvfb, "cpu"),
                             gl_median(on_weston, "fps"), gl_median(saver_on_xvfb, "fps"),
                             gl_median(on_weston, "server"), gl_median(saver_on_xvfb, "server"), load()))
        xvfb, display_4k = start_xvfb(scratch, 3840, 2160)
        at_4k = saver_rounds(xvfb.pid, dict(env, DISPLAY=display_4k))
        print("4k: the saver presents %.1f frames a second at 3840x2160 of the %.0f its timer asks for, "
              "%.2f ms of CPU a frame, the X server %.2f (load %s)" %
              (gl_median(at_4k, "fps"), FRAME_TIMER_FPS, gl_median(at_4k, "cpu"), gl_median(at_4k, "server"), load()))
        print(wayland_line)
        print("with-x-server: CPU a frame of the saver and the X server together %.2f of the peer's "
              "(aim 0.20 or less)" % ratio("both ms/frame"))
        # The largest gap between two presents while a photo set steps is
        # measured by the photo set's own benchmark, not here.
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
