// Linked into every test program that opens sockets: before main runs, it exits unless
// this is the private namespace of scripts/netns-run, so not even a listing of the tests
// starts elsewhere.
#include "support/PrivateNetwork.h"

namespace {

[[maybe_unused]] const bool kInPrivateNetwork = [] {
    zeltest::RequirePrivateNetwork();
    return true;
}();

} // namespace
