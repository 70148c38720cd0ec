"""Tests of scripts/convert-many: many conversions from one manifest.

Run by CTest as `convert_many_test.py CLASS`, with the environment naming the
script (CONVERT_MANY), the program (SLICEGRAFT), the fixture generator
(SLICEGRAFT_FIXTURE), the test stand-in for the program (HELD_PROGRAM) and, for
the installed copy, the build folder and cmake (BUILD_FOLDER, CMAKE_COMMAND).
"""

import fcntl
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

import pydicom

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import namespace_policy  # noqa: E402  (tests/support, found through the line above)

SCRIPT = os.environ["CONVERT_MANY"]
PROGRAM = os.environ["SLICEGRAFT"]
FIXTURE = os.environ["SLICEGRAFT_FIXTURE"]
HELD_PROGRAM = os.environ["HELD_PROGRAM"]

SERIES_UID = "1.2.826.0.1.3680043.9.7433.7.1"
SLICE_NAME = re.compile(r"^(\d{3,})_[0-9.]+\.dcm$")
MASKED_UIDS = ("SOPInstanceUID", "SeriesInstanceUID")

# (folder, generator options) of the reference series.
REFERENCES = [
    ("refs/mr a", ["--rows", "8", "--columns", "8", "--slices", "4", "--series-uid", SERIES_UID]),
    ("refs/ct", ["--modality", "CT", "--rows", "12", "--columns", "16", "--slices", "6",
                 "--spacing", "0.8", "0.8", "--thickness", "2.5", "--slice-spacing", "2.5",
                 "--realistic"]),
    ("refs/big", ["--rows", "8", "--columns", "8", "--slices", "4", "--syntax", "big"]),
    ("refs/implicit", ["--rows", "8", "--columns", "8", "--slices", "5", "--syntax", "implicit"]),
]
# (base, generator options) of the Analyze volumes.
VOLUMES = [
    ("vols/same8", ["--dims", "8", "8", "4", "--datatype", "4"]),
    ("vols/small", ["--dims", "6", "5", "3", "--datatype", "16", "--pattern", "sphere"]),
    ("vols/ct16", ["--dims", "16", "12", "6", "--datatype", "2", "--pattern", "sphere"]),
    ("vols/coarse", ["--dims", "10", "10", "4"]),
    ("vols/big8", ["--dims", "8", "8", "4", "--big-endian"]),
    ("vols/imp8", ["--dims", "8", "8", "5", "--datatype", "16"]),
]


class Job:
    """One manifest line: paths as written (relative to the study folder
    unless absolute), the slice count a good run writes, or the error line of
    a failing one."""

    def __init__(self, source, reference, output, options=(), slices=None, error=None):
        self.source, self.reference, self.output = source, reference, output
        self.options = list(options)
        self.slices, self.error = slices, error

    def line(self):
        return "\t".join([self.source, self.reference, self.output] + self.options)

    def path(self, study, field):
        value = getattr(self, field)
        return value if os.path.isabs(value) else os.path.join(study, value)


def twelve_jobs(study):
    """The jobs of the main manifest; 7, 8 and 9 fail on purpose."""
    return [
        Job("vols/same8.img", "refs/mr a", "out/01 same geometry", slices=4),
        Job("vols/small.img", "refs/mr a", "out/02 resliced", ["-x1.5", "-z3"], slices=3),
        Job("vols/ct16.img", "refs/ct", "out/03 ct", slices=6),
        Job("vols/coarse.img", "refs/ct", "out/04 resampled", ["-r"], slices=6),
        Job("vols/big8.img", "refs/big", "out/05 big endian", slices=4),
        Job("vols/imp8.img", "refs/implicit", "out/06 implicit", slices=5),
        Job("vols/missing.img", "refs/mr a", "out/07 missing volume",
            error="Error: Error reading source volume"),
        # The first of its two error lines names the cause.
        Job("vols/same8.img", "refs/not dicom", "out/08 bad reference",
            error="Error: No reference file in {folder}/refs/not dicom (bare data sets without "
                  "the DICOM Part 10 preamble are not read; --recursive reads subfolders)"),
        Job("vols/same8.img", "refs/absent", "out/09 no reference",
            error="Error: No files found in specified DICOM folder"),
        Job("vols/small.img", "refs/ct", "out/10 ct resliced", ["-x0.8", "-y0.8", "-z2.5"],
            slices=3),
        Job(os.path.join(study, "vols/same8.img"), "refs/mr a",
            os.path.join(study, "out/11 absolute"), ["-u", SERIES_UID], slices=4),
        Job("vols/ct16.img", "refs/ct", "out/12 with  two  spaces", ["-x1"], slices=6),
    ]


