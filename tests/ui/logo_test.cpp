#include "core/ui/logo/logo_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

namespace bervasto {
namespace {

constexpr double kEps = 1e-9;

TEST(LogoGeometryTest, At88Pixels)
{
    const LogoGeometry g = logoGeometry(QSizeF(88, 88));
    EXPECT_NEAR(g.cornerRadius, 19.36, kEps);
    EXPECT_NEAR(g.strokeWidth, 4.84, kEps);
    EXPECT_NEAR(g.pillar.x1(), 44, kEps);
    EXPECT_NEAR(g.pillar.x2(), 44, kEps);
    EXPECT_NEAR(g.pillar.y1(), 19.36, kEps);
    EXPECT_NEAR(g.pillar.y2(), 70.4, kEps);
    EXPECT_NEAR(g.knobRadius, 4.4, kEps);
    EXPECT_NEAR(g.knobCentre.y(), 19.36, kEps);
    EXPECT_NEAR(g.beam.x1(), 44 - 24.64, kEps);
    EXPECT_NEAR(g.beam.x2(), 44 + 24.64, kEps);
    EXPECT_NEAR(g.beam.y1(), 29.04, kEps);
    EXPECT_NEAR(g.base.x1(), 44 - 13.2, kEps);
    EXPECT_NEAR(g.base.x2(), 44 + 13.2, kEps);
    EXPECT_NEAR(g.base.y1(), 70.4, kEps);

    const double hooks[] = { 44 - 24.64, 44 + 24.64 };
    for (int i = 0; i < 2; ++i) {
        const LogoPan& pan = g.pans[i];
        SCOPED_TRACE(i);
        EXPECT_NEAR(pan.cord.x1(), hooks[i], kEps);
        EXPECT_NEAR(pan.cord.y1(), 29.04, kEps);
        EXPECT_NEAR(pan.cord.y2(), 47.52, kEps);
        EXPECT_NEAR(pan.chordEnd.x() - pan.chordStart.x(), 28.16, kEps);
        EXPECT_NEAR(pan.chordStart.y(), 47.52, kEps);
        EXPECT_NEAR(pan.chordEnd.y(), 47.52, kEps);
        EXPECT_NEAR(pan.arcRadius, 16.192, kEps);
        // The bowl hangs below its chord: the shorter arc of radius 0.184 s.
        // The path runs from one end of the chord along the arc to the other (curves approximate
        // the arc, so its box is checked to a hundredth of a pixel).
        const QPointF first = pan.bowl.elementAt(0);
        EXPECT_NEAR(first.x(), hooks[i] - 14.08, 1e-6);
        EXPECT_NEAR(first.y(), 47.52, 1e-6);
        EXPECT_NEAR(pan.bowl.pointAtPercent(1.0).x(), hooks[i] - 14.08, 1e-6); // closed back to the start
        const QRectF box = pan.bowl.boundingRect();
        EXPECT_NEAR(box.top(), 47.52, 0.01);
        EXPECT_NEAR(box.left(), hooks[i] - 14.08, 0.01);
        EXPECT_NEAR(box.right(), hooks[i] + 14.08, 0.01);
        const double sagitta = 16.192 - std::sqrt(16.192 * 16.192 - 14.08 * 14.08);
        EXPECT_NEAR(box.bottom(), 47.52 + sagitta, 0.01);
        EXPECT_TRUE(pan.bowl.contains(QPointF(hooks[i], 47.52 + sagitta - 0.5)));
        EXPECT_FALSE(pan.bowl.contains(QPointF(hooks[i], 47.52 - 0.5)));
    }
}

TEST(LogoGeometryTest, CentresOnTheWidthAndScalesWithTheShorterSide)
{
    const LogoGeometry g = logoGeometry(QSizeF(120, 88));
    EXPECT_NEAR(g.pillar.x1(), 60, kEps);
    EXPECT_NEAR(g.cornerRadius, 19.36, kEps);
    EXPECT_NEAR(g.beam.x1(), 60 - 24.64, kEps);
    EXPECT_EQ(g.background, QRectF(0, 0, 120, 88));
}

class LogoPaintTest : public ::testing::Test {
protected:
    static QImage render(int w, int h)
    {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintLogo(painter, QSizeF(w, h));
        painter.end();
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    static bool isWhite(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245 && qAlpha(c) > 245; }
};

TEST_F(LogoPaintTest, DrawsTheScalesInWhiteOverTheGradient)
{
    const QImage image = render(88, 88);
    // Outside the rounded corner nothing is painted.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel(86, 86)), 0);
    // White strokes and fills.
    const QPoint white[]
        = { { 44, 45 }, { 44, 19 }, { 30, 29 }, { 58, 29 }, { 40, 70 }, { 19, 38 }, { 19, 51 }, { 69, 51 } };
    for (const QPoint& p : white)
        EXPECT_TRUE(isWhite(image.pixel(p))) << p.x() << "," << p.y();
    // The gradient between and below them, lighter at the top-left than at the bottom-right.
    const QPoint blue[] = { { 19, 60 }, { 69, 60 }, { 30, 50 }, { 12, 20 }, { 76, 76 } };
    for (const QPoint& p : blue) {
        const QRgb c = image.pixel(p);
        EXPECT_EQ(qAlpha(c), 255) << p.x() << "," << p.y();
        EXPECT_GT(qBlue(c), qRed(c)) << p.x() << "," << p.y();
    }
    EXPECT_GT(qBlue(image.pixel(20, 12)), qBlue(image.pixel(76, 76)));
}

TEST_F(LogoPaintTest, TheSamePictureEveryTime)
{
    EXPECT_EQ(render(88, 88), render(88, 88));
}

TEST(LogoGradientTest, ThreeColoursTopLeftToBottomRight)
{
    EXPECT_EQ(kLogoGradient[0], 0xFF3B7BD0u);
    EXPECT_EQ(kLogoGradient[1], 0xFF1B4D8Fu);
    EXPECT_EQ(kLogoGradient[2], 0xFF0E2F58u);
}

} // namespace
} // namespace bervasto
