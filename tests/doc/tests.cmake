# The manual pages as man shows them.

# Every example reads line for line as it should at 80 columns, preformatted, in an English
# and a Japanese locale.
zel_register_test(manual_pages_test TIMEOUT 60 LABELS script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/doc/manual_pages_test.py" "${CMAKE_BINARY_DIR}/doc"
            "${CMAKE_CURRENT_SOURCE_DIR}/doc/manual-examples.txt")