def manifest_text(jobs):
    """The jobs one a line, with comments, blank lines and one CRLF ending."""
    lines = ["# study manifest: source, reference, output, options", ""]
    for number, job in enumerate(jobs, 1):
        lines.append(job.line() + ("\r" if number == 5 else ""))
        if number == 6:
            lines += ["   ", "\t# the failing ones follow"]
    return "\n".join(lines) + "\n"


def run(arguments, environment=None, cwd=None):
    return subprocess.run(arguments, env=environment, cwd=cwd, capture_output=True,
                          text=True, check=False)


def table_rows(stdout):
    """job number -> (status, exit, rest: output then message) from the table."""
    rows = {}
    pattern = re.compile(r"^(\d+)\s+(\d+)\s+(not run|\S+)\s+(-|\d+)\s+(-|[\d.]+)  (.*)$")
    for line in stdout.splitlines():
        match = pattern.match(line)
        if match:
            rows[int(match.group(1))] = (match.group(3), match.group(4), match.group(6))
    return rows


def log_of(output):
    """The job's log, for a failure message."""
    try:
        with open(output + ".log") as log:
            return f"{output}.log:\n{log.read()}"
    except OSError as error:
        return f"{output}.log: {error}"


def masked(path):
    """The file read in full by pydicom, its new UIDs replaced by one value
    (and the meta group's length, which follows the UID's)."""
    dataset = pydicom.dcmread(path)
    for keyword in MASKED_UIDS:
        setattr(dataset, keyword, "0")
    dataset.file_meta.MediaStorageSOPInstanceUID = "0"
    del dataset.file_meta.FileMetaInformationGroupLength
    return dataset


def slice_files(folder):
    """slice index -> file name; fails on anything else in the folder."""
    files = {}
    for name in os.listdir(folder):
        match = SLICE_NAME.match(name)
        if not match:
            raise AssertionError(f"{folder} holds {name!r}")
        files[int(match.group(1))] = name
    return files


def snapshot(paths):
    """(inode, mtime) of each path and of every entry of the folders among them."""
    state = {}
    for path in paths:
        for entry in [path] + ([os.path.join(path, n) for n in os.listdir(path)]
                               if os.path.isdir(path) else []):
            status = os.stat(entry)
            state[entry] = (status.st_ino, status.st_mtime_ns)
    return state


