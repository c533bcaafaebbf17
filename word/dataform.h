#pragma once
// The data form: a list document's records one at a time, a labelled line per field, with
// Add New, Delete, previous, next and OK. Edits go into the list's table at once.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <vector>

#include "platform/types.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace rtf {
struct Table;
}

namespace word {

class Application;
class Document;

// The table that makes a document a list: its first table whose first row names the fields.
const rtf::Table* listTable(const Document& doc);
// The same, to change in place: counts as a change of the document.
rtf::Table* editListTable(Document& doc);

class DataForm : public QDialog {
    Q_OBJECT
public:
    DataForm(Application& app, Document& doc, QWidget* parentWindow, platform::HWND owner);
    ~DataForm() override;

    // The form that is open, or null.
    static DataForm* current();
    static QString windowClass() { return QStringLiteral("OrlixDataForm"); }

    platform::HWND handle() const { return handle_; }
    bool isOpen() const { return open_; }
    // From 1; 0 when the list has no record.
    int recordNumber() const { return record_ + 1; }
    int recordCount() const;

    // What the user does, also what a script does.
    void addRecord(const QStringList& values);
    void deleteRecord();
    void showRecord(int number);
    void finish();

protected:
    void done(int r) override;

private:
    bool listOpen() const;
    const rtf::Table* table() const;
    rtf::Table* editTable();
    void setValue(int field, const QString& text);
    void refreshFields();
    void changed();

    Application& app_;
    Document* doc_;
    std::vector<QLabel*> labels_;
    std::vector<QLineEdit*> edits_;
    QLabel* number_;
    QPushButton *previous_, *next_, *delete_;
    int record_ = -1;  // from 0
    bool open_ = true;
    platform::HWND handle_ = 0;
};

// Whether the document's list is within a data source's bounds (its fields and cells), which
// is what the form shows: a line for each field.
bool listWithinBounds(const Document& doc);

// Shows the data form on the document and returns when the user has closed it; false when
// the document is no list, or a list beyond those bounds.
bool runDataForm(Application& app, Document& doc);

}  // namespace word
