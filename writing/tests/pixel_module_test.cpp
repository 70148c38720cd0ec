// The pixel module as the writers put it into a file: the stored bits
// widened for the output values, then the kept values' format.

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom/attribute_readers.h"
#include "tests/support/in_memory_reference.h"
#include "writing/pixel_module.h"

namespace slicegraft {

namespace {

struct ModuleCase {
    const char* name;
    unsigned short bitsStored;  // the reference's
    unsigned short representation;
    bool keep;  // --keep-values of whole numbers within low..high
    float low;
    float high;
    unsigned short savedBitsStored;
    unsigned short savedRepresentation;
};

TEST(ApplyPixelModule, WidensForTheOutputValuesThenFitsTheKeptValues)
{
    const ModuleCase cases[] = {
        // The default values 0..2048 need 12 bits unsigned, 13 signed.
        {"12 bits unsigned hold the default values", 12, 0, false, 0, 0, 12, 0},
        {"8 bits unsigned are widened", 8, 0, false, 0, 0, 16, 0},
        {"12 bits signed are widened, unsigned", 12, 1, false, 0, 0, 16, 0},
        {"13 bits signed hold them", 13, 1, false, 0, 0, 13, 1},
        // Kept values below 0 are signed 16 bits whatever the reference stores.
        {"kept CT values on 12 bits unsigned", 12, 0, true, -1024, 3071, 16, 1},
        {"kept values that the stored bits hold", 12, 0, true, 0, 4095, 12, 0},
        {"kept values beyond the stored bits", 12, 0, true, 0, 60000, 16, 0},
        {"kept values on a widened reference", 8, 0, true, 0, 4095, 16, 0},
    };
    for (const ModuleCase& c : cases) {
        InMemoryReference reference;
        reference.bitsStored = c.bitsStored;
        reference.pixelRepresentation = c.representation;
        std::unique_ptr<DcmFileFormat> file = reference.make();
        DcmDataset* d = file->getDataset();
        PixelModule module;
        if (c.keep) {
            IntensityRange range;
            range.minValue = c.low;
            range.maxValue = c.high;
            range.wholeNumbers = true;
            module.kept = keptValuesFor(range);
        }
        std::string reason;
        ASSERT_TRUE(applyPixelModule(d, module, reason)) << c.name << ": " << reason;
        EXPECT_EQ(readUint16(d, DCM_BitsStored), c.savedBitsStored) << c.name;
        EXPECT_EQ(readUint16(d, DCM_HighBit), c.savedBitsStored - 1) << c.name;
        EXPECT_EQ(readUint16(d, DCM_PixelRepresentation), c.savedRepresentation) << c.name;
        EXPECT_EQ(d->tagExists(DCM_RescaleSlope), c.keep) << c.name;
    }
}

}  // namespace

}  // namespace slicegraft
