#include "word/render.h"

#include <QFile>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTextCharFormat>
#include <QTextLayout>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/files.h"
#include "word/application.h"
#include "word/pdfwriter.h"

namespace word {

namespace {

// Layout works in twips: a font's pixel size is its size in twips, so that measures do not
// depend on the device and the painter's scale alone maps a page onto a screen or a printer.
constexpr int kMinPaper = 144;             // 0.1 inch
constexpr int kMaxPaper = 200 * 1440;      // the largest page a PDF can hold
constexpr int kMinBody = 144;              // room left for text when the margins overlap
constexpr int kMaxMeasure = 16 * 1024 * 1024;  // row heights, edges and offsets beyond any page
constexpr qreal kTabStop = 720;            // default tab stops every half inch

int clampMeasure(int v) { return std::clamp(v, -kMaxMeasure, kMaxMeasure); }

// A field's run holds its result: «name» for a merge field, nothing for a next-record field.
QString runText(const rtf::Run& run) { return QString::fromStdU16String(run.text); }

QFont fontOf(const rtf::Run& run) {
    QFont f(run.font.empty() ? QStringLiteral("Times New Roman") : QString::fromStdU16String(run.font));
    // 1 to 1638 points, the sizes RTF can name.
    f.setPixelSize(std::clamp(run.halfPoints, 2, 3276) * 10);
    f.setBold(run.bold);
    f.setItalic(run.italic);
    f.setUnderline(run.underline);
    // Unhinted outlines keep widths proportional to the size, the same at every zoom.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// A run format's font and text format, made once and shared: making them for every run of
// every paragraph cost more than laying the text out. A document has a few formats; one with
// very many only starts the store again. Qt's fonts are not to be shared between threads:
// each thread that lays text out keeps its own store.
struct RunFormat {
    std::u16string font;
    int halfPoints;
    bool bold, italic, underline;
    QFont qfont;
    QTextCharFormat format;
};

class Formats {
public:
    const RunFormat& of(const rtf::Run& run) {
        auto same = [&](const RunFormat& f) {
            return f.halfPoints == run.halfPoints && f.bold == run.bold && f.italic == run.italic &&
                   f.underline == run.underline && f.font == run.font;
        };
        if (last_ < made_.size() && same(made_[last_])) return made_[last_];
        for (std::size_t i = 0; i < made_.size(); ++i)
            if (same(made_[i])) return made_[last_ = i];
        if (made_.size() >= 64) made_.clear();
        RunFormat f{run.font, run.halfPoints, run.bold, run.italic, run.underline, fontOf(run), {}};
        f.format.setFont(f.qfont);
        made_.push_back(std::move(f));
        last_ = made_.size() - 1;
        return made_.back();
    }

private:
    std::vector<RunFormat> made_;
    std::size_t last_ = 0;
};

// The GUI thread's formats.
Formats& guiFormats() {
    static Formats formats;
    return formats;
}

const rtf::Run& defaultRun() {
    static const rtf::Run run;
    return run;
}

// The run whose format an empty paragraph's line takes.
const rtf::Run& formatRun(const rtf::Paragraph& p) { return p.runs.empty() ? defaultRun() : p.runs.front(); }

// The paragraph as one text with its formats. Breaks inside the paragraph become line
// separators; other control characters would show as boxes and become spaces. Text all in
// the paragraph's own format (the layout's font) has no format ranges: each range costs the
// layout a font resolved again, under a lock all threads share.
struct ParagraphText {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

ParagraphText paragraphText(const rtf::Paragraph& p, Formats& formats) {
    ParagraphText out;
    bool oneFormat = true;
    for (const rtf::Run& run : p.runs) {
        QString t = runText(run);
        if (t.isEmpty()) continue;
        for (QChar& c : t) {
            const char16_t u = c.unicode();
            if (u == rtf::kLineBreak || u == u'\r' || u == u'\n' || u == 0x2029)
                c = QChar::LineSeparator;
            else if (u < 0x20 && u != u'\t')
                c = QLatin1Char(' ');
        }
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(out.text.size());
        range.length = static_cast<int>(t.size());
        range.format = formats.of(run).format;
        out.formats.push_back(range);
        out.text += t;
        oneFormat = oneFormat && run.sameFormat(formatRun(p));
    }
    if (oneFormat) out.formats.clear();
    return out;
}

Qt::Alignment alignmentOf(rtf::Align a) {
    switch (a) {
    case rtf::Align::Center: return Qt::AlignHCenter;
    case rtf::Align::Right: return Qt::AlignRight;
    case rtf::Align::Justify: return Qt::AlignJustify;
    case rtf::Align::Left: break;
    }
    return Qt::AlignLeft;
}

std::unique_ptr<QTextLayout> layOut(const ParagraphText& pt, const rtf::Paragraph& p, int from, int length, qreal width,
                                    Formats& formats) {
    auto layout = std::make_unique<QTextLayout>(pt.text.mid(from, length), formats.of(formatRun(p)).qfont);
    QList<QTextLayout::FormatRange> ranges;
    for (QTextLayout::FormatRange r : pt.formats) {
        const int start = std::max(r.start, from), end = std::min(r.start + r.length, from + length);
        if (end <= start) continue;
        r.start = start - from;
        r.length = end - start;
        ranges.push_back(r);
    }
    if (!ranges.isEmpty()) layout->setFormats(ranges);
    QTextOption option(alignmentOf(p.align));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(kTabStop);
    layout->setTextOption(option);
    // The shaped glyphs are kept past endLayout(): the lines' glyph runs are taken from them,
    // not shaped again.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
    }
    layout->endLayout();
    return layout;
}

// What an empty line's height depends on.
QString emptyHeightKey(const rtf::Run& run) {
    return QString::fromStdU16String(run.font) + QLatin1Char('/') + QString::number(run.halfPoints) +
           (run.bold ? QLatin1Char('b') : QLatin1Char('-')) + (run.italic ? QLatin1Char('i') : QLatin1Char('-'));
}

// The height of a line of the run's format that holds no text.
qreal emptyLineHeight(const rtf::Run& run, Formats& formats) {
    rtf::Paragraph p;
    p.runs.push_back(run);
    auto layout = layOut(ParagraphText{}, p, 0, 0, 1440, formats);
    return layout->lineCount() ? layout->lineAt(0).height() : 0;
}

// The same, laid out once for each format and kept in `cache`.
qreal cachedEmptyLineHeight(QHash<QString, qreal>& cache, const rtf::Run& run, Formats& formats) {
    const QString key = emptyHeightKey(run);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, emptyLineHeight(run, formats));
    return *it;
}

// The font's place in `fonts`, added at the end when new; `last` is the place found before,
// looked at first (neighbouring runs mostly share a font).
std::uint32_t fontIndex(std::vector<QRawFont>& fonts, const QRawFont& font, std::size_t& last) {
    if (last < fonts.size() && fonts[last] == font) return static_cast<std::uint32_t>(last);
    auto it = std::find(fonts.begin(), fonts.end(), font);
    last = static_cast<std::size_t>(it - fonts.begin());
    if (it == fonts.end()) fonts.push_back(font);
    return static_cast<std::uint32_t>(last);
}

// Calls onLine(line, start of its text) for each line of text[from..] at the width, in order,
// until it returns false. The text is laid out a stretch at a time, so that a huge paragraph
// costs no more than the lines asked for; each stretch's last line, which may have been cut
// short by the stretch's end, is laid out again at the start of the next stretch.
template <class OnLine>
void forEachLine(const ParagraphText& pt, const rtf::Paragraph& p, int from, qreal width, Formats& formats, OnLine onLine) {
    constexpr int kStretch = 4096;
    const int n = static_cast<int>(pt.text.size());
    while (from < n) {
        const int length = std::min(n - from, kStretch);
        const bool toTheEnd = from + length >= n;
        auto layout = layOut(pt, p, from, length, width, formats);
        const int lines = layout->lineCount();
        if (lines == 0) return;
        // A stretch of a single line is taken as it is: it cannot be helped and it moves on.
        const int use = toTheEnd || lines == 1 ? lines : lines - 1;
        for (int i = 0; i < use; ++i)
            if (!onLine(layout->lineAt(i), from + layout->lineAt(i).textStart())) return;
        if (toTheEnd) return;
        const QTextLine last = layout->lineAt(use - 1);
        const int advance = last.textStart() + last.textLength();
        if (advance <= 0) return;
        from += advance;
    }
}

// Calls onLine(line) for each line of a cell at the width from the top, and onEmpty(format
// run) for each empty paragraph, in order, while they return true (onLine: after that line).
template <class OnEmpty, class OnLine>
void forEachCellLine(const rtf::Cell& cell, qreal width, Formats& formats, OnEmpty onEmpty, OnLine onLine) {
    for (const rtf::Paragraph& p : cell.paragraphs) {
        const ParagraphText pt = paragraphText(p, formats);
        if (pt.text.isEmpty()) {
            if (!onEmpty(formatRun(p))) return;
            continue;
        }
        bool more = true;
        forEachLine(pt, p, 0, width, formats, [&](const QTextLine& line, int) { return more = onLine(line); });
        if (!more) return;
    }
}

QRectF pageRect(const QSizeF& paper) { return QRectF(QPointF(0, 0), paper); }

// Whether a glyph at `to` after one at `from`, in one text object, lands where a text object of
// its own would put it: the PDF engine takes positions to 1/64 and writes each as a number of
// at most nine digits, cutting off the rest; both the step and the place itself must fit.
bool joinsExactly(const QPointF& from, const QPointF& to) {
    auto fixed = [](qreal v) { return qRound64(v * 64); };
    const qint64 x = fixed(to.x()), y = fixed(to.y());
    return qtPdfWritesInFull(x) && qtPdfWritesInFull(y) && qtPdfWritesInFull(x - fixed(from.x())) &&
           qtPdfWritesInFull(y - fixed(from.y()));
}

}  // namespace

struct PageRenderer::Fragment {
    // Lines of a paragraph in the body, or a table cell's paragraphs clipped to its rectangle.
    const rtf::Paragraph* paragraph = nullptr;
    const rtf::Cell* cell = nullptr;
    QRectF box;        // the paragraph lines' top-left and width, or the cell's rectangle
    int textFrom = 0;  // the first line's start in the paragraph's text
    int lines = 0;
    std::size_t runsBegin = 0, runsEnd = 0;  // its glyph runs in the page's
    // Underlined (or struck) text is drawn from its layout: Qt places a glyph run's
    // decorations wrongly under a scaled painter.
    bool decorated = false;
    // A cell whose glyphs' outlines all lie inside it needs no clip: the clip would cut nothing.
    bool inkInside = false;
};

// The glyphs of one font in one line, as the layout placed them: painting draws these and
// lays nothing out again. Compact, as a long merge keeps every page's glyphs.
struct PageRenderer::KeptRun {
    float dy = 0;             // where the line's layout is drawn from, below the fragment's top
    std::uint32_t first = 0;  // the glyphs' place in the page's arrays
    std::uint32_t count = 0;
    std::uint32_t font = 0;   // in fonts_
    float y = 0;              // the baseline in the layout, when every glyph sits on it
    std::uint32_t yFirst = 0;  // each glyph's own y, when not flat
    bool flat = true;
    bool underline = false, overline = false, strikeOut = false;
};

struct PageRenderer::Page {
    std::vector<Fragment> fragments;
    std::size_t cellsBegin = 0, cellsEnd = 0;
    std::vector<KeptRun> runs;
    std::vector<quint32> glyphs;
    std::vector<float> xs, ys;  // layout positions; ys only for runs that are not flat
};

// A table cell's lines laid out at its width, each with the glyphs its layout placed, as far
// down as the layout was asked to go: row heights and painting are both taken from them, so a
// cell is laid out once. Laid out on any thread; `owner` tells whose fonts the runs name.
struct PageRenderer::LaidCell {
    struct Item {
        const rtf::Run* empty = nullptr;  // an empty paragraph of this format; else a line:
        qreal height = 0;
        qreal y = 0;                      // the line's top in its layout
        std::uint32_t runsBegin = 0, runsEnd = 0;
    };
    std::vector<Item> items;
    std::vector<KeptRun> runs;  // dy unset; places in the arrays below
    std::vector<quint32> glyphs;
    std::vector<float> xs, ys;
    bool complete = true;  // false: the cell may hold more lines than these
    int owner = -1;        // -1: the layout's own fonts; else the worker whose fonts these are

