"""A private Orthanc archive for one test run, in a network namespace of its own.

Debian's Orthanc 1.10 listens on every address and has no option to bind one,
so the server runs in a fresh network namespace whose only interface is
loopback (`unshare -n`; `unshare -rn` with a user namespace when not root).
Nothing outside the namespace can reach it, and it can reach nothing outside.
storescu and the REST calls (curl) run inside that namespace through
`nsenter -t PID`. The server is started and stopped by its PID.
"""
import json
import os
import secrets
import shutil
import signal
import subprocess
import tempfile

ORTHANC = "/usr/sbin/Orthanc"
# Fixed ports: the namespace holds nothing else that could take them.
HTTP_PORT = 8042
DICOM_PORT = 4242
ARCHIVE_AET = "ARCHIVE"
LOOPBACK = "127.0.0.1"

READY_TRIES = 200          # readiness polls, each a REST call that times out on its own
READY_POLL_SECONDS = 0.05  # pause between polls that found no answer yet
REST_TIMEOUT_SECONDS = 20
STORE_TIMEOUT_SECONDS = 60
STOP_TIMEOUT_SECONDS = 20  # Orthanc takes about 2 s to stop on SIGTERM

# DCMTK leaves Nagle's algorithm on unless this asks otherwise: each C-STORE
# would then wait for a delayed acknowledgement (about 90 ms a file).
DCMTK_NO_DELAY = {"TCP_NODELAY": "1"}

# The tools run inside the namespace, and the server itself. Each comes from a
# Debian package that scripts/install-deps.sh installs.
TOOLS = {"unshare": "util-linux", "nsenter": "util-linux", "setpriv": "util-linux",
         "ip": "iproute2", "curl": "curl", "storescu": "dcmtk"}


class ArchiveError(Exception):
    pass


def missing_tools():
    """The tools this archive needs that are not installed, with their packages."""
    return ["%s (%s)" % (tool, package) for tool, package in TOOLS.items() if shutil.which(tool) is None]


def _as_root():
    return os.geteuid() == 0


def unshare_options():
    """The unshare options that give the server its network namespace; a
    user namespace too when not root."""
    return ["--net"] if _as_root() else ["--map-root-user", "--net"]


def _config(storage, name):
    return {
        "Name": name,
        "StorageDirectory": storage,
        "IndexDirectory": storage,
        "StorageCompression": False,
        "Plugins": [],
        "HttpServerEnabled": True,
        "HttpPort": HTTP_PORT,
        "RemoteAccessAllowed": False,
        "AuthenticationEnabled": False,
        "RegisteredUsers": {},
        "WebDavEnabled": False,
        "DicomServerEnabled": True,
        "DicomAet": ARCHIVE_AET,
        "DicomPort": DICOM_PORT,
        "DicomCheckCalledAet": True,
        "DicomModalities": {},
        "UnknownSopClassAccepted": False,
        # A file with the patient, study, series and SOP Instance UIDs of an
        # earlier one replaces it: a reference instance that an output took
        # over then shows as changed, not as an output silently dropped.
        "OverwriteInstances": True,
        "SyncStorageArea": False,   # a scratch archive: no fsync per file
        "SaveJobs": False,
        "ConcurrentJobs": 1,
    }


def _read_or_empty(path):
    """curl writes no file for an empty body."""
    try:
        with open(path, "rb") as body:
            return body.read()
    except FileNotFoundError:
        return b""


