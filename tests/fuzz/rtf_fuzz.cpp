// libFuzzer target for the RTF reader: any input must read without crashing, and what was read
// must write and read back unchanged. Read keeping its source, it writes back as that source
// byte for byte; changed as the data form changes a list (a cell's text, a new row, a row
// deleted), it writes what reads back as the change; and changing a cell to and fro does not
// make the text grow.
#include "rtf/document.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

rtf::Table* firstTable(rtf::Document& doc) {
    for (rtf::Block& b : doc.blocks)
        if (auto* t = std::get_if<rtf::Table>(&b); t && !t->rows.empty()) return t;
    return nullptr;
}

// The last row's first cell holds `text`; false when there is no such cell.
bool setLastCell(rtf::Document& doc, const std::u16string& text) {
    rtf::Table* t = firstTable(doc);
    if (!t || t->rows.back().cells.empty()) return false;
    rtf::Cell& cell = t->rows.back().cells.front();
    rtf::Run run = cell.paragraphs.empty() || cell.paragraphs.front().runs.empty() ? rtf::Run{} : cell.paragraphs.front().runs.front();
    run.field = rtf::FieldKind::None;
    run.fieldName.clear();
    run.text = text;
    rtf::Paragraph p;
    if (!cell.paragraphs.empty()) p.align = cell.paragraphs.front().align;
    p.runs.push_back(run);
    cell.paragraphs.assign(1, p);
    return true;
}

void check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const rtf::Document doc = rtf::read(input);
    if (doc.blocks.size() >= 200) return 0;
    const std::string written = rtf::write(doc);
    check(rtf::read(written) == doc);

    const rtf::Document kept = rtf::readKeepingSource(input);
    check(kept == doc);
    check(rtf::write(kept) == input);

    // The edits keep the model as the reader makes it (one run where the format is one), as
    // the data form does: any other model could not read back as itself from any writer.
    rtf::Document edited = kept;
    if (rtf::Table* t = firstTable(edited)) {
        t->rows.push_back(t->rows.back());  // a copy: it claims the same origin
        setLastCell(edited, u"Eino");
        rtf::Row fresh;  // as the data form adds one
        fresh.height = t->rows.back().height;
        fresh.leftOffset = t->rows.back().leftOffset;
        for (const rtf::Cell& c : t->rows.back().cells)
            fresh.cells.push_back(rtf::Cell{{rtf::Paragraph{{rtf::Run{u"Uusi \u00e4\u20ac"}}}}, c.rightEdge});
        t->rows.push_back(fresh);
        if (t->rows.size() > 3) t->rows.erase(t->rows.begin() + 1);
    }
    if (auto* p = edited.blocks.empty() ? nullptr : std::get_if<rtf::Paragraph>(&edited.blocks.front()))
        p->runs.assign(1, rtf::Run{u"x"});
    edited.variables.emplace_back(u"Uusi", u"arvo");
    check(rtf::read(rtf::write(edited)) == edited);

    // To and fro: the text for a value comes back the same. (The first ones may differ: where
    // a source cannot be kept, a text written whole is the next source.)
    rtf::Document current = kept;
    const std::u16string values[] = {u"A\u00e4", u"B"};
    std::string texts[6];
    for (int i = 0; i < 6; ++i) {
        if (!setLastCell(current, values[i % 2])) return 0;
        texts[i] = rtf::write(current);
        check(rtf::read(texts[i]) == current);
        current = rtf::readKeepingSource(texts[i]);
    }
    check(texts[5] == texts[3]);
    return 0;
}
