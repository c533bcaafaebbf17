/*
 * Writes laid-out pages as a PDF 1.4 file whose text lands where Qt's PDF engine would put it.
 * writeOwnPdf() reads the renderer's fonts into Fonts, has GlyphsUsed gather the glyphs in use,
 * lets one PageContent per page write the operators, and last hands numbered objects to Writer.
 * Both passes over the pages run through inParallel(). Order matters: the used flags and advances
 * in Fonts must be complete before page contents, subsets and width arrays are made from them, and
 * the threads that write pages read them without a lock. A font or page that does not fit this
 * scheme makes the result false.
 */
#include "word/pdfwriter.h"

#include <QDateTime>
#include <QRawFont>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <system_error>
#include <thread>
#include <vector>
#include <zlib.h>

#include "word/render.h"

namespace word {

namespace {

// Qt's PDF engine draws at 1200 dots an inch, its page matrix mapping dots onto points.
constexpr int kResolution = 1200;

// A number as Qt's PDF engine writes it: at most nine digits, the rest cut off.
void putQtReal(QByteArray& out, double v) {
    char buf[64];
    char* p = buf;
    if (std::isnan(v)) v = 0;
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    auto whole = static_cast<unsigned int>(v);
    // Nine decimals are taken first; each digit of the whole part then drops one of them. 12.5 has
    // two whole digits, so seven decimals stay and it comes out as 12.5000000; trailing zeros are
    // kept, as in 0.500000000.
    int frac = static_cast<int>((v - whole) * 1000000000);
    // The product can round up to a full unit, which has to carry into the whole part, as the
    // digit loop below has room for nine decimals only.
    if (frac == 1000000000) {
        ++whole;
        frac = 0;
    }
    char digits[16];
    int n = 0;
    // The digits come out lowest first and are copied back in reverse below.
    for (; whole; whole /= 10) digits[n++] = static_cast<char>('0' + whole % 10);
    int fact = 100000000;
    if (n == 0) {
        *p++ = '0';
    } else {
        while (n) {
            *p++ = digits[--n];
            fact /= 10;
            frac /= 10;
        }
    }
    if (frac) {
        *p++ = '.';
        for (; fact; fact /= 10) *p++ = static_cast<char>('0' + (frac / fact) % 10);
    }
    out.append(buf, p - buf);
}

// The value a reader gets back from putQtReal(), so that positions can be reckoned with the same
// cut digits.
double qtReal(double v) {
    QByteArray s;
    putQtReal(s, v);
    return s.toDouble();
}

// A number in full, as short as reads back the same; 0 for what is nothing but noise.
void putNumber(QByteArray& out, double v) {
    if (std::abs(v) < 1e-12) v = 0;
    char buf[400];
    // PDF numbers have no exponent form, hence fixed. The largest double has 309 digits before the
    // point, and the cut at 1e-12 above bounds the decimals, so the buffer is long enough.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    out.append(buf, r.ptr - buf);
}

void putInt(QByteArray& out, long long v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

void putHex4(QByteArray& out, unsigned v) {
    static const char hex[] = "0123456789ABCDEF";
    const char s[4] = {hex[(v >> 12) & 15], hex[(v >> 8) & 15], hex[(v >> 4) & 15], hex[v & 15]};
    out.append(s, 4);
}

// A position in Qt's fixed point: 1/64, cut toward zero as Qt takes a painter's real.
qint64 fixed64(double v) { return static_cast<qint64>(v * 64.0); }

// The engine's step of v/64 as it reads back.
double engineStep(qint64 v) { return qtPdfWritesInFull(v) ? static_cast<double>(v) / 64.0 : qtReal(static_cast<double>(v) / 64.0); }

quint16 be16(const QByteArray& t, qsizetype at) { return qFromBigEndian<quint16>(t.constData() + at); }
quint32 be32(const QByteArray& t, qsizetype at) { return qFromBigEndian<quint32>(t.constData() + at); }
void putBe16(QByteArray& t, quint16 v) {
    char bytes[2];
    qToBigEndian(v, bytes);
    t.append(bytes, 2);
}
void putBe32(QByteArray& t, quint32 v) {
    char bytes[4];
    qToBigEndian(v, bytes);
    t.append(bytes, 4);
}

// A TrueType font's tables as the embedded subset needs them; invalid when the font has no
// TrueType outlines or is one that Qt's engine would not embed.
struct Face {
    QRawFont font;
    QByteArray head, hhea, maxp, hmtx, loca, glyf, os2, post, cvt, fpgm, prep;
    int glyphs = 0;
    int unitsPerEm = 0;
    bool longLoca = false;
    std::vector<char> used;  // by glyph
    int firstObject = 0;     // descriptor, font file, ToUnicode
    QByteArray name;         // the subset's PostScript name

    bool read(const QRawFont& f) {
        font = f;
        head = f.fontTable("head");
        hhea = f.fontTable("hhea");
        maxp = f.fontTable("maxp");
        hmtx = f.fontTable("hmtx");
        loca = f.fontTable("loca");
        glyf = f.fontTable("glyf");
        os2 = f.fontTable("OS/2");
        post = f.fontTable("post");
        cvt = f.fontTable("cvt ");
        fpgm = f.fontTable("fpgm");
        prep = f.fontTable("prep");
        // These sizes cover the fixed offsets read from head, hhea and maxp here and in
        // writeOwnPdf(), which does not check them again. The other tables may be missing, so
        // their sizes are tested where they are read.
        if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || glyf.isEmpty() || loca.isEmpty()) return false;
        unitsPerEm = be16(head, 18);
        longLoca = be16(head, 50) != 0;
        glyphs = be16(maxp, 4);
        // loca holds one entry more than there are glyphs, the last being the end of the last
        // glyph. The lower bound on unitsPerEm also keeps scaled() from dividing by zero.
        if (unitsPerEm < 16 || glyphs == 0 || loca.size() < (glyphs + 1) * (longLoca ? 4 : 2)) return false;
        if (os2.size() >= 10) {
            const quint16 fsType = be16(os2, 8);
            if ((fsType & 0x200) || fsType == 2) return false;  // Qt draws such text as outlines
        }
        // A slant Qt makes itself is written by its engine as a slanted text matrix.
        const bool italicFile = (be16(head, 44) & 2) || (os2.size() >= 64 && (be16(os2, 62) & 1));
        // A false here makes writeOwnPdf() give up on the whole document, since no slanted text
        // matrix is written by PageContent.
        if (f.style() != QFont::StyleNormal && !italicFile) return false;
        // Offsets that never fall and stay inside glyf let addComponents() and subset() cut out
        // any glyph's bytes without a check of their own.
        for (int g = 0; g < glyphs; ++g)
            if (glyphStart(g) > glyphStart(g + 1) || glyphStart(g + 1) > glyf.size()) return false;
        used.assign(static_cast<std::size_t>(glyphs), 0);
        // Glyph 0 is the one shown for missing characters; a TrueType font keeps it whether or not
        // the text uses it.
        used[0] = 1;
        return true;
    }

    // Short offsets are stored halved: an entry of 50 means byte 100. g may equal glyphs, which
    // gives the end of the last outline. longLoca must be set before the first call.
    qsizetype glyphStart(int g) const { return longLoca ? qsizetype(be32(loca, g * 4)) : qsizetype(be16(loca, g * 2)) * 2; }

    // The glyphs a used composite glyph is made of are used too.
    void addComponents() {
        // A work list instead of recursion. A glyph is pushed when its flag is first set, so each
        // is handled once, and composites that refer to each other still come to an end.
        std::vector<int> todo;
        for (int g = 0; g < glyphs; ++g)
            if (used[static_cast<std::size_t>(g)]) todo.push_back(g);
        while (!todo.empty()) {
            const int g = todo.back();
            todo.pop_back();
            const qsizetype at = glyphStart(g), end = glyphStart(g + 1);
            // An outline shorter than its 10-byte header is empty, and a contour count of zero or
            // more marks a simple glyph; neither has components.
            if (end - at < 10 || static_cast<qint16>(be16(glyf, at)) >= 0) continue;
            qsizetype p = at + 10;
            for (;;) {
                if (p + 4 > end) break;
                const quint16 flags = be16(glyf, p), part = be16(glyf, p + 2);
                if (part < glyphs && !used[part]) {
                    used[part] = 1;
                    todo.push_back(part);
                }
                // A component record is its flags and glyph number (4 bytes), two arguments as
                // words or bytes, then an optional scale of 2, 4 or 8 bytes. With flags 0x29 the
                // step is 4 + 4 + 2 = 10 bytes, and bit 0x20 says that another record follows.
                p += 4 + ((flags & 1) ? 4 : 2);
                if (flags & 8) p += 2;
                else if (flags & 0x40) p += 4;
                else if (flags & 0x80) p += 8;
                if (!(flags & 0x20)) break;
            }
        }
    }

    // The font with the used glyphs' outlines alone; glyph numbers stay as they are.
    QByteArray subset() const {
        QByteArray newGlyf, newLoca;
        newLoca.reserve((glyphs + 1) * 4);
        for (int g = 0; g < glyphs; ++g) {
            // An offset is written for unused glyphs too. Such a glyph starts where the next one
            // starts, which means an empty outline, and so the numbers of the others hold, as the
            // page text and /CIDToGIDMap /Identity need.
            putBe32(newLoca, static_cast<quint32>(newGlyf.size()));
            if (!used[static_cast<std::size_t>(g)]) continue;
            newGlyf.append(glyf.constData() + glyphStart(g), glyphStart(g + 1) - glyphStart(g));
            while (newGlyf.size() % 4) newGlyf.append('\0');
        }
        putBe32(newLoca, static_cast<quint32>(newGlyf.size()));
        QByteArray newHead = head;
        std::memset(newHead.data() + 8, 0, 4);  // checkSumAdjustment
        // subset() writes 4-byte offsets whatever the source font had, so the format field must
        // say so. newHead detaches on writing; the face's own head stays as read.
        newHead[50] = 0;
        newHead[51] = 1;  // long offsets
        // The directory must be sorted by tag in byte order, which puts capitals first; a table
        // added here has to go into its sorted place.
        std::vector<std::pair<const char*, const QByteArray*>> tables = {
            {"OS/2", &os2}, {"cvt ", &cvt}, {"fpgm", &fpgm}, {"glyf", &newGlyf}, {"head", &newHead},
            {"hhea", &hhea}, {"hmtx", &hmtx}, {"loca", &newLoca}, {"maxp", &maxp}, {"prep", &prep}};
        std::erase_if(tables, [](const auto& t) { return t.second->isEmpty(); });
        const auto count = static_cast<quint16>(tables.size());
        quint16 power = 1, log = 0;
        // The directory's binary search fields. For 10 tables power is 8 and log 3, giving 128, 3
        // and 160 - 128 = 32.
        while (power * 2 <= count) {
            power *= 2;
            ++log;
        }
        QByteArray out;
        putBe32(out, 0x00010000);
        putBe16(out, count);
        putBe16(out, static_cast<quint16>(power * 16));
        putBe16(out, log);
        putBe16(out, static_cast<quint16>(count * 16 - power * 16));
        // The data begins after the 12-byte header and 16 bytes for each table: at 172 for 10
        // tables.
        quint32 offset = 12 + 16u * count;
        for (const auto& [tag, data] : tables) {
            quint32 sum = 0;
            // A table's checksum adds up its big-endian 32-bit words, a short last word filled
            // with zeros.
            for (qsizetype i = 0; i < data->size(); i += 4) {
                quint32 word = 0;
                for (int b = 0; b < 4; ++b) word = (word << 8) | (i + b < data->size() ? static_cast<quint8>((*data)[i + b]) : 0);
                sum += word;
            }
            out.append(tag, 4);
            putBe32(out, sum);
            putBe32(out, offset);
            putBe32(out, static_cast<quint32>(data->size()));
            // The directory states the true length, but the next table starts on a multiple of
            // four: 5 bytes take up 8. The loop below must keep the same order and padding, or the
            // offsets point to the wrong data.
            offset += static_cast<quint32>((data->size() + 3) / 4 * 4);
        }
        for (const auto& [tag, data] : tables) {
            out.append(*data);
            while (out.size() % 4) out.append('\0');
        }
        return out;
    }

    // Font units to thousandths of the em, the unit of PDF font metrics: 1024 of 2048 units give
    // 500.
    double scaled(int units) const { return units * 1000.0 / unitsPerEm; }
};

// A font of the renderer at its size: a face and the glyphs' advances there, in 1/64 twips.
struct SizedFont {
    int face = -1;
    double size = 0;                  // twips, as the text's font size
    std::vector<qint64> advance64;    // by glyph, for the used ones
    int object = 0;                   // the Type0 font; its CID font follows
};

// What a page's text is written from; shared by all the threads that write pages.
struct Fonts {
    std::vector<Face> faces;
    // In the order of PageRenderer::fonts(), so the font number a visitor receives is an index
    // here, and the number in the /F names too.
    std::vector<SizedFont> sized;  // by the renderer's font
};

// The first pass over the pages: marks the glyphs that each font shows. Each worker has an object
// of its own, so marking needs no lock, and writeOwnPdf() joins the results afterwards.
class GlyphsUsed : public PageRenderer::PageVisitor {
public:
    explicit GlyphsUsed(const Fonts& fonts) {
        for (const SizedFont& s : fonts.sized) used.emplace_back(fonts.faces[static_cast<std::size_t>(s.face)].glyphs, 0);
    }
    void clip(const QRectF&) override {}
    void endClip() override {}
    void glyphs(std::uint32_t font, const QList<quint32>& glyphs, const QList<QPointF>&) override {
        std::vector<char>& u = used[font];
        for (quint32 g : glyphs) {
            // A glyph number beyond the font's count has no outline to embed; it is noted here,
            // and writeOwnPdf() then returns false.
            if (g < u.size())
                u[g] = 1;
            else
                bad = true;
        }
    }
    std::vector<std::vector<char>> used;
    bool bad = false;
};

// A page's content: Qt's page matrix and page fill, then its text in one text object between
// clips, each glyph at the place Qt's engine gives it.
class PageContent : public PageRenderer::PageVisitor {
public:
    // Starts the page's stream. The page matrix stands outside any q, so it holds for the whole
    // page and puts the coordinates in dots, while the painter matrix is set again inside each q.
    // The page fill has its own q and Q so that its white does not become the text's colour.
    PageContent(const Fonts& fonts, const QByteArray& pageMatrix, const QByteArray& painterMatrix, double sx, double sy,
                QSizeF paper)
        : fonts_(fonts), painterMatrix_(painterMatrix), sx_(sx), sy_(sy), paper_(paper) {
        out.append(pageMatrix);
        out.append("q ");
        out.append(painterMatrix_);
        out.append(" 1 g 0 0 ");
        putQtReal(out, paper.width());
        out.append(' ');
        putQtReal(out, paper.height());
        out.append(" re f Q\n");
        open();
    }

