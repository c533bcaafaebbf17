/*
 * Shows a list document one record at a time and writes each keystroke straight into the
 * document's table, where row 0 names the fields and each later row is a record. runDataForm
 * checks the document, builds the form and handles events until it is closed. Typing and the
 * buttons lead to setValue, addRecord, deleteRecord, showRecord or finish; the first four look the
 * table up afresh and change nothing in it once the list is closed. They share record_, which
 * counts from 0 and is -1 for no record, so a record's row is record_ + 1.
 */
#include "word/dataform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/desktop.h"
#include "platform/windows.h"
#include "rtf/document.h"
#include "word/application.h"
#include "word/datasource.h"

namespace word {

namespace {

// One slot for the whole process, handed out by reference so that callers can set it. A form
// empties it only while it still holds that form, so one that goes away late cannot wipe out a
// newer one.
DataForm*& openForm() {
    static DataForm* form = nullptr;
    return form;
}

// The cell's format for new text: its own first run, else the header's, not bold.
rtf::Run formatFor(const rtf::Cell& cell, const rtf::Cell* header) {
    // The cell comes first, so text typed over old text keeps its look, bold included. The header
    // may be null and is then passed over.
    for (const rtf::Cell* c : {&cell, header})
        if (c)
            for (const rtf::Paragraph& p : c->paragraphs)
                if (!p.runs.empty()) {
                    rtf::Run r = p.runs.front();
                    r.text.clear();
                    r.field = rtf::FieldKind::None;
                    r.fieldName.clear();
                    if (c == header) r.bold = false;
                    return r;
                }
    return rtf::Run{};
}

void setCellText(rtf::Cell& cell, const rtf::Cell* header, const QString& text) {
    // Format and alignment are read before the clear below, which removes the paragraphs they come
    // from.
    const rtf::Run format = formatFor(cell, header);
    const rtf::Align align = cell.paragraphs.empty() ? rtf::Align::Left : cell.paragraphs.front().align;
    QString t = text;
    // CR LF goes first; otherwise its LF would become a second CR and add an empty paragraph.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    cell.paragraphs.clear();
    // Empty text still splits into one empty line, so a cleared cell keeps one paragraph, without
    // runs. The next text typed there takes the header's format.
    for (const QString& line : t.split(QLatin1Char('\r'))) {
        rtf::Paragraph p;
        p.align = align;
        if (!line.isEmpty()) {
            rtf::Run r = format;
            r.text = line.toStdU16String();
            p.runs.push_back(std::move(r));
        }
        cell.paragraphs.push_back(std::move(p));
    }
}

}  // namespace

const rtf::Table* listTable(const Document& doc) {
    for (const rtf::Block& b : doc.content().blocks)
        if (const auto* t = std::get_if<rtf::Table>(&b); t && !t->rows.empty()) return t;
    return nullptr;
}

rtf::Table* editListTable(Document& doc) {
    // The read-only lookup comes first, so a document without a list never reaches edit(), which
    // counts as a change.
    if (!listTable(doc)) return nullptr;
    for (rtf::Block& b : doc.edit().blocks)
        if (auto* t = std::get_if<rtf::Table>(&b); t && !t->rows.empty()) return t;
    return nullptr;
}

DataForm* DataForm::current() { return openForm(); }

DataForm::DataForm(Application& app, Document& doc, QWidget* parentWindow, platform::HWND owner)
    : QDialog(parentWindow), app_(app), doc_(&doc) {
    setWindowTitle(QStringLiteral("Tietolomake - ") + doc.name);
    setWindowModality(Qt::WindowModal);
    auto* grid = new QGridLayout;
    // Used without a null test: the document must be among the application's documents and hold a
    // list.
    const rtf::Table* t = table();
    const std::vector<rtf::Cell>& header = t->rows.front().cells;
    for (std::size_t i = 0; i < header.size(); ++i) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        // As long as a field's name may be where a source is read: a longer one is cut.
        label->setText(cellText(header[i]).trimmed().left(kMaxFieldNameLength) + QLatin1Char(':'));
        auto* edit = new QLineEdit(this);
        const int field = static_cast<int>(i);
        // textEdited reports the user's typing but not setText, so refreshFields can fill the
        // lines without writing the values back into the table.
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
            platform::RaiseApplicationEvent([&] { setValue(field, text); });
        });
        grid->addWidget(label, field, 0);
        grid->addWidget(edit, field, 1);
        labels_.push_back(label);
        edits_.push_back(edit);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* add = new QPushButton(QStringLiteral("&Uusi"), this);
    delete_ = new QPushButton(QStringLiteral("&Poista"), this);
    previous_ = new QPushButton(QStringLiteral("<"), this);
    next_ = new QPushButton(QStringLiteral(">"), this);
    previous_->setToolTip(QStringLiteral("Edellinen tietue"));
    next_->setToolTip(QStringLiteral("Seuraava tietue"));
    number_ = new QLabel(this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { platform::RaiseApplicationEvent([this] { finish(); }); });
    connect(add, &QPushButton::clicked, this, [this] { platform::RaiseApplicationEvent([this] { addRecord({}); }); });
    connect(delete_, &QPushButton::clicked, this, [this] { platform::RaiseApplicationEvent([this] { deleteRecord(); }); });
    // showRecord counts from 1 and record_ from 0. On the fifth record record_ is 4, so this
    // button asks for number 4 and the next one for 4 + 2 = 6.
    connect(previous_, &QPushButton::clicked, this, [this] { platform::RaiseApplicationEvent([this] { showRecord(record_); }); });
    connect(next_, &QPushButton::clicked, this, [this] { platform::RaiseApplicationEvent([this] { showRecord(record_ + 2); }); });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {ok, add, delete_}) buttons->addWidget(b);
    buttons->addStretch();
    auto* nav = new QHBoxLayout;
    nav->addWidget(new QLabel(QStringLiteral("Tietue:"), this));
    nav->addWidget(previous_);
    nav->addWidget(number_);
    nav->addWidget(next_);
    nav->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(nav);

    record_ = recordCount() > 0 ? 0 : -1;
    refreshFields();
    if (!edits_.empty()) edits_.front()->setFocus();
    openForm() = this;
    platform::WindowManager& wm = platform::Desktop::get().windows();
    handle_ = wm.create(windowClass(), windowTitle(), this, 0, false, owner);
    wm.showWindow(handle_, platform::SW_SHOWNORMAL);
    wm.setForeground(handle_);
    platform::Desktop::get().log(QStringLiteral("data-form open %1 fields=%2 records=%3")
                                     .arg(platform::logQuote(doc.name))
                                     .arg(header.size())
                                     .arg(recordCount()));
}