class Study:
    """Fixture series and volumes in a folder whose path holds a space."""

    def __init__(self, test):
        self.root = tempfile.mkdtemp(prefix="convert many ")
        test.addCleanup(shutil.rmtree, self.root, True)
        self.folder = os.path.join(self.root, "study data")
        for folder, options in REFERENCES:
            self.generate(["series", os.path.join(self.folder, folder)] + options)
        os.makedirs(os.path.join(self.folder, "vols"))
        for base, options in VOLUMES:
            self.generate(["analyze", os.path.join(self.folder, base)] + options)
        os.makedirs(os.path.join(self.folder, "refs/not dicom"))
        with open(os.path.join(self.folder, "refs/not dicom/notes.txt"), "w") as notes:
            notes.write("not a DICOM file\n")

    @staticmethod
    def generate(arguments):
        subprocess.run([FIXTURE] + arguments, check=True, stdout=subprocess.DEVNULL)

    def write_manifest(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", newline="") as manifest:
            manifest.write(text)
        return path

    def environment(self, **extra):
        environment = dict(os.environ, SLICEGRAFT_PROGRAM=HELD_PROGRAM,
                           SLICEGRAFT_TEST_REAL=PROGRAM, TMPDIR=self.root)
        environment.pop("SLURM_ARRAY_TASK_ID", None)
        environment.update(extra)
        return environment

    def single_run(self, job, into):
        """The job run by hand: the program alone, once."""
        os.makedirs(into)
        result = run([PROGRAM, "-R", job.path(self.folder, "reference"),
                      "-S", job.path(self.folder, "source"), "-o", os.path.join(into, "out")]
                     + job.options, cwd=into)
        assert result.returncode == 0, result.stderr
        return os.path.join(into, "out")


class OutputChecks:
    def assert_same_as_single_run(self, folder, single, slices):
        ours, theirs = slice_files(folder), slice_files(single)
        self.assertEqual(sorted(ours), list(range(slices)), folder)
        self.assertEqual(sorted(theirs), sorted(ours), folder)
        for index, name in ours.items():
            mine, reference = masked(os.path.join(folder, name)), masked(os.path.join(single, theirs[index]))
            self.assertEqual(len(mine.PixelData), mine.Rows * mine.Columns * 2, name)
            self.assertEqual(mine.file_meta, reference.file_meta, name)
            self.assertEqual(mine, reference, f"{folder}/{name}")

    def assert_table(self, result, study, jobs, statuses):
        """statuses: job number -> expected status; failing jobs carry their error line."""
        rows = table_rows(result.stdout)
        self.assertEqual(sorted(rows), sorted(statuses), result.stdout)
        for number, status in statuses.items():
            job = jobs[number - 1]
            state, exit_status, rest = rows[number]
            self.assertEqual(state, status, result.stdout)
            output = job.path(study.folder, "output")
            self.assertTrue(rest.startswith(output), rest)
            if status == "failed":
                error = job.error.format(folder=study.folder)
                self.assertEqual(exit_status, "1")
                self.assertEqual(rest[len(output):].strip(), error)
                with open(output + ".log") as log:
                    errors = [line for line in log.read().replace("\r", "\n").splitlines()
                              if line.startswith("Error: ")]
                self.assertEqual(errors[0], error)
                self.assertFalse(os.path.exists(output + ".done"))


# How held_run makes the run's own PID namespace.
PID_NAMESPACE = ["-rpf", "--mount-proc", "--kill-child"]


def require_pid_namespace():
    """Skips the calling test or class where this machine makes no PID
    namespace as held_run does (a container, a chroot), or fails it there
    under SLICEGRAFT_REQUIRE_NAMESPACES=1 (namespace_policy)."""
    why = namespace_policy.refusal(PID_NAMESPACE)
    if why is None:
        return
    if namespace_policy.required():
        raise AssertionError(namespace_policy.verdict(why))
    raise unittest.SkipTest(why)


class ManyJobs(unittest.TestCase, OutputChecks):
    """Twelve jobs, some failing, at -j 4: killed half-way, rerun, forced."""

    HELD = (2, 4, 6, 10)

    @classmethod
    def setUpClass(cls):
        require_pid_namespace()

    def setUp(self):
        self.study = Study(self)
        self.jobs = twelve_jobs(self.study.folder)
        self.manifest = self.study.write_manifest("manifest.tsv", manifest_text(self.jobs))
        self.good = [n for n, job in enumerate(self.jobs, 1) if job.error is None]
        self.outputs = {n: job.path(self.study.folder, "output") for n, job in enumerate(self.jobs, 1)}
        singles = os.path.join(self.study.root, "single")
        self.singles = {n: self.study.single_run(self.jobs[n - 1], os.path.join(singles, str(n)))
                        for n in self.good}

    def held_run(self):
        """Runs the manifest at -j 4 until the four held jobs (whole output,
        no marker yet) fill every slot, then kills every process of the run
        at once: the run lives in its own PID namespace and its first process
        is killed."""
        fifos = tempfile.mkdtemp(dir=self.study.root)
        ready, never, hold = (os.path.join(fifos, name) for name in ("ready", "never", "hold"))
        os.mkfifo(ready)
        os.mkfifo(never)
        with open(hold, "w") as names:
            names.write("".join(os.path.basename(self.outputs[n]) + "\n" for n in self.HELD))
        # Held open for writing too, so that reading never sees an end of file.
        ready_fd = os.open(ready, os.O_RDWR)
        self.addCleanup(os.close, ready_fd)
        environment = self.study.environment(SLICEGRAFT_TEST_HOLD=hold,
                                             SLICEGRAFT_TEST_READY=ready,
                                             SLICEGRAFT_TEST_NEVER=never)
        # Its own /proc too: the sanitizers read their threads there by pid.
        launcher = subprocess.Popen(["unshare"] + PID_NAMESPACE + [SCRIPT, "-j", "4", self.manifest],
                                    env=environment, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        pidfd = os.pidfd_open(launcher.pid)
        self.addCleanup(os.close, pidfd)
        held = b""
        while held.count(b"\n") < len(self.HELD):
            readable, _, _ = select.select([ready_fd, pidfd], [], [])
            self.assertNotIn(pidfd, readable, "the run ended before every held job was held")
            held += os.read(ready_fd, 4096)
        with open(f"/proc/{launcher.pid}/task/{launcher.pid}/children") as children:
            first = int(children.read().split()[0])
        os.kill(first, signal.SIGKILL)
        launcher.wait()
        return sorted(held.decode().splitlines())

    def test_killed_run_then_rerun_then_force(self):
        held = self.held_run()
        self.assertEqual(held, sorted(os.path.basename(self.outputs[n]) for n in self.HELD))
        # At that point jobs 1 to 10 had started; those not held had ended.
        finished = [1, 3, 5]
        for number, output in self.outputs.items():
            self.assertEqual(os.path.exists(output + ".done"), number in finished, log_of(output))
        for number in (11, 12):
            self.assertFalse(os.path.exists(self.outputs[number]))
        # What a kill during a save leaves: a temporary beside whole files.
        debris = os.path.join(self.outputs[2], ".002_1.2.3.dcm.part")
        with open(debris, "wb") as part:
            part.write(b"\0" * 100)
        untouched = snapshot(p for n in finished for p in (self.outputs[n], self.outputs[n] + ".log",
                                                           self.outputs[n] + ".done"))
        before = {n: set(os.listdir(self.outputs[n])) for n in self.HELD}

        rerun = run([SCRIPT, "-j", "4", self.manifest], self.study.environment())
        self.assertEqual(rerun.returncode, 1, rerun.stdout + rerun.stderr)
        statuses = {n: "skipped" if n in finished else "done" for n in self.good}
        statuses.update({7: "failed", 8: "failed", 9: "failed"})
        self.assert_table(rerun, self.study, self.jobs, statuses)
        self.assertEqual(snapshot(untouched), untouched)
        for number in self.HELD:
            self.assertFalse(before[number] & set(os.listdir(self.outputs[number])), number)
        for number in self.good:
            self.assert_same_as_single_run(self.outputs[number], self.singles[number],
                                           self.jobs[number - 1].slices)
        self.assert_own_working_folders()

        previous = {n: set(os.listdir(self.outputs[n])) for n in self.good}
        forced = run([SCRIPT, "--force", self.manifest], self.study.environment())
        self.assertEqual(forced.returncode, 1, forced.stdout + forced.stderr)
        statuses = {n: "done" for n in self.good}
        statuses.update({7: "failed", 8: "failed", 9: "failed"})
        self.assert_table(forced, self.study, self.jobs, statuses)
        for number in self.good:
            self.assertFalse(previous[number] & set(os.listdir(self.outputs[number])), number)
            self.assert_same_as_single_run(self.outputs[number], self.singles[number],
                                           self.jobs[number - 1].slices)

    def assert_own_working_folders(self):
        """Each job ran in a working folder of its own, empty at the start and
        gone after the run (the stand-in notes it first in the job's log)."""
        folders = []
        for output in self.outputs.values():
            with open(output + ".log") as log:
                match = re.search(r"^working folder: (.*) \((\d+) entries\)$", log.read(), re.M)
            self.assertIsNotNone(match, output)
            self.assertEqual(match.group(2), "0")
            folders.append(match.group(1))
        self.assertEqual(len(set(folders)), len(folders))
        for folder in folders:
            self.assertFalse(os.path.exists(folder))


class SlurmTask(unittest.TestCase, OutputChecks):
    """SLURM_ARRAY_TASK_ID runs exactly its job (job lines counted from 1)."""

    def setUp(self):
        self.study = Study(self)
        self.jobs = twelve_jobs(self.study.folder)
        self.manifest = self.study.write_manifest("manifest.tsv", manifest_text(self.jobs))

    def test_one_task_runs_its_line(self):
        self.assertEqual(run([SCRIPT, "--count", self.manifest]).stdout, "12\n")
        for task, status in ((3, "done"), (3, "skipped"), (8, "failed")):
            result = run([SCRIPT, self.manifest], self.study.environment(SLURM_ARRAY_TASK_ID=str(task)))
            self.assertEqual(result.returncode, 0 if status != "failed" else 1, result.stderr)
            self.assert_table(result, self.study, self.jobs, {task: status})
        out = os.path.join(self.study.folder, "out")
        self.assertEqual(sorted(os.listdir(out)), ["03 ct", "03 ct.done", "03 ct.log",
                                                   "08 bad reference.log"])
        single = self.study.single_run(self.jobs[2], os.path.join(self.study.root, "single"))
        self.assert_same_as_single_run(os.path.join(out, "03 ct"), single, 6)

    def test_task_numbers_outside_the_manifest_are_refused(self):
        for task in ("0", "13", "x", "-1", "2.0"):
            result = run([SCRIPT, self.manifest], self.study.environment(SLURM_ARRAY_TASK_ID=task))
            self.assertEqual(result.returncode, 2, task)
            self.assertIn("names no job: the manifest holds jobs 1 to 12", result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.study.folder, "out")))