    void clear() {
        items.clear();
        runs.clear();
        glyphs.clear();
        xs.clear();
        ys.clear();
        complete = true;
        owner = -1;
    }
};

class PageRenderer::Layout {
public:
    explicit Layout(PageRenderer& r) : r_(r) {}
    ~Layout();

    void run();

    // What a worker needs to lay out one cell: the cell, its width, and how far down.
    struct Job {
        const rtf::Cell* cell;
        qreal width;
        qreal limit;
    };

    // Lays the cell out to at least `limit` twips down; fontId numbers the glyph runs' fonts and
    // emptyHeight gives an empty paragraph's height (only to know when the limit is reached).
    template <class FontId, class EmptyHeight>
    static void layCell(const Job& job, Formats& formats, FontId fontId, EmptyHeight emptyHeight, LaidCell& out) {
        out.clear();
        qreal h = 0;
        auto more = [&] {
            if (h < job.limit) return true;
            out.complete = false;
            return false;
        };
        forEachCellLine(
            *job.cell, job.width, formats,
            [&](const rtf::Run& format) {
                out.items.push_back(LaidCell::Item{&format});
                h += emptyHeight(format);
                return more();
            },
            [&](const QTextLine& line) {
                LaidCell::Item item{nullptr, line.height(), line.y(), static_cast<std::uint32_t>(out.runs.size())};
                keepGlyphs(line, 0, fontId, out.runs, out.glyphs, out.xs, out.ys);
                item.runsEnd = static_cast<std::uint32_t>(out.runs.size());
                out.items.push_back(item);
                h += line.height();
                return more();
            });
    }

private:
    qreal bottom() const { return r_.body_.bottom(); }

