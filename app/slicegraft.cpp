/*
 * Hands the command line to runConversion, whose result becomes the exit status.
 */
#include "app/conversion_driver.h"

int main(int argc, char** argv)
{
    return slicegraft::runConversion(argc, argv);
}
