#ifndef SLICEGRAFT_OUTPUT_PREVIEW_STATUS_H
#define SLICEGRAFT_OUTPUT_PREVIEW_STATUS_H

#include <string>
#include <utility>

// The outcome of a preview step: success, or a failure with its reason
// (a phrase for the driver's error line, without the "Error:" prefix).
class [[nodiscard]] PreviewStatus {
public:
    static PreviewStatus success() { return PreviewStatus(true, std::string()); }
    static PreviewStatus failure(std::string reason) { return PreviewStatus(false, std::move(reason)); }

    bool ok() const { return ok_; }
    const std::string& reason() const { return reason_; }

private:
    PreviewStatus(bool ok, std::string reason) : ok_(ok), reason_(std::move(reason)) {}

    bool ok_;
    std::string reason_;
};

#endif
