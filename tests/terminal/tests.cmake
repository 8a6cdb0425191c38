# zel-update, the update from a terminal.
zel_add_test(terminal_unit_test LIBS zel_terminal LABELS tsan
    SOURCES terminal/TerminalCommandTest.cpp terminal/TerminalTextsTest.cpp
            terminal/ProgressPrinterTest.cpp terminal/InterruptionTest.cpp
            terminal/ConsoleTest.cpp terminal/TextWidthTest.cpp)

# A search's whole time, in scaled time against a stand-in unit on loopback.
zel_add_test(terminal_search_test NETWORK LIBS zel_terminal LABELS tsan
    SOURCES terminal/UnitSearchTest.cpp)

# The real program against simulated units. The ThreadSanitizer stage runs it on its own
# build of zel-update.
zel_add_test(terminal_run_test NETWORK TIMEOUT 240 LIBS zel_discovery
    SOURCES terminal/UpdateRunTest.cpp)
add_dependencies(zel_tests_tsan terminal_run_test zel-update)
# The cases wait on the network and on the program: side by side, each in its own network.
# A case that waits out whole search passes at the real clock runs in the plain stage only;
# the sanitizer stages run the same paths with --timeout.
zel_discover_tests(terminal_run_test TIMEOUT 120 LABELS realtime
    FILTER "UpdateRun.ProbeListsEvery*:UpdateRun.NoUnit*:UpdateRun.ATimeoutLongerThanAPass*:UpdateRun.RealTime*")
zel_discover_tests(terminal_run_test TIMEOUT 120 LABELS tsan
    FILTER "UpdateRun.ProbeWithAnAddress*:UpdateRun.BehindAHostFirewall*:UpdateRun.OnATerminalOneProgress*")
# Needs the window, which the ThreadSanitizer stage does not build.
zel_discover_tests(terminal_run_test TIMEOUT 120 FILTER "UpdateRun.TheWindowAndTheTerminal*")
# Related cases share an entry (NAME:FILTER...): a process and a network for each case cost
# more CPU than the seconds they would save.
foreach(split IN ITEMS
        "refused:PortInUse*:AddressesThatNameNoUnit*"
        "send:SendUpdates*:ARefused*:HalfAnAnswer*:WithoutUtf8*"
        "verify:Verify*:AUnitThatComesBack*"
        "versions:WithYesAUnitOnTheSame*:OnATerminalASameOrNewer*"
        "history:TheHistory*:AnUnwritableHistory*"
        "question:WithoutATerminal*:OnATerminalAnAnswer*"
        "interrupt:ASecondInterrupt*:AnInterruptDuringTheSearch*"
        "language:TheOutcomeFollowsTheLanguage*:EveryTextFollowsTheLanguage*"
        "lock:TwoCopiesNeverUpdate*:WhereTheSystemRefusesTheLock*"
        "several:SeveralBaseUnits*:OnATerminalTheUserChooses*:UnderAJunkFlood*")
    string(REPLACE ":" ";" parts "${split}")
    list(POP_FRONT parts name)
    list(TRANSFORM parts PREPEND "UpdateRun.")
    list(JOIN parts ":" filter)
    zel_split_test(terminal_run_test ${name} FILTER "${filter}" TIMEOUT 120 LABELS tsan)
endforeach()

# Signals, a reader that goes away and the lock against sleep and shutdown, against a unit
# that takes about 150 ms per answer. The transfers run side by side, two to an entry (one
# process and one network for the pair).
zel_add_test(terminal_signal_test NETWORK TIMEOUT 120
    SOURCES terminal/SignalRunTest.cpp)
add_dependencies(zel_tests_tsan terminal_signal_test zel-update)
foreach(split IN ITEMS
        "transfer_pipe_hangup:ReaderClosesAfterTwoLines:Hangup"
        "transfer_term_quit:Terminate:Quit"
        "transfer_refusal_verify:TerminateThenRefusal:TerminateBeforeVerify")
    string(REPLACE ":" ";" parts "${split}")
    list(POP_FRONT parts name)
    list(TRANSFORM parts PREPEND "Block5/DuringTheTransfer.*/")
    list(JOIN parts ":" filter)
    # Most of their time is the unit's: the ThreadSanitizer stage runs one pair.
    set(labels)
    if(name STREQUAL "transfer_term_quit")
        set(labels tsan)
    endif()
    zel_split_test(terminal_signal_test ${name} FILTER "${filter}" TIMEOUT 120 LABELS ${labels})
endforeach()
zel_discover_tests(terminal_signal_test FILTER "Surroundings.SleepAndShutdown*" TIMEOUT 120)
# The eight short ends in one entry.
zel_split_test(terminal_signal_test ends FILTER "Moments/*:Signals/*" TIMEOUT 120 LABELS tsan)

# No widget, GUI or X library: it must run over SSH with no display.
zel_register_test(terminal_dependencies_test LABELS script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/terminal/dependencies_test.sh" $<TARGET_FILE:zel-update>)

# zel-update as a person sees it on terminals 20, 40, 80 and 132 columns wide (tmux): the
# not-found advice and a failure wrapped between words, probe, send with its question
# answered at the prompt, the progress line on one row redrawn in place, also when the
# terminal is resized during the transfer, and the history within the width; in Japanese on
# UTF-8, and in English ASCII where the locale is not UTF-8.
foreach(locale "utf8|C.UTF-8" "ascii|C")
    string(REPLACE "|" ";" locale "${locale}")
    list(GET locale 0 suffix)
    list(GET locale 1 name)
    zel_register_test(narrow_terminal_test.${suffix} NETWORK TIMEOUT 180
        COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/terminal/narrow_terminal_test.py" ${name})
endforeach()
