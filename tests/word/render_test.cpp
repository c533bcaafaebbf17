// The page renderer (layout of paragraphs and tables into pages, painting, PDF) and the print
// preview window that the word processor opens and closes.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/scripted_desktop.h"
#include "platform/windows.h"
#include "tests/gtest_qt.h"
#include "word/application.h"
#include "word/mainwindow.h"
#include "word/pdfwriter.h"
#include "word/preview.h"
#include "word/render.h"

namespace {

using word::PageRenderer;

// Sizes are in half points, and a half point is 10 twips: the usual 24 is 12 points, or 240 twips.
// The page arithmetic in the tests below builds on this.
rtf::Paragraph Para(const std::u16string& text, int halfPoints = 24) {
    rtf::Paragraph p;
    rtf::Run r;
    r.text = text;
    r.halfPoints = halfPoints;
    p.runs.push_back(r);
    return p;
}

// Takes column widths and stores running right edges: {3492, 468} becomes 3492 and 3960. The sign
// of the height carries meaning: negative is an exact height, positive a least height, and 0
// leaves the row as high as its content. Without text each cell still gets one empty paragraph.
rtf::Row Row(const std::vector<int>& widths, int height, const std::u16string& text = u"") {
    rtf::Row row;
    row.height = height;
    int edge = 0;
    for (int w : widths) {
        rtf::Cell c;
        edge += w;
        c.rightEdge = edge;
        c.paragraphs.push_back(text.empty() ? rtf::Paragraph{} : Para(text));
        row.cells.push_back(c);
    }
    return row;
}

// The margins come in the order top, left, right, bottom, while PageSetup takes left, right, top,
// bottom after the paper size; mind this when passing them by position. The paper is 8.5 by 11
// inches at 1440 twips an inch.
rtf::Document Letter(int top = 1440, int left = 1440, int right = 1440, int bottom = 1440) {
    rtf::Document d;
    d.page = rtf::PageSetup{12240, 15840, left, right, top, bottom};
    return d;
}

// Dark pixels of a page painted at `scale` pixels a twip, in a band of twips [top, bottom).
int DarkPixels(const PageRenderer& r, int page, double scale, double top, double bottom) {
    const QSizeF size = r.pageSize() * scale;
    QImage img(size.toSize(), QImage::Format_RGB32);
    img.fill(Qt::red);  // anything the renderer does not paint stays red, and is not dark
    {
        QPainter p(&img);
        r.paintPage(p, page, QRectF(QPointF(0, 0), size));
    }
    int n = 0;
    // The band is cut down to whole pixel rows and held inside the image. At scale 0.05 the band
    // from 792 to 2088 twips covers pixel rows 39 to 103.
    for (int y = std::max(0, int(top * scale)); y < std::min(img.height(), int(bottom * scale)); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 100) ++n;
    return n;
}

// A 3 x 10 sheet on US Letter as the label wizard builds it: label columns 3492 twips wide,
// gaps 468; text rows exactly 1296 high, gap rows exactly 144; page margins top 792, left 414.
TEST(RenderLabelTable, ThreeByTenSheetFillsOnePageAtTheExactTwips) {
    rtf::Document d = Letter(792, 414, 0, 0);
    rtf::Table t;
    const std::vector<int> widths{3492, 468, 3492, 468, 3492};
    // Nineteen rows are ten label rows with nine gap rows between them, so an even index is a
    // label row. They take 10 * 1296 + 9 * 144 = 14256 twips.
    for (int i = 0; i < 19; ++i) {
        rtf::Row row = Row(widths, i % 2 == 0 ? -1296 : -144);
        // Columns 0, 2 and 4 are labels and columns 1 and 3 the gaps between them, so text goes
        // into every second cell of a label row.
        if (i % 2 == 0)
            for (int c = 0; c < 5; c += 2) {
                rtf::Paragraph p = Para(u"Name ");
                p.runs.push_back(rtf::mergeField(u"Name"));
                row.cells[c].paragraphs = {p, Para(u"Street 1"), Para(u"00100 Town")};
            }
        t.rows.push_back(row);
    }
    d.blocks.emplace_back(t);
    // The table ends at 792 + 14256 = 15048, which leaves 792 twips of the 15840 for this empty
    // paragraph. It must not open a second page, or every printed sheet would be followed by a
    // blank one.
    d.blocks.emplace_back(rtf::Paragraph{});  // the document's last paragraph mark

    PageRenderer r(d);
    EXPECT_EQ(r.pageCount(), 1);
    EXPECT_FALSE(r.truncated());
    EXPECT_EQ(r.pageSize(), QSizeF(12240, 15840));
    ASSERT_EQ(r.cells().size(), 95u);
    int y = 792;
    for (int row = 0; row < 19; ++row) {
        const int h = row % 2 == 0 ? 1296 : 144;
        int x = 414;
        for (int c = 0; c < 5; ++c) {
            // Cells are listed row by row and from left to right inside a row, also where they are
            // empty, so the cell at row 2, column 3 is number 13.
            const PageRenderer::CellBox& box = r.cells()[row * 5 + c];
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << c);
            EXPECT_EQ(box.page, 0);
            EXPECT_EQ(box.row, row);
            EXPECT_EQ(box.column, c);
            EXPECT_EQ(box.rect, QRectF(x, y, widths[c], h));
            x += widths[c];
        }
        y += h;
    }
    EXPECT_EQ(y, 15048);
    // Label text shows inside the label cells and nowhere in the gap rows.
    EXPECT_GT(DarkPixels(r, 0, 0.05, 792, 792 + 1296), 0);
    // The band keeps 10 twips away from both edges of the gap row, so that rounding to pixels does
    // not pull in text of the label rows beside it.
    EXPECT_EQ(DarkPixels(r, 0, 0.05, 792 + 1296 + 10, 792 + 1296 + 144 - 10), 0);
}

TEST(RenderLabelTable, RowLeftOffsetAndCellEdgesAreMeasuredFromTheMargin) {
    rtf::Document d = Letter();
    rtf::Table t;
    rtf::Row row = Row({1000, 2000}, -500);
    row.leftOffset = 300;
    // Cell edges count from the margin and not from the row's own left edge. With the margin at
    // 1440 the first cell runs from 1440 + 300 = 1740 to 1440 + 1300 = 2740, and is 1000 wide, not
    // 1300.
    row.cells[0].rightEdge = 1300;  // the first cell runs from the row's left edge at 300
    row.cells[1].rightEdge = 3300;
    t.rows.push_back(row);
    d.blocks.emplace_back(t);
    PageRenderer r(d);
    ASSERT_EQ(r.cells().size(), 2u);
    EXPECT_EQ(r.cells()[0].rect, QRectF(1740, 1440, 1000, 500));
    EXPECT_EQ(r.cells()[1].rect, QRectF(2740, 1440, 2000, 500));
}

