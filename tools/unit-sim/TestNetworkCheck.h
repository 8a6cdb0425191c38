#pragma once

#include <string>

// The simulated unit answers probes and takes firmware from whoever asks, and can flood an
// address: it runs only inside scripts/netns-run, in the test LAN's namespace, the
// loopback one, or on one of its unit hosts. Empty when it may run here, else why not.
std::string WhyNotInTestNetwork();
