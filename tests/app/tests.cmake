# Copies of the real program; NETWORK as the program searches the LAN once it is up.
zel_add_test(single_instance_test NETWORK LIBS zel_app SOURCES app/SingleInstanceTest.cpp)

zel_register_test(network_guard_test NETWORK TIMEOUT 60
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/app/network_guard_test.sh" $<TARGET_FILE:single_instance_test>)

# The real program, headless under Xvfb, updates the simulated unit and ends by itself once
# the test answers its message box; the same run as scripts/demo.
zel_register_test(demo_update_test NETWORK TIMEOUT 120
    COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
        ZEL_BUILD_DIR=${CMAKE_BINARY_DIR} ZEL_DEMO_PICTURE= "${PROJECT_SOURCE_DIR}/scripts/demo-inside")

# The real program, offscreen, against signals, with its lock against sleep and shutdown,
# against a unit that takes about 150 ms per answer. The transfers run side by side.
zel_add_test(window_signal_test NETWORK TIMEOUT 120 LIBS zel_image SOURCES app/WindowSignalTest.cpp)
foreach(row Terminate Interrupt HangupThenRefusal)
    string(TOLOWER "${row}" name)
    zel_split_test(window_signal_test transfer_${name}
        FILTER "Block5/DuringTheTransfer.*/${row}" TIMEOUT 120)
endforeach()