TEST(RenderPages, RowsThatDoNotFitMoveWholeToTheNextPage) {
    // A body 12960 twips high holds eight rows of 1500; the ninth starts the next page.
    rtf::Document d = Letter();
    rtf::Table t;
    for (int i = 0; i < 20; ++i) t.rows.push_back(Row({3000}, -1500, u"row"));
    d.blocks.emplace_back(t);
    PageRenderer r(d);
    EXPECT_EQ(r.pageCount(), 3);
    ASSERT_EQ(r.cells().size(), 20u);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // Eight rows take 12000 twips and a ninth would need 13500. Row 8 therefore opens page 1
        // at the top margin, and row 19 stands on page 2 at 1440 + 3 * 1500 = 5940. The row moves
        // whole, with no part of it left on the page before.
        EXPECT_EQ(r.cells()[i].page, i / 8);
        EXPECT_EQ(r.cells()[i].rect.top(), 1440 + (i % 8) * 1500);
    }
}

TEST(RenderPages, LongTextBreaksIntoPagesInsideTheMargins) {
    std::u16string words;
    for (int i = 0; i < 3000; ++i) words += u"word ";
    rtf::Document one = Letter();
    one.blocks.emplace_back(Para(words));
    rtf::Document two = Letter();
    two.blocks.emplace_back(Para(words));
    two.blocks.emplace_back(Para(words));
    PageRenderer a(one), b(two);
    // One paragraph wraps over several pages; twice the text takes about twice the pages.
    EXPECT_GE(a.pageCount(), 3);
    // The second paragraph goes on where the first ends, on the same page, so the count can differ
    // by one page from the exact double.
    EXPECT_LE(std::abs(b.pageCount() - 2 * a.pageCount()), 1);
    // Nothing is painted in the margins of a full page.
    EXPECT_GT(DarkPixels(a, 0, 0.05, 1440, 15840 - 1440), 0);
    // The bands stop 20 twips short of the body, one pixel at this scale, to allow for glyph edges
    // that spill into the next pixel.
    EXPECT_EQ(DarkPixels(a, 0, 0.05, 0, 1440 - 20), 0);
    EXPECT_EQ(DarkPixels(a, 0, 0.05, 15840 - 1440 + 20, 15840), 0);
}

TEST(RenderPages, SectionBreakStartsANewPage) {
    rtf::Document d = Letter();
    rtf::Paragraph first = Para(u"first");
    // The break belongs to the paragraph that ends the section: "first" still stands on page 0 and
    // what follows it starts at the top margin of page 1, although there was ample room below.
    first.sectionBreak = true;
    d.blocks.emplace_back(first);
    rtf::Table t;
    t.rows.push_back(Row({2000}, -400, u"second"));
    d.blocks.emplace_back(t);
    PageRenderer r(d);
    EXPECT_EQ(r.pageCount(), 2);
    ASSERT_EQ(r.cells().size(), 1u);
    EXPECT_EQ(r.cells()[0].page, 1);
    EXPECT_EQ(r.cells()[0].rect.top(), 1440);
}

// Five lines of text in a row asked to be 400 twips high: exactly clips, at least grows.
rtf::Document FiveLineRow(int height) {
    // The text is 24 points, so five lines need at least 5 * 480 = 2400 twips against the 400
    // asked for. The empty second row of 300 twips is there to show where the first one ends.
    rtf::Document d = Letter();
    rtf::Table t;
    rtf::Row row = Row({6000}, height);
    row.cells[0].paragraphs.clear();
    for (int i = 0; i < 5; ++i) row.cells[0].paragraphs.push_back(Para(u"MMMMMMMM", 48));
    t.rows.push_back(row);
    t.rows.push_back(Row({6000}, -300));
    d.blocks.emplace_back(t);
    return d;
}

TEST(RenderRowHeights, ExactRowClipsItsContent) {
    PageRenderer r(FiveLineRow(-400));
    ASSERT_EQ(r.cells().size(), 2u);
    EXPECT_EQ(r.cells()[0].rect.height(), 400);
    // The second row starts at 1440 + 400 = 1840 whatever the first one holds. Unclipped, the five
    // lines would run on to below 3840, so a dark pixel under 1840 means that the clip is lost.
    EXPECT_EQ(r.cells()[1].rect.top(), 1840);
    EXPECT_GT(DarkPixels(r, 0, 0.1, 1440, 1840), 0);
    EXPECT_EQ(DarkPixels(r, 0, 0.1, 1840 + 10, 15840), 0);
}

TEST(RenderRowHeights, AtLeastRowGrowsToItsContent) {
    PageRenderer r(FiveLineRow(400));
    ASSERT_EQ(r.cells().size(), 2u);
    const QRectF grown = r.cells()[0].rect;
    EXPECT_GT(grown.height(), 5 * 480);  // five lines of 24 points
    EXPECT_EQ(r.cells()[1].rect.top(), grown.bottom());
    // The last 480 twips of the grown row must show text, so growing the box is not enough: the
    // clip has to grow with it.
    EXPECT_GT(DarkPixels(r, 0, 0.1, grown.bottom() - 480, grown.bottom()), 0);

    // Content lower than the asked height leaves the row as high as asked.
    rtf::Document d = Letter();
    rtf::Table t;
    t.rows.push_back(Row({6000}, 2000, u"one line"));
    d.blocks.emplace_back(t);
    EXPECT_EQ(PageRenderer(d).cells()[0].rect.height(), 2000);
}

// The PDF's page boxes, as its page objects give them.
QStringList MediaBoxes(const QString& path) {
    // Reads the raw bytes of the file. Latin-1 turns each byte into one character, so binary
    // streams in the PDF cannot upset the search. Runs of white space are reduced to single
    // spaces, which lets callers split a box at ' ' into four numbers. A file that cannot be
    // opened gives an empty list.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(f.readAll());
    QStringList boxes;
    QRegularExpression re(QStringLiteral("/MediaBox\\s*\\[\\s*([^\\]]*)\\]"));
    for (auto it = re.globalMatch(text); it.hasNext();) boxes << it.next().captured(1).simplified();
    return boxes;
}

