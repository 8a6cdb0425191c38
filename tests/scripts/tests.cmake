# The project's own scripts.

# scripts/check-names, which lint runs: a type hint after m_ outside the design's classes
# fails it.
zel_register_test(names_check_test TIMEOUT 60 LABELS script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/check_names_test.sh" "${PROJECT_SOURCE_DIR}")

# scripts/check-links, which lint runs: a relative link of the Markdown files that names no
# file or no heading fails it.
zel_register_test(links_check_test TIMEOUT 60 LABELS script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/check_links_test.sh" "${PROJECT_SOURCE_DIR}")

# scripts/demo: the real program, headless under Xvfb, updates the simulated unit and ends by
# itself once the test answers its message box.
zel_register_test(demo_update_test NETWORK TIMEOUT 120
    COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
        ZEL_BUILD_DIR=${CMAKE_BINARY_DIR} ZEL_DEMO_PICTURE= "${PROJECT_SOURCE_DIR}/scripts/demo-inside")

# scripts/demo --terminal: zel-update updates the simulated unit and sees it come back.
zel_register_test(demo_terminal_test NETWORK TIMEOUT 120
    COMMAND env ZEL_BUILD_DIR=${CMAKE_BINARY_DIR} "${PROJECT_SOURCE_DIR}/scripts/demo-inside" --terminal)

# cmake/shared-pch: clang's precompiled header of two clones at different paths has the same
# bytes, so the compiler cache serves one clone the objects of the other.
zel_register_test(shared_pch_test TIMEOUT 60 LABELS script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/shared_pch_test.sh" "${PROJECT_SOURCE_DIR}")
