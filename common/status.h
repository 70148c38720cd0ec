#ifndef SLICEGRAFT_COMMON_STATUS_H
#define SLICEGRAFT_COMMON_STATUS_H

#include <string>
#include <utility>

namespace slicegraft {

// The outcome of a step: done, or the failure of one kind with its reason, in
// words a user can read, for the driver to print. Kind is an enum class whose
// value 0 (None) means done; each area names its own (VolumeFailure,
// ReferenceProblem, ...) and its status Status<ThatKind>. The code that fails
// prints nothing.
template <class Kind> class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Kind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) { }

    static Status done() { return Status(); }
    static Status failed(Kind kind, std::string reason) { return Status(kind, std::move(reason)); }

    bool ok() const { return kind_ == Kind{}; }
    explicit operator bool() const { return ok(); }
    Kind kind() const { return kind_; }
    const std::string& reason() const { return reason_; }

private:
    Kind kind_ = Kind{};
    std::string reason_;
};

}  // namespace slicegraft

#endif