    // Ends the text object that open() left; it must be the last call before out is used.
    void finish() { close("ET Q\n"); }

    // Clips as Qt's engine writes them: the page's and the box's rectangles in dots, intersected.
    void clip(const QRectF& box) override {
        // Leaves the plain state and opens a q for the clip; open() adds a second q for the text.
        // endClip() closes both, so each clip() needs its endClip() before the next one.
        close("ET Q\nq ");
        // The clip is written before the painter matrix is applied, so its corners are scaled to
        // dots here.
        const double x0 = std::max(box.left() * sx_, 0.0), x1 = std::min(box.right() * sx_, paper_.width() * sx_);
        const double y0 = std::max(box.top() * sy_, 0.0), y1 = std::min(box.bottom() * sy_, paper_.height() * sy_);
        const std::pair<double, double> corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        for (int i = 0; i < 5; ++i) {
            putQtReal(out, corners[i].first);
            out.append(' ');
            putQtReal(out, corners[i].second);
            out.append(i == 0 ? " m\n" : " l\n");
        }
        out.append("h W* n\n");
        open();
    }

    void endClip() override {
        // Two Qs: one for the text's state, one for the clip's.
        close("ET Q Q\n");
        open();
    }

    // The engine writes each glyph of a run as a step from the one before, from the text's
    // origin, each step a number of nine digits at most: its places are those steps added up.
    // Here a line of glyphs is one move to its first glyph and one text array whose numbers
    // are the differences between those places and the glyphs' advances.
    void glyphs(std::uint32_t font, const QList<quint32>& glyphs, const QList<QPointF>& positions) override {
        const SizedFont& f = fonts_.sized[font];
        if (static_cast<int>(font) != font_) {
            // Tf cannot stand inside a TJ array, so the array ends first; the glyph after it
            // starts with a Td.
            if (inArray_) endArray();
            out.append("/F");
            putInt(out, font);
            out.append(' ');
            putQtReal(out, f.size);
            out.append(" Tf\n");
            font_ = static_cast<int>(font);
        }
        double ex = 0, ey = 0;  // the engine's place, in text space (y up)
        qint64 lastX = 0, lastY = 0;
        double penX = 0;  // where the glyph before leaves the pen here
        qint64 advanceBefore = 0;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const qint64 x = fixed64(positions[i].x()), y = fixed64(positions[i].y());
            const qint64 stepX = x - lastX;
            // The sum takes the step as read back, not as meant. A step of 64001 is 1000.015625,
            // which the engine cuts to 1000.01562; adding up the cut values keeps the glyphs on
            // the engine's places over a long run.
            ex += engineStep(stepX);
            ey += engineStep(lastY - y);
            // Comparing doubles for equality works because a glyph on the same baseline adds a
            // step of exactly 0. The first glyph of a call always gets a Td, since ex and penX
            // start afresh there.
            const bool sameLine = inArray_ && i > 0 && ey == lineY_;
            if (!sameLine) {
                if (inArray_) endArray();
                // Td counts from the start of the line before, not from the pen, so lineX_ and
                // lineY_ hold the place of the last Td and go back to 0 with each new text object.
                putNumber(out, ex - lineX_);
                out.append(' ');
                putNumber(out, ey - lineY_);
                out.append(" Td [<");
                lineX_ = ex;
                lineY_ = ey;
                inArray_ = true;
                inHex_ = true;
            } else if (!(stepX == advanceBefore && qtPdfWritesInFull(stepX))) {
                // Thousandths of the size, taken off the pen's advance.
                const double adjust = (penX - ex) * 1000.0 / f.size;
                // A positive number in a TJ array moves the next glyph left. With the pen at 100,
                // the glyph due at 97.6 and a size of 240, the number is 2.4 * 1000 / 240 = 10.
                // Differences under 1e-9 are rounding noise and would only break up the string.
                if (std::abs(adjust) >= 1e-9) {
                    if (inHex_) out.append('>');
                    putNumber(out, adjust);
                    out.append('<');
                    inHex_ = true;
                }
            }
            const quint32 g = glyphs[i];
            // Under /Identity-H the code is the glyph number itself, in two bytes.
            putHex4(out, g);
            advanceBefore = g < f.advance64.size() ? f.advance64[g] : 0;
            // This must match the /W widths, which writeOwnPdf() makes from the same advance64;
            // otherwise the reader's pen and penX drift apart and the adjustments go wrong.
            penX = ex + static_cast<double>(advanceBefore) / 64.0;
            lastX = x;
            lastY = y;
        }
    }

