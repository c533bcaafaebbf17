/*
 * Tests the RTF reader and writer against the document model they share. Reader tests parse a text
 * and compare the whole Document with one put together by small builders; writer tests search the
 * output for exact pieces. The round trips then join both: a written document must read back equal
 * and write out again unchanged. Damaged input, partly random but from fixed seeds, only has to
 * give some document that survives the same trip. The printing functions at the top serve failure
 * messages, where a document shows as runs with their formats.
 */
#include "rtf/document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace rtf {

// Readable failures: documents print as text with their formats.
namespace {
// Keeps printable ASCII and writes every other code unit as hex, so "ä" becomes <00E4> and a
// character outside the basic plane shows as its two surrogates. That makes invisible differences,
// such as a no-break space for a space, readable in a failure.
std::string show(const std::u16string& s) {
    std::string out;
    for (const char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // "<", four hex digits, ">" and the closing zero need 7 bytes.
            char buf[12];
            std::snprintf(buf, sizeof buf, "<%04X>", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}
// Gives for example [align 0 (Arial 20 b "Name:")], with the size in half-points.
void print(const Paragraph& p, std::ostream& os) {
    os << "[align " << static_cast<int>(p.align);
    for (const Run& r : p.runs)
        os << " (" << show(r.font) << ' ' << r.halfPoints << (r.bold ? " b" : "") << (r.italic ? " i" : "")
           << (r.underline ? " u" : "") << " \"" << show(r.text) << "\")";
    os << ']';
}
}  // namespace

// Must stay in namespace rtf and outside the unnamed one: googletest finds it through the
// argument's namespace when a comparison of documents fails.
void PrintTo(const Document& d, std::ostream* os) {
    *os << "\n";
    for (const Block& b : d.blocks) {
        if (const auto* p = std::get_if<Paragraph>(&b)) {
            print(*p, *os);
        } else {
            *os << "table";
            // A block that is no Paragraph is taken to be a Table; std::get throws if the variant
            // ever gets a third kind.
            for (const Row& row : std::get<Table>(b).rows) {
                *os << "\n  row h" << row.height << " l" << row.leftOffset;
                for (const Cell& c : row.cells) {
                    *os << "\n    cell " << c.rightEdge << ':';
                    for (const Paragraph& p : c.paragraphs) print(p, *os);
                }
            }
        }
        *os << "\n";
    }
    for (const auto& [name, value] : d.variables) *os << "var " << show(name) << " = " << show(value) << "\n";
    const PageSetup& pg = d.page;
    *os << "page " << pg.paperWidth << 'x' << pg.paperHeight << " margins " << pg.marginLeft << ' '
        << pg.marginRight << ' ' << pg.marginTop << ' ' << pg.marginBottom << "\n";
}

namespace {

// Leaves the section break at its default; tests that need one set it afterwards.
Paragraph para(std::vector<Run> runs, Align align = Align::Left) { return Paragraph{std::move(runs), align}; }

// 20 half-points are 10 points. The type is written rtf::Run because inside a TEST body plain Run
// would find the method of testing::Test.
rtf::Run arial(std::u16string text, int halfPoints = 20) {
    return rtf::Run{.text = std::move(text), .font = u"Arial", .halfPoints = halfPoints};
}

// One paragraph with one Arial run. A cell with several paragraphs, or an empty one, has to be
// spelled out as a Cell.
Cell cell(std::u16string text, int rightEdge, Align align = Align::Left) {
    return Cell{{para({arial(std::move(text))}, align)}, rightEdge};
}

// A fragment inside a minimal document.
Document body(const std::string& fragment) { return read("{\\rtf1\\ansi " + fragment + "}"); }
// For cases where only the characters and separators matter and formats would be noise.
std::u16string textOf(const std::string& fragment) { return body(fragment).plainText(); }

// ---- Windows-1252

TEST(RtfCp1252, MapsTheHighRangeAndLatin1) {
    struct Case {
        unsigned char byte;
        char16_t ch;
    };
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D stand for no character in Windows-1252 and map to the
    // control code of the same number, so that no byte is lost. From 0xA0 on, byte and code point
    // are equal.
    const Case cases[] = {
        {0x41, u'A'},      {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8D, u'\u008D'}, {0x8F, u'\u008F'},
        {0x90, u'\u0090'}, {0x9D, u'\u009D'}, {0x93, u'\u201C'}, {0x94, u'\u201D'}, {0x96, u'\u2013'},
        {0x9F, u'\u0178'}, {0xA0, u'\u00A0'}, {0xAB, u'\u00AB'}, {0xE4, u'\u00E4'}, {0xFF, u'\u00FF'},
    };
    // The table is checked both ways, so a pair that works in one direction only fails.
    for (const Case& c : cases) {
        EXPECT_EQ(fromCp1252(c.byte), c.ch) << int(c.byte);
        EXPECT_EQ(toCp1252(c.ch), c.byte) << int(c.byte);
    }
}

TEST(RtfCp1252, EveryByteReadsBackAndForeignCharactersHaveNone) {
    // Starts at 1 because toCp1252 returns 0 for "no such byte", which a real zero byte could not
    // be told from.
    for (int b = 1; b < 256; ++b) EXPECT_EQ(toCp1252(fromCp1252(static_cast<unsigned char>(b))), b) << b;
    // U+0080 and U+009F have no byte although their numbers fit in one: 0x80 is the euro sign and
    // 0x9F is U+0178.
    for (const char16_t c : {u'\u0080', u'\u009F', u'\u03A9', u'\u2192', u'\u0100'}) EXPECT_EQ(toCp1252(c), 0) << int(c);
}

// ---- The model

TEST(RtfModel, PlainTextSeparatesParagraphsCellsAndRows) {
    Document d;
    d.blocks.push_back(para({arial(u"Head"), arial(u"line", 24)}));
    d.blocks.push_back(Table{{Row{{cell(u"a", 1000), Cell{{para({arial(u"b1")}), para({arial(u"b2")})}, 2000}}},
                              Row{{cell(u"c", 1000), cell(u"d", 2000)}}}});
    d.blocks.push_back(para({}));
    // Runs join without a separator, cells of a row with a tab; paragraphs, rows and blocks are
    // parted by CR LF. The last CR LF comes from the empty paragraph after the table, not from a
    // terminator.
    EXPECT_EQ(d.plainText(), u"Headline\r\na\tb1\r\nb2\r\nc\td\r\n");
}

// ---- Reading what other editors write

TEST(RtfReadEditors, WordPad) {
    // Spacing, language and colour words have no place in the model and must vanish without a
    // trace. After \b0 stand two spaces: the first ends the control word, the second is text,
    // hence the run " world". The \par before the closing brace must not open a third paragraph.
    const Document d = read(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\sa200\\sl276\\slmult1\\lang9\\f0\\fs20 "
        "Hello \\b bold\\b0  world\\par\r\n"
        "\\pard\\qc\\cf1\\f1\\fs28 Centered \\'e4\\par\r\n}\r\n");
    Document want;
    want.blocks.push_back(para({arial(u"Hello "), rtf::Run{.text = u"bold", .font = u"Arial", .halfPoints = 20, .bold = true},
                                arial(u" world")}));
    want.blocks.push_back(para({rtf::Run{.text = u"Centered \u00E4", .font = u"Times New Roman", .halfPoints = 28}}, Align::Center));
    EXPECT_EQ(d, want);
}

TEST(RtfReadEditors, WordWithTableFieldsAndSkippedParts) {
    // Much of this text must leave nothing behind: styles, title, header, list levels and
    // footnote. Each row is also described twice, before its cells and again before \row, and the
    // second \trowd must neither double the edges nor lose the cells read so far.
    const Document d = read(
        "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\\deflang1033{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2"
        "{\\*\\panose 02020603050405020304}Times New Roman;}\n"
        "{\\f1\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\n"
        "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\fs24\\lang1033 \\snext0 Normal;}{\\*\\cs10 \\additive Default "
        "Paragraph Font;}}\n"
        "{\\info{\\title Secret title}{\\author Someone}{\\creatim\\yr2024\\mo1\\dy2\\hr3\\min4}}\n"
        "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134\n"
        "{\\*\\docvar {LabelType}{Address \\'abName\\'bb}}\n"
        "\\widowctrl\\ftnbj\\aenddoc\\viewkind1\\viewscale100\\nogrowautofit \\fet0\\sectd \\linex0\\sftnbj "
        "{\\header \\pard\\plain \\s15\\ql \\fs24 {Header text\\par }}\n"
        "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang {\\pntxta .}}\n"
        "\\pard\\plain \\ql \\li0\\ri0\\widctlpar\\itap0 \\fs24\\lang1033 {\\b\\f1\\fs20 Name:}{\\f1\\fs20  "
        "\\'abName\\'bb}{\\f1\\fs20 \\par }\n"
        "\\trowd \\irow0\\irowband0\\ts11\\trgaph108\\trleft-108\\trrh400\\trbrdrt\\brdrs\\brdrw10 \\trftsWidth1 "
        "\\clvertalt\\clbrdrt\\brdrs\\brdrw10 \\cltxlrtb\\clftsWidth3\\clwWidth4428 \\cellx4320\\clvertalt"
        "\\cltxlrtb\\clftsWidth3\\clwWidth4428 \\cellx8748\\pard\\plain \\ql \\li0\\widctlpar\\intbl\\fs24 "
        "{\\f1\\fs20 A1\\cell }\\pard \\qr \\li0\\widctlpar\\intbl {\\f1\\fs20 B1\\cell }\\pard \\ql "
        "\\widctlpar\\intbl {\\f1\\fs20 \\trowd \\irow0\\trgaph108\\trleft-108\\trrh400 \\cellx4320\\cellx8748"
        "\\row }\n"
        "\\trowd \\irow1\\lastrow \\trgaph108\\trleft-108 \\cellx4320\\cellx8748\\pard\\plain \\ql\\intbl "
        "{\\field{\\*\\fldinst {\\f1\\fs20  PAGE }}{\\fldrslt {\\f1\\fs20 1}}}{\\f1\\fs20 \\cell }\\pard\\intbl "
        "{\\f1\\fs20 \\cell }\\pard\\intbl {\\f1\\fs20 \\trowd \\irow1\\lastrow \\trgaph108\\trleft-108 "
        "\\cellx4320\\cellx8748\\row }\n"
        "\\pard \\ql \\li0\\itap0 {\\f1\\fs20 After}{\\footnote \\pard\\plain Footnote text}{\\f1\\fs20 \\par }}");
    Document want;
    // The bold ends with its group. The space before the field name comes from the second of two
    // spaces after \fs20.
    want.blocks.push_back(para({rtf::Run{.text = u"Name:", .font = u"Arial", .halfPoints = 20, .bold = true},
                                arial(u" \u00ABName\u00BB")}));
    // The first row has \trrh400; the second has no height of its own and must get 0, not the 400
    // before it. PAGE is no field the model knows, so its result "1" stays as plain text. The last
    // cell is empty but still holds one paragraph without runs.
    want.blocks.push_back(Table{{
        Row{{cell(u"A1", 4320), cell(u"B1", 8748, Align::Right)}, 400, -108},
        Row{{cell(u"1", 4320), Cell{{para({})}, 8748}}, 0, -108},
    }});
    // The footnote sits between this word and its \par and must not join it.
    want.blocks.push_back(para({arial(u"After")}));
    want.variables = {{u"LabelType", u"Address \u00ABName\u00BB"}};
    want.page = PageSetup{11906, 16838, 1134, 1134, 1417, 1134};
    EXPECT_EQ(d, want);
}

TEST(RtfReadEditors, LibreOffice) {
    // The names in \falt sit inside the font entries and must not end up in the font's name. The
    // line ends in the text are no characters; after \fs32 one merely ends the control word.
    const Document d = read(
        "{\\rtf1\\ansi\\deff3\\adeflang1025\n"
        "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f1\\froman\\fprq2\\fcharset2 Symbol;}"
        "{\\f3\\froman\\fprq2\\fcharset0 Liberation Serif{\\*\\falt Times New Roman};}"
        "{\\f4\\fswiss\\fprq2\\fcharset0 Liberation Sans{\\*\\falt Arial};}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;}\n"
        "{\\stylesheet{\\s0\\snext0\\loch\\f3\\fs24\\lang1033 Normal;}\n"
        "}{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64}{\\info{\\creatim\\yr2024\\mo5\\dy1\\hr10\\min0}}"
        "{\\*\\userprops}\\deftab709\n"
        "{\\*\\pgdsctbl\n{\\pgdsc0\\pgdscuse451\\pgwsxn11906\\pghsxn16838 Default Page Style;}}\n"
        "\\formshade\\paperh16838\\paperw11906\\margl1134\\margr1134\\margt1134\\margb1134\\sectd\\sbknone\n"
        "{\\*\\ftnsep\\chftnsep}\\pgndec\\pard\\plain \\s0\\qc\\widctlpar\\ltrpar\\cf0\\loch\\f3\\fs24\\lang1033"
        "{\\b\\ab\\rtlch \\ltrch\\loch\\fs32\nBold title}\n"
        "\\par \\pard\\plain \\s0\\qr\\widctlpar\\ltrpar\\loch\\f3\\fs24{\\rtlch \\ltrch\\loch\\f4\\fs18\n"
        "\\u171\\'ab{\\i Name}\\u187\\'bb\\ul under\\ulnone}\n\\par }");
    Document want;
    want.blocks.push_back(
        para({rtf::Run{.text = u"Bold title", .font = u"Liberation Serif", .halfPoints = 32, .bold = true}}, Align::Center));
    const rtf::Run sans{.text = u"", .font = u"Liberation Sans", .halfPoints = 18};
    // Four runs, since italic and then underline change between the pieces. Equal neighbours would
    // have to merge into one run for the comparison to hold.
    rtf::Run open = sans, name = sans, close = sans, under = sans;
    open.text = u"\u00AB";
    name.text = u"Name";
    name.italic = true;
    close.text = u"\u00BB";
    under.text = u"under";
    under.underline = true;
    want.blocks.push_back(para({open, name, close, under}, Align::Right));
    want.page = PageSetup{11906, 16838, 1134, 1134, 1134, 1134};
    EXPECT_EQ(d, want);
}

// ---- Characters

TEST(RtfReadCharacters, EscapesHexAndUnicode) {
    struct Case {
        const char* rtf;
        std::u16string text;
    };
    const Case cases[] = {
        {"\\'e4\\'E4", u"\u00E4\u00E4"},
        {"\\'80 \\'93x\\'94", u"\u20AC \u201Cx\u201D"},
        {"\\u8364?", u"\u20AC"},
        {"\\u937\\'3f!", u"\u03A9!"},
        {"\\u-3913?", u"\uF0B7"},
        {"\\u65533?", u"\uFFFD"},
        {"\\uc2\\u937\\'4f\\'6dz", u"\u03A9z"},
        {"\\uc0\\u937 x", u"\u03A9x"},
        {"\\u937{?}", u"\u03A9?"},          // a group ends the fallback
        {"\\u937\\par", u"\u03A9"},         // a control word counts as the fallback
        {"{\\uc2 \\u937??}??", u"\u03A9??"},  // \uc is kept by its group
        {"\\u-10179?\\u-8704?", u"\U0001F600"},
        {"a\\\\b\\{c\\}", u"a\\b{c}"},
        {"a\\~b\\-c\\_d", u"a\u00A0bc\u2011d"},
        {"a\\tab b\\line c\tz", u"a\tb\vc\tz"},
        {"a\r\nb\rc\nd", u"abcd"},
        {"\\ldblquote x\\rdblquote \\emdash", u"\u201Cx\u201D\u2014"},
        {"a\\v hidden\\v0 b", u"ab"},
        {"\\lang1033 a{\\unknownword9 b}", u"ab"},
        {"a\\\nb", u"a\r\nb"},  // backslash and line end: a paragraph
    };
    // Both sides go through show so that a mismatch prints readable text even for control
    // characters.
    for (const Case& c : cases) EXPECT_EQ(show(textOf(c.rtf)), show(c.text)) << c.rtf;
}

TEST(RtfReadCharacters, DestinationsKeepTheirTextOutOfTheBody) {
    // The groups also hold \par, \cell or a backslash with a line end. Those must not break the
    // paragraph outside, just as the words must not reach it.
    const char* cases[] = {
        "{\\info{\\title T}{\\author A}\\\n\\par\\cell}",
        "{\\stylesheet{\\s0 Normal;}}",
        "{\\colortbl;\\red1\\green2\\blue3;}",
        "{\\pict\\wmetafile8 0123456789abcdef}",
        "{\\object\\objemb{\\*\\objclass Paint}{\\objdata 01050000}{\\result{\\pict 00}}}",
        "{\\header Head\\par}{\\footer Foot\\par}{\\headerl L}{\\footerf F}",
        "{\\footnote\\pard Note\\par}",
        "{\\*\\unknown secret {nested}}",
        "{\\*\\bkmkstart mark}",
        "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt }}",
        "{\\shp{\\*\\shpinst{\\sp{\\sn a}{\\sv b}}}}",
    };
    // Text on both sides shows that reading resumes right after the closing brace.
    for (const char* c : cases) EXPECT_EQ(show(textOf(std::string("a") + c + "b")), "ab") << c;
}

// ---- Formatting and paragraphs

TEST(RtfReadFormat, GroupsSaveAndRestoreTheFormat) {
    // Each letter is one change of format. After "d" the group ends and "e" is back to Arial 20
    // without bold or italic. \plain returns "m" to the default size and drops the italic of "l",
    // and \fs without a number takes "o" back from 30 to that default.
    const Document d = read(
        "{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fmodern Courier New;}}\\f0\\fs20 "
        "a{\\b\\i\\f1\\fs30 b{\\ul c}d}e\\b f\\b0 g\\ul h\\ul0 i\\ul j\\ulnone k\\i l\\plain m\\fs30 n\\fs o}");
    // The format inside the group; "c" adds underline in an inner group, which "d" must no longer
    // have.
    const rtf::Run courier{.text = u"", .font = u"Courier New", .halfPoints = 30, .bold = true, .italic = true};
    rtf::Run b = courier, c = courier, d2 = courier;
    b.text = u"b";
    c.text = u"c";
    c.underline = true;
    d2.text = u"d";
    rtf::Run f = arial(u"f"), h = arial(u"h"), j = arial(u"j"), l = arial(u"l");
    f.bold = true;
    h.underline = j.underline = true;
    l.italic = true;
    // No size is given, so these two runs check against the model's own default.
    const rtf::Run m{.text = u"m", .font = u"Arial"};
    const rtf::Run o{.text = u"o", .font = u"Arial"};
    Document want;
    want.blocks.push_back(para({arial(u"a"), b, c, d2, arial(u"e"), f, arial(u"g"), h, arial(u"i"), j, arial(u"k"),
                                l, m, arial(u"n", 30), o}));
    EXPECT_EQ(d, want);
}

TEST(RtfReadFormat, FontsResolveThroughTheTableAndDeff) {
    struct Case {
        const char* rtf;
        std::u16string font;
    };
    // With no \deff, font 0 is the default, as the \f9 case shows; with no table at all it is
    // Times New Roman. Names lose the blanks around them, may hold escapes, and count even when
    // the closing ";" is absent.
    const Case cases[] = {
        {"{\\rtf1 x}", u"Times New Roman"},
        {"{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Georgia;}} x}", u"Georgia"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}} \\f9 x}", u"Arial"},             // unknown font: the default
        {"{\\rtf1{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Garamond;}\\f1 x}", u"Garamond"},  // no entry groups
        {"{\\rtf1{\\fonttbl{\\f2\\fcharset0   Spaced Name  ;}}\\f2 x}", u"Spaced Name"},
        {"{\\rtf1{\\fonttbl{\\f0 Caf\\'e9 \\{1\\};}}\\f0 x}", u"Caf\u00E9 {1}"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial}}\\f0 x}", u"Arial"},  // no ";"
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\f0 x}}", u"Arial"},
    };
    for (const Case& c : cases) {
        const Document d = read(c.rtf);
        // Fatal checks, since the next lines index into the vectors.
        ASSERT_EQ(d.blocks.size(), 1u) << c.rtf;
        const Paragraph& p = std::get<Paragraph>(d.blocks[0]);
        ASSERT_EQ(p.runs.size(), 1u) << c.rtf;
        EXPECT_EQ(show(p.runs[0].font), show(c.font)) << c.rtf;
    }
}

