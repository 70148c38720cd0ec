/*
 * Fills a row's RowSetup before its run: input files in the work folder, and what the run itself
 * needs. The setup is the one channel to the test, which reads the skip reason, mount, command
 * prefix and environment after the row's prepare function has returned. Failed assertions in these
 * void helpers end just the helper, and the test then stops at its check for fatal failures.
 */
#include "tests/bad_runs/bad_run.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bad_runs/hostile_inputs.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/namespace_policy.h"
#include "tests/support/program_run.h"

namespace slicegraft {

namespace badruns {

namespace {

// Where Debian's util-linux installs setpriv, and where older releases did.
const char* const kSetpriv = "/usr/bin/setpriv";
const char* const kOtherSetpriv = "/bin/setpriv";

}  // namespace

// An empty environment is the sign that the hooks are not loaded yet, so the first call adds the
// two shared entries and later calls add just their variable.
void RowSetup::hookRun(const std::string& variable, const std::string& value)
{
    if (environment.empty()) {
        environment.push_back(std::string("LD_PRELOAD=") + BAD_RUN_HOOKS);
        // The sanitizers' runtime would refuse a library loaded before it.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        environment.push_back(std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                              ":verify_asan_link_order=0");
    }
    environment.push_back(variable + "=" + value);
}

void RowSetup::mountTmpfs(const std::string& relative, long sizeBytes, bool readOnly)
{
    mount = std::make_unique<ScratchMount>(path(relative), sizeBytes, readOnly);
    if (mount->mounted())
        return;
    const std::string why = "this machine gives the test no filesystem of its own (" + mount->why() + ")";
    // FAIL() returns here with skipReason still empty, so the row fails instead of being skipped.
    if (namespacesRequired())
        FAIL() << why << "; " << kRequireNamespacesVariable << "=1 requires every namespace test to run";
    skipReason = why;
}

// For a user other than root, mode 0 is enough. Root reads the file anyway through its
// capabilities, so the program must then start without them.
void RowSetup::makeUnreadable(const std::string& relative)
{
    const std::string target = path(relative);
    if (chmod(target.c_str(), 0) != 0) {
        ADD_FAILURE() << "cannot take the permissions of " << target;
        return;
    }
    if (geteuid() != 0) {
        if (access(target.c_str(), R_OK) == 0)
            skipReason = "permissions do not bind this user";
        return;
    }
    // The program is started by its path (execv): setpriv is looked for here.
    const char* setpriv = access(kSetpriv, X_OK) == 0 ? kSetpriv : kOtherSetpriv;
    const std::vector<std::string> withoutOverride = {setpriv, "--bounding-set=-dac_override,-dac_read_search"};
    // A missing setpriv, a refused drop and a file that stays readable all give a nonzero status,
    // and so the same skip.
    const std::string check = withoutOverride[0] + " " + withoutOverride[1] + " test ! -r '" + target + "' 2>/dev/null";
    if (runShell(check) != 0) {
        skipReason = "permissions do not bind root here, and setpriv cannot drop the capabilities that override them";
        return;
    }
    runPrefix = withoutOverride;
}

void writeStandardInputs(RowSetup& setup)
{
    ASSERT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(8, 8, 4)));
    ASSERT_TRUE(writeVolume(setup.path("vol"), 8, 8, 4));
}

void writeInputsRefusedAmidTheSeries(RowSetup& setup)
{
    std::vector<std::string> files;
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.seriesUid = "1.2.826.0.1.3680043.2.1143.9";
    ASSERT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options, &files));
    // Slice 2 of the four is overwritten with the same series UID, so it stays in the series and
    // differs in bit depth alone.
    fixtures::SeriesOptions eightBit = options;
    eightBit.bitsAllocated = 8;
    eightBit.bitsStored = 8;
    eightBit.highBit = 7;
    ASSERT_TRUE(fixtures::writeReferenceFile(files[2], eightBit, 2));
    ASSERT_TRUE(writeVolume(setup.path("vol"), 8, 8, 4));
}

Arguments standardArguments()
{
    return {"-R", "ref", "-S", "vol.img", "-o", "out"};
}

}  // namespace badruns

}  // namespace slicegraft
