# The window's application: start-up and end, the main frame, the command line, the whole
# update in-process, and the real program.
zel_add_test(app_startup_test GUI LIBS zel_app SOURCES app/AppStartupTest.cpp app/DocumentFileTest.cpp)
zel_add_test(main_frame_test GUI LIBS zel_app SOURCES app/MainFrameTest.cpp)
zel_add_test(whole_update_test GUI NETWORK LIBS zel_app SOURCES app/WholeUpdateTest.cpp)
# Two base units: the window lists them and updates the one chosen; the search again.
zel_add_test(window_search_test GUI NETWORK LIBS zel_app
    SOURCES app/ChooseUnitTest.cpp app/SearchAgainTest.cpp)
# A signal held back while a modal window holds the transfer, recorded from another thread.
zel_add_test(held_back_signal_test GUI NETWORK LIBS zel_app SOURCES app/HeldBackSignalTest.cpp)
# Not found after 7 s per interface at the real tick (two and three interfaces), and block 3
# hanging for the real 12 s watchdog while the window answers; the Scaled rows of the same
# tests run with a short tick in every stage.
zel_discover_tests(whole_update_test LABELS realtime
    FILTER "Interfaces/NoUnit.*/RealTime*:Timing/HungBlock.*/RealTime")
# Faults on the way to the unit, end to end. The real-time runs of the real program are
# split off; their scaled twins run in every stage.
zel_add_test(fault_paths_test GUI NETWORK LIBS zel_app zel_http zel_test_curl
    SOURCES app/FaultPathsTest.cpp)
zel_discover_tests(fault_paths_test FILTER "Program.RealTime*" LABELS realtime)
# What every window and box shows: here under LANG=C.UTF-8 (Japanese), then once per
# language setting; ZEL_EXPECT_LANGUAGE says which language the setting asks for.
zel_add_test(language_test GUI NETWORK LIBS zel_app SOURCES app/LanguageTest.cpp)
foreach(setting "ja|LANGUAGE=ja|ja" "en|LANGUAGE=en|en" "en_US_ja|LANGUAGE=en_US:ja|en"
        "de_en|LANGUAGE=de:en|ja")
    string(REPLACE "|" ";" setting "${setting}")
    list(GET setting 0 suffix)
    list(GET setting 1 variable)
    list(GET setting 2 expected)
    zel_register_test(language_test.${suffix} NETWORK LABELS gui
        COMMAND env ${variable} ZEL_EXPECT_LANGUAGE=${expected} $<TARGET_FILE:language_test>
            --gtest_filter=Language.EveryWindowAndBoxSpeaksTheLanguageOfTheRun)
endforeach()
# The end of the program while a given-up worker still runs.
zel_add_test(worker_exit_test GUI NETWORK LABELS tsan LIBS zel_app ${zel_http_test_libs}
    SOURCES app/WorkerExitTest.cpp)

# The command line (label package, as the packaged program's).
zel_add_test(command_line_test SOURCES app/CommandLineTest.cpp LIBS zel_app LABELS package)
# The built program from a terminal with no display.
zel_register_test(command_line_run_test NETWORK LABELS package
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/app/command_line_test.sh" $<TARGET_FILE:zel-updater>
            ${PROJECT_VERSION})

# Copies of the real program; NETWORK as the program searches the LAN once it is up.
zel_add_test(single_instance_test NETWORK LIBS zel_app SOURCES app/SingleInstanceTest.cpp)
# The window's update history: the real program, cut once and let run once.
zel_add_test(window_history_test NETWORK LIBS zel_core SOURCES app/WindowHistoryTest.cpp)

# The real program, offscreen, against signals, with its lock against sleep and shutdown,
# against a unit that takes about 150 ms per answer. The transfers run side by side.
zel_add_test(window_signal_test NETWORK TIMEOUT 120 LIBS zel_image SOURCES app/WindowSignalTest.cpp)
set(rows Terminate Interrupt HangupThenRefusal)
list(TRANSFORM rows PREPEND "Block5/DuringTheTransfer.*/")
list(JOIN rows ":" rows)
zel_discover_tests(window_signal_test FILTER "${rows}" TIMEOUT 120)

# A copy of each program with one payload byte flipped, next to an unchanged copy: the
# window under an Xvfb of its own, answered with xdotool.
zel_add_test(damaged_program_test NETWORK TIMEOUT 180 LIBS zel_core
    SOURCES app/DamagedProgramTest.cpp)

# The real program as a person meets it, in a desktop session of its own (session bus,
# accessibility bus): what a screen reader hears of every window through AT-SPI, the box
# answered as a person would, the unit's payload; under Xvfb, and under weston's headless
# Wayland compositor, where the test also reads what the program asked of the compositor;
# at each moment every window lies within the screen. "update" after a search that finds
# the unit, "not_found" after one that does not (14 s) and an address typed into the
# dialog, "choice" with two units listed, "question" with a unit on the image's version,
# answered no, "failure" with a block the unit refuses; each in Japanese and in English
# (NAME.en).
foreach(session x11 wayland)
    foreach(case update not-found choice question failure)
        foreach(language ja en)
            string(REPLACE "-" "_" name "screen_reader_test.${session}.${case}")
            if(language STREQUAL "en")
                string(APPEND name ".en")
            endif()
            zel_register_test(${name} NETWORK LABELS gui TIMEOUT 60
                COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/support/desktop-session" ${session}
                    "${CMAKE_CURRENT_SOURCE_DIR}/app/screen_reader_test.py" ${case} ${language})
        endforeach()
    endforeach()
endforeach()

# The question before a reinstall or a downgrade through the window, against units on the
# image's version, a newer and an older one: in-process, and the real program under Xvfb
# answered from the keyboard.
zel_add_test(ask_before_update_test GUI NETWORK LIBS zel_app SOURCES app/AskBeforeUpdateTest.cpp)
