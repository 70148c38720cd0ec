#ifndef SLICEGRAFT_TESTS_BAD_RUNS_OUTPUT_VALUES_H
#define SLICEGRAFT_TESTS_BAD_RUNS_OUTPUT_VALUES_H

// Checks of what the outputs of a bad run hold, for rows whose fault is a
// wrong value rather than a failed run.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctagkey.h>

#include "tests/bad_runs/bad_run.h"

namespace slicegraft {

namespace badruns {

using Position = std::array<double, 3>;

// Output slice i carries Image Position (Patient) positions[i] (to 1e-6 mm);
// there are as many outputs as positions.
OutputCheck positionsAre(const std::vector<Position>& positions);

// Same-geometry output of the usual series (seriesOf): slice i is reference
// file i, at (-120, -110, 10 + 2i).
OutputCheck graftedInOrder(int sliceCount);

// Every output names sopClass as SOP Class UID in its dataset and as Media
// Storage SOP Class UID in its meta header.
OutputCheck sopClassInBothPlaces(const std::string& sopClass);

// The run reported "<count> files found for series <uid>".
OutputCheck reportsFilesFound(int count, const std::string& uid);

// Every output holds text as the element's whole value.
OutputCheck everyOutputHas(const DcmTagKey& tag, const std::string& text);

// Every output's meta header names the transfer syntax syntaxUid.
OutputCheck writtenAs(const std::string& syntaxUid);

// The run's standard error holds text.
OutputCheck reportsText(const std::string& text);

// Output i is slice i (its name begins with i in three or more digits): the
// slices before a failure, none skipped.
OutputCheck slicesFromTheFirst();

// The distinct pixel words of all outputs, in increasing order, are words.
OutputCheck pixelWordsAre(const std::vector<std::uint16_t>& words);

// Every check in turn; the first complaint.
OutputCheck allOf(const std::vector<OutputCheck>& checks);

}  // namespace badruns

}  // namespace slicegraft

#endif
