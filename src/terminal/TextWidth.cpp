#include "terminal/TextWidth.h"

#include <cwchar>

#include <QStringList>
#include <QTextBoundaryFinder>

namespace {

// A character the locale cannot show (a control character, or any beyond ASCII where the
// locale is not UTF-8) is written as one character all the same.
int CharColumns(char32_t c) {
    const int columns = ::wcwidth(static_cast<wchar_t>(c));
    return columns < 0 ? 1 : columns;
}

QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

char32_t CodePointAt(const QString& text, qsizetype at) {
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    }
    return c.unicode();
}

char32_t CodePointBefore(const QString& text, qsizetype at) {
    const QChar c = text.at(at - 1);
    if (c.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate()) {
        return QChar::surrogateToUcs4(text.at(at - 2), c);
    }
    return c.unicode();
}

// Where a row may start. Qt's line breaking (Unicode's rules) says so next to a wide
// character, as between two Japanese ones, and keeps "。" and "、" off a row's start; in
// Latin text it would also break after a hyphen, a slash or an equals sign, but a
// terminal's user copies commands, options, paths and addresses: they break at spaces
// alone, also before a path, where Unicode's rules do not.
QList<qsizetype> Breaks(const QString& line) {
    QList<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, line);
    qsizetype rule = finder.toNextBoundary();
    for (qsizetype at = 1; at < line.size(); ++at) {
        while (rule != -1 && rule < at) {
            rule = finder.toNextBoundary();
        }
        const char32_t before = CodePointBefore(line, at);
        const char32_t after = CodePointAt(line, at);
        const bool afterSpace = QChar::isSpace(before) && !QChar::isSpace(after);
        const bool wide = CharColumns(before) > 1 || CharColumns(after) > 1;
        if (afterSpace || (rule == at && wide)) {
            breaks << at;
        }
    }
    breaks << line.size();
    return breaks;
}

QString TrimmedEnd(QString text) {
    while (!text.isEmpty() && text.back().isSpace()) {
        text.chop(1);
    }
    return text;
}

QString WrapLine(const QString& line, int columns) {
    if (DisplayColumns(line) <= columns) {
        return line;
    }
    const QList<qsizetype> breaks = Breaks(line);
    QStringList rows;
    qsizetype rowStart = 0;
    qsizetype fits = -1; // the furthest break up to which the row fits
    for (qsizetype i = 0; i < breaks.size();) {
        const qsizetype end = breaks[i];
        const QString row = TrimmedEnd(line.mid(rowStart, end - rowStart));
        // A line's indent alone is no row: it stays with the word after it.
        if (row.isEmpty()) {
            ++i;
            continue;
        }
        if (DisplayColumns(row) <= columns) {
            fits = end;
            ++i;
            continue;
        }
        // Too wide: the row ends at the last break that fitted, or, for a word wider than
        // a row, after that word.
        const qsizetype rowEnd = fits > rowStart ? fits : end;
        rows << TrimmedEnd(line.mid(rowStart, rowEnd - rowStart));
        rowStart = rowEnd;
        if (rowEnd == end) {
            ++i;
        }
    }
    if (rowStart < line.size()) {
        rows << TrimmedEnd(line.mid(rowStart));
    }
    return rows.join(u'\n');
}

} // namespace

int DisplayColumns(const QString& text) {
    int columns = 0;
    for (const char32_t c : text.toUcs4()) {
        columns += CharColumns(c);
    }
    return columns;
}

int DisplayColumns(std::string_view utf8) {
    return DisplayColumns(FromUtf8(utf8));
}

std::string CutToColumns(std::string_view utf8, int columns) {
    QString kept;
    for (const char32_t c : FromUtf8(utf8).toUcs4()) {
        columns -= CharColumns(c);
        if (columns < 0) {
            break;
        }
        kept += QString::fromUcs4(&c, 1);
    }
    return kept.toStdString();
}

std::string WrapToColumns(std::string_view utf8, int columns) {
    if (columns <= 0) {
        return std::string(utf8);
    }
    QStringList lines = FromUtf8(utf8).split(u'\n');
    for (QString& line : lines) {
        line = WrapLine(line, columns);
    }
    return lines.join(u'\n').toStdString();
}

int RowsTaken(std::string_view utf8, int columns) {
    if (columns <= 0) {
        return 1;
    }
    int rows = 1;
    int column = 0;
    for (const char32_t c : FromUtf8(utf8).toUcs4()) {
        const int width = CharColumns(c);
        if (column + width > columns) {
            ++rows;
            column = 0;
        }
        column += width;
    }
    return rows;
}
