#ifndef SLICEGRAFT_OUTPUT_OUTPUT_STATUS_H
#define SLICEGRAFT_OUTPUT_OUTPUT_STATUS_H

#include <string>
#include <utility>

// The outcome of writing one output slice: done, or the reason it failed, in
// one line for the driver to print. The output code itself prints nothing.
// sourceFailed tells a slice whose voxels could not be read (the source
// volume's failure, nothing saved) from a slice that could not be saved.
struct OutputStatus {
    bool ok = true;
    bool sourceFailed = false;
    std::string reason;

    static OutputStatus done() { return OutputStatus(); }
    static OutputStatus failed(std::string why)
    {
        OutputStatus status;
        status.ok = false;
        status.reason = std::move(why);
        return status;
    }
    static OutputStatus sourceFailure(std::string why)
    {
        OutputStatus status = failed(std::move(why));
        status.sourceFailed = true;
        return status;
    }
};

#endif
