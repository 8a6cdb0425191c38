# The HTTP client against the simulated unit, and its error text.
set(http_libs LIBS ${zel_http_test_libs})
zel_add_test(http_client_test NETWORK LABELS tsan ${http_libs}
    SOURCES http/HttpClientTest.cpp http/HttpAbortTest.cpp http/HttpCallerAbortTest.cpp
            http/ErrorTextTest.cpp http/AnswerHeadTest.cpp)
# The four aborts beside the rest, in one entry: a process and a network for each case cost
# more CPU than they save (measured: the whole program case by case took 10 s of CPU, not 2).
zel_split_test(http_client_test abort FILTER "HttpAbort.*")
# The watchdog at its real 12 s; HttpClient.OneHangThenSuccessSendsTheBodyTwice is the same
# run in scaled time, for the sanitizer stages.
zel_add_test(http_watchdog_realtime_test NETWORK LABELS realtime ${http_libs}
    SOURCES http/HttpWatchdogRealTimeTest.cpp)
