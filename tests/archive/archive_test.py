#!/usr/bin/python3
"""End to end through a real archive: the reference series and the program's
output of every row of archive_rows.CONVERSIONS are sent to a private Orthanc
with DCMTK's storescu and read back through its REST API.

Usage: archive_test.py --program SLICEGRAFT --fixture SLICEGRAFT_FIXTURE
Exits 77 (skipped) when Orthanc is not installed, or when this machine makes
no network namespace (unless SLICEGRAFT_REQUIRE_NAMESPACES=1: then it fails).
"""
import argparse
import hashlib
import io
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
from collections import Counter
from concurrent.futures import ThreadPoolExecutor

import numpy
import pydicom

import archive_rows
import orthanc_archive

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import namespace_policy  # noqa: E402  (tests/support, found through the line above)

SKIPPED = 77
PROGRAM_TIMEOUT_SECONDS = 120
CONVERTERS = 4     # dcmconv runs at a time

ARGUMENTS = None   # the parsed command line
WORK = None        # the test's temporary folder
ARCHIVES = []      # every archive started, stopped again on every path


def run(command, cwd):
    result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=PROGRAM_TIMEOUT_SECONDS)
    if result.returncode != 0:
        raise AssertionError("%s ended with status %d:\n%s"
                             % (" ".join(command), result.returncode, result.stderr.decode(errors="replace")))


def files_in(folder):
    return sorted(os.path.join(folder, name) for name in os.listdir(folder))


def md5(data):
    return hashlib.md5(data).hexdigest()


def file_md5(path):
    with open(path, "rb") as f:
        return md5(f.read())


def as_sent_md5(path, scratch):
    """The MD5 of path as storescu sends it: DCMTK re-encodes every sequence
    and item with explicit lengths, which dcmconv +e writes the same way."""
    run(["dcmconv", "+e", path, scratch], cwd=os.path.dirname(scratch))
    return file_md5(scratch)


