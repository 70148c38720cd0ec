#ifndef SLICEGRAFT_REFERENCE_REFERENCE_STATUS_H
#define SLICEGRAFT_REFERENCE_REFERENCE_STATUS_H

#include <string>
#include <utility>

// The outcome of a check or read of reference files: fine, or the reason in
// one line for the driver to print.
struct ReferenceStatus {
    bool ok = true;
    std::string reason;

    static ReferenceStatus fine() { return ReferenceStatus(); }
    static ReferenceStatus refused(std::string why)
    {
        ReferenceStatus status;
        status.ok = false;
        status.reason = std::move(why);
        return status;
    }
    explicit operator bool() const { return ok; }
};

#endif
