#ifndef SLICEGRAFT_OUTPUT_OUTPUT_STATUS_H
#define SLICEGRAFT_OUTPUT_OUTPUT_STATUS_H

#include <string>
#include <utility>

// The outcome of writing one output slice: done, or the reason it failed, in
// one line for the driver to print. The output code itself prints nothing.
struct OutputStatus {
    bool ok = true;
    std::string reason;

    static OutputStatus done() { return OutputStatus(); }
    static OutputStatus failed(std::string why)
    {
        OutputStatus status;
        status.ok = false;
        status.reason = std::move(why);
        return status;
    }
};

#endif
