#include "ui/theme_manager.h"
#include "ui/widgets/glass_card.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

class Card : public GlassCard
{
public:
    using GlassCard::set_frame_from_pieces;
};

// The largest difference of one channel between two images of one size.
int worst_difference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

} // namespace

// A card that draws its frame from kept pieces must paint what the sheet
// paints: the rounded corners, the edges and the translucent middle, over the
// page behind it. The pieces hold the border already laid over the
// background, so where the two overlap a pixel may round differently, by at
// most two steps in 255; anywhere else the frame painted twice, or not at
// all, or a piece out of place, differs by far more.
class TestGlassCard final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { qApp->setStyleSheet(QString()); }
    void framePiecesPaintAsTheSheet_data();
    void framePiecesPaintAsTheSheet();
};

void TestGlassCard::framePiecesPaintAsTheSheet_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("rounded");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QSize>("size");
    QTest::newRow("dark card") << "dark" << true << false << QSize(421, 171);
    QTest::newRow("dark, hovered") << "dark" << true << true << QSize(421, 171);
    QTest::newRow("light, tall (banded edges)") << "light" << true << false << QSize(300, 333);
    QTest::newRow("light, hovered") << "light" << true << true << QSize(280, 108);
    QTest::newRow("square corners") << "dark" << false << false << QSize(517, 140);
    QTest::newRow("exactly the pieces' size") << "dark" << true << false << QSize(96, 96);
    QTest::newRow("narrower than the pieces (the sheet draws)") << "dark" << true << false << QSize(90, 200);
}

void TestGlassCard::framePiecesPaintAsTheSheet()
{
    QFETCH(QString, theme);
    QFETCH(bool, rounded);
    QFETCH(bool, hovered);
    QFETCH(QSize, size);

    ThemeManager manager(theme);
    ThemeManager::StyleOptions options;
    options.rounded_corners = rounded;
    qApp->setStyleSheet(manager.build_stylesheet(options));
    const QColor behind(manager.get(QStringLiteral("bg_primary")));

    const auto paint = [&](bool pieces) {
        Card card;
        card.set_frame_from_pieces(pieces);
        card.resize(size);
        card.ensurePolished();
        card.setAttribute(Qt::WA_UnderMouse, hovered);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(behind);
        card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage sheet = paint(false);
    const QImage pieces = paint(true);
    // Both paint something: a frame painted twice or not at all would differ.
    QVERIFY(sheet.pixel(size.width() / 2, size.height() / 2) != QColor(behind).rgb());
    QVERIFY2(worst_difference(pieces, sheet) <= 2, qPrintable(QString::number(worst_difference(pieces, sheet))));
    // Painted again, from the kept pieces this time.
    QCOMPARE(paint(true), pieces);
}

QTEST_MAIN(TestGlassCard)
#include "tst_glass_card.moc"
