# The form view and its update sequence.
zel_add_test(updater_view_test GUI LIBS zel_app
    SOURCES view/UpdaterViewTest.cpp view/ProgressPacingTest.cpp)