class Archive(unittest.TestCase):
    """One archive for the whole class: built, filled and stopped once."""

    @classmethod
    def setUpClass(cls):
        cls.work = WORK
        cls._generate()
        cls.reference_md5_before = {f: file_md5(f) for f in cls.reference_files}
        cls.outputs = {}
        for row in archive_rows.CONVERSIONS:
            cls.outputs[row.name] = cls._convert(row)

        os.makedirs(os.path.join(cls.work, "archive"))
        cls.archive = orthanc_archive.OrthancArchive(os.path.join(cls.work, "archive"))
        ARCHIVES.append(cls.archive)
        cls.addClassCleanup(cls.archive.stop)
        cls.archive.start()
        cls.archive.store(os.path.join(cls.work, "reference"))
        for row in archive_rows.CONVERSIONS:
            cls.archive.store(os.path.join(cls.work, row.name))
        cls.series = {s["MainDicomTags"]["SeriesInstanceUID"]: s for s in cls.archive.get_json("/series?expand")}

    @classmethod
    def _generate(cls):
        fixture = ARGUMENTS.fixture
        run([fixture, "series", "reference"] + list(archive_rows.REFERENCE), cls.work)
        for name, options in archive_rows.VOLUMES.items():
            run([fixture, "analyze", name] + list(options), cls.work)
        with open(os.path.join(cls.work, archive_rows.LABEL_TABLE_FILE), "w") as table:
            table.write(archive_rows.LABEL_TABLE)
        cls.reference_files = files_in(os.path.join(cls.work, "reference"))

    @classmethod
    def _convert(cls, row):
        run([ARGUMENTS.program, "-R", "reference", "-S", row.volume + ".img", "-o", row.name] + list(row.options),
            cls.work)
        return files_in(os.path.join(cls.work, row.name))

    # --- the archive's view ---------------------------------------------------

    def stored_series(self, files):
        """The archive's series of files (all of one series), or a failure."""
        uid = pydicom.dcmread(files[0], stop_before_pixels=True).SeriesInstanceUID
        self.assertTrue(uid in self.series, "series %s is not in the archive" % uid)
        return self.series[uid]

    def stored_instances(self, files):
        """SOP Instance UID -> the archive's instance ID, for the series of files."""
        series = self.stored_series(files)
        instances = self.archive.get_json("/series/%s/instances" % series["ID"])
        return {i["MainDicomTags"]["SOPInstanceUID"]: i["ID"] for i in instances}

    def stored_files(self, files):
        """(file, its dataset, the archive's instance ID) for every file."""
        stored = self.stored_instances(files)
        found = []
        for path in files:
            dataset = pydicom.dcmread(path)
            self.assertTrue(dataset.SOPInstanceUID in stored, "%s is not in its series in the archive" % path)
            found.append((path, dataset, stored[dataset.SOPInstanceUID]))
        return found

    def all_series(self):
        """(name, files) of the reference and of every conversion."""
        return [("reference", self.reference_files)] + [(row.name, self.outputs[row.name])
                                                        for row in archive_rows.CONVERSIONS]

    def label(self, path):
        return os.path.relpath(path, self.work)

    # --- checks ---------------------------------------------------------------

    def test_every_file_is_stored(self):
        for name, files in self.all_series():
            with self.subTest(series=name):
                self.assertTrue(files)
                uids = {pydicom.dcmread(f, stop_before_pixels=True).SOPInstanceUID for f in files}
                self.assertEqual(set(self.stored_instances(files)), uids)
                self.assertEqual(len(self.stored_series(files)["Instances"]), len(files))

    def test_outputs_are_new_series_of_the_reference_study(self):
        reference = self.stored_series(self.reference_files)
        ids = {reference["ID"]}
        for row in archive_rows.CONVERSIONS:
            with self.subTest(conversion=row.name):
                series = self.stored_series(self.outputs[row.name])
                self.assertNotIn(series["ID"], ids)
                ids.add(series["ID"])
                self.assertEqual(series["ParentStudy"], reference["ParentStudy"])
        self.assertEqual(len(self.series), len(ids))
        # Orthanc tells instances apart by their series too: a SOP Instance
        # UID that an output shares with the reference would pass unnoticed.
        everything = self.archive.get_json("/instances?expand")
        uids = [i["MainDicomTags"]["SOPInstanceUID"] for i in everything]
        self.assertEqual(len(uids), sum(len(files) for _, files in self.all_series()))
        self.assertEqual([uid for uid, count in Counter(uids).items() if count > 1], [],
                         "SOP Instance UIDs held by more than one instance")
        self.assertEqual(self.archive.get_json("/studies"), [reference["ParentStudy"]])
        study = self.archive.get_json("/studies/" + reference["ParentStudy"])
        self.assertEqual(self.archive.get_json("/patients"), [study["ParentPatient"]])

    def test_archive_keeps_every_file_as_sent(self):
        # The reference above all: an output file that kept a reference
        # file's series and SOP Instance UIDs would have replaced it.
        for name, files in self.all_series():
            stored = self.stored_files(files)
            bodies = self.archive.get_many(["/instances/%s/file" % instance for _, _, instance in stored])
            with ThreadPoolExecutor(max_workers=CONVERTERS) as pool:
                sent = list(pool.map(as_sent_md5, files,
                                     [os.path.join(self.work, "as_sent_%d.dcm" % i) for i in range(len(files))]))
            for (path, _, _), body, expected in zip(stored, bodies, sent):
                with self.subTest(file=self.label(path)):
                    self.assertEqual(md5(body), expected)

    def test_conversions_leave_the_reference_files_alone(self):
        self.assertEqual({f: file_md5(f) for f in self.reference_files}, self.reference_md5_before)

    def test_archive_decodes_the_values_written(self):
        for row in archive_rows.CONVERSIONS:
            stored = self.stored_files(self.outputs[row.name])
            volume = os.path.join(self.work, row.volume + ".img")
            for check in row.pixels:
                query = "rescale=%s" % ("true" if check.rescale else "false")
                images = self.archive.get_many(["/instances/%s/numpy?%s" % (i, query) for _, _, i in stored])
                for (path, dataset, _), image in zip(stored, images):
                    with self.subTest(file=self.label(path), values=check.name):
                        decoded = numpy.load(io.BytesIO(image))
                        # One frame of one sample: (1, rows, columns, 1).
                        self.assertEqual(decoded.shape, (1, dataset.Rows, dataset.Columns, 1))
                        expected = numpy.asarray(check.expected(dataset, volume), dtype=numpy.float64)
                        differing = numpy.argwhere(decoded[0, :, :, 0].astype(numpy.float64) != expected)
                        self.assertEqual(len(differing), 0, "%d pixels differ, the first at (row, column) %s"
                                         % (len(differing), differing[:1].tolist()))

    def test_archive_shows_the_series_attributes(self):
        reference_tags = self.archive.get_json(
            "/instances/%s/simplified-tags" % self.stored_series(self.reference_files)["Instances"][0])
        references = [pydicom.dcmread(f) for f in self.reference_files]
        for row in archive_rows.CONVERSIONS:
            stored = self.stored_files(self.outputs[row.name])
            outputs = [dataset for _, dataset, _ in stored]
            all_tags = self.archive.get_many(["/instances/%s/simplified-tags" % i for _, _, i in stored])
            for (path, dataset, _), tags in zip(stored, all_tags):
                tags = json.loads(tags)
                for keyword, value in row.shown.items():
                    with self.subTest(file=self.label(path), attribute=keyword):
                        if value is archive_rows.FROM_REFERENCE:
                            expected = reference_tags.get(keyword)
                        elif isinstance(value, archive_rows.FromFiles):
                            expected = value.expected(dataset, outputs, references)
                        else:
                            expected = value
                        self.assertIsNotNone(expected)
                        self.assertEqual(tags.get(keyword), expected)

    def test_segmentation_is_one_object_of_its_own_series_in_the_reference_study(self):
        row = archive_rows.SEGMENTATION
        files = self.outputs[row.name]
        self.assertEqual(len(files), 1)
        reference = self.stored_series(self.reference_files)
        series = self.stored_series(files)
        self.assertEqual(series["MainDicomTags"]["Modality"], "SEG")
        self.assertNotEqual(series["ID"], reference["ID"])
        self.assertEqual(series["ParentStudy"], reference["ParentStudy"])
        # Beside the reference: the study holds every series stored, the
        # derived image series among them.
        study_series = self.archive.get_json("/studies/%s/series" % reference["ParentStudy"])
        self.assertEqual(len(study_series), len(archive_rows.CONVERSIONS) + 1)
        self.assertEqual(len(series["Instances"]), 1)
        instance = series["Instances"][0]
        self.assertEqual(self.archive.get("/instances/%s/metadata/SopClassUid" % instance).decode(),
                         archive_rows.SEGMENTATION_STORAGE)
        # The archive counts the frames from what it parsed of the file.
        self.assertEqual(len(self.archive.get_json("/instances/%s/frames" % instance)), row.frames)
        tags = self.archive.get_json("/instances/%s/simplified-tags" % instance)
        self.assertEqual([s.get("SegmentLabel") for s in tags["SegmentSequence"]], list(row.segment_labels))
        # It names the reference series and every instance of it, as stored;
        # each frame derives from one of them.
        stored_references = self.stored_instances(self.reference_files)
        referenced = tags["ReferencedSeriesSequence"]
        self.assertEqual([item["SeriesInstanceUID"] for item in referenced],
                         [reference["MainDicomTags"]["SeriesInstanceUID"]])
        self.assertEqual(sorted(i["ReferencedSOPInstanceUID"] for i in referenced[0]["ReferencedInstanceSequence"]),
                         sorted(stored_references))
        frames = tags["PerFrameFunctionalGroupsSequence"]
        self.assertEqual(len(frames), row.frames)
        sources = {frame["DerivationImageSequence"][0]["SourceImageSequence"][0]["ReferencedSOPInstanceUID"]
                   for frame in frames}
        self.assertEqual(sources, set(stored_references))