    // A page laid out keeps only what it holds: a long document keeps every page.
    void finishPage(Page& page) {
        page.cellsEnd = r_.cells_.size();
        page.fragments.shrink_to_fit();
        page.runs.shrink_to_fit();
        page.glyphs.shrink_to_fit();
        page.xs.shrink_to_fit();
        page.ys.shrink_to_fit();
    }
    bool atTop() const { return y_ <= r_.body_.top(); }

    // False when the page limit is reached: the rest is not laid out.
    bool newPage() {
        if (!r_.pages_.empty()) {
            if (static_cast<int>(r_.pages_.size()) >= kMaxPages) {
                full_ = true;
                r_.truncated_ = true;
                return false;
            }
            finishPage(r_.pages_.back());
        }
        r_.pages_.emplace_back();
        r_.pages_.back().cellsBegin = r_.cells_.size();
        y_ = r_.body_.top();
        return true;
    }

    qreal emptyHeight(const rtf::Run& run) { return cachedEmptyLineHeight(emptyHeights_, run, guiFormats()); }

    std::uint32_t fontIndex(const QRawFont& font) { return word::fontIndex(r_.fonts_, font, lastFont_); }

    // The line's glyphs as the layout placed them, drawn later from `dy` (twips below the
    // fragment's top) at the fragment's left edge.
    template <class FontId>
    static void keepGlyphs(const QTextLine& line, qreal dy, FontId fontId, std::vector<KeptRun>& runs,
                           std::vector<quint32>& glyphs, std::vector<float>& xs, std::vector<float>& ys) {
        for (const QGlyphRun& g : line.glyphRuns()) {
            const QList<quint32> indexes = g.glyphIndexes();
            const QList<QPointF> positions = g.positions();
            if (indexes.isEmpty() || positions.size() != indexes.size()) continue;
            KeptRun k;
            k.dy = static_cast<float>(dy);
            k.first = static_cast<std::uint32_t>(glyphs.size());
            k.count = static_cast<std::uint32_t>(indexes.size());
            k.font = fontId(g.rawFont());
            k.y = static_cast<float>(positions.front().y());
            k.underline = g.underline();
            k.overline = g.overline();
            k.strikeOut = g.strikeOut();
            for (const QPointF& at : positions) k.flat = k.flat && at.y() == positions.front().y();
            k.yFirst = static_cast<std::uint32_t>(ys.size());
            for (qsizetype i = 0; i < indexes.size(); ++i) {
                glyphs.push_back(indexes[i]);
                xs.push_back(static_cast<float>(positions[i].x()));
            }
            if (!k.flat)
                for (const QPointF& at : positions) ys.push_back(static_cast<float>(at.y()));
            runs.push_back(k);
        }
    }