// Painting draws what the layout kept: the same page as the text laid out and drawn anew,
// underline and marks set off the baseline included, in the body and in a clipped cell.
TEST(RenderPaint, KeptGlyphsPaintAsTheTextLaidOutAgain) {
    rtf::Document d = Letter();
    // The accent is a combining character of its own, placed over the letter before it. It counts
    // as one UTF-16 unit in the lengths used further down.
    rtf::Paragraph p = Para(u"Ta\u0301rra Kolme 5 ");
    rtf::Run under = p.runs.front();
    under.text = u"alleviivattu";
    under.underline = true;
    under.bold = true;
    p.runs.push_back(under);
    d.blocks.emplace_back(p);
    rtf::Table t;
    // The column is too narrow for the sentence, so it wraps, and the exact height of 300 twips
    // has room for one line of 240 but not for two. The second line has to be cut at the cell's
    // edge.
    t.rows.push_back(Row({2000}, -300, u"leikattu so\u0301lu jonka teksti jatkuu rivilta toiselle"));
    d.blocks.emplace_back(t);
    const PageRenderer r(d);
    const double scale = 0.1;
    // This image is not filled beforehand, so its pixels start undefined. To equal the other one,
    // which starts white, the renderer must paint the whole page and not just the text.
    QImage painted((r.pageSize() * scale).toSize(), QImage::Format_RGB32);
    {
        QPainter painter(&painted);
        r.paintPage(painter, 0, QRectF(QPointF(0, 0), r.pageSize() * scale));
    }
    // The same texts drawn straight from fresh layouts at the places the renderer gives.
    QImage drawn(painted.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        // The scale makes one painter unit a twip, so positions and font sizes below are given in
        // twips as in the document.
        painter.scale(scale, scale);
        painter.setPen(Qt::black);
        painter.setRenderHint(QPainter::TextAntialiasing);
        auto font = [](const rtf::Run& run) {
            QFont f(run.font.empty() ? QStringLiteral("Times New Roman") : QString::fromStdU16String(run.font));
            // Half points times 10 are twips: 24 becomes 240. The size is set in pixels because a
            // pixel of the scaled painter is a twip; a size in points would also depend on the
            // resolution of the image.
            f.setPixelSize(run.halfPoints * 10);
            f.setBold(run.bold);
            f.setUnderline(run.underline);
            // Hinting fits glyphs to a pixel grid and can change their widths; without it the
            // layout holds at any scale.
            f.setHintingPreference(QFont::PreferNoHinting);
            return f;
        };
        QTextLayout body(QString::fromStdU16String(p.text()), font(p.runs[0]));
        QTextLayout::FormatRange second;
        // The range covers the underlined run alone. The first run has 15 UTF-16 units, the
        // combining accent among them, so the range starts at 15 and is 12 long.
        second.start = static_cast<int>(p.runs[0].text.size());
        second.length = static_cast<int>(under.text.size());
        second.format.setFont(font(under));
        body.setFormats({second});
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        body.setTextOption(wrap);
        body.beginLayout();
        QTextLine line = body.createLine();
        line.setLeadingIncluded(true);
        line.setLineWidth(r.bodyRect().width());
        body.endLayout();
        body.draw(&painter, r.bodyRect().topLeft());
        const QRectF cell = r.cells().front().rect;
        // Stands in for the clip of an exact row. It is set after the body paragraph is drawn,
        // because it would cut that away.
        painter.setClipRect(cell);
        QTextLayout inCell(QString::fromStdU16String(t.rows[0].cells[0].paragraphs[0].text()), font(t.rows[0].cells[0].paragraphs[0].runs[0]));
        inCell.setTextOption(wrap);
        inCell.beginLayout();
        qreal y = 0;
        // createLine gives an invalid line once the text is used up, which ends the loop. Inside
        // it the width has to be set before the height is read, since the width decides what text
        // the line takes; y then adds up the heights to place the next line.
        for (QTextLine l = inCell.createLine(); l.isValid(); l = inCell.createLine()) {
            l.setLeadingIncluded(true);
            l.setLineWidth(cell.width());
            l.setPosition(QPointF(0, y));
            y += l.height();
        }
        inCell.endLayout();
        inCell.draw(&painter, cell.topLeft());
    }
    // The extremes start outside any image so that the first differing pixel sets both. They tell
    // which pixel rows differ when the test fails, and so whether the body or the cell is to
    // blame.
    int differ = 0, minY = 1 << 30, maxY = -1;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (painted.pixel(x, y) != drawn.pixel(x, y)) {
                ++differ;
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_EQ(differ, 0) << "rows " << minY << " to " << maxY;
}

TEST(RenderPdf, PagesHaveTheDocumentsPaperSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int width, height;
        const char* box;
    };
    // A point is 20 twips: 12240 by 15840 gives 612 by 792, and 11906 by 16838 gives 595.3 by
    // 841.9. The second size is wider than it is high, which shows that the sides are not swapped.
    for (Case c : {Case{12240, 15840, "0 0 612 792"}, Case{8640, 5760, "0 0 432 288"}, Case{11906, 16838, "0 0 595.3 841.9"}}) {
        SCOPED_TRACE(c.box);
        rtf::Document d;
        d.page = rtf::PageSetup{c.width, c.height, 720, 720, 720, 720};
        rtf::Table t;
        // Thirty rows of 1440 need 43200 twips, more than two bodies of even the highest paper
        // here, so the size is checked on later pages too and not just on the first.
        for (int i = 0; i < 30; ++i) t.rows.push_back(Row({2000, 2000}, -1440, u"label"));
        d.blocks.emplace_back(t);
        const int pages = PageRenderer(d).pageCount();
        ASSERT_GT(pages, 1);
        // The name is the same for each case, so the second and third PDF also have to replace a
        // finished one.
        const QString path = dir.filePath(QStringLiteral("out.pdf"));
        ASSERT_TRUE(word::printToPdf(d, path));
        const QStringList boxes = MediaBoxes(path);
        ASSERT_EQ(boxes.size(), pages);
        for (const QString& b : boxes) {
            const QStringList n = b.split(' ');
            ASSERT_EQ(n.size(), 4);
            const QStringList want = QString::fromLatin1(c.box).split(' ');
            // Qt writes page boxes in whole points.
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(n[i].toDouble(), want[i].toDouble(), 0.5) << b.toStdString();
        }
    }
}

