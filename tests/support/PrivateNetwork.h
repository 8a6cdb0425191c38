#pragma once

#include <string>
#include <vector>

namespace zeltest {

// Exits the test program with a message unless it runs in the private namespace made by
// scripts/netns-run: the namespace it marked, holding only interfaces it (or a test)
// made. Nothing a test sends can then leave the machine's test LAN.
void RequirePrivateNetwork();
// Exits likewise unless it runs in either namespace of scripts/netns-run: the private
// network above, or the one with loopback alone (--loopback). Every test program asks this
// first, so none starts in the machine's own namespace, network test or not.
void RequireRunnersNamespace();

// The simulated unit hosts on the test LAN (see scripts/netns-run).
enum class UnitHost { A, B };
std::string HostAddress(UnitHost host); // e.g. "10.77.0.2"
std::string LanAddress();               // the program side, "10.77.0.1"
// The command prefix that runs a program on `host`: nsenter into its namespace.
std::vector<std::string> OnHost(UnitHost host);

} // namespace zeltest