DataForm::~DataForm() {
    if (openForm() == this) openForm() = nullptr;
    // finish() leaves handle_ at 0, so this acts only for a form deleted without having been
    // finished.
    if (handle_ && platform::Desktop::exists()) platform::Desktop::get().windows().destroy(handle_);
}

// doc_ is compared as an address and not followed, so the answer holds even after the document has
// been destroyed.
bool DataForm::listOpen() const {
    // The list may have been closed meanwhile.
    for (const auto& d : app_.documents())
        if (d.get() == doc_) return true;
    return false;
}

const rtf::Table* DataForm::table() const { return listOpen() ? listTable(*doc_) : nullptr; }

rtf::Table* DataForm::editTable() { return listOpen() ? editListTable(*doc_) : nullptr; }

int DataForm::recordCount() const {
    const rtf::Table* t = table();
    return t ? static_cast<int>(t->rows.size()) - 1 : 0;
}

void DataForm::changed() {
    doc_->modified = true;
    app_.refresh();
}

void DataForm::setValue(int field, const QString& text) {
    // Typed into the empty form of a list with no records: the first record begins, as Word's.
    if (record_ < 0 && recordCount() == 0 && !text.isEmpty()) {
        // addRecord ends by blanking the lines and moving the focus to the first one, so the typed
        // text and the focus are put back here. The value itself is stored further down, in the
        // new record.
        addRecord({});
        edits_[static_cast<std::size_t>(field)]->setText(text);
        edits_[static_cast<std::size_t>(field)]->setFocus();
    }
    rtf::Table* t = editTable();
    if (!t || record_ < 0 || record_ + 1 >= static_cast<int>(t->rows.size())) return;
    const rtf::Row& header = t->rows.front();
    rtf::Row& row = t->rows[static_cast<std::size_t>(record_) + 1];
    // A short row grows to the header's cells.
    while (row.cells.size() <= static_cast<std::size_t>(field)) {
        const std::size_t i = row.cells.size();
        rtf::Cell c;
        // The edge is the header cell's, else 1440 past the left neighbour's, or 1440 for a first
        // cell. Field 3 in a row of two cells adds cells 2 and 3; with no header cell there, a
        // neighbour ending at 2880 gives 4320.
        c.rightEdge = i < header.cells.size() ? header.cells[i].rightEdge : (i ? row.cells[i - 1].rightEdge + 1440 : 1440);
        c.paragraphs.push_back({});
        row.cells.push_back(std::move(c));
    }
    // The lines are laid out once, when the form opens, so the header may have fewer cells by now;
    // formatFor accepts the null.
    const rtf::Cell* head = static_cast<std::size_t>(field) < header.cells.size() ? &header.cells[static_cast<std::size_t>(field)] : nullptr;
    setCellText(row.cells[static_cast<std::size_t>(field)], head, text);
    changed();
}

