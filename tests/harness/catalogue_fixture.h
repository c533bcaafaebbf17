/*
 * Builds product records in memory and writes their encoded bytes, one after another, over the
 * catalogue in a harness's program folder, so that a test decides what the wizard will find there.
 * Install first, which makes the folder, and start afterwards.
 */
#pragma once
// Small catalogues of the tests' own, written as the program's catalogue file.
#include <QFile>
#include <gtest/gtest.h>
#include <vector>

#include "catalogue/modBinFile.h"
#include "harness/harness.h"

// Text longer than the width is cut: "ABCDEFGHIJKL" at width 10 gives "ABCDEFGHIJ".
inline QString Pad(const QString& s, int width) { return s.leftJustified(width, QLatin1Char(' '), true); }

// A sheet of identical labels on US Letter.
inline ProductRecord Product(const QString& code, const QString& name, float w, float h, int across, int down,
                             const QString& layout = QStringLiteral("1"), int kind = 0) {
    ProductRecord r;
    r.sInternalNo = Pad(QStringLiteral("I") + code, 12);
    r.sSKU = Pad(code, 10);
    r.sName = Pad(name, 50);
    r.sngSheetWidth = 8.5f;
    r.sngSheetHeight = 11.0f;
    r.sngLeftMargin = 0.25f;
    r.sngTopMargin = 0.5f;
    r.sngLabelWidth = w;
    r.sngLabelHeight = h;
    // Columns stand an eighth of an inch apart (2.625 wide gives a pitch of 2.75); rows touch.
    r.sngHorzPitch = w + 0.125f;
    r.sngVertPitch = h;
    r.nLabelsAcross = static_cast<std::int16_t>(across);
    r.nLabelsDown = static_cast<std::int16_t>(down);
    r.sFontName = Pad(QStringLiteral("Arial"), 25);
    r.sngFontSize = 10;
    r.sLayoutCode = Pad(layout, 30);
    r.nProductKind = static_cast<std::int16_t>(kind);
    r.sRefInternalNo = Pad(QString(), 30);
    r.sExtraC = Pad(QString(), 12);
    r.sExtraD = Pad(QString(), 25);
    return r;
}

// A failed ASSERT only leaves this function, so the calling test runs on. The tail goes in
// unencoded after the last record.
inline void WriteCatalogue(harness::Harness& h, const std::vector<ProductRecord>& records, const QByteArray& tail = {}) {
    QFile f(h.path("program/QXUSEN.DAT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const ProductRecord& r : records) {
        auto bytes = EncodeProductRecord(r);
        ASSERT_TRUE(bytes.has_value());
        f.write(*bytes);
    }
    f.write(tail);
}
