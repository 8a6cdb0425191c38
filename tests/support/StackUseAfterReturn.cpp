// Linked into the HTTP test programs. A worker's stack frames are poisoned once they
// return, so AddressSanitizer catches anything that still points into one, as a callback
// left with a libcurl handle that outlives the frame would. Options given in ASAN_OPTIONS
// still apply on top of this.
// NOLINTBEGIN(clang-diagnostic-reserved-identifier): the name the sanitizer's runtime looks for
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
    return "detect_stack_use_after_return=1";
}
// NOLINTEND(clang-diagnostic-reserved-identifier)