TEST(RenderPdf, UnwritablePathFails) {
    EXPECT_FALSE(word::printToPdf(Letter(), QStringLiteral("/nonexistent-folder/x/out.pdf")));
}

// The PDF is written beside its place and takes it only when complete: a failure at the end
// leaves the old file as it was and no temporary file behind; a success replaces it whole.
TEST(RenderPdf, AFailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tarrat.pdf"));
    ASSERT_TRUE(platform::saveWholeFile(path, "vanha"));
    // The new file must take over the permissions of the one it replaces. They are read back after
    // setting, since the system may report them in another form than the one given here.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QFileDevice::Permissions kept = QFile::permissions(path);
    auto contents = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QStringList alone{QStringLiteral("tarrat.pdf")};

    // The hook is asked at each step of saving and a false makes that step fail. Refusing Commit
    // alone lets all the data be written first, so the failure comes at the last moment before the
    // old file would be replaced.
    word::saveFault() = [](word::SaveStep step, qint64) { return step != word::SaveStep::Commit; };
    EXPECT_FALSE(word::printToPdf(Letter(), path));
    // The hook is shared by the whole process and has to be taken off before the next save, which
    // is meant to succeed.
    word::saveFault() = nullptr;
    EXPECT_EQ(contents(), QByteArray("vanha"));
    // Hidden files are listed too, because a temporary file left behind may have a name that
    // starts with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), alone);

    ASSERT_TRUE(word::printToPdf(Letter(), path));
    EXPECT_TRUE(contents().startsWith("%PDF-"));
    EXPECT_EQ(MediaBoxes(path).size(), 1);
    EXPECT_EQ(QFile::permissions(path), kept);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), alone);
}

// A PDF is named as any save's temporary: it fits beside a target of 255 bytes, goes only onto
// a regular file or a new name, and one left by a killed print is removed by the next save there.
TEST(RenderPdf, ItsTemporaryFitsBesideItAndAKilledOneGoesWithTheNextSave) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tarrat.pdf"));
    for (int kill = 0; kill < 3; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            word::saveFault() = [](word::SaveStep step, qint64) {
                if (step == word::SaveStep::Commit) raise(SIGKILL);
                return true;
            };
            word::printToPdf(Letter(), path);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
    EXPECT_TRUE(platform::isSaveTemporaryName(left[0])) << left[0].toStdString();

    ASSERT_TRUE(word::printToPdf(Letter(), path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("tarrat.pdf")});

    for (const QString& name : {QString(251, u'a') + ".pdf", QString(125, u'ä') + "x.pdf"}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(QFile::encodeName(name).size(), 255);
        EXPECT_TRUE(word::printToPdf(Letter(), dir.filePath(name))) << platform::lastSaveError().toStdString();
        EXPECT_EQ(MediaBoxes(dir.filePath(name)).size(), 1);
    }
    const QString fifo = dir.filePath(QStringLiteral("putki.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(word::printToPdf(Letter(), fifo));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A poppler tool's output for the PDF; empty when it failed.
QString Poppler(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool HavePoppler() {
    return !QStandardPaths::findExecutable("pdfinfo").isEmpty() && !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

// Page `page` (from 1) of the PDF in grey at 40 dots an inch, as poppler draws it.
QImage PopplerPage(const QString& pdf, int page) {
    QTemporaryDir dir;
    const QString base = dir.filePath("p");
    Poppler("pdftoppm", {"-r", "40", "-gray", "-singlefile", "-f", QString::number(page), "-l", QString::number(page), pdf, base});
    return QImage(base + ".pgm");
}

// The same pages as Qt's engine writes them.
bool QtPdf(const PageRenderer& pages, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    word::setUpPrinter(printer, pages);
    return pages.print(printer);
}

// Upright and turned pages, body text across pages, non-ASCII text, cells clipped to their
// exact height: poppler reads the text back as from Qt's engine, and the pages look as it drew them
// (glyph outlines apart: Qt's engine embeds them approximated again, a grey level or a few
// at the edges).
TEST(RenderPdf, OurWriterGivesTheTextAndThePagesOfQtsEngine) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler's tools are not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int width, height;
        const char* size;
    };
    for (Case c : {Case{12240, 15840, "612 x 792"}, Case{15840, 12240, "792 x 612"}}) {
        SCOPED_TRACE(c.size);
        rtf::Document d;
        d.page = rtf::PageSetup{c.width, c.height, 1440, 1440, 1440, 1440};
        d.blocks.emplace_back(Para(u"Ensimmäinen rivi: hinta 5 € ja Ωμέγα, Жук; tabulaattori\tvälissä."));
        rtf::Table t;
        t.rows.push_back(Row({2000, 3000}, -300, u"leikattu solu jonka teksti jatkuu rivilta toiselle"));
        d.blocks.emplace_back(t);
        for (int i = 0; i < 60; ++i) d.blocks.emplace_back(Para(u"Kappale " + QString::number(i).toStdU16String(), 28));
        d.blocks.emplace_back(Para(u"Viimeinen"));
        const PageRenderer pages(d);
        ASSERT_GT(pages.pageCount(), 1);
        QByteArray bytes;
        ASSERT_TRUE(word::writeOwnPdf(pages, QStringLiteral("Tarrat äö"), bytes));
        const QString ours = dir.filePath("ours.pdf"), theirs = dir.filePath("qt.pdf");
        ASSERT_TRUE(platform::saveWholeFile(ours, bytes));
        ASSERT_TRUE(QtPdf(pages, theirs));

        const QString info = Poppler("pdfinfo", {ours});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+" + QString::number(pages.pageCount()) + "\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+%1 pts").arg(c.size)))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Tarrat äö\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Orlix Word\n"))) << info.toStdString();
        const QString text = Poppler("pdftotext", {"-enc", "UTF-8", ours, "-"});
        EXPECT_EQ(text, Poppler("pdftotext", {"-enc", "UTF-8", theirs, "-"}));
        for (const char16_t* want : {u"Ensimmäinen rivi: hinta 5 € ja Ωμέγα, Жук;", u"Kappale 59", u"Viimeinen", u"leikattu"})
            EXPECT_TRUE(text.contains(QString::fromStdU16String(want))) << QString::fromStdU16String(want).toStdString() << "\n"
                                                                         << text.toStdString();

        for (int page = 1; page <= pages.pageCount(); ++page) {
            SCOPED_TRACE(page);
            const QImage a = PopplerPage(ours, page), b = PopplerPage(theirs, page);
            ASSERT_FALSE(a.isNull());
            ASSERT_EQ(a.size(), b.size());
            int worst = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) worst = std::max(worst, std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))));
            EXPECT_LE(worst, 24);
        }
    }
}