    QByteArray out;

private:
    // The Q before has dropped the font and matrices, so they count as unset again. The page
    // matrix turns y downwards for the painter, and the -1 in Tm turns the glyphs upright.
    void open() {
        out.append("q ");
        out.append(painterMatrix_);
        out.append("\nBT 1 0 0 -1 0 0 Tm\n");
        font_ = -1;
        lineX_ = lineY_ = 0;
        inArray_ = false;
    }
    void close(const char* what) {
        if (inArray_) endArray();
        out.append(what);
    }
    void endArray() {
        out.append(inHex_ ? ">]TJ\n" : "]TJ\n");
        inArray_ = false;
    }

    const Fonts& fonts_;
    QByteArray painterMatrix_;
    double sx_, sy_;
    QSizeF paper_;
    int font_ = -1;
    double lineX_ = 0, lineY_ = 0;
    bool inArray_ = false, inHex_ = false;
};

QByteArray deflated(const QByteArray& data, int level) {
    // compressBound() gives the most the result can take, so the output needs no second try.
    // compress2() then sets size to the length really used. Even empty input packs to a few bytes,
    // so an empty result can stand for failure.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  static_cast<uLong>(data.size()), level) != Z_OK)
        return {};
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// How many workers share n pages: the layout's threads, at least eight pages each.
int workersFor(int n) { return std::min(PageRenderer::workerThreads(), std::max(1, n / 8)); }

// Runs work(worker, i) for i in [0, n) on workersFor(n) threads, the calling one worker 0.
template <class Work>
void inParallel(int n, Work work) {
    // Threads take the next index from one counter, so slow pages do not hold up a fixed share of
    // the others. The order of the work is therefore open, and work() may write only to what
    // belongs to its worker or its index.
    std::atomic<int> next{0};
    auto run = [&](int worker) {
        for (int i = next.fetch_add(1); i < n; i = next.fetch_add(1)) work(worker, i);
    };
    std::vector<std::thread> helpers;
    try {
        // When the system gives no more threads, those already started and the calling one do the
        // rest, so every index is still handled. Forty pages use at most five workers, fifteen
        // just the calling one.
        for (int t = 1; t < workersFor(n); ++t) helpers.emplace_back(run, t);
    } catch (const std::system_error&) {
    }
    run(0);
    // The helpers refer to next and work on this stack frame, so they must have ended before it
    // returns.
    for (std::thread& t : helpers) t.join();
}

// A PDF text string: ASCII as it stands, anything else as UTF-16BE.
void putTextString(QByteArray& out, const QString& s) {
    bool ascii = true;
    for (QChar c : s) ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii) {
        out.append('(');
        for (QChar c : s) {
            // Unescaped, these three would end the string, nest it or start an escape.
            if (c == u'(' || c == u')' || c == u'\\') out.append('\\');
            out.append(static_cast<char>(c.unicode()));
        }
        out.append(')');
        return;
    }
    // FEFF marks the string as UTF-16BE. QChars are UTF-16 units already, so surrogate pairs pass
    // as they are; "Ä" becomes <FEFF00C4>.
    out.append("<FEFF");
    for (QChar c : s) putHex4(out, c.unicode());
    out.append('>');
}

// A name of letters and digits for the font's PostScript name.
QByteArray nameOf(const QRawFont& f) {
    QByteArray n;
    // What is dropped, such as spaces, would need escaping in a PDF name: Times New Roman in Bold
    // becomes TimesNewRoman-Bold.
    for (QChar c : f.familyName() + QLatin1Char('-') + f.styleName())
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-')
            n.append(static_cast<char>(c.unicode()));
    return n.isEmpty() ? QByteArray("Font") : n;
}

// The characters each used glyph stands for, as the lowest code point of the font's
// character map that gives that glyph (Qt's engine takes the same).
QByteArray toUnicode(const Face& face) {
    // 0 means that no character has been found, which is why the search starts at code point 1.
    std::vector<char16_t> of(static_cast<std::size_t>(face.glyphs), 0);
    std::vector<QChar> chars;
    chars.reserve(0x10000);
    for (char32_t u = 1; u < 0x10000; ++u)
        if (u < 0xd800 || u > 0xdfff) chars.push_back(QChar(static_cast<char16_t>(u)));
    std::vector<quint32> glyphs(chars.size());
    int n = static_cast<int>(glyphs.size());
    // All characters are looked up in one call. If it fails the map stays empty, and a valid CMap
    // without entries results: the text still shows but cannot be copied as characters.
    if (face.font.glyphIndexesForChars(chars.data(), static_cast<int>(chars.size()), glyphs.data(), &n) &&
        n == static_cast<int>(chars.size()))
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const quint32 g = glyphs[i];
            // The code points rise, so the first hit is the lowest: a glyph shared by U+0020 and
            // U+00A0 stands for U+0020. Glyph 0 means a missing character and gets no entry.
            if (g > 0 && g < of.size() && face.used[g] && !of[g]) of[g] = chars[i].unicode();
        }
    std::vector<std::pair<int, char16_t>> map;
    for (int g = 0; g < face.glyphs; ++g)
        if (of[static_cast<std::size_t>(g)]) map.emplace_back(g, of[static_cast<std::size_t>(g)]);
    QByteArray out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries, so 250 come out as blocks of 100, 100 and 50.
    for (std::size_t i = 0; i < map.size(); i += 100) {
        const std::size_t end = std::min(map.size(), i + 100);
        putInt(out, static_cast<long long>(end - i));
        out.append(" beginbfchar\n");
        for (std::size_t j = i; j < end; ++j) {
            out.append('<');
            putHex4(out, static_cast<unsigned>(map[j].first));
            out.append("> <");
            putHex4(out, map[j].second);
            out.append(">\n");
        }
        out.append("endbfchar\n");
    }
    out.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    return out;
}

