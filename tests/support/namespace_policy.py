"""Tests that need a namespace of their own (made with unshare).

A container or a chroot may refuse them (a kernel or a profile that allows no
user namespace, a root without CAP_SYS_ADMIN): there such a test prints why
and is skipped, so that `make test` passes, unless SLICEGRAFT_REQUIRE_NAMESPACES=1
(set by .ci/run) makes that a failure, so that CI never passes a test it did
not run. namespace_policy.h holds the same rule for the C++ tests.
"""
import os
import shutil
import subprocess

REQUIRE_VARIABLE = "SLICEGRAFT_REQUIRE_NAMESPACES"
# The status that ctest takes for a skipped test (SKIP_RETURN_CODE).
SKIPPED = 77


def required():
    """Whether a test that cannot make its namespace must fail, not skip."""
    return os.environ.get(REQUIRE_VARIABLE) == "1"


def refusal(unshare_options):
    """None when `unshare OPTIONS... true` runs here, else why it does not."""
    if shutil.which("unshare") is None:
        return "unshare is not installed (Debian package util-linux)"
    command = ["unshare"] + list(unshare_options) + ["true"]
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True, check=False)
    if result.returncode == 0:
        return None
    return "this machine refuses `%s`: %s" % (" ".join(command),
                                              result.stderr.strip() or "exit status %d" % result.returncode)


def verdict(why):
    """The line a test prints where its namespace is refused, saying whether
    that skips it or fails it."""
    if required():
        return "FAILED, since %s=1 requires every namespace test to run: %s" % (REQUIRE_VARIABLE, why)
    return "skipped: %s" % why