TEST(RtfReadParagraphs, BoundariesAndAlignment) {
    struct Case {
        const char* rtf;
        std::vector<std::pair<std::u16string, Align>> paragraphs;
    };
    // \par ends a paragraph and does not start one: "one\par" is one paragraph, "one\par\par" two,
    // and a lone \par one empty paragraph. Alignment carries over to the next paragraph until
    // \pard or the end of the group, which is why "b" after \qj is justified too.
    const Case cases[] = {
        {"one", {{u"one", Align::Left}}},
        {"one\\par two", {{u"one", Align::Left}, {u"two", Align::Left}}},
        {"one\\par", {{u"one", Align::Left}}},
        {"one\\par\\par", {{u"one", Align::Left}, {u"", Align::Left}}},
        {"\\par", {{u"", Align::Left}}},
        {"", {}},
        {"\\qc a\\par\\qr b\\par\\pard c\\par", {{u"a", Align::Center}, {u"b", Align::Right}, {u"c", Align::Left}}},
        {"\\qj a\\par b", {{u"a", Align::Justify}, {u"b", Align::Justify}}},
        {"{\\qc a\\par}b\\par", {{u"a", Align::Center}, {u"b", Align::Left}}},
        {"{\\qc a}", {{u"a", Align::Center}}},  // the last paragraph keeps its alignment past "}"
        {"a\\line b\\sect c", {{u"a\vb", Align::Left}, {u"c", Align::Left}}},
    };
    for (const Case& c : cases) {
        const Document d = body(c.rtf);
        // Fatal, as the loop below uses the same index for the expected list.
        ASSERT_EQ(d.blocks.size(), c.paragraphs.size()) << c.rtf;
        for (std::size_t i = 0; i < d.blocks.size(); ++i) {
            const Paragraph& p = std::get<Paragraph>(d.blocks[i]);
            EXPECT_EQ(show(p.text()), show(c.paragraphs[i].first)) << c.rtf << " #" << i;
            EXPECT_EQ(p.align, c.paragraphs[i].second) << c.rtf << " #" << i;
        }
    }
}