// Puts numbered objects into the buffer and notes where each begins, for the cross-reference
// table. Call reserve(), then begin(), then object() and stream() in any order of numbers, and
// end() last. The buffer must be empty at the start, since its positions serve as file offsets.
class Writer {
public:
    explicit Writer(QByteArray& out) : out_(out) {}

    // The four bytes above 127 in the comment tell programs that move the file to treat it as
    // binary.
    void begin() { out_.append("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"); }

    void object(int n, const QByteArray& body) {
        at(n);
        out_.append(body);
        out_.append("\nendobj\n");
    }

    // The data must be compressed already, as the dictionary says /FlateDecode; extra is added to
    // that dictionary.
    void stream(int n, const QByteArray& data, const QByteArray& extra = {}) {
        at(n);
        out_.append("<< /Length ");
        putInt(out_, data.size());
        out_.append(" /Filter /FlateDecode");
        out_.append(extra);
        out_.append(" >>\nstream\n");
        out_.append(data);
        out_.append("\nendstream\nendobj\n");
    }

    void end(int root, int info) {
        const qsizetype xref = out_.size();
        out_.append("xref\n0 ");
        putInt(out_, static_cast<long long>(offsets_.size()));
        out_.append("\n0000000000 65535 f \n");
        char line[32];
        for (std::size_t i = 1; i < offsets_.size(); ++i) {
            // An entry is exactly 20 bytes, line end included, because readers find entry n by
            // multiplication.
            std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(offsets_[i]));
            out_.append(line, 20);
        }
        out_.append("trailer\n<< /Size ");
        putInt(out_, static_cast<long long>(offsets_.size()));
        out_.append(" /Root ");
        putInt(out_, root);
        out_.append(" 0 R /Info ");
        putInt(out_, info);
        out_.append(" 0 R >>\nstartxref\n");
        putInt(out_, xref);
        out_.append("\n%%EOF\n");
    }

    // An offset of 0 means not written: the header stands before every object, so none can begin
    // at 0.
    bool complete(int objects) const {
        if (static_cast<int>(offsets_.size()) != objects + 1) return false;
        return std::all_of(offsets_.begin() + 1, offsets_.end(), [](qsizetype o) { return o > 0; });
    }

    // Slot 0 belongs to the head of the free list, which end() writes itself; objects count from
    // 1.
    void reserve(int objects) { offsets_.assign(static_cast<std::size_t>(objects) + 1, 0); }

