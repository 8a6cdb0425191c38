#pragma once

#include "image/TransferOutcome.h"

#include <cstdint>

// Told when a block transfer begins and when it has ended, whichever front end runs it:
// what must hold exactly while blocks are being sent (a record that outlives a cut, a
// lock against sleep, signals held back) hangs here.
class TransferObserver {
public:
    // Before the first block goes out to `address` (host order).
    virtual void TransferStarted(std::uint32_t address) = 0;
    // After the last answer was judged, before any outcome is shown. Also alone, with no
    // TransferStarted before it, when the transfer could not begin: the outcome says why
    // (imageDamaged), and nothing was sent.
    virtual void TransferEnded(std::uint32_t address, const TransferOutcome& outcome) = 0;

protected:
    TransferObserver() = default;
    ~TransferObserver() = default;
    TransferObserver(const TransferObserver&) = default;
    TransferObserver& operator=(const TransferObserver&) = default;
    TransferObserver(TransferObserver&&) = default;
    TransferObserver& operator=(TransferObserver&&) = default;
};
