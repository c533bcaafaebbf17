#pragma once
// Shared steps of the data-page tests: reaching the new address list page, the recent files,
// list documents written as the word processor reads them, and script strings.
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

#include "harness/harness.h"
#include "platform/desktop.h"

namespace newlist {

// A script string holding text as it is.
inline QString Q(const QString& text) { return platform::logQuote(text); }

// One registry line of the recent files.
inline QString Recent(const QString& name, const QString& text) {
    QString escaped = text;
    escaped.replace("\\", "\\\\").replace("\t", "\\t").replace("\"", "\\\"");
    return QStringLiteral(R"(registry HKCU "Software\\Orlix\\Orlix Wizard\\CurrentVersion\\Program\\MRU Data Files" "%1" sz "%2")")
               .arg(name, escaped) +
           "\n";
}

inline QString RtfText(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + QString(c);
        else if (u < 0x20)
            out += QStringLiteral("\\'%1").arg(u, 2, 16, QLatin1Char('0'));
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(static_cast<short>(u));
    }
    return out;
}

// A list document: a table whose first row names the fields, one row a record, and the
// field format when one is given.
inline QString ListDocument(const QStringList& fields, const QList<QStringList>& records = {},
                            const QString& format = QString()) {
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n");
    if (!format.isNull()) rtf += QStringLiteral("{\\*\\docvar {FieldFormat$}{") + RtfText(format) + QStringLiteral("}}\n");
    QList<QStringList> rows = {fields};
    rows += records;
    for (const QStringList& row : rows) {
        rtf += QStringLiteral("\\trowd\\trgaph0");
        for (int i = 0; i < fields.size(); ++i) rtf += QStringLiteral("\\cellx%1").arg(1200 * (i + 1));
        rtf += u'\n';
        for (const QString& cell : row) rtf += QStringLiteral("\\pard\\intbl\\plain\\f0\\fs20 ") + RtfText(cell) + QStringLiteral("\\cell\n");
        rtf += QStringLiteral("\\row\n");
    }
    return rtf + QStringLiteral("\\pard\\plain\\f0\\fs20\\par\n}\n");
}

// A data-form line adding one record.
inline QString DataFormRecord(const QStringList& values) {
    QString line = QStringLiteral("data-form");
    for (const QString& v : values) line += u' ' + Q(v);
    return line + u'\n';
}

// From start-up to the new address list page with the product of that frm02 row (by text or
// number); setup runs before start.
inline std::unique_ptr<harness::Harness> OnNewListPage(const QString& setup = {}, const QString& product = QStringLiteral("0")) {
    auto h = std::make_unique<harness::Harness>();
    EXPECT_EQ(h->run("install\n" + setup + "start\nclick frm01.cmdNext\nselect frm02.List1 " + product +
                     "\nclick frm02.cmdNext\nclick frm03.opt(1)\nclick frm03.cmdNext\nexpect page \"frm08\"\n"),
              0)
        << h->logText().toStdString();
    return h;
}

// Names a new list, fills the data form with the records and says the list is complete.
inline QString MakeList(const QString& name, const QList<QStringList>& records) {
    QString script = "type frm08.txtFile " + Q(name) + "\nclick frm08.cmdNext\nexpect foreground \"dataform\"\n";
    for (const QStringList& r : records) script += DataFormRecord(r);
    return script + "answer Yes\ndata-form close\nexpect page \"frm09\"\n";
}

// The message box lines of the log.
inline QStringList Messages(const harness::Harness& h) { return h.log().filter(QRegularExpression(QStringLiteral("^message "))); }

}  // namespace newlist
