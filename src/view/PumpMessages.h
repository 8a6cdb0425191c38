#pragma once

// Dispatches every event waiting for the calling thread and returns when none is left.
void PumpMessages();
