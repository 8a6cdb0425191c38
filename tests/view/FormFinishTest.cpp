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

// A view whose sequence has not begun, showing a unit's address as after a search.
class ShownView : public CZELUpdaterView {
public:
    using CZELUpdaterView::CZELUpdaterView;
    void ShowAddress(const QString& address) {
        m_bSequenceStarted = true; // no search: only the form is looked at
        m_strAddress = address;
        UpdateData();
    }
};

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
    ShownView view(doc, nullptr);
    view.OnInitialUpdate();
    view.ShowAddress(QStringLiteral("10.77.0.2"));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // The field's box reaches as far into its group on the right as on the left.
    const auto* group = view.findChild<QGroupBox*>(QStringLiteral("firmwareGroup"));
    const auto* firmware = view.findChild<QLineEdit*>(QStringLiteral("firmwareEdit"));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(firmware, nullptr);
    const QRect box = firmware->geometry();
    const int leftGap = box.left();
    const int rightGap = group->width() - 1 - box.right();
    EXPECT_NEAR(leftGap, rightGap, 1) << "the box spans " << box.width() << " of the group's "
                                      << group->width() << " pixels";

    // The label's first letters "IP" and the address's digits stand on one baseline: the
    // lowest row of ink of each is the same (neither has a descender).
    const auto* label = view.findChild<QLabel*>(QStringLiteral("addressLabel"));
    const auto* address = view.findChild<QLineEdit*>(QStringLiteral("addressEdit"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(address, nullptr);
    ASSERT_TRUE(label->text().startsWith(QLatin1String("IP"))) << label->text().toStdString();
    const QImage picture = view.grab().toImage();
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
