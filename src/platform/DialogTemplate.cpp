/*
 * Turns a form described by a JSON resource into Qt widgets. Load reads the resource into a
 * DialogTemplate; Build makes a widget for each control of a known kind, scales its rectangle from
 * dialog units to pixels and files it by id; BuildDialog adds the caption, the frame and the fixed
 * size. The scale comes from the template's font, so the parent gets that same font and the texts
 * fit the boxes measured for them.
 */
#include "platform/DialogTemplate.h"

#include "platform/AppIcon.h"

#include <algorithm>

#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace platform {
namespace {

// An icon control shows its icon at the standard size, whatever the template's box.
constexpr int kIconPixels = 32;

// The order is x, y, width, height, still in dialog units; a missing entry counts as 0.
QRect RectFrom(const QJsonArray& a) {
    return {a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt()};
}

// The parent owns the widget returned. An unknown kind gives null, which Build skips, so the rest
// of the form still appears.
QWidget* MakeControl(const DialogControl& c, QWidget* parent) {
    const bool noTab = c.style.contains(QStringLiteral("notabstop"));
    if (c.kind == QLatin1String("groupbox")) {
        return new QGroupBox(c.text, parent);
    }
    if (c.kind == QLatin1String("edit")) {
        auto* edit = new QLineEdit(c.text, parent);
        if (c.style.contains(QStringLiteral("readonly"))) {
            // A read-only field lies on the form's own background, as a label would.
            edit->setReadOnly(true);
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
        }
        edit->setFrame(!c.style.contains(QStringLiteral("noborder")));
        if (noTab) {
            // Leaves the field out of the Tab order, while a click still focuses it so that its
            // text can be selected.
            edit->setFocusPolicy(Qt::ClickFocus);
        }
        return edit;
    }
    if (c.kind == QLatin1String("static")) {
        auto* label = new QLabel(parent);
        // Keeps a text that looks like markup from being shown as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(c.text);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    if (c.kind == QLatin1String("progress")) {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
        return bar;
    }
    if (c.kind == QLatin1String("button") || c.kind == QLatin1String("defbutton")) {
        auto* button = new QPushButton(c.text, parent);
        button->setDefault(c.kind == QLatin1String("defbutton"));
        // Qt turns auto-default on for buttons in a dialog; left on, a plain button with the focus
        // would take Enter from the default one.
        button->setAutoDefault(c.kind == QLatin1String("defbutton"));
        return button;
    }
    if (c.kind == QLatin1String("icon")) {
        // The text names an icon resource by number, as the templates do.
        auto* label = new QLabel(parent);
        bool isNumber = false;
        const int iconId = c.text.toInt(&isNumber);
        // A whole number such as "128" is looked up among the icon resources; any other text is
        // taken as a file name.
        const QIcon icon = isNumber ? LoadIcon(iconId) : QIcon(c.text);
        label->setPixmap(icon.pixmap(kIconPixels, kIconPixels));
        return label;
    }
    return nullptr;
}

} // namespace

std::optional<DialogTemplate> DialogTemplate::Load(int id) {
    QFile file(QStringLiteral(":/zel/forms/%1.json").arg(id));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    // Broken JSON, a top level that is not an object and an empty object all end here, since each
    // yields an empty object.
    if (o.isEmpty()) {
        return std::nullopt;
    }
    DialogTemplate t;
    t.id = id;
    t.caption = o.value(QStringLiteral("caption")).toString();
    const QJsonObject font = o.value(QStringLiteral("font")).toObject();
    t.fontFamily = font.value(QStringLiteral("family")).toString();
    t.fontPoints = font.value(QStringLiteral("points")).toInt(9);
    const QJsonArray size = o.value(QStringLiteral("size")).toArray();
    t.size = QSize(size.at(0).toInt(), size.at(1).toInt());
    for (const QJsonValue s : o.value(QStringLiteral("style")).toArray()) {
        t.style << s.toString();
    }
    for (const QJsonValue v : o.value(QStringLiteral("controls")).toArray()) {
        const QJsonObject c = v.toObject();
        DialogControl control;
        // -1 marks a control without an id: Build still creates it but neither names nor files it.
        control.id = c.value(QStringLiteral("id")).toInt(-1);
        control.kind = c.value(QStringLiteral("kind")).toString();
        control.text = c.value(QStringLiteral("text")).toString();
        control.rect = RectFrom(c.value(QStringLiteral("rect")).toArray());
        for (const QJsonValue s : c.value(QStringLiteral("style")).toArray()) {
            control.style << s.toString();
        }
        t.controls.push_back(control);
    }
    return t;
}

