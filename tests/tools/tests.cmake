# The simulated unit is the oracle of the transfer tests: it must turn away every request a
# strict unit would.
zel_add_test(unit_sim_http_test NETWORK LIBS ${zel_http_test_libs} SOURCES tools/UnitSimHttpTest.cpp)
