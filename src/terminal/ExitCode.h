#pragma once

// What zel-update's exit status tells a script.
enum ExitCode : int {
    kExitDone = 0,         // done, and verified when asked; probe: at least one unit answered
    kExitFailed = 1,       // refused or failed transfer (or the question answered no)
    kExitUsage = 2,        // bad command line, or a question with no terminal to ask on
    kExitNotFound = 3,     // no unit answered
    kExitLocked = 4,       // another copy of the updater (window or terminal) runs
    kExitNotVerified = 5,  // the unit did not come back with the new version in time
    kExitPortInUse = 6,    // another program holds the finder's UDP port: no answer can come
                           // (send --verify: the image went out, but the check could not listen)
    kExitImageDamaged = 7, // the update data built into the program is damaged: nothing sent
    kExitSeveralUnits = 8, // send --yes: several base units answered, and none was named
    kExitInterrupted = 130 // Ctrl+C; another signal N that ends a run gives 128 + N
};