    void keep(Page& page, const QTextLine& line, qreal top) {
        keepGlyphs(line, top, [this](const QRawFont& f) { return fontIndex(f); }, page.runs, page.glyphs, page.xs, page.ys);
    }

    void paragraph(const rtf::Paragraph& p) {
        const ParagraphText pt = paragraphText(p, guiFormats());
        if (pt.text.isEmpty()) {
            const qreal h = emptyHeight(formatRun(p));
            if (y_ + h > bottom() && !atTop() && !newPage()) return;
            y_ += h;  // nothing to paint
            return;
        }
        Fragment* f = nullptr;
        forEachLine(pt, p, 0, r_.body_.width(), guiFormats(), [&](const QTextLine& line, int start) {
            if (y_ + line.height() > bottom() && !atTop()) {
                if (!newPage()) return false;
                f = nullptr;
            }
            Page& page = r_.pages_.back();
            if (!f) {
                page.fragments.push_back(Fragment{&p, nullptr, QRectF(r_.body_.left(), y_, r_.body_.width(), 0), start, 0,
                                                  page.runs.size(), page.runs.size()});
                f = &page.fragments.back();
            }
            ++f->lines;
            f->box.setHeight(f->box.height() + line.height());
            keep(page, line, y_ - line.y() - f->box.top());
            f->runsEnd = page.runs.size();
            f->decorated = f->decorated || decorated(page, *f);
            y_ += line.height();
            return true;
        });
    }

    qreal itemHeight(const LaidCell::Item& item) { return item.empty ? emptyHeight(*item.empty) : item.height; }

    // The cell laid out here, with this layout's fonts, to at least `limit`.
    void layHere(const Job& job, LaidCell& out) {
        layCell(
            job, guiFormats(), [this](const QRawFont& f) { return fontIndex(f); },
            [this](const rtf::Run& run) { return emptyHeight(run); }, out);
    }

    // The cell's runs with this layout's fonts. A worker's font is known by the same cell laid
    // out here: the runs match one for one, glyph for glyph. Where they do not (they should),
    // the cell laid out here is taken.
    void ownFonts(const Job& job, LaidCell& cell) {
        if (cell.owner < 0) return;
        std::vector<std::int64_t>& map = workerFonts_[static_cast<std::size_t>(cell.owner)];
        auto known = [&](const KeptRun& k) { return k.font < map.size() && map[k.font] >= 0; };
        if (!std::all_of(cell.runs.begin(), cell.runs.end(), known)) {
            LaidCell here;
            layHere(job, here);
            bool same = here.runs.size() == cell.runs.size() && here.glyphs == cell.glyphs && here.xs == cell.xs &&
                        here.ys == cell.ys && here.items.size() == cell.items.size();
            for (std::size_t i = 0; same && i < here.runs.size(); ++i)
                same = here.runs[i].first == cell.runs[i].first && here.runs[i].count == cell.runs[i].count;
            if (!same) {
                std::swap(cell, here);
                return;
            }
            for (std::size_t i = 0; i < here.runs.size(); ++i) {
                const std::uint32_t theirs = cell.runs[i].font;
                if (map.size() <= theirs) map.resize(theirs + 1, -1);
                map[theirs] = here.runs[i].font;
            }
        }
        for (KeptRun& k : cell.runs) k.font = static_cast<std::uint32_t>(map[k.font]);
        cell.owner = -1;
    }

    // The lines of the cell that reach into [top, bottom); false when the cell was laid out
    // short of them. n: how many of its items they are.
    bool reaches(const LaidCell& cell, qreal top, qreal bottom, std::size_t* n) {
        qreal y = top;
        std::size_t i = 0;
        for (; i < cell.items.size() && y < bottom; ++i) y += itemHeight(cell.items[i]);
        *n = i;
        return cell.complete || y >= bottom;
    }

    // A cell's lines as painting shows them: from the top of its box, each line that starts
    // above its bottom edge.
    void keepCell(Page& page, Fragment& f, const Job& job, LaidCell& cell) {
        ownFonts(job, cell);
        std::size_t n = 0;
        if (f.box.top() < f.box.bottom() && !reaches(cell, f.box.top(), f.box.bottom(), &n)) {
            Job further = job;
            do {
                further.limit = std::max(further.limit * 2, f.box.height() + 1440);
                layHere(further, cell);
            } while (!reaches(cell, f.box.top(), f.box.bottom(), &n));
        }
        qreal y = f.box.top();
        for (std::size_t i = 0; i < n; ++i) {
            const LaidCell::Item& item = cell.items[i];
            if (item.empty) {
                y += emptyHeight(*item.empty);
                continue;
            }
            const float dy = static_cast<float>(y - item.y - f.box.top());
            for (std::uint32_t r = item.runsBegin; r < item.runsEnd; ++r) {
                KeptRun k = cell.runs[r];
                k.dy = dy;
                k.first = static_cast<std::uint32_t>(page.glyphs.size());
                page.glyphs.insert(page.glyphs.end(), cell.glyphs.begin() + cell.runs[r].first,
                                   cell.glyphs.begin() + cell.runs[r].first + k.count);
                page.xs.insert(page.xs.end(), cell.xs.begin() + cell.runs[r].first, cell.xs.begin() + cell.runs[r].first + k.count);
                k.yFirst = static_cast<std::uint32_t>(page.ys.size());
                if (!k.flat)
                    page.ys.insert(page.ys.end(), cell.ys.begin() + cell.runs[r].yFirst,
                                   cell.ys.begin() + cell.runs[r].yFirst + k.count);
                page.runs.push_back(k);
            }
            y += item.height;
        }
        f.runsEnd = page.runs.size();
        f.decorated = decorated(page, f);
        f.inkInside = !f.decorated && f.box.contains(ink(page, f));
    }