QFont DialogTemplate::Font() const {
    QFont font(fontFamily);
    font.setPointSize(fontPoints);
    return font;
}

// The width is the average letter width rounded to the nearest pixel. Dividing the 52 letters'
// total by 26 gives twice the average, and adding 1 before halving does the rounding: 390 pixels
// give 15, then 8, where dividing by 52 at once would give 7.
QSize DialogBaseUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, fm.height()};
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height;
// adding half the divisor rounds to the nearest pixel. With a base of 7 by 15, a control of 50 by
// 14 units becomes 352 / 4 = 88 by 214 / 8 = 26 pixels.
QRect DialogUnitsToPixels(const QRect& dlu, const QSize& base) {
    const auto x = [&](int v) { return (v * base.width() + 2) / 4; };
    const auto y = [&](int v) { return (v * base.height() + 4) / 8; };
    return {x(dlu.x()), y(dlu.y()), x(dlu.width()), y(dlu.height())};
}

DialogForm DialogForm::Build(const DialogTemplate& tmpl, QWidget* parent) {
    DialogForm form;
    const QFont font = tmpl.Font();
    parent->setFont(font);
    const QSize base = DialogBaseUnits(font);
    const int formWidth = DialogUnitsToPixels(QRect(QPoint(0, 0), tmpl.size), base).width();
    for (const DialogControl& c : tmpl.controls) {
        QWidget* w = MakeControl(c, parent);
        if (w == nullptr) {
            continue;
        }
        QRect pixels = DialogUnitsToPixels(c.rect, base);
        if (c.kind == QLatin1String("icon")) {
            pixels.setSize(QSize(kIconPixels, kIconPixels));
        }
        if (c.kind == QLatin1String("static")) {
            // The substitute font's Latin letters run wider than the template's font;
            // a text is never cut while the form has room for it.
            const int needed = QFontMetrics(font).horizontalAdvance(c.text);
            // The box grows to what the text needs, stops at the form's right edge and never gets
            // narrower than the template's. For a box 40 wide at x 20 in a form 200 wide, a text
            // needing 90 gets 90 and one needing 300 gets 180. The inner std::max keeps the bounds
            // in order when the box already reaches past the form.
            pixels.setWidth(std::clamp(needed, pixels.width(),
                                       std::max(pixels.width(), formWidth - pixels.x())));
        }
        w->setGeometry(pixels);
        if (c.id >= 0) {
            w->setObjectName(QStringLiteral("control%1").arg(c.id));
            form.m_controls.insert(c.id, w);
        }
    }
    form.m_pixelSize = DialogUnitsToPixels(QRect(QPoint(0, 0), tmpl.size), base).size();
    return form;
}

DialogForm DialogForm::BuildDialog(const DialogTemplate& tmpl, QDialog* dialog) {
    DialogForm form = Build(tmpl, dialog);
    // A modal popup with caption and system menu: a close box, no sizing, no maximise.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(tmpl.caption);
    // Fixes the area inside the frame, which is what the template's size describes; Build must
    // have run first to work it out in pixels.
    dialog->setFixedSize(form.PixelSize());
    dialog->setSizeGripEnabled(false);
    return form;
}

} // namespace platform
