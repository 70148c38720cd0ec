#ifndef SLICEGRAFT_TESTS_SUPPORT_NAMESPACE_POLICY_H
#define SLICEGRAFT_TESTS_SUPPORT_NAMESPACE_POLICY_H

namespace slicegraft {

// The environment variable that makes a test fail, not skip, where the
// machine refuses it the namespace it needs (a container or a chroot may):
// .ci/run sets it to 1, so that CI never passes a test it did not run.
// namespace_policy.py holds the same rule for the Python tests.
constexpr const char* kRequireNamespacesVariable = "SLICEGRAFT_REQUIRE_NAMESPACES";

// Whether kRequireNamespacesVariable is 1.
bool namespacesRequired();

}  // namespace slicegraft

#endif