class ManifestRefusals(unittest.TestCase):
    """A manifest with any faulty line runs nothing; each fault names its line."""

    GOOD = "vols/same8.img\trefs/mr a\tout/good\n"
    CASES = [
        ("two fields", "vols/same8.img\trefs/mr a\n", "line 1: needs at least 3 tab-separated fields"),
        ("empty field", "vols/same8.img\t\tout/x\n", "line 1: field 2 is empty"),
        ("trailing tab", "vols/same8.img\trefs/mr a\tout/x\t\n", "line 1: field 4 is empty"),
        ("option for a column", GOOD.replace("out/good", "out/x\t-o\tout/y"),
         "line 1: option '-o' repeats a column"),
        ("same output twice", GOOD + "vols/small.img\trefs/ct\tout/./good/\n",
         "line 2: output {s}/out/good meets the output of line 1"),
        ("output through a link", GOOD + "vols/small.img\trefs/ct\tlinked/good\n",
         "line 2: output {s}/linked/good meets the output of line 1"),
        ("output is a link to another", GOOD + "vols/small.img\trefs/ct\talias\n",
         "line 2: output {s}/alias meets the output of line 1"),
        ("log of another output", GOOD + "vols/small.img\trefs/ct\tout/good.log\n",
         "line 2: output {s}/out/good.log meets the output of line 1"),
        ("output inside another", GOOD + "vols/small.img\trefs/ct\tout/good/inner\n",
         "line 2: output {s}/out/good/inner lies inside the output of line 1"),
        ("output is the reference", "vols/same8.img\trefs/mr a\trefs/mr a\n",
         "line 1: reference {s}/refs/mr a is or lies inside the output of line 1"),
        ("output holds a reference", GOOD + "vols/small.img\trefs/ct\trefs\n",
         "line 1: reference {s}/refs/mr a is or lies inside the output of line 2"),
        ("output holds the source", "vols/same8.img\trefs/mr a\tvols\n",
         "line 1: source {s}/vols/same8.img lies inside the output of line 1"),
        ("only comments", "# nothing yet\n\n", "holds no job line"),
    ]

    def setUp(self):
        self.study = Study(self)
        os.symlink("out", os.path.join(self.study.folder, "linked"))
        os.symlink("out/good", os.path.join(self.study.folder, "alias"))

    def test_faulty_manifests(self):
        for name, text, message in self.CASES:
            with self.subTest(name):
                manifest = self.study.write_manifest("manifest.tsv", text)
                result = run([SCRIPT, manifest], self.study.environment())
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message.format(s=self.study.folder), result.stderr)
                self.assertIn("refused, no job was run", result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertFalse(os.path.exists(os.path.join(self.study.folder, "out")))

    def test_faulty_command_lines(self):
        manifest = self.study.write_manifest("manifest.tsv", self.GOOD)
        for arguments in (["-j", "0", manifest], ["-jx", manifest], ["-j"], [],
                          [manifest, manifest], ["--what", manifest],
                          [os.path.join(self.study.folder, "absent.tsv")],
                          [os.path.join(self.study.folder, "refs")]):
            with self.subTest(arguments):
                result = run([SCRIPT] + arguments, self.study.environment())
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.study.folder, "out")))


