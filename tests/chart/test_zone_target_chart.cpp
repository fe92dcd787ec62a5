// The zone chart and the curve's target mark, painted into images and looked at by colour: an
// achieved bar is green exactly where it reaches its target, the target has its own colour.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "chart/chart_style.h"
#include "chart/control_rate_chart.h"
#include "chart/zone_target_chart.h"

using namespace Qt::StringLiterals;
using namespace drellow::chart;

namespace {

const QSize kSize(550, 430);

QImage paintZones(const QList<ZoneTarget> &zones)
{
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    paintZoneTargetChart(painter, QRectF(QPointF(0, 0), kSize), zones);
    return image;
}

int pixelsOf(const QImage &image, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == color;
    return n;
}

// The pixels of a colour in the upper (rate) or lower (storage) half.
int pixelsIn(const QImage &image, const QColor &color, bool upper)
{
    return pixelsOf(upper ? image.copy(0, 0, image.width(), image.height() / 2)
                          : image.copy(0, image.height() / 2, image.width(), image.height() / 2),
                    color);
}

// The legend's swatches are small; a bar is far larger.
constexpr int kBar = 400;

TEST(ZoneTargetChart, AchievedBarsAreGreenWhereTheyReachTheTargetAndRedWhereNot)
{
    struct Case {
        const char *what;
        ZoneTarget zone;
        bool rateMet;
        bool storageMet;
    };
    const Case cases[] = {
        {"both met", {u"甲"_s, 85, 86.2, 400, 420}, true, true},
        {"exactly met", {u"乙"_s, 85, 85, 400, 400}, true, true},
        {"rate short", {u"丙"_s, 85, 81.03, 400, 420}, false, true},
        {"storage short", {u"丁"_s, 75, 80, 900, 535.27}, true, false},
        {"nothing provided", {u"戊"_s, 85, 0, 300, 0}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = paintZones({c.zone});
        EXPECT_EQ(pixelsIn(image, kMetColor, true) > kBar, c.rateMet);
        EXPECT_EQ(pixelsIn(image, kShortColor, true) > kBar, !c.rateMet && c.zone.achievedRate > 0);
        EXPECT_EQ(pixelsIn(image, kMetColor, false) > kBar, c.storageMet);
        EXPECT_EQ(pixelsIn(image, kShortColor, false) > kBar, !c.storageMet && c.zone.providedVolume > 0);
        EXPECT_GT(pixelsIn(image, kTargetColor, true), kBar);
        EXPECT_GT(pixelsIn(image, kTargetColor, false), kBar);
        // The chart covers its whole area: nothing of the black underneath is left.
        EXPECT_LT(pixelsOf(image, Qt::black) * 50, image.width() * image.height());
    }
}

TEST(ZoneTargetChart, ManyZonesAndNoneStillPaintInsideTheArea)
{
    QList<ZoneTarget> many;
    for (int k = 1; k <= 200; ++k)
        many.append({u"第%1汇水分区"_s.arg(k), 85, k % 2 ? 90.0 : 70.0, 100.0 * k, k % 3 ? 100.0 * k : 0});
    const QImage image = paintZones(many);
    EXPECT_GT(pixelsOf(image, kMetColor), 0);
    EXPECT_GT(pixelsOf(image, kShortColor), 0);
    const QImage empty = paintZones({});
    // No bar: the two colours only in the legends' 9×9 swatches, one each in both panels.
    EXPECT_EQ(pixelsOf(empty, kMetColor) + pixelsOf(empty, kShortColor), 2 * 2 * 81);
}

TEST(ControlRateCurve, TheTargetIsMarkedOnlyWhenGiven)
{
    const ControlRateCurve curve = buildControlRateCurve({u"75%"_s, u"85%"_s, u"90%"_s}, {u"22.1"_s, u"33.9"_s, u"45"_s});
    const auto render = [&](const ChartOptions &options) {
        QImage image(QSize(528, 281), QImage::Format_RGB32);
        QPainter painter(&image);
        paintControlRateChart(painter, QRectF(0, 0, 528, 281), curve, options);
        return image;
    };
    ChartOptions plain;
    EXPECT_EQ(pixelsOf(render(plain), kTargetColor), 0);
    ChartOptions marked;
    marked.targetRainfall = 33.9;
    marked.targetRate = 85;
    EXPECT_GT(pixelsOf(render(marked), kTargetColor), 200);
    EXPECT_EQ(targetLabel(33.9, 85), u"目标：85%，33.9mm"_s);
    ChartOptions half;   // a rate without its rainfall marks nothing
    half.targetRate = 85;
    EXPECT_EQ(pixelsOf(render(half), kTargetColor), 0);
}

} // namespace
