"""What glslideshow's -verbose output says it showed.

glslideshow -verbose writes one line for each picture it loads, with the
title xscreensaver-getimage gave it, the file's name without its folder or
extension:

  glslideshow: 05:47:17: loaded   img  1: "the-mouse" (1 steps)

and `"(null)"` in place of the name when it got no file: the grab of the
screen that xscreensaver-getimage falls back to when it cannot read the
image folder (or is not on PATH at all). A race against a program panning
over a grey grab says nothing, so the bench checks these lines.
"""
import os
import re

LOADED = re.compile(r'loaded\s+img\s+\d+:\s+"([^"]*)"')


def loaded_names(text):
    """The names on the "loaded img" lines, in order ("(null)" as it stands)."""
    return [match.group(1) for match in map(LOADED.search, text.splitlines()) if match]


def title(path):
    return os.path.splitext(os.path.basename(path))[0]


def photos_problem(text, photos):
    """Why the output does not show the peer loading the given photos, or None.

    Every loaded picture must be one of them, and at least one must have loaded.
    """
    names = loaded_names(text)
    if not names:
        return "glslideshow loaded no picture"
    expected = {title(photo) for photo in photos}
    for name in names:
        if name not in expected:
            return 'glslideshow loaded "%s", not one of the photos' % name
    return None