// ---- Tables

TEST(RtfReadTables, TwoRowsWithEdgesHeightsAndCellParagraphs) {
    // \par inside a cell ends a paragraph of that cell, and \cell ends the last one. "D" has no
    // \pard and keeps \intbl from "C". The right alignment of B2 is set after B1's \par, so B1
    // stays left.
    const Document d = read(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Before\\par\n"
        "\\trowd\\trgaph108\\trleft-108\\trrh-300\\cellx2000\\cellx5000\n"
        "\\pard\\intbl\\qc A\\cell\\pard\\intbl B1\\par\\qr B2\\cell\\row\n"
        "\\trowd\\trrh250\\cellx2500\\cellx5500\n"
        "\\pard\\intbl C\\cell D\\cell\\row\n"
        "\\pard After\\par}");
    Document want;
    want.blocks.push_back(para({arial(u"Before")}));
    // The sign of the row height is kept, -300 and 250. \trleft is absent from the second \trowd,
    // so its offset is 0 and not the first row's -108.
    want.blocks.push_back(Table{{
        Row{{cell(u"A", 2000, Align::Center), Cell{{para({arial(u"B1")}), para({arial(u"B2")}, Align::Right)}, 5000}},
            -300, -108},
        Row{{cell(u"C", 2500), cell(u"D", 5500)}, 250, 0},
    }});
    want.blocks.push_back(para({arial(u"After")}));
    EXPECT_EQ(d, want);
}