    // The outlines of the fragment's glyphs where painting puts them.
    QRectF ink(const Page& page, const Fragment& f) {
        QRectF all;
        for (std::size_t i = f.runsBegin; i < f.runsEnd; ++i) {
            const KeptRun& k = page.runs[i];
            const qreal top = f.box.top() + k.dy;
            for (std::uint32_t g = 0; g < k.count; ++g) {
                const QRectF box = glyphBox(k.font, page.glyphs[k.first + g]);
                if (box.isEmpty()) continue;
                all |= box.translated(f.box.left() + page.xs[k.first + g], top + (k.flat ? k.y : page.ys[k.yFirst + g]));
            }
        }
        return all;
    }

    QRectF glyphBox(std::uint32_t font, quint32 glyph) {
        const quint64 key = (quint64(font) << 32) | glyph;
        auto it = glyphBoxes_.constFind(key);
        if (it != glyphBoxes_.constEnd()) return *it;
        const QRectF box = r_.fonts_[font].boundingRect(glyph);
        glyphBoxes_.insert(key, box);
        return box;
    }

    static bool decorated(const Page& page, const Fragment& f) {
        for (std::size_t i = f.runsBegin; i < f.runsEnd; ++i)
            if (page.runs[i].underline || page.runs[i].overline || page.runs[i].strikeOut) return true;
        return false;
    }

    // The height a cell's content needs, counted no further than `enough`; laid: its lines, or
    // null for a cell with no text or no width, whose paragraphs all count as empty lines.
    qreal cellHeight(const rtf::Cell& c, const Job* job, LaidCell* laid, qreal enough) {
        if (c.paragraphs.empty()) return emptyHeight(defaultRun());
        qreal h = 0;
        if (!laid) {
            for (const rtf::Paragraph& p : c.paragraphs) {
                if (h >= enough) break;
                h += emptyHeight(formatRun(p));
            }
            return h;
        }
        for (;;) {
            std::size_t n = 0;
            if (reaches(*laid, 0, enough, &n)) break;
            Job further = *job;
            further.limit = std::max(further.limit * 2, enough + 1440);
            layHere(further, *laid);
        }
        for (const LaidCell::Item& item : laid->items) {
            if (h >= enough) break;
            h += itemHeight(item);
        }
        return h;
    }

    // The cells of a row from the row's left edge, each to its right edge; an edge left of the
    // one before it gives a cell of no width.
    std::vector<std::pair<qreal, qreal>> edges(const rtf::Row& row) const {
        std::vector<std::pair<qreal, qreal>> xs;
        xs.reserve(row.cells.size());
        qreal left = r_.body_.left() + clampMeasure(row.leftOffset);
        for (const rtf::Cell& c : row.cells) {
            const qreal right = std::max(left, r_.body_.left() + clampMeasure(c.rightEdge));
            xs.emplace_back(left, right);
            left = right;
        }
        return xs;
    }

    static bool hasText(const rtf::Cell& c) {
        return std::any_of(c.paragraphs.begin(), c.paragraphs.end(), [](const rtf::Paragraph& p) {
            return std::any_of(p.runs.begin(), p.runs.end(), [](const rtf::Run& run) { return !run.text.empty(); });
        });
    }

    // The cells whose text is laid out, in the order the layout takes them, and how far down
    // each: an exact row's height, or a page (at least the asked height) for a row as high as
    // its content; a little more, so that the lines are seldom laid out again further.
    std::vector<Job> jobs() const {
        std::vector<Job> out;
        for (const rtf::Block& b : r_.doc_->blocks) {
            const auto* t = std::get_if<rtf::Table>(&b);
            if (!t) continue;
            for (const rtf::Row& row : t->rows) {
                const auto xs = edges(row);
                const int asked = clampMeasure(row.height);
                const qreal limit = (asked < 0 ? -asked : std::max<qreal>(asked, r_.paper_.height())) + 1440;
                for (std::size_t ci = 0; ci < row.cells.size(); ++ci)
                    if (xs[ci].second > xs[ci].first && hasText(row.cells[ci]))
                        out.push_back(Job{&row.cells[ci], xs[ci].second - xs[ci].first, limit});
            }
        }
        return out;
    }

    // The next cell's lines, from the workers or laid out here.
    void next(LaidCell& into);

