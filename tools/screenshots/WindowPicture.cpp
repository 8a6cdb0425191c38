/*
 * Renders a widget into an image, paints a window frame around it, and writes the result to disk.
 * SavePicture calls PictureOfWindow afresh for each file, so a picture shows the widget's state at
 * that moment, and no state is kept between calls.
 */
#include "WindowPicture.h"

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {
constexpr int kCaptionHeight = 26;
constexpr int kBorder = 1;
const QColor kCaptionColour(0x2b, 0x57, 0x97);
const QColor kBorderColour(0x1d, 0x3d, 0x6b);
} // namespace

QImage PictureOfWindow(QWidget* window) {
    const QPixmap content = window->grab();
    // The caption takes the place of a top border, so height gains only one border: 400x300
    // contents give a 402x327 image.
    const QSize size(content.width() + 2 * kBorder, content.height() + kCaptionHeight + kBorder);
    QImage image(size, QImage::Format_ARGB32);
    // Filling everything first leaves the border visible at the left, right and bottom once
    // caption and contents are painted over it.
    image.fill(kBorderColour);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width(), kCaptionHeight), kCaptionColour);

    int x = 6;
    const QIcon icon = window->windowIcon();
    if (!icon.isNull()) {
        p.drawPixmap(x, (kCaptionHeight - 16) / 2, icon.pixmap(16, 16));
        // 16 pixels of icon plus a gap of 6; without an icon the title starts at 6 instead of 28.
        x += 22;
    }
    QFont font = QApplication::font();
    font.setPointSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);

    // Buttons from the right: close, then maximise and minimise where allowed.
    const Qt::WindowFlags flags = window->windowFlags();
    QStringList buttons{QStringLiteral("✕")};
    if (flags.testFlag(Qt::WindowMaximizeButtonHint)) {
        buttons << QStringLiteral("□");
    }
    if (flags.testFlag(Qt::WindowMinimizeButtonHint)) {
        buttons << QStringLiteral("–");
    }
    int right = size.width() - 4;
    for (const QString& b : buttons) {
        const QRect box(right - 22, 3, 22, kCaptionHeight - 6);
        p.drawText(box, Qt::AlignCenter, b);
        // Ends as the title's right limit: at width 402 with three buttons, 398 falls to 326, and
        // longer titles are clipped there.
        right -= 24;
    }
    p.drawText(QRect(x, 0, right - x, kCaptionHeight), Qt::AlignVCenter | Qt::AlignLeft,
               window->windowTitle());
    p.drawPixmap(kBorder, kCaptionHeight, content);
    return image;
}

bool SavePicture(QWidget* window, const QString& dir, const QString& name) {
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    // The format follows from the .png suffix; a missing directory is not created, so saving
    // fails.
    if (!PictureOfWindow(window).save(path)) {
        std::fprintf(stderr, "zel-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("zel-screenshots: %s\n", qPrintable(path));
    std::fflush(stdout);
    return true;
}