// Underlined text is painted from its layout again, which only Qt's engine draws: such a
// document is written by it, whole, text and all.
TEST(RenderPdf, UnderlinedTextGoesThroughQtsEngine) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler's tools are not installed";
    QTemporaryDir dir;
    rtf::Document d = Letter();
    rtf::Paragraph p = Para(u"tavallinen ");
    rtf::Run under = p.runs.front();
    under.text = u"alleviivattu";
    under.underline = true;
    p.runs.push_back(under);
    d.blocks.emplace_back(p);
    QByteArray bytes;
    EXPECT_FALSE(word::writeOwnPdf(PageRenderer(d), QString(), bytes));
    EXPECT_TRUE(bytes.isEmpty());
    const QString path = dir.filePath("a.pdf");
    ASSERT_TRUE(word::printToPdf(d, path));
    EXPECT_TRUE(Poppler("pdfinfo", {path}).contains(QRegularExpression("Producer:\\s+Qt")));
    EXPECT_TRUE(Poppler("pdftotext", {path, "-"}).contains("tavallinen alleviivattu"));
}

TEST(RenderOddInput, ImpossibleGeometryStillGivesPages) {
    // The cases are paper of no size, negative sizes and margins, margins wider than the paper,
    // and the limits of int. In the last one, taking margins from the paper size in plain int
    // arithmetic would overflow.
    for (rtf::PageSetup ps : {rtf::PageSetup{0, 0, 0, 0, 0, 0}, rtf::PageSetup{-500, -1, -10, -10, -10, -10},
                              rtf::PageSetup{12240, 15840, 20000, 20000, 20000, 20000},
                              rtf::PageSetup{INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN}}) {
        rtf::Document d;
        d.page = ps;
        d.blocks.emplace_back(Para(u"some text that has to go somewhere on the page", 0));
        rtf::Table t;
        // The edges add up to -500, -500, INT_MAX - 500 and INT_MAX - 400; the negative width at
        // the start keeps the helper's own sum inside int. INT_MIN as a height asks for an exact
        // row whose size has no positive int counterpart, so it cannot simply be negated.
        rtf::Row row = Row({-500, 0, INT_MAX, 100}, INT_MIN, u"cell");
        // Cell edges near INT_MAX less this offset go beyond int, so widths have to be worked out
        // in a wider type or limited first.
        row.leftOffset = INT_MIN;
        t.rows.push_back(row);
        t.rows.push_back(Row({1000}, INT_MAX, u"x"));
        t.rows.push_back(rtf::Row{});  // no cells at all
        d.blocks.emplace_back(t);
        d.blocks.emplace_back(Para(u"big", 100000));
        PageRenderer r(d);
        EXPECT_GE(r.pageCount(), 1);
        EXPECT_LE(r.pageCount(), PageRenderer::kMaxPages);
        EXPECT_GT(r.pageSize().width(), 0);
        EXPECT_GT(r.pageSize().height(), 0);
        EXPECT_GT(r.bodyRect().width(), 0);
        EXPECT_GT(r.bodyRect().height(), 0);
        QImage img(200, 200, QImage::Format_RGB32);
        QPainter p(&img);
        for (int i = 0; i < r.pageCount(); ++i) r.paintPage(p, i, QRectF(0, 0, 200, 200), word::PaintOptions{true});
        // Pages before the first and after the last have to be tolerated by paintPage. Nothing is
        // compared; the test asks that the calls return.
        r.paintPage(p, -1, QRectF(0, 0, 200, 200));
        r.paintPage(p, r.pageCount(), QRectF(0, 0, 200, 200));
    }
}

TEST(RenderOddInput, HugeParagraphAndHugeCellAreBounded) {
    // One word of 40,000 letters on a strip of paper: broken anywhere, page after page.
    rtf::Document narrow;
    // The paper is 600 twips wide, room for a few letters of 240 twips. The word has no space to
    // break at, so the layout must break between letters or it would never get on.
    narrow.page = rtf::PageSetup{600, 15840, 0, 0, 0, 0};
    narrow.blocks.emplace_back(Para(std::u16string(40000, u'x')));
    PageRenderer strip(narrow);
    EXPECT_GT(strip.pageCount(), 10);
    EXPECT_LE(strip.pageCount(), PageRenderer::kMaxPages);

    // A row that grows past a page holds that page alone; the next row starts the next one.
    rtf::Document d = Letter();
    rtf::Table t;
    rtf::Row giant = Row({3000}, 0);
    // Two thousand lines of 12 points need about 480000 twips, while a page body has 12960. The
    // page count of 3 at the end shows that the rest of the row is cut off and not carried over to
    // further pages.
    giant.cells[0].paragraphs.assign(2000, Para(u"line"));
    t.rows.push_back(Row({3000}, -500, u"before"));
    t.rows.push_back(giant);
    t.rows.push_back(Row({3000}, -500, u"after"));
    d.blocks.emplace_back(t);
    PageRenderer r(d);
    ASSERT_EQ(r.cells().size(), 3u);
    EXPECT_EQ(r.cells()[1].page, 1);
    EXPECT_EQ(r.cells()[1].rect.top(), 1440);
    EXPECT_EQ(r.cells()[2].page, 2);
    EXPECT_EQ(r.pageCount(), 3);
}

