# The platform stand-in layer: the lock, the signals held back during a transfer, the
# bounded wait for a descriptor, the system bus, how an address is written, the catalogs,
# what a screen reader gets.
zel_add_test(instance_lock_test SOURCES platform/InstanceLockTest.cpp)
zel_add_test(transfer_signals_test LABELS tsan SOURCES platform/TransferSignalsTest.cpp)
zel_add_test(poll_until_test LABELS tsan SOURCES platform/PollUntilTest.cpp)
zel_add_test(sleep_inhibitor_test LIBS zel_platform_dbus SOURCES platform/SleepInhibitorTest.cpp)
zel_add_test(address_text_test SOURCES platform/AddressTextTest.cpp)
zel_add_test(terminal_text_test SOURCES platform/TerminalTextTest.cpp)
# What a screen reader gets of the widgets, in-process (the real program: screen_reader_test).
zel_add_test(accessibility_test GUI LIBS zel_platform_widgets SOURCES platform/AccessibilityTest.cpp)

# Every catalog translates every text of the code and the forms, and is up to date with them.
zel_register_test(catalog_complete_test TIMEOUT 60 LABELS script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/platform/catalog_complete_test.sh"
        $<TARGET_FILE:Qt6::lupdate> $<TARGET_FILE:Qt6::lrelease> ${ZEL_CATALOGS} -- ${ZEL_TRANSLATED_SOURCES})

# The message boxes as windows: whose dialog each is, their width for their titles, the
# advice under a failure.
zel_add_test(message_box_window_test GUI LIBS zel_platform_widgets SOURCES platform/MessageBoxWindowTest.cpp)