void DataForm::addRecord(const QStringList& values) {
    rtf::Table* t = editTable();
    if (!t) return;
    rtf::Row row;
    const rtf::Row& header = t->rows.front();
    row.height = header.height;
    row.leftOffset = header.leftOffset;
    for (const rtf::Cell& h : header.cells) {
        rtf::Cell c;
        c.rightEdge = h.rightEdge;
        c.paragraphs.push_back({});
        row.cells.push_back(std::move(c));
    }
    // header refers into this same vector, and push_back may move the rows, so it must not be used
    // after this line.
    t->rows.push_back(std::move(row));
    // The new row is the last: a header and three records make four rows, so record_ becomes 2. It
    // is set before setValue, which writes to the record it points at.
    record_ = static_cast<int>(t->rows.size()) - 2;
    for (int i = 0; i < values.size() && i < static_cast<int>(edits_.size()); ++i) setValue(i, values[i]);
    changed();
    QStringList quoted;
    for (const QString& v : values) quoted << platform::logQuote(v);
    platform::Desktop::get().log(QStringLiteral("data-form add %1").arg(quoted.join(QLatin1Char(' '))).trimmed());
    refreshFields();
    if (!edits_.empty()) edits_.front()->setFocus();
}

void DataForm::deleteRecord() {
    rtf::Table* t = editTable();
    if (!t || record_ < 0 || record_ + 1 >= static_cast<int>(t->rows.size())) return;
    // record_ + 1 is both the row's index and the number the user sees, so it is logged before
    // record_ changes.
    t->rows.erase(t->rows.begin() + record_ + 1);
    platform::Desktop::get().log(QStringLiteral("data-form delete %1").arg(record_ + 1));
    // The following record moves up into view. Deleting the third of three gives min(2, 1) = 1;
    // deleting the only one gives -1.
    record_ = std::min(record_, recordCount() - 1);
    changed();
    refreshFields();
}

void DataForm::showRecord(int number) {
    const int count = recordCount();
    // std::clamp needs a low bound no greater than the high one, so an empty list leaves here. In
    // a list of five, 0 goes to the first record and 99 to the fifth.
    if (count == 0) return;
    record_ = std::clamp(number, 1, count) - 1;
    refreshFields();
}

void DataForm::refreshFields() {
    const rtf::Table* t = table();
    const int count = recordCount();
    // Steps back when the table has lost rows; with no records left, or the list closed, record_
    // becomes -1.
    if (record_ >= count) record_ = count - 1;
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        QString value;
        if (t && record_ >= 0) {
            const rtf::Row& row = t->rows[static_cast<std::size_t>(record_) + 1];
            if (i < row.cells.size()) value = cellText(row.cells[i]);
        }
        edits_[i]->setText(value);
        // The empty form of a list with no records takes the first one as it is typed.
        edits_[i]->setEnabled(record_ >= 0 || count == 0);
    }
    number_->setText(count ? QStringLiteral("%1 / %2").arg(record_ + 1).arg(count) : QStringLiteral("0 / 0"));
    previous_->setEnabled(record_ > 0);
    next_->setEnabled(record_ + 1 < count);
    delete_->setEnabled(record_ >= 0);
}

void DataForm::finish() {
    // The OK button, done() and the guard in runDataForm can all come here, so the work is done
    // once. Clearing open_ is what ends the loop in runDataForm.
    if (!open_) return;
    open_ = false;
    platform::Desktop::get().log(QStringLiteral("data-form close records=%1").arg(recordCount()));
    hide();
    if (openForm() == this) openForm() = nullptr;
    // handle_ is zeroed before the window is destroyed, so neither a nested call nor the
    // destructor destroys it again.
    if (const platform::HWND h = std::exchange(handle_, 0); h && platform::Desktop::exists())
        platform::Desktop::get().windows().destroy(h);
}

void DataForm::done(int r) {
    // Closed by Esc or its close button: the same as OK, as the edits are already in the list.
    finish();
    QDialog::done(r);
}

bool listWithinBounds(const Document& doc) {
    const rtf::Table* t = listTable(doc);
    if (!t) return true;
    // The bound on cells is for records alone, so kMaxFields is added to leave room for the header
    // row.
    return t->rows.front().cells.size() <= static_cast<std::size_t>(kMaxFields) &&
           t->cellCount() <= static_cast<std::size_t>(kMaxSourceCells + kMaxFields);
}

bool runDataForm(Application& app, Document& doc) {
    // listWithinBounds is true for a document without a list, so the list itself must be tested
    // too.
    if (!listTable(doc) || !listWithinBounds(doc)) return false;
    // The QPointer turns null if the form is deleted while events are handled, as with its parent
    // window; the loop and the guard both test it.
    QPointer<DataForm> form = new DataForm(app, doc, app.windowWidget(), app.window());
    // Closes the form on a return and on an exception alike. deleteLater leaves the deletion to
    // the event loop, so the form does not vanish under a handler of its own that is still
    // running.
    struct Dismiss {
        QPointer<DataForm>& form;
        ~Dismiss() {
            if (!form) return;
            form->finish();
            form->deleteLater();
        }
    } dismiss{form};
    // The caller waits here until the user closes the form, as inside a dialog.
    while (form && form->isOpen()) platform::DoEvents();
    return true;
}

}  // namespace word
