# The image, the document and the block transfer.
zel_add_test(image_test SOURCES image/UpdateImageTest.cpp image/DocumentTest.cpp)
zel_add_test(transfer_block_test SOURCES image/TransferBlockTest.cpp)
zel_add_test(send_image_test NETWORK LABELS tsan LIBS ${zel_http_test_libs}
    SOURCES image/SendImageTest.cpp)

# The build must refuse an image of the wrong size; only configures, so the plain stage
# runs it.
zel_register_test(image_size_check_test TIMEOUT 120 LABELS script COST 50
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/image/image_size_check_test.sh" "${PROJECT_SOURCE_DIR}")