TEST(RtfReadTables, RowsLeftOpenKeepTheirCells) {
    struct Case {
        const char* rtf;
        std::u16string text;
    };
    // A missing \cell or \row must not cost text. In the third case \row closes the cell after
    // "a\par", which leaves an empty second paragraph and so a closing CR LF. In the fourth, cells
    // without a row definition still make a row of two empty cells, shown as one tab.
    const Case cases[] = {
        {"\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b", u"a\tb"},           // cut off before \row
        {"\\trowd\\cellx1000\\intbl a\\cell\\pard after\\par", u"a\r\nafter"},  // no \row
        {"\\trowd\\cellx1000\\intbl a\\par\\row", u"a\r\n"},                    // no \cell
        {"\\cell\\cell\\row", u"\t"},                                           // no \trowd, no \intbl
    };
    for (const Case& c : cases) EXPECT_EQ(show(textOf(c.rtf)), show(c.text)) << c.rtf;
}

// ---- Document variables and page set-up

TEST(RtfReadDocument, VariablesAndPageSetup) {
    const Document d = read(
        "{\\rtf1\\paperw16838\\paperh11906\\margl567\\margr567\\margt850\\margb850"
        "{\\*\\docvar {Count}{12}}{\\*\\docvar {Caf\\'e9}{\\u937?\\tab x\\{\\}}}{\\*\\docvar {Empty}{}}text}");
    const std::vector<std::pair<std::u16string, std::u16string>> vars = {
        {u"Count", u"12"}, {u"Caf\u00E9", u"\u03A9\tx{}"}, {u"Empty", u""}};
    EXPECT_EQ(d.variables, vars);
    EXPECT_EQ(d.page, (PageSetup{16838, 11906, 567, 567, 850, 850}));
    EXPECT_EQ(show(d.plainText()), "text");

    // The text stops in the middle of a value; the variable is kept with what was read, "va" here.
    const std::vector<std::pair<std::u16string, std::u16string>> cut = {{u"Cut", u"va"}};
    EXPECT_EQ(read("{\\rtf1{\\*\\docvar {Cut}{va").variables, cut);
}

