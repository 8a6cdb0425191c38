add_library(zel_test_asan_options OBJECT http/StackUseAfterReturn.cpp)
set(http_libs LIBS zel_http zel_test_curl zel_test_asan_options)
zel_add_test(transfer_block_test SOURCES http/TransferBlockTest.cpp)
zel_add_test(http_client_test NETWORK LABELS tsan ${http_libs}
    SOURCES http/HttpClientTest.cpp http/HttpAbortTest.cpp http/HttpCallerAbortTest.cpp)
zel_split_test(http_client_test abort FILTER "HttpAbort.*")
# The watchdog at its real 12 s; HttpClient.OneHangThenSuccessSendsTheBodyTwice is the same
# run in scaled time, for the sanitizer stages.
zel_add_test(http_watchdog_realtime_test NETWORK LABELS realtime ${http_libs}
    SOURCES http/HttpWatchdogRealTimeTest.cpp)
zel_add_test(send_image_test NETWORK LABELS tsan ${http_libs} SOURCES http/SendImageTest.cpp)
zel_add_test(unit_sim_http_test NETWORK ${http_libs} SOURCES http/UnitSimHttpTest.cpp)
# The end of the program while a given-up worker still runs.
zel_add_test(worker_exit_test GUI NETWORK LABELS tsan LIBS zel_app zel_http zel_test_curl zel_test_asan_options
    SOURCES http/WorkerExitTest.cpp)
