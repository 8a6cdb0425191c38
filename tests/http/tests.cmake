# The HTTP client against the simulated unit, and its error text.
set(http_libs LIBS ${zel_http_test_libs})
zel_add_test(http_client_test NETWORK LABELS tsan ${http_libs}
    SOURCES http/HttpClientTest.cpp http/HttpAbortTest.cpp http/HttpCallerAbortTest.cpp
            http/ErrorTextTest.cpp)
zel_split_test(http_client_test abort FILTER "HttpAbort.*")
# The watchdog at its real 12 s; HttpClient.OneHangThenSuccessSendsTheBodyTwice is the same
# run in scaled time, for the sanitizer stages.
zel_add_test(http_watchdog_realtime_test NETWORK LABELS realtime ${http_libs}
    SOURCES http/HttpWatchdogRealTimeTest.cpp)
