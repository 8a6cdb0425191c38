# Runs in CPack after the files are staged and before the package is made. dpkg-shlibdeps
# takes libcurl's minimum version from the newest function the program calls
# (curl_multi_wakeup, 7.68.0), but the program also sets an option that came later
# (CURLOPT_PROTOCOLS_STR, 7.85.0), which no symbol shows. A local shlibs override makes
# Depends name the real minimum. CPack runs dpkg-shlibdeps in this directory and removes
# debian/ afterwards, so nothing of it is packaged.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return() # the RPM names libcurl's minimum in its Requires (CMakeLists.txt)
endif()
execute_process(COMMAND dpkg-query --search "${CPACK_ZEL_CURL_LIBRARY}"
    OUTPUT_VARIABLE zel_curl_owner RESULT_VARIABLE zel_curl_query ERROR_QUIET)
# "libcurl4:amd64: /usr/lib/x86_64-linux-gnu/libcurl.so.4.8.0"
string(REGEX REPLACE "^([^:, ]+).*" "\\1" zel_curl_package "${zel_curl_owner}")
if(NOT zel_curl_query EQUAL 0 OR zel_curl_package STREQUAL "")
    message(FATAL_ERROR "No installed package owns ${CPACK_ZEL_CURL_LIBRARY}: cannot name "
                        "libcurl's package with its minimum version ${CPACK_ZEL_CURL_MINIMUM}.")
endif()
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/debian/shlibs.local"
     "libcurl 4 ${zel_curl_package} (>= ${CPACK_ZEL_CURL_MINIMUM})\n")
