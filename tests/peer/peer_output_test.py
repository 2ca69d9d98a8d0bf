#!/usr/bin/env python3
"""The peer benchmark refuses a glslideshow run that showed no photos.

The outputs are glslideshow -verbose as captured under Xvfb: without its
hack folder on PATH it pans over a grab of the screen ("(null)"); with it,
over the files of the image folder.
"""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..",
                                                                            "bench", "peer"))
from peer_output import loaded_names, photos_problem  # noqa: E402

PHOTOS = ["/tmp/pictures/%s.jpg" % name for name in ("2004default", "firstgeneration", "rhythm", "string",
                                                      "the-mouse", "calla")]

HEADER = ("glslideshow: 05:47:08: pan: 6; fade: 2; img: 30; zoom: 75%\n"
          "glslideshow: 05:47:08: pan: 6; fade: 2; img: 30; zoom: 75%\n\n")
GRABBED = HEADER + ('glslideshow: 05:47:09: loaded   img  1: "(null)" (1 steps)\n'
                    'glslideshow: 05:47:10: loaded   img  2: "(null)" (8 steps)\n'
                    "glslideshow: 05:47:10: fade  11 frames  2 sec   5.4 fps (max 8.9 fps?)\n")
PHOTOGRAPHS = HEADER + ('glslideshow: 05:47:17: loaded   img  1: "the-mouse" (1 steps)\n'
                        'glslideshow: 05:47:18: loaded   img  2: "string" (11 steps)\n'
                        "glslideshow: 05:47:19: fade  14 frames  2 sec   6.9 fps (max 15.6 fps?)\n")
MIXED = HEADER + ('glslideshow: 05:47:17: loaded   img  1: "the-mouse" (1 steps)\n'
                  'glslideshow: 05:47:18: loaded   img  2: "(null)" (11 steps)\n')
STRANGER = HEADER + 'glslideshow: 05:47:17: loaded   img  1: "sunset" (1 steps)\n'


class PhotosLoaded(unittest.TestCase):
    def test_outputs(self):
        cases = [
            # (what, output, loaded names, refused because)
            ("the photos", PHOTOGRAPHS, ["the-mouse", "string"], None),
            ("a grab of the screen", GRABBED, ["(null)", "(null)"], '"(null)", not one of the photos'),
            ("a photo, then a grab", MIXED, ["the-mouse", "(null)"], '"(null)", not one of the photos'),
            ("a picture from elsewhere", STRANGER, ["sunset"], '"sunset", not one of the photos'),
            ("nothing loaded yet", HEADER, [], "loaded no picture"),
            ("no output at all", "", [], "loaded no picture"),
        ]
        for what, output, names, refusal in cases:
            with self.subTest(what):
                self.assertEqual(loaded_names(output), names)
                problem = photos_problem(output, PHOTOS)
                if refusal is None:
                    self.assertIsNone(problem)
                else:
                    self.assertIsNotNone(problem)
                    self.assertIn(refusal, problem)


if __name__ == "__main__":
    unittest.main()
