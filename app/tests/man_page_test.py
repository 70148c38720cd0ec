"""The manual page: groff and man render it without a warning, its sections
come in the order of man-pages(7), it lists every option that the program's
usage text lists (each long option under Long options), and an install puts it
where man finds it.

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


# The sections of the page, in the order that man-pages(7) gives them.
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES", "EXAMPLES", "SEE ALSO"]


def rendered_by_man(width):
    """The page as man shows it, width columns wide, and what man said on standard error."""
    shown = subprocess.run(["man", "--warnings", "-l", os.environ["MAN_PAGE"]], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True, check=True, stdin=subprocess.DEVNULL,
                           env=dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH=str(width), LC_ALL="C.UTF-8",
                                    MAN_KEEP_FORMATTING="", MANROFFOPT=""))
    return shown.stdout, shown.stderr


def sections(text):
    """{title: body} of the rendered page, and the titles in their order."""
    titles, bodies = [], {}
    for line in text.splitlines():
        if line and not line[0].isspace() and line.isupper() and line.strip() == line:
            titles.append(line)
            bodies[line] = []
        elif titles:
            bodies[titles[-1]].append(line)
    return titles, {title: "\n".join(body) for title, body in bodies.items()}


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

    def test_man_renders_the_sections_in_order_without_a_warning(self):
        for width in (80, 60):
            with self.subTest(width=width):
                text, warnings = rendered_by_man(width)
                self.assertEqual(warnings, "")
                titles, _ = sections(text)
                self.assertEqual(titles, SECTIONS)

    def test_every_option_is_in_its_section(self):
        text, _ = rendered_by_man(80)
        _, bodies = sections(text)
        options = flowing(bodies["OPTIONS"])
        letters, long_options = options.split(" Long options ", 1)
        usage = usage_options()
        usage_long = [syntax for syntax, _ in usage if syntax.startswith("--")]
        self.assertGreater(len(usage_long), 5)
        for syntax, description in usage:
            with self.subTest(option=syntax):
                self.assertIn(syntax + " " + description, long_options if syntax.startswith("--") else letters)
        # Each long option once, in the table's order.
        tags = [tag.group(1) for line in bodies["OPTIONS"].split("Long options", 1)[1].splitlines()
                for tag in [re.match(r" {7}(--[a-z-]+(?: \S+)?)(?:  |$)", line)] if tag]
        self.assertEqual(tags, usage_long)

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
