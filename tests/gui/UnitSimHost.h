#pragma once

#include "support/Subprocess.h"

#include <memory>
#include <string>
#include <vector>

namespace zeltest {

// The simulated unit, started on unit host A with `options`, ready to answer.
std::unique_ptr<Subprocess> StartUnitOnHostA(const std::vector<std::string>& options = {});

// Host A's address in host byte order, as discovery reports it.
unsigned HostAAddress();

} // namespace zeltest
