# The build's options, the Debian package and the RPM (label package).

# What follows is about configuring and packaging, not about memory or threads: label
# script, so the sanitizer stages leave it out.
zel_register_test(sanitize_option_test TIMEOUT 300 COST 50 LABELS package script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/package/sanitize_option_test.sh" "${PROJECT_SOURCE_DIR}")
# A libcurl older than the client needs stops configuring, with a message.
zel_register_test(curl_minimum_test TIMEOUT 300 COST 20 LABELS package script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/package/curl_minimum_test.sh" "${PROJECT_SOURCE_DIR}")

# The package's flags, written once in the presets, are Debian's.
zel_register_test(package_flags_test TIMEOUT 60 LABELS package script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/package/package_flags_test.sh" "${PROJECT_SOURCE_DIR}")

# scripts/package builds the packages once, from a build tree of its own; the checks then
# look at what it made. It starts first, beside the tests that mostly wait. Its tree sits
# beside this one, at the same depth, so that the compiler cache serves it the objects
# this tree made with the same flags (the presets' debian-flags).
set(zel_package_work "${CMAKE_CURRENT_BINARY_DIR}/deb")
zel_register_test(package_build_test TIMEOUT 1800 COST 200 LABELS package script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/package/package_test.sh"
            build "${PROJECT_SOURCE_DIR}" "${zel_package_work}" ${PROJECT_VERSION}
            "${CMAKE_BINARY_DIR}-package-test")
set_tests_properties(package_build_test PROPERTIES FIXTURES_SETUP zel_package)
foreach(step IN ITEMS contents run rpm validate)
    zel_register_test(package_${step}_test TIMEOUT 300 LABELS package script
        COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/package/package_test.sh"
                ${step} "${PROJECT_SOURCE_DIR}" "${zel_package_work}" ${PROJECT_VERSION})
    set_tests_properties(package_${step}_test PROPERTIES FIXTURES_REQUIRED zel_package)
endforeach()
