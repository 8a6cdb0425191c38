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

# One copy of each block on the wire: an attempt given up while the network holds its body
# leaves nothing to arrive later, and an answer that came while the sender was stopped is
# not thrown away. The wait after the stall is the kernel's real time; its real 30 s run is
# split off, its twin watches for 5 s in every stage.
add_executable(zel-scaled-sender http/ScaledSender.cpp)
target_link_libraries(zel-scaled-sender PRIVATE zel_image zel_test_support)
add_dependencies(zel_tests zel-scaled-sender)
add_dependencies(zel_tests_tsan zel-scaled-sender)
zel_add_test(http_one_copy_test NETWORK LABELS tsan ${http_libs}
    SOURCES http/StalledBodyTest.cpp http/StoppedProcessTest.cpp)
zel_discover_tests(http_one_copy_test FILTER "Watch/StalledBody.*/RealTime" LABELS realtime)
