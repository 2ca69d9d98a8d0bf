#!/usr/bin/env python3
"""The largest gap between two presents while a photo set steps.

A saver of six real photos with a set member of six more, shown full screen
on a private Xvfb through the sdl backend on the real clock, a minute each
(the default). A present timer loaded into the saver notes every present;
the run goes on a little past the first step, at a minute. Printed, from
this one run:

  the largest gap between two presents from 40 s on, through the step (the
  next member's decode and its swap-in): the figure, whose aim is under
  50 ms at 1920x1080;
  the largest gap between 10 s and 40 s, before anything of the step: the
  saver's own frame rhythm on this machine under its present load;
  the largest gap from 1 s before the step to 5 s after it (the swap);
  their ratio, and the member the saver remembers having shown (2 when the
  step took place).

Usage: photo_set_step_bench.py GLIMMERKIT SAVER PRESENT_TIMES_SO [--photos DIR] [--size WxH]

Without --photos the twelve photos come from Debian's mate-backgrounds
package (apt-get download into a scratch folder; nothing is installed).
"""
import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

STEP_AT = 60.0    # the first step, after the saver window's creation
RUN_FOR = 70.0
CALM_FROM, CALM_TO = 10.0, 40.0


def fail(message):
    print("photo_set_step_bench: " + message, file=sys.stderr)
    sys.exit(1)


def twelve_photos(scratch, given):
    if given:
        photos = sorted(glob.glob(os.path.join(given, "*.jpg")) + glob.glob(os.path.join(given, "*.jpeg")))
    else:
        subprocess.run(["apt-get", "download", "mate-backgrounds"], cwd=scratch, check=True,
                       stdout=subprocess.DEVNULL)
        package = glob.glob(os.path.join(scratch, "mate-backgrounds_*.deb"))[0]
        unpacked = os.path.join(scratch, "backgrounds")
        subprocess.run(["dpkg", "-x", package, unpacked], check=True)
        photos = sorted(glob.glob(os.path.join(unpacked, "usr", "share", "backgrounds", "mate", "nature", "*.jpg")))
    if len(photos) < 12:
        fail("fewer than twelve JPEG photos (%d)" % len(photos))
    return photos[:12]


def start_xvfb(scratch, width, height):
    for number in range(200, 260):
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        log = open(os.path.join(scratch, "xvfb.log"), "w")
        xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "%dx%dx24" % (width, height),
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


def largest_gap(times, start, end):
    """The largest gap (seconds) between consecutive presents whose later one falls in [start, end)."""
    gaps = [(b - a, b) for a, b in zip(times, times[1:]) if start <= b < end]
    return max(gaps) if gaps else (0.0, 0.0)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("glimmerkit")
    parser.add_argument("saver")
    parser.add_argument("present_times")
    parser.add_argument("--photos")
    parser.add_argument("--size", default="1920x1080")
    args = parser.parse_args()
    width, height = (int(side) for side in args.size.split("x"))
    if shutil.which("Xvfb") is None:
        fail("Xvfb is missing")
    scratch = tempfile.mkdtemp(prefix="glimmer-photo-set-step-")
    xvfb = None
    try:
        photos = twelve_photos(scratch, args.photos)
        # The data root is the scratch folder: the saver STEP, its package and
        # its set of one member.
        folder = os.path.join(scratch, "vantrel", "ssavers", "STEP")
        os.makedirs(folder)
        pack = [args.glimmerkit, "pack", "--name", "Step", "--image-count", "6", "--satellites", "2",
                "--distance", "0", "--orbit", "--orbit-step", "3", "--spin-x", "2", "--spin-y", "3", "--spin-z", "1",
                "--fit", "stretch", "--output"]
        # Each packed on its own (a package of six has no set of its own,
        # and pack clears the set folder beside its output), then the member
        # moved into the set folder.
        subprocess.run(pack + [os.path.join(folder, "STEP.DAT")] + photos[:6], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(pack + [os.path.join(scratch, "002.DAT")] + photos[6:], check=True, stdout=subprocess.DEVNULL)
        os.makedirs(os.path.join(folder, "STEP.set"))
        os.rename(os.path.join(scratch, "002.DAT"), os.path.join(folder, "STEP.set", "002.DAT"))
        saver = os.path.join(scratch, "STEP.scr")
        os.symlink(os.path.abspath(args.saver), saver)
        xvfb, display = start_xvfb(scratch, width, height)
        times_file = os.path.join(scratch, "presents.txt")
        registry = os.path.join(scratch, "user.reg")
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", GLIMMER_BACKEND="sdl", GLIMMER_CLOCK="real",
                   XDG_RUNTIME_DIR=scratch, GLIMMER_WINDOWS_DIR=scratch, GLIMMER_REGISTRY=registry,
                   LD_PRELOAD=os.path.abspath(args.present_times), GLIMMER_PRESENT_TIMES_FILE=times_file)
        env.pop("WAYLAND_DISPLAY", None)
        load = os.getloadavg()[0]
        started = time.monotonic()
        saver_process = subprocess.Popen([saver, "/s"], env=env, stdout=subprocess.DEVNULL)
        time.sleep(RUN_FOR)
        saver_process.send_signal(signal.SIGTERM)
        saver_process.wait(timeout=30)
        with open(times_file) as lines:
            times = [float(line) - started for line in lines if line.strip()]
        if len(times) < 100:
            fail("the saver presented only %d frames" % len(times))
        calm, calm_at = largest_gap(times, CALM_FROM, CALM_TO)
        step, step_at = largest_gap(times, CALM_TO, RUN_FOR)
        near, near_at = largest_gap(times, STEP_AT - 1, STEP_AT + 5)
        member = "none"
        if os.path.exists(registry):
            for line in open(registry, errors="replace"):
                if line.startswith('"Set member"'):
                    member = str(int(line.split(":")[1], 16))
        print("saver: %s at %dx%d on Xvfb, 6 + 6 photos of mate-backgrounds, a minute a member; "
              "load average %.1f at the start" % (os.path.abspath(args.saver), width, height, load))
        print("presents: %d in %.0f s; member remembered as shown at the end: %s" % (len(times), RUN_FOR, member))
        print("largest gap between presents before the step (%.0f-%.0f s): %.1f ms at %.1f s" %
              (CALM_FROM, CALM_TO, calm * 1000, calm_at))
        print("largest gap between presents while the set steps (%.0f-%.0f s, step at %.0f s): %.1f ms at %.1f s" %
              (CALM_TO, RUN_FOR, STEP_AT, step * 1000, step_at))
        print("largest gap between presents from 1 s before the step to 5 s after it: %.1f ms at %.1f s" %
              (near * 1000, near_at))
        print("ratio: step gap / calm gap = %.2f" % (step / calm if calm > 0 else float("inf")))
    finally:
        if xvfb is not None:
            xvfb.kill()
            xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
