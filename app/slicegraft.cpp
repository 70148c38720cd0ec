#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

#include "app/conversion_driver.h"

int main(int argc, char** argv)
{
    // The toolkit's own warnings would interleave with the program's lines.
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);
    return runConversion(argc, argv);
}
