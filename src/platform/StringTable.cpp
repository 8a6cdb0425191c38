/*
 * Serves texts by number from a tab-separated Qt resource, which the first LoadString call parses
 * into a static table. If the resource cannot be opened, the table stays empty for good and each
 * lookup gives an empty text.
 */
#include "platform/StringTable.h"

#include <QFile>
#include <QHash>

namespace platform {
namespace {

// A backslash before a character other than n, r or t gives that character, so two give one; a
// lone one at the end is kept.
QString Unescape(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        if (next == u'n') {
            out += u'\n';
        } else if (next == u'r') {
            out += u'\r';
        } else if (next == u't') {
            out += u'\t';
        } else {
            out += next;
        }
    }
    return out;
}

QHash<unsigned, QString> ReadTable() {
    QHash<unsigned, QString> table;
    QFile file(QStringLiteral(":/zel/strings.tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        return table;
    }
    const QString all = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(all).split(u'\n')) {
        const qsizetype tab = line.indexOf(u'\t');
        bool ok = false;
        // Lines with no tab, an empty number or one that does not parse are skipped; when a number
        // repeats, the later line wins.
        const unsigned id = tab > 0 ? line.left(tab).toUInt(&ok) : 0;
        if (ok) {
            table.insert(id, Unescape(line.mid(tab + 1)));
        }
    }
    return table;
}

} // namespace

QString LoadString(unsigned id) {
    // Read once; never changed afterwards, so any thread may look up.
    static const QHash<unsigned, QString> table = ReadTable();
    return table.value(id);
}

} // namespace platform
