#pragma once

#include "discovery/FinderRuntime.h"

class Console;
class Interruption;
class TerminalTexts;
struct TerminalCommand;

// zel-update probe: the finder's search (a pass per interface or named address, every round
// probing them all) with search flags that accept nothing, so that every pass runs its
// course, and every unit that answers, base or child, listed with its version. Returns the
// exit status.
int RunProbe(const TerminalCommand& command, Console& console, const TerminalTexts& texts,
             const Interruption& interruption, FinderRuntime runtime = {});
