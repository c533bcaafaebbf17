// The label grid: where the labels of a sheet lie, and the table measures that must add up to
// the sheet's pitches; and the measure text that carries them to the word processor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "catalogue/labelgrid.h"
#include "platform/measure.h"

namespace {

ProductRecord Sheet() {
    ProductRecord p;
    p.sngSheetWidth = 8.5f, p.sngSheetHeight = 11.0f, p.sngLeftMargin = 0.1875f, p.sngTopMargin = 0.5f;
    p.sngLabelWidth = 2.625f, p.sngLabelHeight = 1.0f, p.sngHorzPitch = 2.75f, p.sngVertPitch = 1.0f;
    p.nLabelsAcross = 3, p.nLabelsDown = 10;
    p.sngInsetLeft = 0.125f, p.sngInsetRight = 0.0625f, p.sngInsetTop = 0.25f, p.sngInsetBottom = 0.125f;
    return p;
}

TEST(LabelGrid, LabelsLieAtTheirPitchesScaled) {
    const auto g = LabelGrid<double>::of(Sheet(), 240.0);
    EXPECT_DOUBLE_EQ(g.labelLeft(0), 45.0);
    EXPECT_DOUBLE_EQ(g.labelLeft(2), 45.0 + 2 * 660.0);
    EXPECT_DOUBLE_EQ(g.labelTop(9), 120.0 + 9 * 240.0);
    EXPECT_DOUBLE_EQ(g.width, 630.0);
    EXPECT_EQ(g.across, 3);
    EXPECT_EQ(g.down, 10);
}

TEST(LabelGrid, TableMeasuresAddUpToThePitches) {
    const auto g = LabelGrid<float>::of(Sheet());
    EXPECT_FLOAT_EQ(g.textWidth() + g.gapColumn(), 2.75f);
    EXPECT_FLOAT_EQ(g.textHeight() + g.gapRow(false), 1.0f);
    // A two-part label: return address, middle, main part, gap.
    EXPECT_FLOAT_EQ(g.textHeight() + g.middleRow() + g.textHeight() + g.gapRow(true), 1.0f);
    EXPECT_FLOAT_EQ(g.textTop(false), 0.75f);
    EXPECT_FLOAT_EQ(g.textTop(true), 0.625f);
    EXPECT_FLOAT_EQ(g.textLeft(), 0.3125f);
}

TEST(LabelGrid, ADamagedLengthCountsAsNothingWhereAskedTo) {
    ProductRecord p = Sheet();
    p.sngLabelWidth = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(LabelGrid<double>::of(p, 1.0, true).width, 0.0);
    EXPECT_TRUE(std::isnan(LabelGrid<double>::of(p).width));
}

TEST(Measure, WordTextGoesBackToTheSameTwips) {
    struct Case {
        double inches;
        QString text;
        double twips;
    } cases[] = {{1.25, QStringLiteral("1.2500\""), 1800}, {0, QStringLiteral("0.0000\""), 0},
                 {std::numeric_limits<double>::infinity(), QStringLiteral("0.0000\""), 0},
                 {2.625, QStringLiteral("2.6250\""), 3780}};
    for (const Case& c : cases) {
        EXPECT_EQ(measure::WordText(c.inches), c.text) << c.inches;
        EXPECT_EQ(measure::TextTwips(c.text), c.twips) << c.text.toStdString();
    }
    EXPECT_EQ(measure::TextTwips(QStringLiteral("12")), 240);  // points without a unit
    EXPECT_EQ(measure::TextTwips(QStringLiteral("x")), std::nullopt);
}

}  // namespace