class JobSafety(unittest.TestCase):
    """What a job may clear, and when it is redone."""

    def setUp(self):
        self.study = Study(self)
        self.jobs = [Job("vols/same8.img", "refs/mr a", "out/a"),
                     Job("vols/small.img", "refs/mr a", "out/b", ["-z3"])]
        self.output = {n: os.path.join(self.study.folder, job.output) for n, job in enumerate(self.jobs, 1)}

    def convert(self, *options):
        manifest = self.study.write_manifest("manifest.tsv", "".join(j.line() + "\n" for j in self.jobs))
        result = run([SCRIPT] + list(options) + [manifest], self.study.environment())
        return result, table_rows(result.stdout)

    def test_a_foreign_file_in_an_output_is_never_cleared(self):
        self.assertEqual(self.convert()[0].returncode, 0)
        notes = os.path.join(self.output[1], "notes.txt")
        with open(notes, "w") as text:
            text.write("mine\n")
        before = snapshot([self.output[1], self.output[1] + ".done"])
        result, rows = self.convert("--force")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(rows[1][0], "refused")
        self.assertIn("holds 'notes.txt', which the program did not write", rows[1][2])
        self.assertEqual(rows[2][0], "done")
        self.assertEqual(snapshot(before), before)
        os.unlink(notes)
        result, rows = self.convert("--force")
        self.assertEqual((result.returncode, rows[1][0]), (0, "done"))

    def test_an_edited_line_is_redone(self):
        self.assertEqual(self.convert()[0].returncode, 0)
        kept = snapshot([self.output[1], self.output[1] + ".done"])
        self.jobs[1].options = ["-z2"]
        result, rows = self.convert()
        self.assertEqual((result.returncode, rows[1][0], rows[2][0]), (0, "skipped", "done"))
        self.assertEqual(snapshot(kept), kept)

    def test_a_preview_inside_the_output_is_the_job_s(self):
        """Redoing a job clears the preview it writes into its own output
        folder (named directly, or through a link to that folder) with its
        slices, and what the program would not replace stays refused."""
        os.makedirs(os.path.join(self.study.folder, "out"))
        os.symlink("out/b", os.path.join(self.study.folder, "to b"))
        previews = {1: os.path.join(self.output[1], "preview.png"),
                    2: os.path.join(self.output[2], "preview.png")}
        self.jobs[0].options = ["--preview", previews[1]]
        self.jobs[1].options += [f"--preview={self.study.folder}/to b/preview.png"]
        self.assertEqual(self.convert()[0].returncode, 0)
        temporary = os.path.join(self.output[2], ".preview-123-0.tmp")
        with open(temporary, "wb") as left:
            left.write(b"\x89PNG")
        slices = {n: {name for name in os.listdir(self.output[n]) if SLICE_NAME.match(name)}
                  for n in (1, 2)}
        for number in (1, 2):
            os.unlink(previews[number])
        with open(previews[1], "wb"):
            pass
        result, rows = self.convert("--force")
        self.assertEqual((result.returncode, rows[1][0], rows[2][0]), (0, "done", "done"), result.stdout)
        for number in (1, 2):
            names = set(os.listdir(self.output[number]))
            self.assertFalse(slices[number] & names)
            self.assertEqual({name for name in names if not SLICE_NAME.match(name)}, {"preview.png"})
            with open(previews[number], "rb") as picture:
                self.assertEqual(picture.read(8), b"\x89PNG\r\n\x1a\n")

        with open(previews[1], "w") as text:
            text.write("my notes\n")
        before = snapshot([self.output[1], self.output[1] + ".done"])
        result, rows = self.convert("--force")
        self.assertEqual((result.returncode, rows[1][0], rows[2][0]), (1, "refused", "done"))
        self.assertIn("holds 'preview.png', which the program did not write", rows[1][2])
        self.assertEqual(snapshot(before), before)

    def test_a_job_running_elsewhere_is_left_alone(self):
        self.assertEqual(self.convert()[0].returncode, 0)
        before = snapshot([self.output[2], self.output[2] + ".done"])
        with open(self.output[2] + ".log", "a") as log:
            fcntl.flock(log, fcntl.LOCK_EX)
            result, rows = self.convert("--force")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(rows[2][0], "refused")
        self.assertIn("another run is working on this job", rows[2][2])
        self.assertEqual(snapshot(before), before)


