#include "tests/bad_runs/bad_run.h"

#include <gtest/gtest.h>

#include "tests/bad_runs/hostile_inputs.h"
#include "tests/fixtures/fixture_series.h"

namespace badruns {

void writeStandardInputs(RowSetup& setup)
{
    ASSERT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(8, 8, 4)));
    ASSERT_TRUE(writeVolume(setup.path("vol"), 8, 8, 4));
}

Arguments standardArguments()
{
    return {"-R", "ref", "-S", "vol.img", "-o", "out"};
}

}  // namespace badruns