private:
    void at(int n) {
        offsets_[static_cast<std::size_t>(n)] = out_.size();
        putInt(out_, n);
        out_.append(" 0 obj\n");
    }
    QByteArray& out_;
    std::vector<qsizetype> offsets_;
};

QByteArray ref(int n) {
    QByteArray r;
    putInt(r, n);
    r.append(" 0 R");
    return r;
}

}  // namespace

// Whether v/64 fits in the nine digits of putQtReal() without loss, the sign not counted. 63937 is
// 999.015625, 3 + 6 digits, and fits; 64001 is 1000.015625 and does not; 64032 is 1000.5 with 4 +
// 1 digits and does. A whole part of 0 takes no digit.
bool qtPdfWritesInFull(qint64 v) {
    v = std::abs(v);
    int digits = 0;
    for (qint64 whole = v / 64; whole; whole /= 10) ++digits;
    if (qint64 part = v % 64) {  // part/64 has 6 decimals, one fewer for each factor of 2
        digits += 6;
        for (; part % 2 == 0; part /= 2) --digits;
    }
    return digits <= 9;
}

// Makes the whole file in memory. Only a result of true means that pdf holds a complete document.
bool writeOwnPdf(const PageRenderer& pages, const QString& title, QByteArray& pdf) {
    pdf.clear();
    if (!pages.paintsKeptGlyphsOnly()) return false;

    // The fonts, one face for each font file however many sizes it is used at.
    Fonts fonts;
    std::map<QByteArray, int> faceOf;
    for (const QRawFont& f : pages.fonts()) {
        // The size is left out of the key on purpose, so that all sizes of a font share one
        // embedded file.
        const QByteArray key = f.fontTable("head") + f.familyName().toUtf8() + '/' + f.styleName().toUtf8() + '/' +
                               QByteArray::number(f.weight()) + '/' + QByteArray::number(int(f.style()));
        auto it = faceOf.find(key);
        if (it == faceOf.end()) {
            Face face;
            if (!f.isValid() || !face.read(f)) return false;
            it = faceOf.emplace(key, static_cast<int>(fonts.faces.size())).first;
            fonts.faces.push_back(std::move(face));
        }
        SizedFont s;
        s.face = it->second;
        s.size = f.pixelSize();
        // Written as a negation so that NaN is refused too. The size is a divisor in
        // PageContent::glyphs() and in the widths below.
        if (!(s.size > 0) || s.size > 1e6) return false;
        fonts.sized.push_back(std::move(s));
    }

    // The glyphs in use, and their advances where they are used.
    const int pageCount = pages.pageCount();
    std::vector<GlyphsUsed> used;
    // One collector for each worker number that inParallel() can pass, so both must ask
    // workersFor() with the same count.
    for (int i = 0; i < workersFor(pageCount); ++i) used.emplace_back(fonts);
    inParallel(pageCount, [&](int worker, int p) { pages.visitPage(p, used[static_cast<std::size_t>(worker)]); });
    for (const GlyphsUsed& u : used)
        if (u.bad) return false;
    for (std::size_t fi = 0; fi < fonts.sized.size(); ++fi) {
        SizedFont& s = fonts.sized[fi];
        Face& face = fonts.faces[static_cast<std::size_t>(s.face)];
        std::vector<quint32> glyphs;
        for (std::size_t g = 0; g < static_cast<std::size_t>(face.glyphs); ++g)
            if (std::any_of(used.begin(), used.end(), [&](const GlyphsUsed& u) { return u.used[fi][g] != 0; }))
                glyphs.push_back(static_cast<quint32>(g));
        if (!glyphs.empty() && glyphs.back() > 0xffff) return false;
        std::vector<QPointF> advances(glyphs.size());
        if (!glyphs.empty() &&
            !pages.fonts()[fi].advancesForGlyphIndexes(glyphs.data(), advances.data(), static_cast<int>(glyphs.size())))
            return false;
        s.advance64.assign(static_cast<std::size_t>(face.glyphs), 0);
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            // Advances are kept for each size, in 1/64 twips: 7.5 becomes 480. The used flags go
            // to the face, which gathers them over all its sizes.
            s.advance64[glyphs[i]] = std::llround(advances[i].x() * 64);
            face.used[glyphs[i]] = 1;
        }
    }
    // Comes after the flags of all sizes are joined, or the parts of a composite would be missing
    // from the subset. Parts added here get no advance, since the text does not show them itself.
    for (Face& face : fonts.faces) face.addComponents();

    // As Qt's engine maps its dots onto the page and the painter's twips onto its dots.
    const QPageLayout layout = pageLayoutOf(pages);
    const QRect points = layout.fullRectPoints();
    const QSizeF dots = layout.fullRectPixels(kResolution).size();
    const QSizeF paper = pages.pageSize();
    // The size in dots is rounded to whole dots, so the two scales can differ slightly and are
    // kept apart.
    const double sx = dots.width() / paper.width(), sy = dots.height() / paper.height();
    QByteArray pageMatrix, painterMatrix;
    putQtReal(pageMatrix, 72.0 / kResolution);
    pageMatrix.append(" 0 0 ");
    // y is turned round and moved up by the page height, since PDF counts from the bottom edge and
    // the painter from the top.
    putQtReal(pageMatrix, -72.0 / kResolution);
    pageMatrix.append(" 0 ");
    putQtReal(pageMatrix, points.height());
    pageMatrix.append(" cm\n");
    putQtReal(painterMatrix, sx);
    painterMatrix.append(" 0 0 ");
    putQtReal(painterMatrix, sy);
    painterMatrix.append(" 0 0 cm");

    // The pages' contents, made and compressed on several threads.
    std::vector<QByteArray> contents(static_cast<std::size_t>(pageCount));
    inParallel(pageCount, [&](int, int p) {
        PageContent content(fonts, pageMatrix, painterMatrix, sx, sy, paper);
        pages.visitPage(p, content);
        content.finish();
        // Each page writes its own slot of a vector that no longer grows, so the threads need no
        // lock.
        contents[static_cast<std::size_t>(p)] = deflated(content.out, Z_BEST_SPEED);
    });
    for (const QByteArray& c : contents)
        if (c.isEmpty()) return false;

    // Objects: catalog, page tree, information, resources; three for each face, two for each
    // font; two for each page.
    const int catalog = 1, tree = 2, info = 3, resources = 4;
    // Numbers are given out before anything is written, so that objects can refer to later ones.
    // With 2 faces, 3 fonts and 4 pages, the faces take 5 to 10, the fonts 11 to 16 and the pages
    // 17 to 24.
    int next = 5;
    for (std::size_t fi = 0; fi < fonts.faces.size(); ++fi) {
        Face& face = fonts.faces[fi];
        face.firstObject = next;
        next += 3;
        // A subset's name starts with a tag of six capitals of its own.
        for (int i = 0, n = static_cast<int>(fi); i < 6; ++i, n /= 26) face.name += char('A' + n % 26);
        // The tag comes from the face's index, lowest digit first, so it differs between faces:
        // face 0 gets AAAAAA, face 27 BBAAAA.
        face.name += '+' + nameOf(face.font);
    }
    for (SizedFont& s : fonts.sized) {
        s.object = next;
        next += 2;
    }
    const int firstPage = next;
    const int objects = firstPage + 2 * pageCount - 1;

    qsizetype size = 4096;
    for (const QByteArray& c : contents) size += c.size() + 200;
    pdf.reserve(size);
    Writer w(pdf);
    w.reserve(objects);
    w.begin();
    w.object(catalog, "<< /Type /Catalog /Pages " + ref(tree) + " >>");
    {
        QByteArray kids = "<< /Type /Pages /Count " + QByteArray::number(pageCount) + " /Kids [";
        for (int p = 0; p < pageCount; ++p) kids += ref(firstPage + 2 * p) + ' ';
        kids += "] >>";
        w.object(tree, kids);
    }
    {
        QByteArray body = "<< /Creator (Orlix Word) /Producer (Orlix Word) /Title ";
        putTextString(body, title);
        body += " /CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>";
        w.object(info, body);
    }
    {
        QByteArray body = "<< /Font <<";
        // These names must agree with the /F numbers that PageContent writes.
        for (std::size_t i = 0; i < fonts.sized.size(); ++i) body += " /F" + QByteArray::number(qulonglong(i)) + ' ' + ref(fonts.sized[i].object);
        body += " >> /ProcSet [/PDF /Text] >>";
        w.object(resources, body);
    }
    for (std::size_t fi = 0; fi < fonts.faces.size(); ++fi) {
        const Face& face = fonts.faces[fi];
        const QByteArray name = "/" + face.name;
        const auto s16 = [&](const QByteArray& t, int at) { return static_cast<int>(static_cast<qint16>(be16(t, at))); };
        QByteArray d = "<< /Type /FontDescriptor /FontName " + name + " /Flags 4 /FontBBox [";
        for (int at : {36, 38, 40, 42}) {
            putNumber(d, face.scaled(s16(face.head, at)));
            d += ' ';
        }
        d += "] /ItalicAngle ";
        // The angle is a signed 16.16 fixed-point number, hence the division by 65536.
        putNumber(d, face.post.size() >= 8 ? static_cast<qint32>(be32(face.post, 4)) / 65536.0 : 0.0);
        d += " /Ascent ";
        putNumber(d, face.scaled(s16(face.hhea, 4)));
        d += " /Descent ";
        putNumber(d, face.scaled(s16(face.hhea, 6)));
        d += " /CapHeight ";
        // OS/2 has a capital height from version 2 on; for older or shorter tables the ascent
        // stands in.
        putNumber(d, face.scaled(face.os2.size() >= 90 && be16(face.os2, 0) >= 2 ? s16(face.os2, 88) : s16(face.hhea, 4)));
        d += " /StemV ";
        // TrueType states no stem width, so it is estimated from the weight class: 400 gives about
        // 43, 700 about 125.
        putNumber(d, face.os2.size() >= 6 ? 10 + 220 * std::pow((be16(face.os2, 4) - 50) / 900.0, 2) : 80);
        d += " /FontFile2 " + ref(face.firstObject + 1) + " >>";
        w.object(face.firstObject, d);
        const QByteArray file = face.subset();
        const QByteArray packed = deflated(file, Z_BEST_SPEED);
        if (packed.isEmpty()) return false;
        // /Length1 is the font's size before compression.
        w.stream(face.firstObject + 1, packed, " /Length1 " + QByteArray::number(file.size()));
        const QByteArray cmap = deflated(toUnicode(face), Z_BEST_SPEED);
        if (cmap.isEmpty()) return false;
        w.stream(face.firstObject + 2, cmap);
    }
    for (std::size_t fi = 0; fi < fonts.sized.size(); ++fi) {
        const SizedFont& s = fonts.sized[fi];
        const Face& face = fonts.faces[static_cast<std::size_t>(s.face)];
        const QByteArray name = "/" + face.name;
        w.object(s.object, "<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding /Identity-H /DescendantFonts [" +
                               ref(s.object + 1) + "] /ToUnicode " + ref(face.firstObject + 2) + " >>");
        // Each glyph's advance where it is used, in thousandths of the size.
        QByteArray widths;
        for (int g = 0; g < face.glyphs; ++g) {
            // /DW 0 already gives glyphs without an entry a width of 0, so zero advances can be
            // left out.
            if (!s.advance64[static_cast<std::size_t>(g)]) continue;
            putInt(widths, g);
            widths += " [";
            // An advance of 7680, which is 120 twips, at a size of 240 gives 500.
            putNumber(widths, static_cast<double>(s.advance64[static_cast<std::size_t>(g)]) / 64.0 * 1000.0 / s.size);
            widths += "] ";
        }
        w.object(s.object + 1, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                                   " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                                   ref(face.firstObject) + " /CIDToGIDMap /Identity /DW 0 /W [" + widths + "] >>");
    }
    const QByteArray box = "[0 0 " + QByteArray::number(points.width()) + ' ' + QByteArray::number(points.height()) + ']';
    for (int p = 0; p < pageCount; ++p) {
        const int page = firstPage + 2 * p;
        w.object(page, "<< /Type /Page /Parent " + ref(tree) + " /MediaBox " + box + " /Resources " + ref(resources) +
                           " /Contents " + ref(page + 1) + " >>");
        w.stream(page + 1, contents[static_cast<std::size_t>(p)]);
        // The page is now in pdf; letting its copy go keeps memory from holding all pages twice.
        contents[static_cast<std::size_t>(p)] = QByteArray();
    }
    w.end(catalog, info);
    // Catches a mismatch between the numbers given out above and the objects written, which would
    // leave references to nothing.
    if (!w.complete(objects)) {
        pdf.clear();
        return false;
    }
    return true;
}

}  // namespace word
