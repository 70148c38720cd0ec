"""The manual page: groff renders it without a warning, it lists every option
that the program's usage text lists, and an install puts it where man finds it.

Environment: SLICEGRAFT (the program), MAN_PAGE (the built slicegraft.1),
BUILD_FOLDER and CMAKE_COMMAND (for the install)."""

import os
import re
import subprocess
import sys
import tempfile
import unittest


def usage_options():
    """(syntax, description) of every option line of the usage text."""
    result = subprocess.run([os.environ["SLICEGRAFT"]], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, text=True)
    options = []
    for line in result.stderr.splitlines():
        if line.startswith("\t-"):
            syntax, description = line[1:].split("\t", 1)
            options.append((syntax, description.lstrip("\t ")))
    return options


def flowing(text):
    """text with its lines joined: a word broken after a hyphen is whole again."""
    return re.sub(r"\s+", " ", re.sub(r"-\n\s+", "-", text))


class ManPage(unittest.TestCase):

    def test_renders_without_a_warning_and_lists_every_option(self):
        rendered = subprocess.run(["groff", "-man", "-Tascii", "-ww", "-P-cbou", os.environ["MAN_PAGE"]],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=True)
        self.assertEqual(rendered.stderr, "")
        text = flowing(rendered.stdout)
        options = usage_options()
        self.assertGreater(len(options), 5)
        for syntax, description in options:
            with self.subTest(option=syntax):
                self.assertIn(syntax, text)
                self.assertIn(description, text)

    def test_install_puts_it_where_man_finds_it(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run([os.environ["CMAKE_COMMAND"], "--install", os.environ["BUILD_FOLDER"],
                            "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
            installed = os.path.join(prefix, "share", "man", "man1", "slicegraft.1")
            with open(installed, "rb") as copy, open(os.environ["MAN_PAGE"], "rb") as built:
                self.assertEqual(copy.read(), built.read())
            shown = subprocess.run(["man", "-M", os.path.join(prefix, "share", "man"), "slicegraft"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
            self.assertEqual(shown.returncode, 0, shown.stderr)
            self.assertIn("SLICEGRAFT(1)", shown.stdout)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