class OrthancArchive:
    """Start with start(), stop with stop() on every path (stop is idempotent)."""

    def __init__(self, folder):
        self.folder = folder
        self.log_path = os.path.join(folder, "orthanc.log")
        # The name /system reports: proves that the server answering is this one.
        self.name = "slicegraft-test-" + secrets.token_hex(6)
        self.process = None
        self._log = None

    # --- life cycle -----------------------------------------------------------

    def start(self):
        storage = os.path.join(self.folder, "storage")
        os.makedirs(storage)
        config = os.path.join(self.folder, "orthanc.json")
        with open(config, "w") as out:
            json.dump(_config(storage, self.name), out, indent=2)
        unshare = ["unshare"] + unshare_options()
        # Loopback comes up before Orthanc starts; setpriv makes the server get
        # SIGTERM should this test process die without stopping it.
        inside = "ip link set lo up && exec setpriv --pdeathsig TERM %s \"$0\"" % ORTHANC
        self._log = open(self.log_path, "wb")
        self.process = subprocess.Popen(unshare + ["--", "sh", "-c", inside, config],
                                        stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT,
                                        env=dict(os.environ, **DCMTK_NO_DELAY))
        self._wait_until_ready()
        interfaces = self._inside(["ip", "-o", "link", "show"], timeout=REST_TIMEOUT_SECONDS).stdout
        names = [line.split(":")[1].strip() for line in interfaces.decode().splitlines()]
        if names != ["lo"]:
            raise ArchiveError("the archive's namespace has interfaces %s, not only lo" % names)

    def stop(self):
        """Stops the server by its PID; raises if it did not stop cleanly."""
        if self.process is None:
            return
        process, self.process = self.process, None
        status = process.poll()
        if status is None:
            process.send_signal(signal.SIGTERM)
            try:
                status = process.wait(timeout=STOP_TIMEOUT_SECONDS)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise ArchiveError("Orthanc did not stop within %d s of SIGTERM; killed.\n%s"
                                   % (STOP_TIMEOUT_SECONDS, self.log_tail()))
            finally:
                self._log.close()
        else:
            self._log.close()
        if status != 0:
            raise ArchiveError("Orthanc ended with status %d.\n%s" % (status, self.log_tail()))
        errors = self.logged_errors()
        if errors:
            raise ArchiveError("Orthanc logged errors:\n" + "\n".join(errors))

    def _wait_until_ready(self):
        for _ in range(READY_TRIES):
            if self.process.poll() is not None:
                raise ArchiveError("Orthanc ended with status %d while starting.\n%s"
                                   % (self.process.returncode, self.log_tail()))
            if self._in_own_namespace() and self._answers():
                return
            try:
                self.process.wait(timeout=READY_POLL_SECONDS)
            except subprocess.TimeoutExpired:
                pass
        raise ArchiveError("Orthanc did not answer after %d tries.\n%s" % (READY_TRIES, self.log_tail()))

    def _in_own_namespace(self):
        """True once the PID runs Orthanc itself, in a network namespace other
        than this process's: only then may nsenter follow it."""
        pid = self.process.pid
        try:
            exe = os.readlink("/proc/%d/exe" % pid)
            net = os.readlink("/proc/%d/ns/net" % pid)
        except OSError:
            return False
        return exe == os.path.realpath(ORTHANC) and net != os.readlink("/proc/self/ns/net")

    def _answers(self):
        result = self._inside(["curl", "-sf", "--max-time", "2", self._url("/system")], timeout=10, check=False)
        if result.returncode != 0:
            return False
        try:
            return json.loads(result.stdout).get("Name") == self.name
        except ValueError:
            return False

    # --- use ------------------------------------------------------------------

    def store(self, folder):
        """Sends every file of folder with DCMTK's storescu; its output.
        -R proposes the SOP classes and transfer syntaxes of the files
        themselves: storescu's default list has no Segmentation Storage."""
        result = self._inside(["storescu", "-aec", ARCHIVE_AET, "-to", "10", "-ta", "10", "-td", "30",
                               "-R", "+sd", LOOPBACK, str(DICOM_PORT), folder],
                              timeout=STORE_TIMEOUT_SECONDS, check=False, env=DCMTK_NO_DELAY)
        if result.returncode != 0:
            raise ArchiveError("storescu of %s failed (status %d):\n%s"
                               % (folder, result.returncode, (result.stdout + result.stderr).decode()))
        return (result.stdout + result.stderr).decode()

    def get(self, path):
        """The body of a REST GET; raises on any HTTP error."""
        return self.get_many([path])[0]

    def get_many(self, paths):
        """The bodies of REST GETs, in one curl run; raises on any HTTP error."""
        with tempfile.TemporaryDirectory(dir=self.folder) as bodies:
            command = ["curl", "-sSf", "--fail-early", "--max-time", str(REST_TIMEOUT_SECONDS)]
            for number, path in enumerate(paths):
                command += [self._url(path), "-o", os.path.join(bodies, str(number))]
            result = self._inside(command, timeout=REST_TIMEOUT_SECONDS * (1 + len(paths)), check=False)
            if result.returncode != 0:
                raise ArchiveError("GET of %s failed: %s" % (" ".join(paths), result.stderr.decode().strip()))
            return [_read_or_empty(os.path.join(bodies, str(number))) for number in range(len(paths))]

    def get_json(self, path):
        return json.loads(self.get(path))

    def log_tail(self, lines=30):
        try:
            with open(self.log_path, errors="replace") as log:
                return "".join(log.readlines()[-lines:])
        except OSError:
            return ""

    def logged_errors(self):
        """Orthanc's error lines ('E' and the date, as its log writes them)."""
        with open(self.log_path, errors="replace") as log:
            return [line.rstrip() for line in log if len(line) > 5 and line[0] == "E" and line[1:5].isdigit()]

    # --- inside the namespace -------------------------------------------------

    def _url(self, path):
        return "http://%s:%d%s" % (LOOPBACK, HTTP_PORT, path)

    def _inside(self, command, timeout, check=True, env=None):
        if self.process is None or not self._in_own_namespace():
            raise ArchiveError("the archive is not running in its own namespace")
        enter = ["nsenter", "-t", str(self.process.pid), "--net"]
        if not _as_root():
            enter[3:3] = ["--user", "--preserve-credentials"]
        return subprocess.run(enter + ["--"] + command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout, check=check,
                              env=dict(os.environ, **(env or {})))