TEST(RenderOddInput, TenThousandRowsAndThePageLimit) {
    rtf::Document d = Letter();
    rtf::Table t;
    // Every third row takes its height from its text and the others are exactly 300 twips, so both
    // ways of finding a height run through the long table.
    for (int i = 0; i < 10000; ++i) t.rows.push_back(Row({2000, 2000, 2000}, i % 3 == 0 ? 0 : -300, u"x"));
    d.blocks.emplace_back(t);
    PageRenderer r(d);
    EXPECT_EQ(r.cells().size(), 30000u);
    EXPECT_GT(r.pageCount(), 100);
    EXPECT_FALSE(r.truncated());

    // More pages than the limit: layout stops there and says so.
    rtf::Document tall = Letter(0, 0, 0, 0);
    rtf::Table rows;
    // With no margins a row of 15840 twips fills a page, so pages and rows are equal in number and
    // the table wants 1000 pages more than the limit.
    for (int i = 0; i < PageRenderer::kMaxPages + 1000; ++i) rows.rows.push_back(Row({2000}, -15840));
    tall.blocks.emplace_back(rows);
    PageRenderer capped(tall);
    EXPECT_EQ(capped.pageCount(), PageRenderer::kMaxPages);
    EXPECT_TRUE(capped.truncated());
    // No cell may name a page past the limit, since pages count from 0 and a caller may use the
    // number to paint.
    EXPECT_EQ(capped.cells().back().page, PageRenderer::kMaxPages - 1);
}

// A long table laid out on worker threads gives the pages the calling thread alone gives:
// the same cells in the same places and the same painted pixels, whatever the rows hold
// (rows as high as their text, exact rows that clip it, cells taller than a page, fonts,
// underline, alignments, empty paragraphs, cells of no width).
TEST(RenderThreads, WorkersLayOutTheSamePagesAsOneThread) {
    rtf::Document d = Letter(1000, 900, 900, 1000);
    rtf::Table t;
    const int heights[] = {0, -600, 400, 0, -1296, 2000};
    for (int i = 0; i < 400; ++i) {
        const std::u16string n = QString::number(i).toStdU16String();
        // The column of 300 twips forces breaks inside words, and the fourth column has the same
        // right edge as the third, so its text has no width at all to be laid out in.
        rtf::Row row = Row({2500, 300, 3000, 0, 2400}, heights[i % 6]);
        row.cells[0].paragraphs = {Para(u"Aino" + n + u" Virtanen"), Para(u"Katu " + n, 20), rtf::Paragraph{}, Para(u"00" + n + u" Åäö")};
        row.cells[0].paragraphs[1].runs[0].bold = true;
        row.cells[1].paragraphs = {Para(u"kapea solu " + n)};
        row.cells[2].paragraphs.clear();
        // Rows 0, 37, 74 and so on get sixty wrapping paragraphs, far more than a page, unless an
        // exact height cuts them. This makes the work uneven between threads, so a result that
        // depended on which worker finished first would be likely to show.
        for (int k = 0; k < (i % 37 == 0 ? 60 : 2); ++k) {
            // The sizes go round 18, 24 and 30 half points, so lines of different height are added
            // up within one cell.
            rtf::Paragraph p = Para(u"rivi " + n + u" jonka teksti jatkuu rivilta toiselle ja viela kolmannelle", 18 + (k % 3) * 6);
            p.align = k % 2 ? rtf::Align::Right : rtf::Align::Justify;
            row.cells[2].paragraphs.push_back(p);
        }
        row.cells[3].paragraphs = {Para(u"ei leveytta")};
        row.cells[4].paragraphs = {Para(u"Arial " + n)};
        row.cells[4].paragraphs[0].runs[0].font = u"Arial";
        rtf::Run under = row.cells[4].paragraphs[0].runs[0];
        under.text = u" alleviivattu";
        under.underline = i % 5 == 0;
        row.cells[4].paragraphs[0].runs.push_back(under);
        t.rows.push_back(row);
    }
    d.blocks.emplace_back(t);

    // The image is not filled first, so the comparison below also relies on paintPage covering
    // every pixel of it.
    auto page = [](const PageRenderer& r, int i) {
        QImage img((r.pageSize() * 0.05).toSize(), QImage::Format_RGB32);
        QPainter p(&img);
        r.paintPage(p, i, QRectF(QPointF(0, 0), r.pageSize() * 0.05));
        return img;
    };
    // The setting is static and is read by renderers made after it. It must be set before each
    // construction, and it is put back to 0 so that the tests that follow do not run with four
    // threads.
    PageRenderer::setLayoutThreads(1);
    const PageRenderer one(d);
    PageRenderer::setLayoutThreads(4);
    const PageRenderer four(d);
    PageRenderer::setLayoutThreads(0);
    // Page and cell counts are asserted before the loops, because those index both renderers with
    // the numbers of the first.
    ASSERT_EQ(one.pageCount(), four.pageCount());
    ASSERT_GT(one.pageCount(), 20);
    ASSERT_EQ(one.cells().size(), four.cells().size());
    for (std::size_t i = 0; i < one.cells().size(); ++i) {
        ASSERT_EQ(one.cells()[i].page, four.cells()[i].page) << i;
        ASSERT_EQ(one.cells()[i].rect, four.cells()[i].rect) << i;
    }
    for (int i = 0; i < one.pageCount(); ++i) EXPECT_EQ(page(one, i), page(four, i)) << "page " << i;
}

// The print preview on the scripted desktop, with the word processor's window open.
class WordPrintPreview : public ::testing::Test {
protected:
    // The order matters: the desktop is installed before the word processor starts, since starting
    // opens a window on it. The plain pointer is taken before ownership moves to Desktop and is
    // good until uninstall. The sink captures the fixture and writes to its log.
    void SetUp() override {
        auto d = std::make_unique<platform::ScriptedDesktop>();
        desktop = d.get();
        platform::Desktop::install(std::move(d));
        desktop->setLogSink([this](const QString& l) { log << l; });
        app = &word::Application::start(0);
        // An edit alone does not reach the page view; refresh makes it show the new paragraph.
        app->active()->edit().blocks.emplace_back(Para(u"Hello"));
        app->refresh();
    }
    // Takes things down in the reverse order. No event loop runs here, so widgets given to
    // deleteLater would linger; sending the deferred deletes by hand destroys them while the
    // desktop is still installed. Some tests have already quit the word processor, so quit has to
    // accept being called again.
    void TearDown() override {
        word::Application::quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::Desktop::uninstall();
    }
    platform::WindowManager& wm() { return desktop->windows(); }
    // Searches by window class with no title, because the title changes with the document. Gives 0
    // when no preview is open.
    platform::HWND previewWindow() {
        const QString cls = word::PrintPreview::windowClass();
        return wm().findWindow(&cls, nullptr);
    }

