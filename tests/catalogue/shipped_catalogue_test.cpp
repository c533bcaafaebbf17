// The catalogue that the build lays beside the program: every product's labels fit its sheet,
// and the kinds of product the wizard has pages for are all there.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "catalogue/modBinFile.h"
#include "tests/gtest_qt.h"

namespace {

// The number counts from 1 and serves failure messages. The record is for checks on identity and
// references, the resolved one for checks on layout; for a product that borrows nothing they are
// equal.
struct Product {
    int number;
    ProductRecord record;    // as the file holds it
    ProductRecord resolved;  // with a borrowed layout in place
};

// The tab count as the tab-title layout reads it: the number that the first two characters begin
// with, leading blanks skipped.
int LeadingNumber(const QString& layoutCode) {
    // Anything after the second character is ignored, and a code without a leading digit gives 0:
    // "10" gives 10, " 5" gives 5, "105" gives 10, and blanks give 0.
    const QString two = layoutCode.left(2);
    int i = 0, n = 0;
    while (i < two.size() && two[i] == u' ') ++i;
    for (; i < two.size() && two[i].isDigit(); ++i) n = n * 10 + two[i].digitValue();
    return n;
}

// Reads the catalogue once for the whole suite. The tests share the list and only read it, so
// their order does not matter.
class ShippedCatalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QFile file(QStringLiteral(ORLIX_CATALOGUE_FILE));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << ORLIX_CATALOGUE_FILE;
        bytes_ = new QByteArray(file.readAll());
        products_ = new QList<Product>;
        const int count = ProductRecordCount(bytes_->size());
        for (int n = 1; n <= count; ++n) {
            const ProductRecord r = DecodeProductRecord(bytes_->constData() + (n - 1) * kProductRecordSize);
            // Both copies start out equal, so only products that borrow need the second pass. That
            // pass must wait for the full list, as a reference may point forward.
            products_->push_back({n, r, r});
        }
        // One level of reference, the first record of that internal number winning.
        for (Product& p : *products_) {
            // If no record has the wanted number, the resolved copy keeps its own flag of 1, and
            // ReferencesNameAProductWithALayoutOfItsOwn fails on it.
            if (p.record.nRefFlag != 1) continue;
            for (const Product& q : *products_) {
                if (TrimBlanks(q.record.sInternalNo) != TrimBlanks(p.record.sRefInternalNo)) continue;
                // Takes the other product as the file holds it, not its resolved form, so the
                // result does not depend on the order of the list. The whole record is
                // overwritten, the reference flag included; the four fields below are then put
                // back as the product's own.
                p.resolved = q.record;
                p.resolved.sInternalNo = p.record.sInternalNo;
                p.resolved.sSKU = p.record.sSKU;
                p.resolved.sName = p.record.sName;
                p.resolved.nExtraA = p.record.nExtraA;
                break;
            }
        }
    }
    static void TearDownTestSuite() {
        delete products_;
        delete bytes_;
    }

    static std::string Name(const Product& p) {
        return "record " + std::to_string(p.number) + " " + TrimBlanks(p.record.sSKU).toStdString();
    }

    static inline QByteArray* bytes_ = nullptr;
    static inline QList<Product>* products_ = nullptr;
};

TEST_F(ShippedCatalogue, HoldsWholeRecordsWithUniqueIdentities) {
    // Without this an empty list would pass, since the loops would have nothing to check.
    ASSERT_GE(products_->size(), 40);
    // The record count drops an incomplete record at the end, so leftover bytes show only here.
    EXPECT_EQ(bytes_->size() % kProductRecordSize, 0);
    const QRegularExpression code(QStringLiteral("^[A-Z][0-9]{4}$"));
    QSet<QString> internals, codes;
    for (const Product& p : *products_) {
        const QString internal = TrimBlanks(p.record.sInternalNo), sku = TrimBlanks(p.record.sSKU);
        EXPECT_FALSE(internals.contains(internal)) << Name(p);
        EXPECT_FALSE(codes.contains(sku)) << Name(p);
        internals.insert(internal);
        codes.insert(sku);
        EXPECT_TRUE(code.match(sku).hasMatch()) << Name(p);
        EXPECT_FALSE(TrimBlanks(p.record.sName).isEmpty()) << Name(p);
    }
}

TEST_F(ShippedCatalogue, ReferencesNameAProductWithALayoutOfItsOwn) {
    for (const Product& p : *products_) {
        if (p.record.nRefFlag != 1) continue;
        EXPECT_NE(p.resolved.sngSheetWidth, 0.0f) << Name(p) << " names no product with a layout";
        // The flag came over with the borrowed record, so a 1 here means that the other product is
        // itself a reference.
        EXPECT_NE(p.resolved.nRefFlag, 1) << Name(p) << " borrows from a product that borrows in turn";
    }
}