class SharedOutputFolder(unittest.TestCase):
    """Two runs whose jobs reach one output folder by different paths: the
    one that comes second is refused while the first runs, and is told which
    job holds the folder."""

    def setUp(self):
        self.study = Study(self)
        self.first = self.study.write_manifest("first.tsv", "vols/same8.img\trefs/mr a\tout/a\n")
        other = os.path.join(self.study.folder, "other")
        os.makedirs(other)
        # A link to the folder the first job will make.
        os.symlink("../out/a", os.path.join(other, "alias"))
        self.second = os.path.join(other, "second.tsv")
        with open(self.second, "w") as manifest:
            manifest.write("../vols/small.img\t../refs/mr a\talias\t-z3\n")
        self.out = os.path.join(self.study.folder, "out")

    def held_first_run(self):
        """The first manifest's job, held once its series is whole; returns
        the running process and the FIFO that lets it go on."""
        fifos = tempfile.mkdtemp(dir=self.study.root)
        ready, never, hold = (os.path.join(fifos, name) for name in ("ready", "never", "hold"))
        os.mkfifo(ready)
        os.mkfifo(never)
        with open(hold, "w") as names:
            names.write("a\n")
        ready_fd = os.open(ready, os.O_RDWR)
        self.addCleanup(os.close, ready_fd)
        environment = self.study.environment(SLURM_ARRAY_TASK_ID="1", SLICEGRAFT_TEST_HOLD=hold,
                                             SLICEGRAFT_TEST_READY=ready, SLICEGRAFT_TEST_NEVER=never)
        first = subprocess.Popen([SCRIPT, self.first], env=environment, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True)
        self.addCleanup(first.kill)
        self.assertEqual(os.read(ready_fd, 4096), b"a\n")
        return first, never

    def test_second_run_is_refused_while_the_first_writes(self):
        first, never = self.held_first_run()
        second = run([SCRIPT, self.second], self.study.environment(SLURM_ARRAY_TASK_ID="1"))
        self.assertEqual(second.returncode, 1, second.stdout + second.stderr)
        state, _, rest = table_rows(second.stdout)[1]
        self.assertEqual(state, "refused", second.stdout)
        self.assertIn(f"another job is writing into {self.out}/a (job 1 (manifest line 1) of "
                      f"{self.first}, process ", rest)
        self.assertIn(f", log {self.out}/a.log)", rest)

        with open(never, "w"):
            pass
        stdout, stderr = first.communicate()
        self.assertEqual(first.returncode, 0, stdout + stderr)
        self.assertEqual(table_rows(stdout)[1][0], "done", stdout)
        files = slice_files(os.path.join(self.out, "a"))
        self.assertEqual(sorted(files), list(range(4)))
        series = {pydicom.dcmread(os.path.join(self.out, "a", name)).SeriesInstanceUID
                  for name in files.values()}
        self.assertEqual(len(series), 1)
        # The lock's file goes with its holder.
        self.assertEqual(sorted(os.listdir(self.out)), ["a", "a.done", "a.log"])


