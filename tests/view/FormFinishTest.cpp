// The main window's form as it is drawn, in both languages: the firmware field's box
// spans its group, and the address label stands level with the address.
#include "image/CZELUpdaterDoc.h"
#include "support/ScopedCatalogs.h"
#include "view/CZELUpdaterView.h"

#include <optional>

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The lowest row of `image` inside `area` that holds ink (a dark pixel), or none.
std::optional<int> LowestInk(const QImage& image, const QRect& area) {
    for (int y = area.bottom(); y >= area.top(); --y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                return y;
            }
        }
    }
    return std::nullopt;
}

QRect PlaceIn(const QWidget& top, const QWidget& w) {
    return {w.mapTo(&top, QPoint(0, 0)), w.size()};
}

class FormFinish : public ::testing::TestWithParam<const char*> {};

TEST_P(FormFinish, TheFirmwareBoxSpansItsGroupAndTheAddressLabelIsLevelWithItsValue) {
    std::optional<zeltest::ScopedCatalogs> catalogs;
    if (QString::fromLatin1(GetParam()) != QLatin1String("ja")) {
        catalogs.emplace(QStringList{QString::fromLatin1(GetParam())});
    }
    CZELUpdaterDoc doc;
    CZELUpdaterView view(doc, nullptr);
    // The form as it shows a unit's address, right before the first block would go out;
    // then nothing is sent.
    view.SetSearchStep([] { return 0x0A4D0002U; });
    QImage picture;
    view.SetTransferGate([&] {
        picture = view.grab().toImage();
        return false;
    });
    view.OnInitialUpdate();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picture.isNull() && !view.IsSequenceRunning(); }));

    // The field's box reaches as far into its group on the right as on the left.
    const auto* group = view.findChild<QGroupBox*>(QStringLiteral("firmwareGroup"));
    const auto* firmware = view.findChild<QLineEdit*>(QStringLiteral("firmwareEdit"));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(firmware, nullptr);
    const QRect box = firmware->geometry();
    const int leftGap = box.left();
    const int rightGap = group->width() - 1 - box.right();
    EXPECT_NEAR(leftGap, rightGap, 1)
        << "the box spans " << box.width() << " of the group's " << group->width() << " pixels";

    // The label's first letters "IP" and the address's digits stand on one baseline: the
    // lowest row of ink of each is the same (neither has a descender).
    const auto* label = view.findChild<QLabel*>(QStringLiteral("addressLabel"));
    const auto* address = view.findChild<QLineEdit*>(QStringLiteral("addressEdit"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(address, nullptr);
    ASSERT_TRUE(label->text().startsWith(QLatin1String("IP"))) << label->text().toStdString();
    ASSERT_EQ(address->text(), QStringLiteral("10.77.0.2"));
    QRect ip = PlaceIn(view, *label);
    ip.setWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("IP")) +
                label->contentsMargins().left() + label->margin());
    const std::optional<int> labelBottom = LowestInk(picture, ip);
    const std::optional<int> valueBottom = LowestInk(picture, PlaceIn(view, *address));
    ASSERT_TRUE(labelBottom.has_value()) << "no ink in the label";
    ASSERT_TRUE(valueBottom.has_value()) << "no ink in the address";
    EXPECT_NEAR(*labelBottom, *valueBottom, 1) << "label's baseline against the address's";
}

INSTANTIATE_TEST_SUITE_P(Languages, FormFinish, ::testing::Values("ja", "en"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