TEST_F(ShippedCatalogue, EveryLabelFitsItsSheet) {
    constexpr double kSlack = 1e-4;  // inches; thirds of an inch are written to six places
    for (const Product& p : *products_) {
        const ProductRecord& r = p.resolved;
        const std::string name = Name(p);
        EXPECT_EQ(r.sngSheetWidth, 8.5f) << name;
        EXPECT_EQ(r.sngSheetHeight, 11.0f) << name;
        // The sums below count the pitches between labels as the number less one. A count of 0
        // would subtract a pitch and could make a bad layout seem to fit.
        ASSERT_GE(r.nLabelsAcross, 1) << name;
        ASSERT_GE(r.nLabelsDown, 1) << name;
        EXPECT_GT(r.sngLabelWidth, 0.0f) << name;
        EXPECT_GT(r.sngLabelHeight, 0.0f) << name;
        EXPECT_GE(r.sngLeftMargin, 0.0f) << name;
        EXPECT_GE(r.sngTopMargin, 0.0f) << name;
        // Neighbouring labels do not overlap.
        if (r.nLabelsAcross > 1) {
            EXPECT_GE(r.sngHorzPitch + kSlack, r.sngLabelWidth) << name;
        }
        if (r.nLabelsDown > 1) {
            EXPECT_GE(r.sngVertPitch + kSlack, r.sngLabelHeight) << name;
        }
        // The far edge of the last label: a margin of 0.1875, two pitches of 2.75 and a width of
        // 2.625 make 8.3125, within 8.5. Doubles keep rounding in the sum well below the slack.
        const double right = double(r.sngLeftMargin) + double(r.sngHorzPitch) * (r.nLabelsAcross - 1) + r.sngLabelWidth;
        const double bottom = double(r.sngTopMargin) + double(r.sngVertPitch) * (r.nLabelsDown - 1) + r.sngLabelHeight;
        EXPECT_LE(right, r.sngSheetWidth + kSlack) << name;
        EXPECT_LE(bottom, r.sngSheetHeight + kSlack) << name;
        // A text area inside the label.
        EXPECT_GE(std::min({r.sngInsetLeft, r.sngInsetRight, r.sngInsetTop, r.sngInsetBottom}), 0.0f) << name;
        // Strictly less, so that some width is left for the text.
        EXPECT_LT(r.sngInsetLeft + r.sngInsetRight, r.sngLabelWidth) << name;
        EXPECT_LT(r.sngInsetTop + r.sngInsetBottom, r.sngLabelHeight) << name;
        if (r.nLabelShape == 2) {
            EXPECT_EQ(r.sngLabelWidth, r.sngLabelHeight) << name << " is a circle";
        }
    }
}

TEST_F(ShippedCatalogue, SettingsAreOnesThePagesKnow) {
    const QSet<QString> fonts = {QStringLiteral("Arial"), QStringLiteral("Times New Roman")};
    for (const Product& p : *products_) {
        const ProductRecord& r = p.resolved;
        const std::string name = Name(p);
        EXPECT_TRUE(r.nLabelShape >= 0 && r.nLabelShape <= 2) << name;
        EXPECT_TRUE(r.nProductKind >= 0 && r.nProductKind <= 3) << name;
        EXPECT_TRUE(r.nTextAlign >= 0 && r.nTextAlign <= 2) << name;
        EXPECT_TRUE(fonts.contains(TrimBlanks(r.sFontName))) << name;
        EXPECT_GE(r.sngFontSize, 6.0f) << name;
        // The flag is compared with zero because true may be stored as -1. The check works both
        // ways: kind 1 must have the flag and the other kinds must not.
        EXPECT_EQ(r.bNameList != 0, r.nProductKind == 1) << name << ": name badges take the name list";

        const int tabs = LeadingNumber(r.sLayoutCode);
        if (r.nProductKind == 3) {
            // One label per tab, within the ten tabs the tab-title page has captions for.
            EXPECT_TRUE(tabs >= 3 && tabs <= 10) << name;
            EXPECT_EQ(r.nLabelsAcross * r.nLabelsDown, tabs) << name;
        } else {
            // A two-part code such as "2" followed by blanks reads as 2 and a blank code as 0, so
            // both pass.
            EXPECT_LE(tabs, 2) << name << " has a tab-title layout code";
        }
        if (r.sLayoutCode.startsWith(u'2')) {
            // The main area fills the lower half; the return-address area above it starts at
            // sngInsetBottom and ends where the main area begins.
            EXPECT_NEAR(r.sngInsetTop, r.sngLabelHeight / 2, 1e-4) << name;
        }
    }
}

TEST_F(ShippedCatalogue, OffersEveryKindOfProduct) {
    QSet<int> kinds, shapes, tabCounts;
    int references = 0, twoPart = 0;
    for (const Product& p : *products_) {
        kinds.insert(p.resolved.nProductKind);
        shapes.insert(p.resolved.nLabelShape);
        if (p.resolved.nProductKind == 3) tabCounts.insert(LeadingNumber(p.resolved.sLayoutCode));
        // References are counted on the record itself, since resolving replaces the flag with that
        // of the borrowed product.
        if (p.record.nRefFlag == 1) ++references;
        if (p.resolved.sLayoutCode.startsWith(u'2')) ++twoPart;
    }
    // Equality checks both directions: each kind occurs, and no other value does.
    EXPECT_EQ(kinds, QSet<int>({0, 1, 2, 3}));
    EXPECT_EQ(shapes, QSet<int>({0, 1, 2}));
    EXPECT_TRUE(tabCounts.contains(5) && tabCounts.contains(8) && tabCounts.contains(10));
    EXPECT_GE(references, 3);
    EXPECT_GE(twoPart, 1);
}

}  // namespace
