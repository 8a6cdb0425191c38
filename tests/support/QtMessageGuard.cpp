#include "support/QtMessageGuard.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string_view>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace zeltest {
namespace {

// Qt may warn from any thread, and before or after every test.
std::atomic<bool> g_warnedOutsideTests{false};

// What the offscreen platform the tests run on says it cannot do (a window manager's
// part): nothing about the program, so passed through like debug messages.
constexpr std::string_view kOffscreenLimits[] = {
    "This plugin does not support propagateSizeHints()",
    // An open menu raises itself and takes the keyboard.
    "This plugin does not support raise()",
    "This plugin does not support grabbing the keyboard",
};

bool IsOffscreenLimit(const QString& text) {
    return std::ranges::any_of(kOffscreenLimits, [&](std::string_view limit) {
        return text == QLatin1String(limit.data(), static_cast<qsizetype>(limit.size()));
    });
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QByteArray message = text.toLocal8Bit();
    if (type == QtDebugMsg || type == QtInfoMsg || IsOffscreenLimit(text)) {
        std::fprintf(stderr, "%s\n", message.constData());
        return;
    }
    if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
        // GoogleTest's failures may be added from any thread.
        ADD_FAILURE_AT(context.file != nullptr ? context.file : "(Qt)", context.line)
            << "Qt warning: " << message.constData();
        return;
    }
    std::fprintf(stderr, "Qt warning outside a test: %s\n", message.constData());
    g_warnedOutsideTests.store(true, std::memory_order_release);
}

} // namespace

void FailOnQtWarnings() {
    qInstallMessageHandler(OnQtMessage);
}

bool QtWarnedOutsideTests() {
    return g_warnedOutsideTests.load(std::memory_order_acquire);
}

} // namespace zeltest