    platform::ScriptedDesktop* desktop = nullptr;
    // Not owned, and not cleared when a test quits the word processor. After that, ask
    // Application::running() and leave this pointer alone.
    word::Application* app = nullptr;
    QStringList log;
};

TEST_F(WordPrintPreview, OpeningChangesTheTitleAndClosingRestoresItWithTheSignal) {
    const QString t0 = wm().title(app->window());
    EXPECT_EQ(t0, "Orlix Word - Asiakirja1");
    // The variable is a signal to whoever waits for the preview to end: it stays "0" while the
    // window is open and turns to "1" on closing.
    app->active()->setVariable("PrintPreview", "0");

    word::showPrintPreview(*app);
    const platform::HWND h = previewWindow();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(wm().title(h), "Orlix Word - Asiakirja1 (Esikatselu)");
    EXPECT_EQ(wm().foreground(), h);
    EXPECT_EQ(wm().title(app->window()), "Orlix Word - Asiakirja1 (Esikatselu)");
    EXPECT_EQ(app->active()->variable("PrintPreview"), "0");
    word::showPrintPreview(*app);  // already open: still the one window
    EXPECT_EQ(previewWindow(), h);

    word::closePrintPreview(*app);
    EXPECT_FALSE(wm().isWindow(h));
    // The title is compared with the one read before opening, so nothing of the preview's addition
    // may remain.
    EXPECT_EQ(wm().title(app->window()), t0);
    EXPECT_EQ(app->active()->variable("PrintPreview"), "1");
    EXPECT_TRUE(log.contains("word print preview on"));
    EXPECT_TRUE(log.contains("word print preview off"));
}

TEST_F(WordPrintPreview, SignalIsWrittenOnlyOverZero) {
    // The empty case has to come first. It leaves the variable unset and expects it to read as
    // empty afterwards, while the values set in the later rounds stay in the same document.
    for (const char* before : {"", "2", "1"}) {
        SCOPED_TRACE(before);
        if (*before) app->active()->setVariable("PrintPreview", before);
        app->startPrintPreview();
        app->endPrintPreview();
        EXPECT_EQ(app->active()->variable("PrintPreview"), before);
    }
}

TEST_F(WordPrintPreview, EscapeAndTheCloseButtonOfTheWindowEndThePreview) {
    app->startPrintPreview();
    QWidget* w = wm().widgetOf(previewWindow());
    ASSERT_NE(w, nullptr);
    // The key goes to the preview's own widget, so the window itself must tell the application
    // that the preview is over; nobody calls endPrintPreview here.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(app->inPrintPreview());
    EXPECT_EQ(previewWindow(), 0u);

    app->startPrintPreview();
    // The first window is gone after Escape, so the widget has to be looked up again for the new
    // one.
    w = wm().widgetOf(previewWindow());
    ASSERT_NE(w, nullptr);
    w->close();
    EXPECT_FALSE(app->inPrintPreview());
    EXPECT_EQ(wm().title(app->window()), "Orlix Word - Asiakirja1");
}

TEST_F(WordPrintPreview, ClosingTheDocumentOrTheWordProcessorClosesThePreview) {
    // The new document becomes the active one, so the preview belongs to it. When it closes, the
    // preview goes too and the title falls back to the first document.
    word::Document& second = app->newDocument();
    second.setVariable("PrintPreview", "0");
    app->startPrintPreview();
    ASSERT_NE(previewWindow(), 0u);
    app->closeActive();
    EXPECT_FALSE(app->inPrintPreview());
    EXPECT_EQ(previewWindow(), 0u);
    EXPECT_EQ(wm().title(app->window()), "Orlix Word - Asiakirja1");

    app->startPrintPreview();
    ASSERT_NE(previewWindow(), 0u);
    // Quitting with the preview open must close that window as well. From here on app points to an
    // object that is gone, so the checks go through the desktop and the static running().
    word::Application::quit();
    EXPECT_EQ(previewWindow(), 0u);
    EXPECT_EQ(word::Application::running(), nullptr);
}

TEST_F(WordPrintPreview, NoDocumentNoPreview) {
    app->closeActive();
    // With its only document closed the application runs on with a null active document, and
    // startPrintPreview must do nothing with it.
    ASSERT_EQ(app->active(), nullptr);
    app->startPrintPreview();
    EXPECT_FALSE(app->inPrintPreview());
    EXPECT_EQ(previewWindow(), 0u);
}

// The main window's page view and its commands.
class MainWindowRender : public WordPrintPreview {
protected:
    // The cast is not checked: it relies on the application's window handle belonging to a
    // MainWindow, and would give a wrong pointer for any other widget. Do not call it after the
    // word processor has quit.
    word::MainWindow* mainWindow() { return static_cast<word::MainWindow*>(wm().widgetOf(app->window())); }
};

TEST_F(MainWindowRender, PageViewFollowsTheDocumentOnlyWhileTheScreenUpdates) {
    word::PageView* view = mainWindow()->pageView();
    EXPECT_EQ(view->pageCount(), 1);
    rtf::Table t;
    for (int i = 0; i < 30; ++i) t.rows.push_back(Row({2000}, -1440, u"row"));

    app->setScreenUpdating(false);
    app->active()->edit().blocks.emplace_back(t);
    // The refresh asks for a new layout, but with the screen held still it must leave the single
    // page as it was.
    app->refresh();
    EXPECT_EQ(view->pageCount(), 1);  // what it showed before
    // Turning updates on catches up by itself, with no further refresh, and the thirty rows now
    // spread over four pages.
    app->setScreenUpdating(true);
    EXPECT_EQ(view->pageCount(), 4);

    app->closeActive();
    EXPECT_EQ(view->pageCount(), 0);
}

TEST_F(MainWindowRender, TheViewReadsTheDocumentInPlaceAndLaysItOutAgainOnlyAfterAChange) {
    word::PageView* view = mainWindow()->pageView();
    word::Document& doc = *app->active();
    const PageRenderer* shown = view->pages();
    ASSERT_NE(shown, nullptr);
    const int layouts = view->layouts();
    // Moves and variables change nothing that is shown.
    word::DocumentEditor(doc).endOfDocument();
    doc.setVariable("PrintPreview", "0");
    app->refresh();
    EXPECT_EQ(view->pages(), shown);
    EXPECT_EQ(view->layouts(), layouts);

    {
        word::DocumentEditor ed(doc);
        for (int i = 0; i < 80; ++i) ed.insert({Para(u"rivi"), rtf::Paragraph{}});
    }
    app->refresh();
    EXPECT_GT(view->pageCount(), 1);
    EXPECT_EQ(view->layouts(), layouts + 1);
}

