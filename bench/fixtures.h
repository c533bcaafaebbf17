#pragma once
// The files a benchmark reads, and the address records its data sources hold.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include <functional>

#include "platform/files.h"
#include "rtf/document.h"

// A benchmark over a file it could not write would time nothing: the program stops instead.
inline QString WriteFixture(const QString& path, const QByteArray& bytes) {
    if (!platform::saveWholeFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
    return path;
}

inline const QStringList kAddressFields = {"Etunimi", "Sukunimi", "Katuosoite", "Postinumero", "Kaupunki"};

// Record i (from 1) of the address sources.
inline QStringList AddressRecord(int i) {
    return {QStringLiteral("Aino%1").arg(i), QStringLiteral("Virtanen"), QStringLiteral("Katu %1").arg(i),
            QString::number(10000 + i % 900), QStringLiteral("Helsinki")};
}

// A delimited source of that many address records, fields separated by ";".
inline QByteArray DelimitedAddresses(int records) {
    QByteArray bytes = kAddressFields.join(';').toUtf8() + '\n';
    for (int i = 1; i <= records; ++i) bytes += AddressRecord(i).join(';').toUtf8() + '\n';
    return bytes;
}

// A list as the word processor writes one: a table whose first row names the fields, then a
// row a record (record(i) for i from 1), its columns `width` twips wide.
inline QByteArray ListDocument(const QStringList& fields, int records, const std::function<QStringList(int)>& record,
                               int width) {
    rtf::Table t;
    auto row = [width](const QStringList& texts) {
        rtf::Row r;
        for (int c = 0; c < texts.size(); ++c)
            r.cells.push_back(rtf::Cell{{rtf::Paragraph{{rtf::Run{.text = texts[c].toStdU16String()}}}}, width * (c + 1)});
        return r;
    };
    t.rows.push_back(row(fields));
    for (int i = 1; i <= records; ++i) t.rows.push_back(row(record(i)));
    rtf::Document d;
    d.blocks.emplace_back(std::move(t));
    const std::string bytes = rtf::write(d);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