    void table(const rtf::Table& t, int index) {
        const qreal pageHeight = r_.paper_.height();
        for (std::size_t ri = 0; ri < t.rows.size(); ++ri) {
            const rtf::Row& row = t.rows[ri];
            const auto xs = edges(row);
            // The row's cells laid out once, for its height and its painting.
            if (rowCells_.size() < row.cells.size()) rowCells_.resize(row.cells.size());
            rowJobs_.assign(row.cells.size(), nullptr);
            for (std::size_t ci = 0; ci < row.cells.size(); ++ci) {
                if (!(xs[ci].second > xs[ci].first && hasText(row.cells[ci]))) continue;
                Q_ASSERT(taken_ < jobs_.size() && jobs_[taken_].cell == &row.cells[ci]);
                rowJobs_[ci] = &jobs_[taken_];
                next(rowCells_[ci]);
            }
            const int asked = clampMeasure(row.height);
            qreal height = -asked;  // exactly this high, content clipped
            if (asked >= 0) {
                // At least this high (0: as high as the content), the content measured no
                // further than a page: what is taller is clipped at the page's edge anyway.
                qreal content = 0;
                for (std::size_t ci = 0; ci < row.cells.size(); ++ci)
                    content = std::max(content, cellHeight(row.cells[ci], rowJobs_[ci], rowJobs_[ci] ? &rowCells_[ci] : nullptr,
                                                           pageHeight));
                if (row.cells.empty()) content = emptyHeight(defaultRun());
                height = std::max<qreal>(asked, std::ceil(content - 1e-6));
            }
            if (y_ + height > bottom() && !atTop() && !newPage()) return;
            for (std::size_t ci = 0; ci < row.cells.size(); ++ci) {
                const QRectF rect(QPointF(xs[ci].first, y_), QPointF(xs[ci].second, y_ + height));
                r_.cells_.push_back(CellBox{static_cast<int>(r_.pages_.size()) - 1, index, static_cast<int>(ri),
                                            static_cast<int>(ci), rect});
                const QRectF visible = rect.intersected(pageRect(r_.paper_));
                if (rowJobs_[ci] && !visible.isEmpty()) {
                    Page& page = r_.pages_.back();
                    page.fragments.push_back(Fragment{nullptr, &row.cells[ci], rect, 0, 0, page.runs.size(), page.runs.size()});
                    keepCell(page, page.fragments.back(), *rowJobs_[ci], rowCells_[ci]);
                }
            }
            y_ += height;
        }
    }

    PageRenderer& r_;
    qreal y_ = 0;
    bool full_ = false;
    std::size_t lastFont_ = 0;
    QHash<QString, qreal> emptyHeights_;
    QHash<quint64, QRectF> glyphBoxes_;
    std::vector<Job> jobs_;
    std::size_t taken_ = 0;  // jobs taken so far
    std::unique_ptr<CellPool> pool_;
    std::vector<std::vector<std::int64_t>> workerFonts_;  // a worker's font to this layout's, -1 unknown
    std::vector<LaidCell> rowCells_;
    std::vector<const Job*> rowJobs_;
};

namespace {

std::atomic<int> gLayoutThreads{0};

// Fewer cells are laid out on the calling thread: starting the workers would cost more.
constexpr std::size_t kCellsForWorkers = 256;

int layoutThreads() {
    const int asked = gLayoutThreads.load(std::memory_order_relaxed);
    if (asked > 0) return asked;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

}  // namespace

// Worker threads that lay out the cells of a document in the order the layout takes them,
// a bounded stretch ahead of it, in chunks of cells (waking a thread for each cell cost more
// than its layout). Each worker has fonts of its own (Qt's may not cross threads) and drops
// them before it ends; the layout maps them onto its own.
class PageRenderer::CellPool {
public:
    // As many workers as the system gives threads, up to `workers`.
    CellPool(const std::vector<Layout::Job>& jobs, int workers) : jobs_(jobs), slots_(new Slot[kChunks]) {
        try {
            for (int w = 0; w < workers; ++w) threads_.emplace_back([this, w] { work(w); });
        } catch (const std::system_error&) {
        }
    }