// A long document closed is let go at once, content and pages, not at the next paint: the
// memory is free for what comes next (a list read again as a data source).
TEST_F(MainWindowRender, AClosedDocumentIsLetGoAtOnce) {
    word::PageView* view = mainWindow()->pageView();
    ASSERT_NE(view->pages(), nullptr);
    const std::weak_ptr<word::Document> closed = app->shared(app->active());
    app->newDocument();
    app->activate(closed.lock().get());
    ASSERT_NE(view->pages(), nullptr);
    app->closeActive();
    EXPECT_TRUE(closed.expired());
}

// The screen, the PDF and the printer share one layout of a revision; a revision nothing shows
// is laid out for the print alone and not kept.
TEST_F(MainWindowRender, TheScreenAndThePdfShareOneLayoutOfARevision) {
    word::PageView* view = mainWindow()->pageView();
    word::Document& doc = *app->active();
    {
        word::DocumentEditor ed(doc);
        for (int i = 0; i < 80; ++i) ed.insert({Para(u"rivi"), rtf::Paragraph{}});
    }
    app->refresh();
    const PageRenderer* shown = view->pages();
    EXPECT_EQ(doc.pages().get(), shown);
    QTemporaryDir dir;
    ASSERT_TRUE(word::printToPdf(doc, dir.filePath("a.pdf")));
    EXPECT_EQ(view->pages(), shown);
    doc.edit().blocks.emplace_back(Para(u"lisää"));
    EXPECT_NE(doc.pages().get(), shown);

    word::Document& other = app->newDocument();  // shown now in place of the first
    app->refresh();
    EXPECT_EQ(view->pages(), other.pages().get());
    std::weak_ptr<const PageRenderer> printed = doc.pages();
    EXPECT_TRUE(printed.expired());
}

TEST_F(MainWindowRender, WhileTheScreenDoesNotUpdateTheViewPaintsNothingOfAChangedOrClosedDocument) {
    word::PageView* view = mainWindow()->pageView();
    // Grabbing the viewport makes it paint at once, so the picture shows what the view would draw
    // at this moment and not what was last on the screen.
    const QImage before = view->viewport()->grab().toImage();
    app->setScreenUpdating(false);
    EXPECT_EQ(view->viewport()->grab().toImage(), before);
    // The blocks the pages were laid out from are gone, and then the document itself: the
    // view keeps its pages, blank, and reads nothing that is gone.
    rtf::Document other = Letter();
    for (int i = 0; i < 200; ++i) other.blocks.emplace_back(Para(u"toinen"));
    // Replaces all the blocks that the kept pages were laid out from. No refresh is called, so the
    // view must notice by itself, when it paints, that its pages no longer match the document.
    app->active()->setContent(other);
    const QImage changed = view->viewport()->grab().toImage();
    EXPECT_NE(changed, before);
    app->closeActive();
    EXPECT_EQ(view->viewport()->grab().toImage(), changed);
    // The view still counts the one page of its old layout, although the document had 200
    // paragraphs and is now closed. The count falls to 0 when updates are turned on.
    EXPECT_EQ(view->pageCount(), 1);
    app->setScreenUpdating(true);
    EXPECT_EQ(view->pageCount(), 0);
}

// A document used and closed while the screen stands still (as the template's macros use
// one) leaves the view as it was: nothing is painted again; a change made meanwhile is.
TEST_F(MainWindowRender, TheScreenStandingStillAndMovingAgainRepaintsOnlyAChange) {
    word::PageView* view = mainWindow()->pageView();
    mainWindow()->show();
    // Paint requests are posted as events, and handling one event may post another, so a few
    // rounds are run to let the painting finish.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    settle();
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            // Returning false passes the event on, so the viewport still paints while being
            // counted.
            return false;
        }
    } counter;
    // Added after the window has been shown and has settled, so the first paints of a new window
    // are not counted.
    view->viewport()->installEventFilter(&counter);

    app->setScreenUpdating(false);
    app->newDocument();
    // Closing the new document brings the first one back, unchanged, so turning updates on finds
    // the same pages as before and has no reason to paint.
    app->closeActive();
    app->setScreenUpdating(true);
    settle();
    EXPECT_EQ(counter.paints, 0);

    app->setScreenUpdating(false);
    {
        word::DocumentEditor ed(*app->active());
        ed.insert({Para(u"rivi"), rtf::Paragraph{}});
    }
    app->refresh();
    settle();
    EXPECT_EQ(counter.paints, 0);
    app->setScreenUpdating(true);
    settle();
    // The held-back change must give one paint exactly: none would leave old text on the screen,
    // and more would make it flicker.
    EXPECT_EQ(counter.paints, 1);
    view->viewport()->removeEventFilter(&counter);
}

// The view does not repaint when the focus comes or goes, so its picture may not depend on it.
TEST_F(MainWindowRender, TheViewLooksTheSameWithAndWithoutTheFocus) {
    word::PageView* view = mainWindow()->pageView();
    {
        word::DocumentEditor ed(*app->active());
        // Text that runs past one page is used because the grab below takes the whole view, with
        // its frame and any scroll bars, and not just the viewport.
        for (int i = 0; i < 80; ++i) ed.insert({Para(u"rivi"), rtf::Paragraph{}});
    }
    app->refresh();
    mainWindow()->show();
    // A widget gets the focus only inside the active window, so the window is made active first.
    // The assertions on hasFocus keep the comparison from passing with the focus never having
    // moved.
    QApplication::setActiveWindow(mainWindow());
    view->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->hasFocus());
    const QImage focused = view->grab().toImage();
    view->clearFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(view->hasFocus());
    EXPECT_EQ(view->grab().toImage(), focused);
}

TEST_F(MainWindowRender, ClosingTheWindowEndsTheWordProcessor) {
    app->startPrintPreview();
    // Closing the window by hand has to do what quit does: end the application, take the open
    // preview along and log it. The log belongs to the fixture, so it can still be read when app
    // is gone.
    mainWindow()->close();
    EXPECT_EQ(word::Application::running(), nullptr);
    EXPECT_EQ(previewWindow(), 0u);
    EXPECT_TRUE(log.contains("word closed"));
}

}  // namespace
