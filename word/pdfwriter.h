#pragma once
// The PDF of the renderer's pages written here from its kept layout, without Qt's PDF engine:
// each glyph where that engine puts it, a page's line of glyphs as one text array.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace word {

class PageRenderer;

// The pages as PDF 1.4 in `pdf`, titled `title`. False, and `pdf` left empty, for pages that
// it cannot write as Qt's engine draws them (text painted from its layout again; a font that is
// not TrueType outlines or that Qt would not embed): those go through Qt's engine.
bool writeOwnPdf(const PageRenderer& pages, const QString& title, QByteArray& pdf);

// Whether Qt's PDF engine writes v/64 in full: it writes at most nine digits and cuts off the rest.
bool qtPdfWritesInFull(qint64 v);

}  // namespace word
