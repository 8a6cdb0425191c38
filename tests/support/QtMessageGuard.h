#pragma once

namespace zeltest {

// Makes every Qt warning, critical or fatal message a failure: inside a test it fails
// that test, with the message; outside one it is printed and remembered, and the
// program's exit status says so (QtWarnedOutsideTests). Debug and info messages pass
// through to standard error. Call once, at the start of main.
void FailOnQtWarnings();

// True when a Qt warning came while no test was running.
bool QtWarnedOutsideTests();

} // namespace zeltest
