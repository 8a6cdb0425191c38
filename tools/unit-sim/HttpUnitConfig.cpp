#include "HttpUnitConfig.h"

namespace {

constexpr int kBlockCount = 32;

bool ToNumber(const QString& text, long max, long& value) {
    bool ok = false;
    // Written even when the result is false, so callers use it only after a true.
    value = text.toLong(&ok);
    return ok && value >= 0 && value <= max;
}

bool ParseAction(const QString& item, HttpAction& action) {
    const QString name = item.section('=', 0, 0);
    const bool hasValue = item.contains('=');
    const QString value = item.section('=', 1);
    long n = 0;
    if (!hasValue) {
        if (name == "close") {
            action.close = true;
        } else if (name == "garbage") {
            action.garbage = true;
        } else if (name == "garbled") {
            action.garbled = true;
        } else if (name == "cut-head") {
            action.cutHead = true;
        } else if (name == "endless") {
            action.endless = true;
        } else if (name == "cut") {
            action.cut = true;
        } else {
            return false;
        }
        return true;
    }
    if (name == "status" && ToNumber(value, 999, n) && n >= 100) {
        action.status = static_cast<unsigned>(n);
    } else if (name == "hang" && ToNumber(value, 1'000'000, n)) {
        action.hang = static_cast<int>(n);
    } else if (name == "slow" && ToNumber(value, 60'000, n)) {
        action.slowMs = static_cast<int>(n);
    } else if (name == "body" && ToNumber(value, 16L << 20, n)) {
        action.body = static_cast<std::size_t>(n);
    } else if (name == "delay" && ToNumber(value, 600'000, n)) {
        action.delayMs = static_cast<int>(n);
    } else if (name == "keep-alive" && (value == "1.0" || value == "1.1")) {
        action.keepAlive = value == "1.0" ? 10 : 11;
    } else {
        return false;
    }
    return true;
}

bool ParseScript(const QString& script, HttpUnitConfig& config) {
    const QString key = script.section(':', 0, 0);
    const QStringList items = script.section(':', 1).split(',', Qt::SkipEmptyParts);
    if (!script.contains(':') || items.isEmpty()) {
        return false;
    }
    HttpAction action;
    for (const QString& item : items) {
        if (!ParseAction(item, action)) {
            return false;
        }
    }
    long block = 0;
    if (key == "*") {
        config.everyRequest = action;
    } else if (key == "query") {
        config.query = action;
    } else if (ToNumber(key, kBlockCount - 1, block)) {
        config.blocks[static_cast<int>(block)] = action;
    } else {
        return false;
    }
    return true;
}

} // namespace

bool TakeHttpOptions(QStringList& args, HttpUnitConfig& config, std::string& error) {
    // The index moves only past foreign arguments. Once a pair is removed, the next argument
    // already stands at the same index.
    for (qsizetype i = 0; i < args.size();) {
        const QString option = args[i];
        if (option != "--http-port" && option != "--http-script") {
            ++i;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = option.toStdString() + " needs a value";
            return false;
        }
        const QString value = args[i + 1];
        long port = 0;
        // Port 0 is refused, as the system would then choose a port itself.
        const bool ok = option == "--http-port" ? ToNumber(value, 65535, port) && port > 0
                                                : ParseScript(value, config);
        if (!ok) {
            error = "bad " + option.toStdString() + " value: " + value.toStdString();
            return false;
        }
        if (option == "--http-port") {
            config.port = static_cast<std::uint16_t>(port);
        }
        args.remove(i, 2);
    }
    return true;
}