class RunsInPidNamespaces(unittest.TestCase):
    """Runs started at once, each process 1 of its own PID namespace (as
    containers, Slurm tasks and Kubernetes jobs run them), share no UID."""

    RUNS = 12
    # Long enough that the toolkit's own UIDs (host, process, second, and a
    # counter that starts at the microsecond) would be shared by most runs.
    SLICES = 300

    @classmethod
    def setUpClass(cls):
        require_pid_namespace()

    def test_concurrent_runs_share_no_uid(self):
        root = tempfile.mkdtemp(prefix="namespaced runs ")
        self.addCleanup(shutil.rmtree, root, True)
        reference, volume = os.path.join(root, "ref"), os.path.join(root, "vol")
        Study.generate(["series", reference, "--rows", "8", "--columns", "8", "--slices", str(self.SLICES)])
        Study.generate(["analyze", volume, "--dims", "8", "8", str(self.SLICES)])
        outputs = [os.path.join(root, f"out {n}") for n in range(self.RUNS)]
        # Its own /proc too: the sanitizers read their threads there by pid.
        runs = [subprocess.Popen(["unshare", "-rpf", "--mount-proc", PROGRAM, "-R", reference,
                                  "-S", volume + ".img", "-o", output],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                for output in outputs]
        for process in runs:
            _, errors = process.communicate()
            self.assertEqual(process.returncode, 0, errors)

        series_of_runs, instances, files_of_runs = [], [], []
        for output in outputs:
            files = slice_files(output)
            self.assertEqual(sorted(files), list(range(self.SLICES)), output)
            datasets = {index: pydicom.dcmread(os.path.join(output, name)) for index, name in files.items()}
            series = {dataset.SeriesInstanceUID for dataset in datasets.values()}
            self.assertEqual(len(series), 1, output)
            series_of_runs += series
            instances += [dataset.SOPInstanceUID for dataset in datasets.values()]
            files_of_runs.append((files, datasets))
        self.assertEqual(len(set(series_of_runs)), self.RUNS, series_of_runs)
        self.assertEqual(len(set(instances)), len(instances),
                         f"{len(instances) - len(set(instances))} SOP Instance UIDs shared")
        self.assertFalse(set(series_of_runs) & set(instances))
        # What they look like: ROOT.RUN for the series, ROOT.RUN.<index + 1>
        # for its files, none longer than 64 characters.
        for files, datasets in files_of_runs:
            for index, dataset in datasets.items():
                uid = dataset.SOPInstanceUID
                self.assertEqual(files[index], f"{index:03d}_{uid}.dcm")
                self.assertEqual(dataset.file_meta.MediaStorageSOPInstanceUID, uid)
                self.assertEqual(uid, f"{dataset.SeriesInstanceUID}.{index + 1}")
                self.assertLessEqual(len(uid), 64, uid)


class Installed(unittest.TestCase):
    """The installed script finds the program beside itself, else on PATH."""

    def test_program_beside_the_script_then_on_path(self):
        study = Study(self)
        prefix = os.path.join(study.root, "prefix")
        subprocess.run([os.environ["CMAKE_COMMAND"], "--install", os.environ["BUILD_FOLDER"],
                        "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        installed = os.path.join(prefix, "bin")
        self.assertTrue(os.access(os.path.join(installed, "slicegraft"), os.X_OK))
        alone = os.path.join(study.root, "alone")
        os.makedirs(alone)
        shutil.copy(os.path.join(installed, "convert-many"), alone)
        manifest = study.write_manifest("manifest.tsv", "vols/same8.img\trefs/mr a\tout/a\n")
        environment = dict(os.environ, PATH="/usr/bin:/bin", TMPDIR=study.root)
        environment.pop("SLICEGRAFT_PROGRAM", None)
        environment.pop("SLURM_ARRAY_TASK_ID", None)
        cases = [(os.path.join(installed, "convert-many"), "/usr/bin:/bin", 0),
                 (os.path.join(alone, "convert-many"), installed + ":/usr/bin:/bin", 0),
                 (os.path.join(alone, "convert-many"), "/usr/bin:/bin", 2)]
        for script, path, expected in cases:
            with self.subTest(script=script, path=path):
                result = run([script, "--force", manifest], dict(environment, PATH=path))
                self.assertEqual(result.returncode, expected, result.stdout + result.stderr)
        self.assertIn("cannot find the program slicegraft", result.stderr)


def main():
    """Runs the classes named on the command line; ends with
    namespace_policy.SKIPPED, which ctest reports as skipped, when every test
    was skipped."""
    result = unittest.main(argv=sys.argv[:1] + sys.argv[1:], exit=False, verbosity=2).result
    if result.wasSuccessful() and result.skipped and len(result.skipped) >= result.testsRun:
        sys.exit(namespace_policy.SKIPPED)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
