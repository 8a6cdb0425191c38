# The project's own scripts.

# scripts/check-names, which lint runs: a type hint after m_ outside the design's classes
# fails it.
zel_register_test(names_check_test TIMEOUT 60 LABELS script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/check_names_test.sh" "${PROJECT_SOURCE_DIR}")