def stop_archives():
    """Stops every archive started; why any of them did not stop cleanly."""
    problems = []
    for archive in ARCHIVES:
        try:
            archive.stop()
        except orthanc_archive.ArchiveError as error:
            problems.append(str(error))
    return problems


def stop_on_signal(number, _frame):
    raise KeyboardInterrupt("signal %d" % number)


def main():
    global ARGUMENTS, WORK
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--fixture", required=True)
    ARGUMENTS = parser.parse_args()
    ARGUMENTS.program = os.path.abspath(ARGUMENTS.program)
    ARGUMENTS.fixture = os.path.abspath(ARGUMENTS.fixture)
    if not os.access(orthanc_archive.ORTHANC, os.X_OK):
        print("SKIPPED: Orthanc is not installed (%s; Debian package orthanc, which scripts/install-deps.sh "
              "installs)" % orthanc_archive.ORTHANC)
        return SKIPPED
    missing = orthanc_archive.missing_tools()
    if missing:
        print("archive test: missing tools: " + ", ".join(missing), file=sys.stderr)
        return 1
    refused = namespace_policy.refusal(orthanc_archive.unshare_options())
    if refused is not None:
        print("archive test: " + namespace_policy.verdict(refused))
        return 1 if namespace_policy.required() else SKIPPED
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, stop_on_signal)
    WORK = tempfile.mkdtemp(prefix="slicegraft-archive-")
    passed = False
    try:
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(Archive)
        passed = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    finally:
        problems = stop_archives()
        for problem in problems:
            print("archive test: " + problem, file=sys.stderr)
        passed = passed and not problems
        if passed:
            shutil.rmtree(WORK, ignore_errors=True)
        else:
            print("archive test: work folder kept in %s" % WORK, file=sys.stderr)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
