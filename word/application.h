#pragma once
// The word processor that stands where Word stood: one application beside the wizard, with
// its documents, its own settings and its main window, driven through WordBasic.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/files.h"
#include "platform/types.h"
#include "rtf/document.h"
#include "word/datasource.h"
#include "word/editing.h"
#include "word/render.h"

namespace word {

class MainWindow;
class PrintPreview;

// Its own name, in its window's title ("Orlix Word - Asiakirja1") and its messages.
inline const QString kProgramName = QStringLiteral("Orlix Word");

// Its own settings, kept in the registry under a key of its own.
struct Settings {
    int version = 8;            // 7 stands in for Word 95 ("OpusApp"), 8 for Word 97 ("_WwA")
    QString documentFolder;     // the default document folder
    QString userAddress;        // the user's mailing address, lines separated by CR
    bool smartCutPaste = true;
};
inline const QString kSettingsKey = QStringLiteral("Software\\Orlix\\Orlix Word\\Settings");
Settings readSettings();
void writeSettings(const Settings& s);

// One document in memory: the application owns it; its window, the print preview and the
// renderer read it in place, never a copy. Every change of what the pages show goes through
// edit(), setContent() or a DocumentEditor and moves revision() on, so that a view lays the
// pages out again, once, when it next paints.
class Document {
public:
    QString name;          // "Asiakirja1", or the file name once saved or opened
    QString path;          // "" until saved
    QString attachedTemplate;
    QStringList macros;    // declared by the attached template
    std::optional<MergeSource> mergeSource;
    int record = 1;        // the data source's current record, from 1
    bool modified = false; // changed since it was opened or saved
    Selection selection;   // the insertion point and the selection over content's body

    const rtf::Document& content() const { return content_; }
    // The content to change in place: counts as a change. Not to be kept past the change.
    rtf::Document& edit() {
        ++revision_;
        return content_;
    }
    void setContent(rtf::Document replacement) {
        content_ = std::move(replacement);
        ++revision_;
    }
    std::uint64_t revision() const { return revision_; }

    // Variables are not shown: setting one is no change of the pages.
    QString variable(const QString& name) const;
    void setVariable(const QString& name, const QString& value);

    // The pages at the present revision, laid out once for whatever shows or prints them while
    // one of them holds them. They read the content in place: a holder keeps the document too.
    std::shared_ptr<const PageRenderer> pages() const;

private:
    friend class DocumentEditor;
    rtf::Document content_;
    std::uint64_t revision_ = 0;
    mutable std::weak_ptr<const PageRenderer> pages_;
    mutable std::uint64_t pagesAt_ = 0;
    std::uint64_t shapedAt_ = ~std::uint64_t(0);  // the revision an editor last left in shape
};

// The edits of one command on a document and its selection. The body is brought into shape
// only when something other than an editor changed it since; a change counts once the
// command is done, so moves alone leave the pages as they are.
class DocumentEditor : public Editor {
public:
    explicit DocumentEditor(Document& doc);
    ~DocumentEditor();
    DocumentEditor(const DocumentEditor&) = delete;
    DocumentEditor& operator=(const DocumentEditor&) = delete;

private:
    Document& doc_;
};

// The macros a template declares, in its document variable of this name (names blank-separated).
inline const QString kMacroDeclaration = QStringLiteral("OrlixMacros");

class Application {
public:
    // The running word processor, or null.
    static Application* running();
    // Starts the word processor; its main window opens after delayMs on the desktop's clock.
    // A running one is brought to the front instead.
    static Application& start(int delayMs);
    // Ends it: its documents go unsaved and its window closes (the user closed it).
    static void quit();

    const Settings& settings() const { return settings_; }
    // The option set by WordBasic's editing options; the word processor keeps it while it runs.
    void setSmartCutPaste(bool on) { settings_.smartCutPaste = on; }

    // AutoText entries by their case-folded names, kept across documents while it runs.
    std::map<QString, Fragment>& autoText() { return autoText_; }
    // Whether the last find found its text.
    bool findFound() const { return findFound_; }
    void setFindFound(bool found) { findFound_ = found; }
    QString windowClass() const;
    platform::HWND window() const { return window_; }
    // The main window's widget (null until it opens), the parent of its dialogs.
    QWidget* windowWidget() const;
    bool windowOpen() const { return window_ != 0; }
    QString title() const;

    // Shared with the views that show them; closing one drops the application's share.
    std::vector<std::shared_ptr<Document>>& documents() { return documents_; }
    Document* active();
    std::shared_ptr<Document> shared(const Document* doc) const;
    Document& newDocument();
    void closeActive();
    // Closes the document, unsaved; the next one becomes active when it was the active one.
    void close(Document* doc);
    void activate(Document* doc);

    bool screenUpdating() const { return screenUpdatingOff_ == 0; }
    void setScreenUpdating(bool on);

    // The window shows the active document; called after every change that shows.
    void refresh();

    // Print preview of the active document in a window of its own; the main window's title
    // says so while it lasts. Its end writes "1" into the document's variable "PrintPreview"
    // when that is "0", as the wizard's template would. Closing the document ends it too.
    void startPrintPreview();
    void endPrintPreview();
    bool inPrintPreview() const { return previewed_ != nullptr; }
    Document* previewed() const { return previewed_; }
    platform::HWND previewWindow() const;

private:
    Application();
    void openWindow();
    Settings settings_;
    std::vector<std::shared_ptr<Document>> documents_;
    Document* active_ = nullptr;
    int nextNumber_ = 1;
    platform::HWND window_ = 0;
    MainWindow* widget_ = nullptr;
    int openTimer_ = 0;
    int enableListener_ = 0;
    int screenUpdatingOff_ = 0;
    std::map<QString, Fragment> autoText_;
    bool findFound_ = false;
    Document* previewed_ = nullptr;
    PrintPreview* preview_ = nullptr;
    friend class MainWindow;
};

// Registers the word processor's program file and its automation object with the platform.
void registerWordProcessor();

// Commands that the harness makes fail, by dispatch id.
std::set<int>& failingCommands();

// Reads a document file: RTF, or plain text taken as paragraphs; TooBig beyond the bounds of
// a document (word/datasource.h).
std::optional<rtf::Document> readDocumentFile(const QString& file, SourceError* error = nullptr);
// Saves the document as RTF; false when any part of the writing failed, the file as it was.
bool writeDocumentFile(const rtf::Document& doc, const QString& file);
// Saves the document as the file, which it then is (its path and name), and logs it; false,
// with the document and the old file as they were, when the file could not be written whole.
bool saveDocumentAs(Document& doc, QString path);

// The file layer under every save (documents and PDFs too).
using platform::SaveFault;
using platform::saveFault;
using platform::SaveStep;

}  // namespace word
