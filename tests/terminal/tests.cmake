# zel-update, the update from a terminal.
zel_add_test(terminal_unit_test LIBS zel_terminal LABELS tsan
    SOURCES terminal/TerminalCommandTest.cpp terminal/TerminalTextsTest.cpp
            terminal/ProgressPrinterTest.cpp terminal/InterruptionTest.cpp)

# A search's whole time, in scaled time against a stand-in unit on loopback.
zel_add_test(terminal_search_test NETWORK LIBS zel_terminal LABELS tsan
    SOURCES terminal/UnitSearchTest.cpp)

# The real program against simulated units. The ThreadSanitizer stage runs it on its own
# build of zel-update.
zel_add_test(terminal_run_test NETWORK TIMEOUT 240 LIBS zel_discovery
    SOURCES terminal/UpdateRunTest.cpp terminal/UpdateProcess.cpp)
add_dependencies(zel_tests_tsan terminal_run_test zel-update)
# The cases wait on the network and on the program: side by side, each in its own network.
# NAME[/realtime]:FILTER... A case that waits out whole search passes at the real clock
# runs in the plain stage only; the sanitizer stages run the same paths with --timeout.
foreach(split IN ITEMS
        "probe_pass/realtime:ProbeListsEvery*"
        "probe:ProbeWithAnAddress*"
        "not_found/realtime:NoUnit*"
        "timeout/realtime:ATimeoutLongerThanAPass*"
        "refused:PortInUse*:AddressesThatNameNoUnit*"
        "send:SendUpdates*:ARefused*:WithoutUtf8*"
        "firewall:BehindAHostFirewall*"
        "verify:Verify*:AUnitThatComesBack*"
        "versions:WithYesAUnitOnTheSame*:OnATerminalASameOrNewer*"
        "history:TheHistory*:AnUnwritableHistory*"
        "question:WithoutATerminal*:OnATerminalAnAnswer*"
        "interrupt:ASecondInterrupt*:AnInterruptDuringTheSearch*"
        "lock:TheWindowAndTheTerminal*"
        "progress:OnATerminalOneProgressLine*")
    string(REPLACE ":" ";" parts "${split}")
    list(POP_FRONT parts name)
    set(labels tsan)
    if(name MATCHES "/realtime$")
        string(REPLACE "/realtime" "" name "${name}")
        set(labels realtime)
    elseif(name STREQUAL "lock")
        set(labels) # needs the window, which the ThreadSanitizer stage does not build
    endif()
    list(TRANSFORM parts PREPEND "UpdateRun.")
    list(JOIN parts ":" filter)
    zel_split_test(terminal_run_test ${name} FILTER "${filter}" TIMEOUT 120 LABELS ${labels})
endforeach()

# No widget, GUI or X library: it must run over SSH with no display.
zel_register_test(terminal_dependencies_test LABELS script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/terminal/dependencies_test.sh" $<TARGET_FILE:zel-update>)

# scripts/demo --terminal: zel-update updates the simulated unit and sees it come back.
zel_register_test(demo_terminal_test NETWORK TIMEOUT 120
    COMMAND env ZEL_BUILD_DIR=${CMAKE_BINARY_DIR} "${PROJECT_SOURCE_DIR}/scripts/demo-inside" --terminal)
