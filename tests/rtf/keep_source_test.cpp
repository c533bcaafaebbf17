// A document read keeping its source is written back as that source with only what changed
// written anew: a list made elsewhere keeps what the model does not hold.
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "rtf/document.h"

namespace rtf {

void PrintTo(const Document& d, std::ostream* os);  // with the reader's tests

namespace {

std::string Fixture(const char* name) {
    std::ifstream f(std::string(ORLIX_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The whole group that begins with `opening`, braces escaped by a backslash aside.
std::string Group(const std::string& text, const std::string& opening) {
    const std::size_t from = text.find(opening);
    if (from == std::string::npos) return "<no " + opening + ">";
    int depth = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}' && --depth == 0) {
            return text.substr(from, i + 1 - from);
        }
    }
    return "<open " + opening + ">";
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

Table& FirstTable(Document& d) {
    for (Block& b : d.blocks)
        if (auto* t = std::get_if<Table>(&b)) return *t;
    ADD_FAILURE() << "no table";
    static Table none;
    return none;
}

// As the data form writes a cell: one run in the format of the cell (or of `like`).
void SetCell(Cell& cell, const std::u16string& text, const Cell* like = nullptr) {
    const Cell& from = like ? *like : cell;
    Run run = from.paragraphs.empty() || from.paragraphs.front().runs.empty() ? Run{} : from.paragraphs.front().runs.front();
    run.bold = false;
    run.text = text;
    Paragraph p;
    if (!text.empty()) p.runs.push_back(run);
    cell.paragraphs.assign(1, p);
}

// A new record after the others, as the data form adds one.
void AddRecord(Table& t, const std::vector<std::u16string>& values) {
    Row row;
    const Row& header = t.rows.front();
    row.height = header.height;
    row.leftOffset = header.leftOffset;
    for (std::size_t i = 0; i < header.cells.size(); ++i) {
        Cell c;
        c.rightEdge = header.cells[i].rightEdge;
        SetCell(c, i < values.size() ? values[i] : u"", &header.cells[i]);
        row.cells.push_back(c);
    }
    t.rows.push_back(row);
}

// A list as Word 2003 writes one: text and cell ends in groups of their own, the row's end
// in a group that repeats its definition.
const std::string kWordList =
    "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}"
    "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\rsidtbl \\rsid123}{\\info{\\author Aino}}"
    "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\\sectd "
    "{\\header \\pard\\plain {Yl\\'e4tunniste\\par }}\n"
    "\\trowd \\irow0\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10 \\cellx3000\\clbrdrt\\brdrs\\brdrw10 \\cellx6000"
    "\\pard\\plain \\intbl {\\b\\insrsid123 Name}{\\insrsid123 \\cell }{\\b\\insrsid123 City}{\\insrsid123 \\cell }"
    "\\pard\\plain \\intbl {\\insrsid123 \\trowd \\irow0\\trgaph108\\trleft-108\\cellx3000\\cellx6000\\row }\n"
    "\\trowd \\irow1\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10 \\cellx3000\\clbrdrt\\brdrs\\brdrw10 \\cellx6000"
    "\\pard\\plain \\intbl {\\cf1\\insrsid123 Anna}{\\insrsid123 \\cell }{\\insrsid123 Turku}{\\insrsid123 \\cell }"
    "\\pard\\plain \\intbl {\\insrsid123 \\trowd \\irow1\\trgaph108\\trleft-108\\cellx3000\\cellx6000\\row }\n"
    "\\pard\\plain {\\*\\bkmkstart loppu}{\\*\\bkmkend loppu}{\\insrsid123 \\par }}";

TEST(RtfKeepSource, AnUnchangedDocumentIsItsSourceByteForByte) {
    Document made;
    made.blocks.emplace_back(Paragraph{{rtf::Run{u"Hei"}}});
    for (const std::string& source : {Fixture("libreoffice-list.rtf"), kWordList, write(made),
                                      std::string("{\\rtf1 Ei loppua"), std::string("")}) {
        SCOPED_TRACE(source.substr(0, 60));
        const Document kept = readKeepingSource(source);
        EXPECT_EQ(kept, read(source));
        EXPECT_EQ(write(kept), source);
    }
}

TEST(RtfKeepSource, ARecordAddedChangedAndDeletedLeavesEverythingElseAsItWas) {
    const std::string source = Fixture("libreoffice-list.rtf");
    const char* const unmodelled[] = {"{\\colortbl", "{\\stylesheet", "{\\info", "{\\*\\pgdsctbl", "{\\header",
                                      "{\\*\\shppict", "{\\nonshppict", "{\\*\\ftnsep", "{\\fonttbl", "{\\loch\\cf17"};
    Document d = readKeepingSource(source);
    Table& t = FirstTable(d);
    ASSERT_EQ(t.rows.size(), 2u);
    AddRecord(t, {u"Bo", u"Berg", u"\u00c4\u00e4nekoski"});
    SetCell(t.rows[1].cells[2], u"Espoo");
    const std::string saved = write(d);
    EXPECT_EQ(read(saved), d);
    for (const char* opening : unmodelled) EXPECT_EQ(Group(saved, opening), Group(source, opening)) << opening;
    // The unchanged cells as they were; the changed one and the new row in the look of theirs.
    EXPECT_EQ(Count(saved, "{\\loch\nVirtanen}\\cell"), 1u);
    EXPECT_EQ(Count(saved, "Turku"), 0u);
    EXPECT_EQ(Count(saved, "\\trowd\\trql\\ltrrow\\trpaddft3"), 3u);
    EXPECT_EQ(Count(saved, "\\ltrpar{\\plain\\uc1\\intbl\\ql\\f3\\fs24\\b0\\i0\\ulnone Bo\\cell"), 1u);
    EXPECT_NE(saved.find("\\u196?\\u228?nekoski"), std::string::npos);
    // Everything but what changed is the source itself: the header and the first three items.
    const std::size_t header = source.find("FirstName");
    EXPECT_EQ(saved.substr(0, header), source.substr(0, header));
    EXPECT_LT(saved.size(), source.size() + 1000);

    // The record deleted: it goes, and nothing else does.
    Document again = readKeepingSource(saved);
    Table& rows = FirstTable(again);
    rows.rows.erase(rows.rows.begin() + 1);
    const std::string deleted = write(again);
    EXPECT_EQ(read(deleted), again);
    EXPECT_EQ(Count(deleted, "Virtanen"), 0u);
    for (const char* opening : unmodelled) {
        if (std::string(opening) == "{\\loch\\cf17") continue;
        EXPECT_EQ(Group(deleted, opening), Group(source, opening)) << opening;
    }
    EXPECT_EQ(Count(deleted, "Bo\\cell"), 1u);
}

TEST(RtfKeepSource, AListAsWordWritesItKeepsItsCellsAndRowEnds) {
    Document d = readKeepingSource(kWordList);
    Table& t = FirstTable(d);
    ASSERT_EQ(t.rows.size(), 2u);
    ASSERT_EQ(t.rows[1].cells[0].paragraphs.front().text(), u"Anna");
    SetCell(t.rows[1].cells[1], u"Oulu");
    AddRecord(t, {u"Bo", u"Pori"});
    const std::string saved = write(d);
    EXPECT_EQ(read(saved), d);
    for (const char* kept : {"{\\cf1\\insrsid123 Anna}{\\insrsid123 \\cell }", "{\\*\\rsidtbl \\rsid123}", "{\\info{\\author Aino}}",
                             "{\\header \\pard\\plain {Yl\\'e4tunniste\\par }}", "{\\*\\bkmkstart loppu}{\\*\\bkmkend loppu}"})
        EXPECT_EQ(Count(saved, kept), 1u) << kept;
    // The new row has the bordered definition of the row before it, not its row-end group.
    EXPECT_EQ(Count(saved, "\\trowd \\irow1\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10 \\cellx3000"), 2u);
    EXPECT_EQ(Count(saved, "\\row }"), 2u);
    EXPECT_EQ(Count(saved, "Turku"), 0u);
}

TEST(RtfKeepSource, SavingAgainAndAgainDoesNotGrow) {
    for (const std::string& source : {Fixture("libreoffice-list.rtf"), kWordList}) {
        std::string text = source;
        std::vector<std::size_t> sizes;
        for (int round = 0; round < 6; ++round) {
            Document d = readKeepingSource(text);
            Table& t = FirstTable(d);
            // To and fro: a value changed, a record added, the record deleted again.
            SetCell(t.rows[1].cells[0], round % 2 ? u"Anna" : u"Aino");
            if (round % 2 == 0)
                AddRecord(t, {u"Uusi"});
            else
                t.rows.pop_back();
            text = write(d);
            ASSERT_EQ(read(text), d);
            sizes.push_back(text.size());
        }
        EXPECT_EQ(sizes[4], sizes[2]);
        EXPECT_EQ(sizes[5], sizes[3]);
        EXPECT_EQ(sizes[3], sizes[1]);
    }
}

// A new font's number reads back as itself, or the next save adds the font again.
TEST(RtfKeepSource, ANewFontAfterTheLargestNumberTakesOneNotTaken) {
    const std::string sources[] = {
        // The table's last number is the largest a parameter reads as.
        "{\\rtf1{\\fonttbl{\\f4444444444 Arial;}}\\trowd\\cellx2000 \\f4444444444 Nimi\\cell\\row}",
        // A table after the text gives that number a font of its own.
        "e\\row{\\fonttbl\\f4444444444e",
    };
    for (const std::string& source : sources) {
        std::string text = source;
        std::vector<std::size_t> sizes;
        for (int round = 0; round < 6; ++round) {
            Document d = readKeepingSource(text);
            Table& t = FirstTable(d);
            ASSERT_FALSE(t.rows.empty()) << source;
            SetCell(t.rows.back().cells.front(), round % 2 ? u"B" : u"A\u00e4");
            t.rows.back().cells.front().paragraphs.front().runs.front().font = u"Liberation Serif";
            text = write(d);
            ASSERT_EQ(read(text), d) << text;
            sizes.push_back(text.size());
        }
        EXPECT_EQ(sizes[5], sizes[3]) << text;
        EXPECT_EQ(sizes[4], sizes[2]) << text;
        EXPECT_EQ(Count(text, "Liberation Serif"), 1u) << text;
    }
}

TEST(RtfKeepSource, NewFontsJoinItsFontTableAndVariablesChangeWhereTheyWere) {
    const std::string source =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fprq2 Arial;}{\\f7\\fmodern Courier New;}}{\\colortbl;\\red0\\green0\\blue255;}\n"
        "{\\*\\docvar {FieldFormat$}{0 1}}{\\*\\docvar {Muu}{arvo}}\n"
        "\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\f0 Nimi\\cell Kaupunki\\cell\\row\n\\pard\\cf1\\f7 Loppu\\par}";
    Document d = readKeepingSource(source);
    Table& t = FirstTable(d);
    AddRecord(t, {u"Anna", u"Turku"});
    t.rows.back().cells[1].paragraphs.front().runs.front().font = u"Liberation Serif";
    t.rows.back().cells[0].paragraphs.front().runs.front().font = u"Courier New";
    d.variables.front().second = u"1, 0";
    const std::string saved = write(d);
    EXPECT_EQ(read(saved), d);
    EXPECT_EQ(Group(saved, "{\\fonttbl"),
              "{\\fonttbl{\\f0\\fswiss\\fprq2 Arial;}{\\f7\\fmodern Courier New;}{\\f8\\froman\\fcharset0 Liberation Serif;}}");
    EXPECT_NE(saved.find("\\f7\\fs24\\b0\\i0\\ulnone Anna\\cell"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\\f8\\fs24\\b0\\i0\\ulnone Turku\\cell"), std::string::npos) << saved;
    EXPECT_NE(saved.find("{\\colortbl;\\red0\\green0\\blue255;}\n{\\*\\docvar {FieldFormat$}{1, 0}}\n{\\*\\docvar {Muu}{arvo}}\n\n"
                         "\\trowd\\cellx2000"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("\\pard\\cf1\\f7 Loppu\\par}"), std::string::npos) << saved;
}

TEST(RtfKeepSource, WhatTheSourceCannotHoldIsWrittenWhole) {
    const std::string source = Fixture("libreoffice-list.rtf");
    // A page set-up of its own, and a paragraph whose end is in the group that begins the next.
    Document page = readKeepingSource(source);
    page.page.marginLeft = 720;
    Document shared = readKeepingSource("{\\rtf1 Yksi{\\par Kaksi}\\par Kolme\\par}");
    std::get<Paragraph>(shared.blocks[0]).runs.front().text = u"Uksi";
    for (Document* d : {&page, &shared}) {
        const std::string saved = write(*d);
        EXPECT_EQ(read(saved), *d);
        Document plain = *d;
        plain.source = {};
        if (d == &page) {
            EXPECT_EQ(saved, write(plain));
        } else {
            EXPECT_NE(saved.find("{\\pard\\plain\\uc1\\ql\\f0\\fs24\\b0\\i0\\ulnone Uksi\\par\n}"), std::string::npos) << saved;
        }
    }
}

}  // namespace
}  // namespace rtf