// ---- Writing

Document sample() {
    // Two runs that differ in font, size and all three flags, so the writer has to switch each of
    // them. The leading space of the second checks that it is not swallowed by the control word
    // before it.
    Document d;
    d.blocks.push_back(para({rtf::Run{.text = u"Bold", .font = u"Arial", .halfPoints = 20, .bold = true},
                             rtf::Run{.text = u" plain", .font = u"Courier New", .halfPoints = 18, .italic = true,
                                 .underline = true}},
                            Align::Center));
    return d;
}

TEST(RtfWrite, HeaderFontTableAndExplicitFormatForEveryRun) {
    Document d = sample();
    // The first run has only default values, and the second goes back to a font already in the
    // table.
    d.blocks.push_back(para({rtf::Run{.text = u"x"}, rtf::Run{.text = u"y", .font = u"Arial", .halfPoints = 20}}));
    const std::string out = write(d);
    // rfind with position 0 tests for a prefix. Fonts are numbered in order of first use: Arial 0,
    // Courier New 1, Times New Roman 2.
    EXPECT_EQ(out.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                        "{\\f1\\fmodern\\fcharset0 Courier New;}{\\f2\\froman\\fcharset0 Times New Roman;}}",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("\\pard\\qc\\f0\\fs20\\b\\i0\\ulnone Bold\\f1\\fs18\\b0\\i\\ul  plain\\par"), std::string::npos)
        << out;
    // "y" uses \f0 again; a font gets no second table entry.
    EXPECT_NE(out.find("\\pard\\ql\\f2\\fs24\\b0\\i0\\ulnone x\\f0\\fs20\\b0\\i0\\ulnone y\\par"), std::string::npos)
        << out;
    EXPECT_EQ(out.back(), '}');
}

TEST(RtfWrite, FamilyWords) {
    struct Case {
        std::u16string font;
        const char* family;
    };
    // "DejaVu Sans Mono" holds both Sans and Mono and must come out as \fmodern, so Mono has to
    // win over Sans. A name that fits no family gets \fnil.
    const Case cases[] = {
        {u"Times New Roman", "\\froman"}, {u"Georgia", "\\froman"},        {u"DejaVu Serif", "\\froman"},
        {u"Arial", "\\fswiss"},           {u"Liberation Sans", "\\fswiss"}, {u"Helvetica", "\\fswiss"},
        {u"Courier New", "\\fmodern"},    {u"DejaVu Sans Mono", "\\fmodern"}, {u"Wingdings", "\\fnil"},
    };
    for (const Case& c : cases) {
        // A new document for each case, so its font is the first and has number 0.
        Document d;
        d.blocks.push_back(para({rtf::Run{.text = u"x", .font = c.font}}));
        EXPECT_NE(write(d).find(std::string("{\\f0") + c.family + "\\fcharset0 "), std::string::npos) << c.family;
    }
}

TEST(RtfWrite, Characters) {
    struct Case {
        std::u16string text;
        const char* rtf;
    };
    const Case cases[] = {
        {u"a{b}c\\d", "a\\{b\\}c\\\\d"},
        {u"\u00E4\u00F6\u00E5", "\\'e4\\'f6\\'e5"},
        {u"\u20AC\u201C\u201D", "\\'80\\'93\\'94"},
        {u"\u03A9\u2192", "\\u937?\\u8594?"},
        {u"\uFFFD", "\\u-3?"},
        {u"a\tb", "a\\tab b"},
        {u"a\vb", "a\\line b"},
        {u"\u0081\u007F", "\\'81\\'7f"},
    };
    for (const Case& c : cases) {
        Document d;
        d.blocks.push_back(para({rtf::Run{.text = c.text}}));
        // The text must stand directly between its format and \par, so stray output on either side
        // fails too.
        EXPECT_NE(write(d).find(std::string("\\ulnone ") + c.rtf + "\\par"), std::string::npos) << c.rtf;
    }
}

TEST(RtfWrite, TablesVariablesAndPage) {
    Document d;
    // Height, offset and edges all differ, so a swapped value cannot pass; the four margins below
    // are 1 to 4 for the same reason.
    d.blocks.push_back(Table{{Row{{cell(u"a", 1000), Cell{{para({arial(u"b")}), para({arial(u"c")})}, 2000}}, 300, 50}}});
    d.variables = {{u"Name", u"Value"}};
    d.page = PageSetup{11906, 16838, 1, 2, 3, 4};
    const std::string out = write(d);
    // In a cell \par ends "b", but "c", the last paragraph, ends with \cell alone. A \par there as
    // well would read back as an extra empty paragraph.
    for (const char* part : {"{\\*\\docvar {Name}{Value}}", "\\paperw11906\\paperh16838\\margl1\\margr2\\margt3\\margb4",
                             "\\trowd\\trleft50\\trrh300\\cellx1000\\cellx2000",
                             "\\pard\\intbl\\ql\\f0\\fs20\\b0\\i0\\ulnone a\\cell",
                             "\\pard\\intbl\\ql\\f0\\fs20\\b0\\i0\\ulnone b\\par",
                             "\\pard\\intbl\\ql\\f0\\fs20\\b0\\i0\\ulnone c\\cell\n\\row"})
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
}

