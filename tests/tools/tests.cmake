# The simulated unit is the oracle of the transfer and search tests: it must turn away every
# request a strict unit would, and note truly when each probe came.
zel_add_test(unit_sim_test NETWORK LIBS ${zel_http_test_libs}
    SOURCES tools/UnitSimHttpTest.cpp tools/UnitSimProbeTest.cpp)
# The simulated unit refuses to run where scripts/netns-run did not put it.
zel_register_test(unit_sim_refusal_test NETWORK TIMEOUT 60
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tools/unit_sim_refusal_test.sh" $<TARGET_FILE:zel-unit-sim>)
