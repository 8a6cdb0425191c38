#pragma once

#include <cstdint>

#include <QString>

// How a block transfer ended, as each front end reports it: the window in its message
// box, the terminal in words and its exit status.
struct TransferOutcome {
    std::uint32_t acceptedBlocks = 0; // blocks the unit took, from block 0 on
    std::uint32_t status = 0;         // HTTP status of the last request; 0 when none came
    std::int32_t result = 0;          // HttpResultCode of the last request
    QString errorText;                // the client's error text for the last request
    bool success = false;             // every block accepted
    // Nothing was sent: the payload is not the one the build hashed. errorText then gives
    // both digests.
    bool imageDamaged = false;

    friend bool operator==(const TransferOutcome&, const TransferOutcome&) = default;
};
