# The form view and its update sequence, and its question before a reinstall or a downgrade.
zel_add_test(updater_view_test GUI LIBS zel_app
    SOURCES view/UpdaterViewTest.cpp view/ProgressPacingTest.cpp view/VersionQuestionTest.cpp
    view/FormFinishTest.cpp)