// Other editors give an empty paragraph the height of its font; it keeps the one before it.
TEST(RtfWrite, EmptyParagraphKeepsTheFormatBeforeIt) {
    // The first paragraph has nothing before it and takes the format of the first text that
    // follows, here Arial at 16 half-points. The third takes it from "a".
    Document d;
    d.blocks.push_back(para({}));
    d.blocks.push_back(para({arial(u"a", 16)}));
    d.blocks.push_back(para({}));
    const std::string out = write(d);
    EXPECT_NE(out.find("\\pard\\ql\\f0\\fs16\\b0\\i0\\ulnone \\par\n\\pard\\ql\\f0\\fs16\\b0\\i0\\ulnone a\\par\n"
                       "\\pard\\ql\\f0\\fs16\\b0\\i0\\ulnone \\par"),
              std::string::npos)
        << out;
}

TEST(RtfWrite, FieldsTheirResultsAndTablesWithoutPadding) {
    Document d;
    // A merge field shows its name in guillemets until it is filled; a next-record field shows
    // nothing. The name with a space has to be quoted in the instruction, or it would end at
    // "Post".
    Paragraph fields = para({mergeField(u"Name", arial(u"")), nextRecordField(arial(u"")), mergeField(u"Post code", arial(u""))});
    // Set on the paragraph before the table, but written as \pagebb in the table's first cell.
    // \sect must not appear at all.
    fields.sectionBreak = true;
    d.blocks.push_back(fields);
    // The offset and the paddings are written although they are 0, so that an editor's own cell
    // padding does not apply.
    d.blocks.push_back(Table{{Row{{cell(u"a", 1000)}, -300, 0}}});
    d.blocks.push_back(para({}));
    const std::string out = write(d);
    for (const char* part : {"{\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt \\'abName\\'bb}}",
                             "{\\field{\\*\\fldinst NEXT}{\\fldrslt }}",
                             "{\\field{\\*\\fldinst MERGEFIELD \"Post code\"}{\\fldrslt \\'abPost code\\'bb}}",
                             "\\trowd\\trleft0\\trrh-300\\cellx1000\\trgaph0\\trpaddl0\\trpaddr0\\trpaddt0\\trpaddb0"
                             "\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3\n",
                             // the section break: the table after it starts on a new page
                             "\\pard\\intbl\\pagebb\\ql"})
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
    EXPECT_EQ(out.find("\\sect"), std::string::npos);
}

TEST(RtfWrite, EmptyDocumentIsValidAndReadsBackEmpty) {
    // An empty document still names a size, yet that format must not read back as an empty
    // paragraph.
    const std::string out = write(Document{});
    EXPECT_EQ(out.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(out.find("\\fs24"), std::string::npos) << out;
    EXPECT_EQ(read(out), Document{});
}

// ---- Round trips

struct RoundTrip {
    const char* name;
    Document doc;
};

// Documents chosen for what a writer could lose or a reader misread. Each is built on its own, so
// a failure names one subject through the trace.
std::vector<RoundTrip> roundTrips() {
    std::vector<RoundTrip> out;
    // Fills a new document through the given function and stores it under the name.
    auto add = [&](const char* name, auto&& build) {
        Document d;
        build(d);
        out.push_back({name, std::move(d)});
    };
    add("empty", [](Document&) {});
    add("runs and alignment", [](Document& d) {
        d = sample();
        d.blocks.push_back(para({}, Align::Right));
        d.blocks.push_back(para({arial(u"j")}, Align::Justify));
        d.blocks.push_back(para({rtf::Run{.text = u"big", .font = u"Georgia", .halfPoints = 144, .underline = true}}));
    });
    add("non-ASCII text", [](Document& d) {
        d.blocks.push_back(para({arial(u"\u00E4 \u00F6 \u00E5 \u20AC \u201Cq\u201D \u03A9 \u2192 \U0001F600 \u0081\u00A0")}));
        // In a font table ";" ends the name, and braces and backslashes are syntax, so the writer
        // has to escape them here as well.
        d.blocks.push_back(para({rtf::Run{.text = u"x", .font = u"Caf\u00E9 \u03A9; {1}\\"}}));
    });
    add("braces, backslashes and control characters", [](Document& d) {
        // The CR LF is part of the run's text here. It has to come back as two characters in the
        // same run and not as a paragraph end or as nothing.
        d.blocks.push_back(para({arial(u"{\\par} \\\\ }{ ?\t\vend \x01\r\n")}));
    });
    add("tables", [](Document& d) {
        // Text stands before and between the tables, and the last table ends the document without
        // a paragraph after it.
        d.blocks.push_back(para({arial(u"before")}));
        d.blocks.push_back(Table{{
            Row{{cell(u"a", 1500, Align::Center), Cell{{para({arial(u"b1")}), para({}, Align::Right)}, 3000}}, -400, -108},
            Row{{cell(u"c", 1500), Cell{{para({})}, 3000}, cell(u"\u20AC", 4500)}, 0, 0},
        }});
        d.blocks.push_back(para({arial(u"between")}));
        d.blocks.push_back(Table{{Row{{cell(u"last", 9000)}, 280, 0}}});
    });
    add("fields", [](Document& d) {
        const rtf::Run bold{.text = u"", .font = u"Arial", .halfPoints = 16, .bold = true};
        d.blocks.push_back(para({arial(u"Dear "), mergeField(u"Name", arial(u"")), arial(u"!")}));
        // Five fields with one format stand side by side and must stay five runs. Their names hold
        // a space, a quote with a backslash, nothing at all, and a tab with a line break, so the
        // quoting of the instruction is tested at its edges.
        d.blocks.push_back(para({nextRecordField(bold), mergeField(u"First name", bold), mergeField(u"a\"b\\c", bold),
                                 mergeField(u"", bold), mergeField(u"\u00E4\t\v", bold)},
                                Align::Center));
        d.blocks.push_back(Table{{Row{{Cell{{para({nextRecordField(), mergeField(u"City")})}, 2000}, cell(u"x", 4000)}, -500, 0}}});
        d.blocks.push_back(para({}));
    });
    add("section breaks", [](Document& d) {
        // A break is tested in front of a paragraph and in front of a table, since the writer
        // marks the table's first cell for the latter.
        Paragraph ends = para({arial(u"one")});
        ends.sectionBreak = true;
        d.blocks.push_back(ends);
        d.blocks.push_back(para({arial(u"two")}));
        Paragraph beforeTable = para({});
        beforeTable.sectionBreak = true;
        d.blocks.push_back(beforeTable);
        d.blocks.push_back(Table{{Row{{cell(u"t", 1000)}, -300, 0}}});
        d.blocks.push_back(para({}));
    });
    add("variables and page", [](Document& d) {
        // Braces, a backslash and control characters in a variable's name, and a variable with
        // neither name nor value.
        d.variables = {{u"Name", u"\u00ABField\u00BB \u03A9"}, {u"{odd}\\", u"\t\v"}, {u"", u""}};
        d.page = PageSetup{16838, 11906, 567, 567, 850, 850};
        d.blocks.push_back(para({arial(u"text")}));
    });
    return out;
}

TEST(RtfRoundTrip, ReadingTheWrittenTextGivesTheDocument) {
    for (const RoundTrip& rt : roundTrips()) {
        SCOPED_TRACE(rt.name);
        const std::string out = write(rt.doc);
        // Equality covers the whole document, formats and page included, not just its text.
        EXPECT_EQ(read(out), rt.doc) << out;
        // Written once more, the text must be the same byte for byte; otherwise a file would
        // change each time it is opened and saved.
        EXPECT_EQ(write(read(out)), out);
    }
}

// ---- Damaged and hostile texts

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

std::string randomBytes(std::size_t n, unsigned seed) {
    // The standard fixes the output of mt19937 for a given seed, so a failing input can be made
    // again on another machine.
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xFF);
    return out;
}

