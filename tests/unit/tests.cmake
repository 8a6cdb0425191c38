zel_add_test(image_test SOURCES unit/UpdateImageTest.cpp unit/DocumentTest.cpp)
zel_add_test(instance_lock_test SOURCES unit/InstanceLockTest.cpp)
# The update history: two writers at once, so under ThreadSanitizer too.
zel_add_test(history_file_test LIBS zel_core LABELS tsan SOURCES unit/HistoryFileTest.cpp)
zel_add_test(transfer_signals_test LABELS tsan SOURCES unit/TransferSignalsTest.cpp)
zel_add_test(system_bus_probe_test LIBS zel_platform_dbus SOURCES unit/SystemBusProbeTest.cpp)
zel_add_test(app_startup_test GUI LIBS zel_app SOURCES unit/AppStartupTest.cpp unit/DocumentFileTest.cpp)

# The build must refuse an image of the wrong size; only configures, so the plain stage
# runs it.
zel_register_test(image_size_check_test TIMEOUT 120 LABELS script COST 50
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/unit/image_size_check_test.sh" "${PROJECT_SOURCE_DIR}")

# Every catalog translates every text of the code and the forms, and is up to date with them.
zel_register_test(catalog_complete_test TIMEOUT 60 LABELS script
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/unit/catalog_complete_test.sh"
        $<TARGET_FILE:Qt6::lupdate> $<TARGET_FILE:Qt6::lrelease> ${ZEL_CATALOGS} -- ${ZEL_TRANSLATED_SOURCES})
zel_add_test(address_text_test SOURCES platform/AddressTextTest.cpp)
