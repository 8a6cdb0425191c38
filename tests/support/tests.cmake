# The guard of the network tests refuses to run outside a private network of the runner's.
zel_register_test(network_guard_test NETWORK TIMEOUT 60
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/support/network_guard_test.sh" $<TARGET_FILE:single_instance_test>)