// Random sequences of RTF's own pieces reach deeper into the reader than random bytes.
std::string randomTokens(std::size_t n, unsigned seed) {
    static const char* const kPieces[] = {
        "{", "}", "\\par ", "\\cell ", "\\row ", "\\trowd", "\\cellx500", "\\intbl ", "\\pard", "\\qc ", "\\b ",
        "\\fs-5 ", "\\f3 ", "{\\fonttbl{\\f3 X;}", "{\\*\\docvar {", "\\*", "\\u-1", "\\uc9 ", "\\'", "\\'f",
        "\\bin5 ", "text ", "\\", ";", "\\line", "\\v ", "\\plain", "\\deff9", "\\paperw-1", "\\trrh9999999"};
    std::mt19937 gen(seed);
    std::string out;
    // The plain remainder is used because standard distributions may give other sequences in
    // another library.
    for (std::size_t i = 0; i < n; ++i) out += kPieces[gen() % std::size(kPieces)];
    return out;
}

TEST(RtfReadHostile, ReturnsWhatItCanAndWritesItBack) {
    struct Case {
        const char* name;
        std::string rtf;
    };
    // The length is given because a constructor from the literal alone would stop at the zero
    // byte.
    const std::string nul("ab\0cd", 5);
    // The 100000 braces would exhaust the stack of a reader that calls itself for each group. The
    // long numbers and words test buffers and overflow, and the texts that break off after a
    // backslash test reading past the end.
    const Case cases[] = {
        {"open braces", repeat("{", 100000)},
        {"deep text", repeat("{", 100000) + "deep" + repeat("}", 100000) + "after"},
        {"close first", "}}{\\rtf1 text}"},
        {"huge number", "{\\rtf1\\fs99999999999999999999 x\\cellx-99999999999999999999\\cell\\row}"},
        {"long number", "{\\rtf1\\paperw" + std::string(100000, '9') + " x}"},
        {"long word", "{\\rtf1\\" + std::string(100000, 'a') + " x}"},
        {"hex at end", "{\\rtf1 x\\'"},
        {"one hex digit at end", "{\\rtf1 x\\'4"},
        {"unicode at end", "{\\rtf1 x\\u"},
        {"negative unicode at end", "{\\rtf1 x\\u-"},
        {"backslash at end", "{\\rtf1 x\\"},
        {"huge bin", "{\\rtf1 x\\bin999999999 abc"},
        {"nul", nul},
        {"many cells", "\\trowd" + repeat("\\cellx9", 5000) + repeat("\\cell", 20000) + "\\row"},
        {"many rows", repeat("\\intbl a\\cell\\row", 20000)},
        {"unclosed font table", "{\\rtf1{\\fonttbl{\\f0 " + std::string(100000, 'n')},
        {"star everywhere", repeat("{\\*", 50000)},
        {"random bytes", randomBytes(1 << 16, 1)},
        {"random rtf", randomTokens(20000, 2)},
        {"random rtf 2", randomTokens(20000, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading must return for each of these. No exact result is asked for; the document only
        // has to survive being written and read.
        const Document d = read(c.rtf);
        EXPECT_EQ(read(write(d)), d);
    }
}

TEST(RtfReadFields, MergeAndNextRecordFieldsAsWordWritesThem) {
    // The instruction may sit in groups of its own, in lower case, and with switches that are
    // dropped. NEXT becomes a field even with an empty result. \fldinst outside a field gives
    // nothing, and MERGEFIELD without a name is no field, so its result "none" stays as text.
    const Document d = body(
        "{\\fonttbl{\\f1\\fswiss Arial;}}\\pard\\plain\\f1\\fs20 To {\\field{\\*\\fldinst {\\f1  MERGEFIELD \"First Name\" "
        "\\\\* MERGEFORMAT }}{\\fldrslt {\\b\\f1\\fs20 \\'abFirst Name\\'bb}}}{\\field\\flddirty{\\*\\fldinst  next }"
        "{\\fldrslt }}{\\field{\\*\\fldinst MERGEFIELD City}{\\fldrslt Turku}} p. {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}"
        "{\\*\\fldinst MERGEFIELD Lost} {\\field{\\*\\fldinst MERGEFIELD}{\\fldrslt none}}\\par");
    // The field takes its format from its result, which is bold, not from the text around it.
    rtf::Run boldArial = arial(u"");
    boldArial.bold = true;
    // mergeField fills in «City» as text, so the result the file carries has to be set over it.
    rtf::Run city = mergeField(u"City", arial(u""));
    city.text = u"Turku";  // the result as the file has it
    Document want;
    // The PAGE result, the spaces and "none" have one format and become a single run.
    want.blocks.push_back(para({arial(u"To "), mergeField(u"First Name", boldArial), nextRecordField(arial(u"")), city,
                                arial(u" p. 7 none")}));
    EXPECT_EQ(d, want);
}

TEST(RtfReadFields, PageBreaksBecomeTheSectionBreakOfThePreviousParagraph) {
    struct Case {
        const char* rtf;
        std::vector<bool> breaks;  // of each block that is a paragraph, in order
    };
    // The model keeps a page break as a flag on the paragraph before it. \sect sets it directly;
    // \pagebb sets it on the previous block, provided that is a paragraph and the word stands
    // outside a table or in a table's first cell.
    const Case cases[] = {
        {"a\\sect b\\par", {true, false}},
        {"a\\par\\pard\\pagebb b\\par", {true, false}},
        {"a\\par\\trowd\\cellx100\\pard\\intbl\\pagebb x\\cell\\row\\pard c\\par", {true, false}},
        {"\\pagebb a\\par", {false}},                                                     // nothing before it
        {"\\trowd\\cellx100\\pard\\intbl x\\cell\\row\\pard\\pagebb b\\par", {false}},  // after a table
        {"a\\par\\trowd\\cellx100\\pard\\intbl x\\cell\\pard\\intbl\\pagebb y\\cell\\row", {false}},  // not its first cell
    };
    for (const Case& c : cases) {
        // Only top-level paragraphs are listed; tables are passed over, so the third case gives
        // entries for "a" and "c" alone.
        std::vector<bool> breaks;
        for (const Block& b : body(c.rtf).blocks)
            if (const auto* p = std::get_if<Paragraph>(&b)) breaks.push_back(p->sectionBreak);
        EXPECT_EQ(breaks, c.breaks) << c.rtf;
    }
}

TEST(RtfReadHostile, FieldPiecesReadBackAsWritten) {
    // Opening and closing pieces of fields, mixed with breaks, cells and hidden text, so that
    // fields end up unclosed, nested or split across paragraphs.
    static const char* const kPieces[] = {"{\\field", "{\\*\\fldinst ", "{\\fldinst ", "MERGEFIELD ", "NEXT", "\"", "\\\\",
                                          "{\\fldrslt ", "}", "{", "\\sect ", "\\pagebb ", "\\par ", "\\cell ", "\\row ",
                                          "\\intbl ", "name ", "\\b ", "\\v ", "\\line "};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 gen(seed);
        std::string text = "{\\rtf1 ";
        // 400 pieces for each of 20 seeds. On failure the message holds the whole text, which can
        // be turned into a fixed case.
        for (int i = 0; i < 400; ++i) text += kPieces[gen() % std::size(kPieces)];
        const Document d = read(text);
        EXPECT_EQ(read(write(d)), d) << text;
    }
}

TEST(RtfReadHostile, KeepsTheReadablePart) {
    struct Case {
        std::string rtf;
        std::u16string text;
    };
    // \bin3 skips three raw bytes after the space, here "xyz", and leaves "b"; a count beyond the
    // end takes all the rest. The 13 is the full length of the text with its zero byte, which is
    // dropped while reading goes on.
    const Case cases[] = {
        {repeat("{", 100000) + "deep" + repeat("}", 100000) + "after", u"deepafter"},
        {"}}{\\rtf1 text}", u"text"},
        {"{\\rtf1 a\\bin3 xyzb}", u"ab"},
        {"{\\rtf1 a\\bin999999999 xyz", u"a"},
        {std::string("{\\rtf1 ab\0cd}", 13), u"abcd"},
        {"{\\rtf1 x\\'", u"x"},
        {"{\\rtf1 x\\u", u"x"},
        {"{\\rtf1 x\\u99999999999?y}", u"xy"},  // out of range: nothing, and its fallback skipped
        {"\\*x{\\rtf1 a \\*\\x b\\info c{\\b d}\\fonttbl e}", u"xa bcde"},  // stray destinations mid-text
    };
    // Some inputs are 200000 characters long, so the message shows only the first 40.
    for (const Case& c : cases) EXPECT_EQ(show(read(c.rtf).plainText()), show(c.text)) << c.rtf.substr(0, 40);
}

TEST(RtfReadHostile, NumbersStayInRange) {
    // The size has more digits than an integer type can hold and the paper width more than 32 bits
    // can, so both must be limited while the digits are read or right after.
    const Document d = read("{\\rtf1\\paperw99999999999\\paperh-5\\fs99999999999999999999 x}");
    EXPECT_LE(std::get<Paragraph>(d.blocks.at(0)).runs.at(0).halfPoints, 3276);
    EXPECT_LE(d.page.paperWidth, 100000);
    // A negative paper size is not clamped but ignored, and the default height stays.
    EXPECT_EQ(d.page.paperHeight, PageSetup{}.paperHeight);
}

}  // namespace
}  // namespace rtf

// An empty paragraph before any run with text (only fields so far) still gets a font that the
// font table holds.
TEST(RtfWrite, EmptyParagraphAfterFieldsOnly) {
    rtf::Document d;
    rtf::Paragraph fields;
    rtf::Run next;
    // The run has a field kind but no text, so a search for the first run with text finds nothing
    // to take a format from.
    next.field = rtf::FieldKind::NextRecord;
    next.font = u"Arial";
    fields.runs.push_back(next);
    d.blocks.emplace_back(fields);
    d.blocks.emplace_back(rtf::Paragraph{});
    const std::string text = rtf::write(d);
    EXPECT_NE(text.find("\\f0"), std::string::npos);
    // The paragraph with only a field and the empty one after it both have to come back; neither
    // may be dropped or merged.
    EXPECT_EQ(rtf::read(text).blocks.size(), 2u);
}
