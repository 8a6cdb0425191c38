# The guards: a network test refuses to run outside a private network of the runner's, any
# other test program outside the runner's namespaces.
zel_register_test(network_guard_test NETWORK TIMEOUT 60
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/support/network_guard_test.sh" $<TARGET_FILE:single_instance_test>
            $<TARGET_FILE:image_test>)