    ~CellPool() {
        stop_.store(true);
        taken_.store(kStopped);
        taken_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    int workers() const { return static_cast<int>(threads_.size()); }

    // Job i's cell, once laid out; jobs are taken in order.
    void take(std::size_t i, LaidCell& into) {
        const std::size_t chunk = i / kChunk;
        Slot& s = slots_[chunk % kChunks];
        if (i % kChunk == 0)
            for (std::size_t done = s.done.load(std::memory_order_acquire); done != chunk + 1;
                 done = s.done.load(std::memory_order_acquire))
                s.done.wait(done, std::memory_order_acquire);
        std::swap(into, s.cells[i % kChunk]);
        if (i % kChunk == kChunk - 1 || i + 1 == jobs_.size()) {
            taken_.store(chunk + 1, std::memory_order_release);
            taken_.notify_all();
        }
    }

private:
    static constexpr std::size_t kChunk = 32;    // cells
    static constexpr std::size_t kChunks = 64;   // chunks ahead at most
    static constexpr std::size_t kStopped = std::size_t(1) << 62;

    struct Slot {
        std::atomic<std::size_t> done{0};  // the chunk it holds, counted from 1
        LaidCell cells[kChunk];
    };

    void work(int worker) {
        Formats formats;
        std::vector<QRawFont> fonts;
        QHash<QString, qreal> emptyHeights;
        std::size_t lastFont = 0;
        auto fontId = [&](const QRawFont& f) { return fontIndex(fonts, f, lastFont); };
        auto emptyHeight = [&](const rtf::Run& run) { return cachedEmptyLineHeight(emptyHeights, run, formats); };
        for (;;) {
            const std::size_t chunk = next_.fetch_add(1);
            if (chunk * kChunk >= jobs_.size()) break;
            // The slot is free once the chunk it held before has been taken.
            for (std::size_t t = taken_.load(std::memory_order_acquire); chunk >= t + kChunks;
                 t = taken_.load(std::memory_order_acquire))
                taken_.wait(t, std::memory_order_acquire);
            if (stop_.load()) break;
            Slot& s = slots_[chunk % kChunks];
            const std::size_t end = std::min(jobs_.size(), (chunk + 1) * kChunk);
            for (std::size_t i = chunk * kChunk; i < end; ++i) {
                LaidCell& cell = s.cells[i % kChunk];
                Layout::layCell(jobs_[i], formats, fontId, emptyHeight, cell);
                cell.owner = worker;
            }
            s.done.store(chunk + 1, std::memory_order_release);
            s.done.notify_all();
        }
    }

    const std::vector<Layout::Job>& jobs_;
    std::unique_ptr<Slot[]> slots_;
    std::atomic<std::size_t> next_{0}, taken_{0};  // chunks
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

PageRenderer::Layout::~Layout() = default;

void PageRenderer::Layout::run() {
    jobs_ = jobs();
    const int threads = layoutThreads();
    if (threads > 1 && jobs_.size() >= kCellsForWorkers) {
        pool_ = std::make_unique<CellPool>(jobs_, threads - 1);
        // None could be started: all is laid out here.
        if (pool_->workers() == 0)
            pool_.reset();
        else
            workerFonts_.resize(static_cast<std::size_t>(pool_->workers()));
    }
    newPage();
    int table = 0;
    bool breakBefore = false;
    for (const rtf::Block& b : r_.doc_->blocks) {
        // A section ends with its page: what follows starts on the next one.
        if (breakBefore && !newPage()) break;
        if (full_) break;
        const auto* p = std::get_if<rtf::Paragraph>(&b);
        if (p)
            paragraph(*p);
        else
            this->table(std::get<rtf::Table>(b), table++);
        breakBefore = p && p->sectionBreak;
    }
    finishPage(r_.pages_.back());
    pool_.reset();
}

void PageRenderer::Layout::next(LaidCell& into) {
    const std::size_t i = taken_++;
    if (pool_)
        pool_->take(i, into);
    else
        layHere(jobs_[i], into);
}

void PageRenderer::setLayoutThreads(int threads) { gLayoutThreads.store(std::max(0, threads)); }
int PageRenderer::workerThreads() { return layoutThreads(); }

PageRenderer::PageRenderer(const rtf::Document& doc) : PageRenderer(std::shared_ptr<const rtf::Document>(&doc, [](const rtf::Document*) {})) {}

PageRenderer::PageRenderer(rtf::Document&& doc) : PageRenderer(std::make_shared<const rtf::Document>(std::move(doc))) {}

PageRenderer::PageRenderer(std::shared_ptr<const rtf::Document> doc) : doc_(std::move(doc)) {
    const rtf::PageSetup& ps = doc_->page;
    const int w = std::clamp(ps.paperWidth, kMinPaper, kMaxPaper);
    const int h = std::clamp(ps.paperHeight, kMinPaper, kMaxPaper);
    // Margins that leave no room are narrowed in proportion, keeping a strip for the text.
    auto fit = [](int a, int b, int size) {
        qint64 lo = std::clamp(a, 0, size), hi = std::clamp(b, 0, size);
        const qint64 room = std::max(0, size - kMinBody);
        if (lo + hi > room) {
            const qint64 sum = lo + hi;
            lo = lo * room / sum;
            hi = room - lo;
        }
        return std::pair<int, int>(static_cast<int>(lo), static_cast<int>(hi));
    };
    const auto [ml, mr] = fit(ps.marginLeft, ps.marginRight, w);
    const auto [mt, mb] = fit(ps.marginTop, ps.marginBottom, h);
    paper_ = QSizeF(w, h);
    body_ = QRectF(QPointF(ml, mt), QPointF(w - mr, h - mb));
    Layout(*this).run();
}

PageRenderer::~PageRenderer() = default;

int PageRenderer::pageCount() const { return static_cast<int>(pages_.size()); }
QSizeF PageRenderer::pageSize() const { return paper_; }
QRectF PageRenderer::bodyRect() const { return body_; }

void PageRenderer::paintPage(QPainter& painter, int index, const QRectF& target, const PaintOptions& options) const {
    if (index < 0 || index >= pageCount() || target.isEmpty()) return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / paper_.width(), target.height() / paper_.height());
    painter.setClipRect(pageRect(paper_), Qt::IntersectClip);
    painter.fillRect(pageRect(paper_), Qt::white);
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Only what the painter's clip can show is drawn.
    const QRectF shown = painter.clipBoundingRect().isEmpty() ? pageRect(paper_) : painter.clipBoundingRect();
    const Page& page = pages_[static_cast<std::size_t>(index)];
    for (const Fragment& f : page.fragments) {
        if (!f.box.adjusted(0, 0, 0, 1).intersects(shown)) continue;
        if (f.paragraph || f.inkInside) {
            if (f.decorated)
                paintLaidOutAgain(painter, f);
            else
                paintRuns(painter, page, f);
            continue;
        }
        painter.save();
        painter.setClipRect(f.box, Qt::IntersectClip);
        if (f.decorated)
            paintLaidOutAgain(painter, f);
        else
            paintRuns(painter, page, f);
        painter.restore();
    }

    if (options.gridlines) {
        QPen pen(QColor(160, 160, 160), 0, Qt::DotLine);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (std::size_t i = page.cellsBegin; i < page.cellsEnd; ++i)
            if (cells_[i].rect.width() > 0) painter.drawRect(cells_[i].rect);
    }
    painter.restore();
}

// Consecutive runs of one font go to the painter as one: each call costs the PDF engine a
// text object of its own. The engine places a text object's later glyphs relative to the one
// before, in numbers of nine digits cut short: a line joins the one before only where its
// start and the step to it are written exactly, so that every glyph lands where a text object
// of its own would put it.
template <class OnRun>
void PageRenderer::forEachRun(const Page& page, const Fragment& f, QList<quint32>& indexes, QList<QPointF>& positions,
                              OnRun onRun) const {
    for (std::size_t i = f.runsBegin; i < f.runsEnd;) {
        const KeptRun& head = page.runs[i];
        const std::size_t first = i;
        indexes.clear();
        positions.clear();
        for (; i < f.runsEnd; ++i) {
            const KeptRun& k = page.runs[i];
            if (k.font != head.font || k.underline != head.underline || k.overline != head.overline ||
                k.strikeOut != head.strikeOut)
                break;
            // Placed where they go: Qt draws a run's underline from its positions alone.
            const qreal left = f.box.left(), top = f.box.top() + k.dy;
            if (i > first && k.dy != page.runs[i - 1].dy && k.count > 0 &&
                !joinsExactly(positions.back(), QPointF(left + page.xs[k.first], top + (k.flat ? k.y : page.ys[k.yFirst]))))
                break;
            for (std::uint32_t g = 0; g < k.count; ++g) {
                indexes.push_back(page.glyphs[k.first + g]);
                positions.push_back(QPointF(left + page.xs[k.first + g], top + (k.flat ? k.y : page.ys[k.yFirst + g])));
            }
            // Decorations follow a run's glyphs from its first to its last: they are not joined.
            if (k.underline || k.overline || k.strikeOut) {
                ++i;
                break;
            }
        }
        onRun(head);
    }
}

void PageRenderer::paintRuns(QPainter& painter, const Page& page, const Fragment& f) const {
    QGlyphRun run;
    QList<quint32> indexes;
    QList<QPointF> positions;
    forEachRun(page, f, indexes, positions, [&](const KeptRun& head) {
        run.setRawFont(fonts_[head.font]);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        run.setUnderline(head.underline);
        run.setOverline(head.overline);
        run.setStrikeOut(head.strikeOut);
        painter.drawGlyphRun(QPointF(0, 0), run);
    });
}

bool PageRenderer::paintsKeptGlyphsOnly() const {
    for (const Page& page : pages_)
        for (const Fragment& f : page.fragments)
            if (f.decorated) return false;
    return true;
}

// The fragments and runs paintPage draws on a whole page, in its order.
void PageRenderer::visitPage(int index, PageVisitor& visitor) const {
    if (index < 0 || index >= pageCount()) return;
    const Page& page = pages_[static_cast<std::size_t>(index)];
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (const Fragment& f : page.fragments) {
        if (!f.box.adjusted(0, 0, 0, 1).intersects(pageRect(paper_))) continue;
        const bool clipped = !f.paragraph && !f.inkInside;
        if (clipped) visitor.clip(f.box);
        forEachRun(page, f, indexes, positions, [&](const KeptRun& head) { visitor.glyphs(head.font, indexes, positions); });
        if (clipped) visitor.endClip();
    }
}

void PageRenderer::paintLaidOutAgain(QPainter& painter, const Fragment& f) const {
    if (f.paragraph) {
        int left = f.lines;
        qreal y = f.box.top();
        forEachLine(paragraphText(*f.paragraph, guiFormats()), *f.paragraph, f.textFrom, f.box.width(), guiFormats(),
                    [&](const QTextLine& line, int) {
            line.draw(&painter, QPointF(f.box.left(), y - line.y()));
            y += line.height();
            return --left > 0;
        });
        return;
    }
    qreal y = f.box.top();
    if (y >= f.box.bottom()) return;
    forEachCellLine(
        *f.cell, f.box.width(), guiFormats(),
        [&](const rtf::Run& format) {
            y += emptyLineHeight(format, guiFormats());
            return y < f.box.bottom();
        },
        [&](const QTextLine& line) {
            line.draw(&painter, QPointF(f.box.left(), y - line.y()));
            y += line.height();
            return y < f.box.bottom();
        });
}

bool PageRenderer::print(QPrinter& printer) const {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF paper(QPointF(0, 0), printer.pageLayout().fullRectPixels(printer.resolution()).size());
    // A range the print dialog asked for, counted from 1; none prints every page.
    const int first = std::clamp(printer.fromPage(), 1, pageCount()) - 1;
    const int last = printer.toPage() > 0 ? std::clamp(printer.toPage(), first + 1, pageCount()) - 1 : pageCount() - 1;
    for (int i = first; i <= last; ++i) {
        if (i > first && !printer.newPage()) return false;
        paintPage(painter, i, paper);
    }
    return painter.end();
}

QPageLayout pageLayoutOf(const PageRenderer& pages) {
    const QSizeF paper = pages.pageSize() / 20.0;  // points
    // A page wider than high is a turned page of the upright size, as printers expect it.
    const bool turned = paper.width() > paper.height();
    const QPageSize size(turned ? paper.transposed() : paper, QPageSize::Point, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, turned ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

void setUpPrinter(QPrinter& printer, const PageRenderer& pages) {
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(pages));
}

namespace {
// The PDF is written by our own writer where it can write the pages exactly, else by Qt's
// engine. Either goes to a temporary file beside the target, which takes the target's place
// only when it is complete: QPrinter reports no failed write, so its finished file is read
// back for the end of file mark first. A failed print leaves the old file as it was.
bool writePdf(const PageRenderer& pages, const QString& path, const QString& title) {
    if (QByteArray pdf; writeOwnPdf(pages, title, pdf)) return platform::saveWholeFile(path, pdf);
    return platform::saveThroughTemporary(path, [&](const QString& temporary) {
        bool printed;
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(temporary);
            printer.setCreator(QStringLiteral("Orlix Word"));
            printer.setDocName(title);
            setUpPrinter(printer, pages);
            printed = pages.print(printer);
        }
        QFile written(temporary);
        if (!printed || !written.open(QIODevice::ReadOnly)) return false;
        const qint64 size = written.size();
        return size > 0 && written.seek(std::max<qint64>(0, size - 16)) && written.read(16).contains("%%EOF");
    });
}
}  // namespace

bool printToPdf(const rtf::Document& doc, const QString& path) { return writePdf(PageRenderer(doc), path, QString()); }
// The pages the screen shows of this revision, when it shows them.
bool printToPdf(const Document& doc, const QString& path) { return writePdf(*doc.pages(), path, doc.name); }

}  // namespace word
