#pragma once

#include <string>
#include <string_view>

// What a front end writes to standard error when a search ends with nothing found and no
// other cause is known. On a Linux desktop the usual cause is a stateful host firewall:
// the unit answers a broadcast from its own address, so its reply is new inbound traffic,
// not a reply the firewall knows, and the default policy drops it. No line end.
std::string FirewallReason();
// The line as `program` writes it: "PROGRAM: " and the reason.
std::string FirewallHint(std::string_view program);
