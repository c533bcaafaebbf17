// WordBasic: the word processor's automation object, called by dispatch id.
#include <QFileInfo>
#include <cmath>

#include "platform/automation.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/label_limits.h"
#include "platform/label_pitch.h"
#include "platform/measure.h"
#include "platform/windows.h"
#include "platform/wordbasic_ids.h"
#include "word/application.h"
#include "word/editing.h"
#include "word/dataform.h"
#include "word/merge.h"

namespace word {

namespace {

// What a failed command hands back to its caller: the number a script can test and the text shown
// with it. Several failures share a number: kBadArgument, kInjected, kBadMeasure and kCharNotFound
// all have 5, so only the text tells those apart.
struct Failure {
    long number;
    QString text;
};

// Errors as the word processor reports them.
const Failure kNoDocument{4248, QStringLiteral("Komento ei ole käytettävissä, koska yhtään asiakirjaa ei ole avoinna.")};
const Failure kFileNotFound{53, QStringLiteral("Tiedostoa ei löydy.")};
const Failure kCannotSave{75, QStringLiteral("Tiedostoa ei voi tallentaa.")};
const Failure kNoMacro{124, QStringLiteral("Makroa ei löydy.")};
const Failure kNoDataSource{5922, QStringLiteral("Tietolähdettä ei voi avata.")};
const Failure kBadArgument{5, QStringLiteral("Virheellinen argumentti.")};
const Failure kInjected{5, QStringLiteral("Komento epäonnistui.")};
const Failure kBadMeasure{5, QStringLiteral("Virheellinen mitta.")};
const Failure kNotAvailable{509, QStringLiteral("Komento ei ole käytettävissä.")};
const Failure kNotInTable{4605, QStringLiteral("Komento ei ole käytettävissä, koska lisäyskohta ei ole taulukossa.")};
const Failure kTableInTable{4605, QStringLiteral("Taulukkoa ei voi lisätä taulukon sisään.")};
const Failure kOutOfRange{4608, QStringLiteral("Arvo on sallitun alueen ulkopuolella.")};
const Failure kEmptySelection{4198, QStringLiteral("Valinta on tyhjä.")};
const Failure kEmptyClipboard{4198, QStringLiteral("Leikepöydällä ei ole liitettävää.")};
const Failure kNoAutoText{5487, QStringLiteral("Pikatekstiä ei ole.")};
const Failure kCharNotFound{5, QStringLiteral("Merkkiä ei löydy valinnan jälkeen.")};
const Failure kNoWindow{5941, QStringLiteral("Ikkunaa ei ole.")};
const Failure kNotAList{5852, QStringLiteral("Asiakirja ei ole tietoluettelo: siinä ei ole taulukkoa, jonka ensimmäinen rivi nimeää kentät.")};
const Failure kListTooBig{5852, sourceErrorText(SourceError::TooBig)};
// The limits in the text are worked out from the constants that enforce them, so a changed
// constant changes the message too. The integer division gives whole megabytes, rounded down.
const Failure kDocumentTooBig{7, QStringLiteral("Asiakirja on liian suuri avattavaksi: tiedosto saa olla enintään %1 Mt, ja "
                                               "sen taulukoissa voi olla enintään %2 solua.")
                                     .arg(kMaxDataFileBytes / (1024 * 1024))
                                     .arg(kMaxSourceCells)};
const Failure kMergeTooBig{5631, QStringLiteral("Yhdistetystä asiakirjasta tulisi liian suuri.")};
const Failure kNoRecords{5631, QStringLiteral("Tietolähteessä ei ole yhdistettäviä tietueita.")};

// The largest page and measure the commands take: 22 inches.
constexpr int kMaxMeasure = 22 * 1440;

// Thrown from any depth of a command and caught in invoke() alone. It does not derive from
// std::exception, so a handler for that type in between would let it pass.
class CommandError {
public:
    explicit CommandError(Failure f) : failure(std::move(f)) {}
    Failure failure;
};

// Takes a command from its id to its result: invoke() looks up the running application, run() and
// then runEditing() pick the command, and edit() does the work that needs an insertion point. The
// object has no fields of its own. What must last between two calls, such as the current record or
// whether a search found something, lives in the application or in the document, so any instance
// can continue what another began.
class WordBasic : public platform::Dispatch {
public:
    // Each command either returns a value or throws CommandError, and both end here as a
    // DispatchResult. After a throw the assignment to result.value has not happened, so an error
    // comes with an empty value.
    platform::DispatchResult invoke(int id, const platform::DispatchArgs& args, bool asFunction) override {
        platform::DispatchResult result;
        try {
            // Tested before anything else, so a command listed as failing raises kInjected even
            // while no word processor runs.
            if (failingCommands().count(id)) throw CommandError(kInjected);
            // Looked up afresh on each call, because an object handed out earlier can outlive the
            // running word processor. The caller then gets the same error as with no document
            // open.
            Application* app = Application::running();
            if (!app) throw CommandError(kNoDocument);
            result.value = run(*app, id, args);
        } catch (const CommandError& e) {
            result.error = e.failure.number;
            result.errorText = e.failure.text;
        }
        // Logged after the command has run, because the line includes its outcome. Lines that the
        // command itself logs therefore come before its own.
        log(id, args, asFunction, result);
        return result;
    }

private:
    // Writes one line per call. An unnamed argument is written as its value and a named one as
    // id=value, so a first argument 5 and one with id 3 and value 7 give "(5,3=7)". A returned
    // value is added only for a call made as a function, and an error takes its place.
    static void log(int id, const platform::DispatchArgs& args, bool asFunction, const platform::DispatchResult& r) {
        QStringList parts;
        for (const platform::DispatchArg& a : args) {
            QString v = platform::dispatchValueText(a.value);
            parts << (a.id < 0 ? v : QStringLiteral("%1=%2").arg(a.id).arg(v));
        }
        QString line = QStringLiteral("word %1(%2)").arg(id).arg(parts.join(QLatin1Char(',')));
        if (r.failed())
            line += QStringLiteral(" raises %1 %2").arg(r.error).arg(platform::logQuote(r.errorText));
        else if (asFunction)
            line += QStringLiteral(" -> ") + platform::dispatchValueText(r.value);
        platform::Desktop::get().log(line);
    }

    // The argument at a position, or the one named by that id.
    static QVariant arg(const platform::DispatchArgs& args, int position, int named = -2) {
        // Only unnamed arguments advance the position; named ones are matched by id wherever they
        // stand. With the arguments 5, id 3 = 7 and 9, position 1 is the 9 and position 3 is the
        // 7. The first match in call order wins, and no match gives an invalid QVariant, which
        // given() reports as absent.
        int pos = 0;
        for (const platform::DispatchArg& a : args) {
            if (a.id < 0 && pos++ == position) return a.value;
            if (a.id >= 0 && a.id == (named == -2 ? position : named)) return a.value;
        }
        return {};
    }

    // Tells an argument left out from one that was passed. An empty text still counts as given, so
    // commands that accept one as "not set" test for it themselves.
    static bool given(const QVariant& v) { return v.isValid() && !v.isNull(); }

    // A count or switch: a number, or a text of one.
    static int number(const QVariant& v, int fallback) {
        // Whole numbers are read first; other texts are tried as a decimal with comma or point and
        // rounded, halves away from zero: "2,5" gives 3. The limit of 2e9 keeps the rounded value
        // inside an int. An empty text is no number and raises kBadArgument instead of giving the
        // fallback.
        if (!given(v)) return fallback;
        bool ok = false;
        if (v.typeId() == QMetaType::QString) {
            QString t = v.toString().trimmed();
            int n = t.toInt(&ok);
            if (ok) return n;
            const double d = t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok || !std::isfinite(d) || std::abs(d) > 2e9) throw CommandError(kBadArgument);
            return static_cast<int>(std::lround(d));
        }
        const int n = v.toInt(&ok);
        if (!ok) throw CommandError(kBadArgument);
        return n;
    }

    // Any number but 0 is on, so both 1 and -1 switch on. A text that is no number raises
    // kBadArgument, as in number().
    static bool flag(const QVariant& v, bool fallback = false) { return number(v, fallback ? -1 : 0) != 0; }

    // A measure in twips: a text with its unit ("0.5\""), or a number of points.
    static int measure(const QVariant& v, int lo, int hi) {
        // A number is taken as points at 20 twips each, so 72 becomes 1440 twips, one inch. A text
        // goes through TextTwips instead. The namespace is found although this method has the same
        // name, because a name before :: is looked up among namespaces and types only.
        std::optional<double> t;
        if (v.typeId() == QMetaType::QString)
            t = measure::TextTwips(v.toString());
        else if (v.canConvert<double>())
            t = v.toDouble() * 20;
        // These checks come before the rounding, which needs a finite value that fits a long long.
        // An unreadable value raises kBadMeasure, while a readable one outside lo to hi raises
        // kOutOfRange. Both limits are themselves allowed.
        if (!t || !std::isfinite(*t) || std::abs(*t) > 1e9) throw CommandError(kBadMeasure);
        const long long twips = std::llround(*t);
        if (twips < lo || twips > hi) throw CommandError(kOutOfRange);
        return static_cast<int>(twips);
    }

    // An absent argument gives nullopt, so the caller can leave that setting as it is. One that is
    // given but unreadable still raises; it is not treated as absent.
    static std::optional<int> optionalMeasure(const platform::DispatchArgs& args, int position, int lo, int hi) {
        const QVariant v = arg(args, position);
        if (!given(v)) return std::nullopt;
        return measure(v, lo, hi);
    }

    // The way commands reach the document they work on. It throws when none is active, so callers
    // use the reference without a test, and some call it for that check alone.
    static Document& activeDoc(Application& app) {
        Document* d = app.active();
        if (!d) throw CommandError(kNoDocument);
        return *d;
    }

    // A missing file gets the plain file error. Other reasons keep the number of kNoDataSource and
    // add their own text after its sentence, so a script tests one number and the user still reads
    // the cause.
    static Failure sourceFailure(SourceError why) {
        if (why == SourceError::Missing) return kFileNotFound;
        return Failure{kNoDataSource.number, kNoDataSource.text + QLatin1Char(' ') + sourceErrorText(why)};
    }

    // A document that cannot be opened: beyond a document's bounds, or as a data source would not open.
    static Failure documentFailure(SourceError why) { return why == SourceError::TooBig ? kDocumentTooBig : sourceFailure(why); }

    // The data form on a list, refused for a list beyond a data source's bounds.
    static bool showDataForm(Application& app, Document& d) {
        // A document without a list passes this check and goes on to runDataForm. Both callers
        // turn a false result into kNotAList, so the two refusals stay distinct.
        if (listTable(d) && !listWithinBounds(d)) throw CommandError(kListTooBig);
        return runDataForm(app, d);
    }

    // The document open here under a file's path (also reached through a link), if any.
    static Document* openDocument(Application& app, const QString& file) {
        // Two forms of the path are compared. The absolute one also works for a file that no
        // longer exists on disk; the canonical one resolves links but is empty for a missing file.
        // The test for an empty one below keeps two missing files from counting as the same.
        // Documents never saved have no path and are skipped.
        const QFileInfo wanted(file);
        const QString path = wanted.absoluteFilePath();
        const QString real = wanted.canonicalFilePath();
        for (const auto& d : app.documents()) {
            if (d->path.isEmpty()) continue;
            if (d->path == path) return d.get();
            if (!real.isEmpty() && QFileInfo(d->path).canonicalFilePath() == real) return d.get();
        }
        return nullptr;
    }

    // The data source of a file: a list open here as it stands (its unsaved edits too), else
    // the file as saved.
    static std::optional<MergeSource> openSource(Application& app, const QString& file, SourceError* why) {
        // If the open document has a list but tableSource cannot make a source of it, the file on
        // disk is tried next. The file name is set here because the source was built from the
        // document's content, not from a file.
        if (Document* d = openDocument(app, file); d && listTable(*d))
            if (auto src = tableSource(d->content(), why)) {
                src->file = file;
                return src;
            }
        return readMergeSource(file, why);
    }

    // The active document's data source, by reference. It raises kNoDocument without a document
    // and kNoDataSource without a source, so commands that need a source call it before they
    // change anything.
    static const MergeSource& source(Application& app) {
        Document& d = activeDoc(app);
        if (!d.mergeSource) throw CommandError(kNoDataSource);
        return *d.mergeSource;
    }

    // Handles the commands for files, macros, variables and merge fields. An id without a case
    // here falls out of the switch and goes on to runEditing().
    QVariant run(Application& app, int id, const platform::DispatchArgs& args) {
        switch (id) {
        case wb::FileNew: {  // new document on a template (none: blank)
            const QString tmpl = arg(args, 0).toString();
            if (tmpl.isEmpty()) {
                app.newDocument();
                return {};
            }
            SourceError why = SourceError::None;
            // The template is read before the new document is made, so a template that cannot be
            // read leaves no blank document behind.
            auto content = readDocumentFile(tmpl, &why);
            if (!content) throw CommandError(why == SourceError::TooBig ? kDocumentTooBig : kFileNotFound);
            Document& d = app.newDocument();
            // Must come before setContent: attach reads the macro declaration from the content,
            // which the next line moves away.
            attach(d, tmpl, *content);
            d.setContent(std::move(*content));
            app.refresh();
            return {};
        }
        case wb::FileOpen: {  // open
            const QString path = arg(args, 0).toString();
            // A document already open is activated as it stands, unsaved edits and all: a
            // second copy would let one of the two overwrite the other's changes.
            if (Document* open = openDocument(app, path)) {
                app.activate(open);
                return {};
            }
            SourceError why = SourceError::None;
            auto content = readDocumentFile(path, &why);
            if (!content) throw CommandError(documentFailure(why));
            Document& d = app.newDocument();
            d.setContent(std::move(*content));
            // Stored as an absolute path, the form openDocument compares with, so opening the same
            // file again finds this document even when the new call gives a relative path.
            d.path = QFileInfo(path).absoluteFilePath();
            d.name = QFileInfo(path).fileName();
            app.refresh();
            return {};
        }
        case wb::MailMergeOpenDataSource: {  // the file becomes the active document's merge data source
            Document& d = activeDoc(app);
            const QString file = arg(args, wb::OpenDataSourceArg::Name).toString();
            SourceError why = SourceError::None;
            // Opened into a local first. If that fails, the document keeps the source and the
            // current record it had.
            auto src = openSource(app, file, &why);
            if (!src) throw CommandError(sourceFailure(why));
            src->connection = arg(args, wb::OpenDataSourceArg::Connection).toString();
            src->sql = arg(args, wb::OpenDataSourceArg::SQLStatement).toString();
            src->sql1 = arg(args, wb::OpenDataSourceArg::SQLStatement1).toString();
            // Records count from 1, and 0 stands for a source without records. A new source starts
            // at its first record, wherever the previous one stood.
            d.record = src->recordCount() == 0 ? 0 : 1;
            d.mergeSource = *src;
            return {};
        }
        case wb::FileSaveAs: {  // save as
            if (!saveDocumentAs(activeDoc(app), arg(args, 0).toString())) throw CommandError(kCannotSave);
            return {};
        }
        case wb::FileTemplates: {  // attach a template
            Document& d = activeDoc(app);
            const QString tmpl = arg(args, wb::FileTemplatesArg::Template).toString();
            // Only the template's path and its macro names are taken over, through attach; the
            // document's own text stays. The reason for a failed read is not asked for, so each
            // one is reported as file not found.
            auto content = readDocumentFile(tmpl);
            if (!content) throw CommandError(kFileNotFound);
            attach(d, tmpl, *content);
            return {};
        }
        case wb::ToolsMacro: {  // run a macro to its end
            const QString macro = arg(args, wb::MacroArg::Name).toString();
            Document& d = activeDoc(app);
            // This name is a built-in command, so it works without a template that declares it.
            // Other names must be in d.macros, the list attach fills from the attached template,
            // and are refused before runMacro sees them.
            if (macro.compare(QLatin1String("MailMergeDataForm"), Qt::CaseInsensitive) == 0) {
                if (!showDataForm(app, d)) throw CommandError(kNotAList);
                return {};
            }
            if (!d.macros.contains(macro, Qt::CaseInsensitive)) throw CommandError(kNoMacro);
            runMacro(app, d, macro);
            return {};
        }
        case wb::FileNewDefault:
            app.newDocument();
            return {};
        case wb::CountMergeFields:
            return static_cast<int>(source(app).fields.size());
        case wb::MergeFieldName: {
            const MergeSource& src = source(app);
            int n = arg(args, 0).toInt();
            // Fields are numbered from 1 for the caller and from 0 in the list: 1 gives fields[0],
            // and the field count itself gives the last one.
            if (n < 1 || n > src.fields.size()) throw CommandError(kBadArgument);
            return src.fields[n - 1];
        }
        case wb::FileClose: {  // close the active document: 2 unsaved, 1 saved
            Document& d = activeDoc(app);
            // Saved only when changed: an unchanged list is not rewritten.
            if (arg(args, 0).toInt() == 1 && !d.path.isEmpty() && (d.modified || !QFileInfo::exists(d.path)) &&
                !writeDocumentFile(d.content(), d.path))
                throw CommandError(kCannotSave);
            app.closeActive();
            return {};
        }
        case wb::ScreenUpdating:  // screen updating: off without an argument, on with 1
            app.setScreenUpdating(arg(args, 0).isValid() && arg(args, 0).toInt() != 0);
            return {};
        case wb::SetDocumentVar: {  // set a document variable; nonzero when done
            Document& d = activeDoc(app);
            const QString name = arg(args, 0).toString(), value = arg(args, 1).toString();
            d.modified = true;
            d.setVariable(name, value);
            // Commands that answer yes or no give -1 for yes and 0 for no, as EditFindFound and
            // NextCell do. Scripts may test for nonzero.
            return -1;
        }
        case wb::GetDocumentVar:
            return activeDoc(app).variable(arg(args, 0).toString());
        case wb::GetMergeField: {  // a field's value in the current record
            const MergeSource& src = source(app);
            const QString name = arg(args, 0).toString();
            int i = -1;
            // The condition on i ends the loop at the first match, so of two fields whose names
            // differ only in case the earlier one is read. The current record counts from 1 and
            // the rows from 0: record 3 reads row 2.
            for (int f = 0; f < src.fields.size() && i < 0; ++f)
                if (src.fields[f].compare(name, Qt::CaseInsensitive) == 0) i = f;
            if (i < 0) throw CommandError(kBadArgument);
            // A list without records has an empty current record.
            return src.value(activeDoc(app).record - 1, i);
        }
        }
        return runEditing(app, id, args);
    }

    // The commands of the document build: the selection and its edits, tables, page set-up,
    // AutoText, merge fields and the merge, windows, options and the print preview.
    QVariant runEditing(Application& app, int id, const platform::DispatchArgs& args) {
        switch (id) {
        case wb::WindowName: {  // a window's name: 0 the active one ("" when none), n the n-th
            const int n = number(arg(args, 0), 0);
            if (n == 0) return app.active() ? app.active()->name : QString();
            // Windows are numbered from 1 in the order of app.documents(), so n may equal the
            // number of documents. The cast below comes after this check, which has already
            // refused negative numbers.
            if (n < 0 || n > static_cast<int>(app.documents().size())) throw CommandError(kOutOfRange);
            return app.documents()[static_cast<std::size_t>(n) - 1]->name;
        }
        case wb::ActiveWindowName:  // the active window's name
            return app.active() ? app.active()->name : QString();
        case wb::WindowActivate: {  // activates a window by its name
            const QString name = arg(args, 0).toString();
            for (const auto& d : app.documents())
                if (d->name.compare(name, Qt::CaseInsensitive) == 0) {
                    app.activate(d.get());
                    return {};
                }
            throw CommandError(kNoWindow);
        }
        case wb::ToolsOptionsEdit: {  // editing options: smart cut and paste
            const QVariant smart = arg(args, wb::OptionsEditArg::SmartCutPaste);
            // Without the argument the setting stays as it is; an absent switch does not mean off
            // here.
            if (given(smart)) app.setSmartCutPaste(flag(smart));
            return {};
        }
        case wb::TableSelectTable:  // accepted: nothing for them to do in this word processor
        case wb::TableGridlines:
            return {};
        case wb::FilePrintPreview: {  // print preview: 1 on, 0 off, none toggles; as a function whether it is on
            const QVariant v = arg(args, 0);
            // The argument gives the state wanted, and without one it is the opposite of the
            // present state. Asking for the state already in force changes nothing and raises
            // nothing, and the answer is the state after the call.
            const bool on = given(v) ? flag(v) : !app.inPrintPreview();
            if (on && !app.inPrintPreview()) {
                // Called only for its error: the preview needs a document, and without one this
                // throws before the preview starts.
                activeDoc(app);
                app.startPrintPreview();
            } else if (!on && app.inPrintPreview()) {
                app.endPrintPreview();
            }
            return app.inPrintPreview() ? -1 : 0;
        }
        case wb::MailMergeFirstRecord:
        case wb::MailMergeLastRecord: {  // first and last data record
            Document& d = activeDoc(app);
            // The source is asked for before the record is set, so without a source the command
            // raises and the record stays. With 12 records the last is 12; with none both commands
            // set 0.
            const int count = static_cast<int>(source(app).recordCount());
            d.record = count == 0 ? 0 : id == wb::MailMergeFirstRecord ? 1 : count;
            return {};
        }
        case wb::MergeRecordNumber: {  // the current record's number
            Document& d = activeDoc(app);
            // Called only to raise kNoDataSource: a record number means nothing without a source.
            source(app);
            return d.record;
        }
        case wb::MailMergeToDoc:
            mailMerge(app, args);
            return {};
        case wb::ToolsCreateLabels:
            labelSetup(app, args);
            return {};
        case wb::FilePageSetup:
            pageSetup(activeDoc(app), args);
            app.refresh();
            return {};
        case wb::AutoTextFromText: {  // AutoText entry made of a text
            const QString name = arg(args, 0).toString().trimmed();
            if (name.isEmpty()) throw CommandError(kBadArgument);
            rtf::Paragraph p;
            // The whole text becomes one run in one paragraph. An entry already under that name is
            // replaced. The key is trimmed and case-folded exactly as autoText() does it, and
            // without that the entry could not be found again.
            p.runs.push_back(rtf::Run{.text = arg(args, 1).toString().toStdU16String()});
            app.autoText()[name.toCaseFolded()] = Fragment{p};
            return {};
        }
        }

        QVariant result;
        {
            // The inner block ends the editor's life before the refresh. A command that throws
            // leaves both the block and the method, so the refresh is skipped.
            DocumentEditor ed(activeDoc(app));
            // The commands that only move, select or read. Any id not listed marks the document as
            // changed before it runs. A new command that changes nothing belongs here; without it,
            // closing with argument 1 would rewrite an unchanged file.
            static const std::set<int> moves = {wb::CharLeft, wb::CharRight, wb::LineUp, wb::LineDown, wb::StartOfDocument,
                                                wb::EndOfDocument, wb::EditSelectAll, wb::ExtendSelection, wb::InsertSelection,
                                                wb::EditFind, wb::EditFindFound, wb::NextCell, wb::SelInfo};
            if (!moves.count(id)) activeDoc(app).modified = true;
            result = edit(app, ed, id, args);
        }
        app.refresh();
        return result;
    }

    // The commands that work at the selection. Arguments are checked before the editor is called
    // to change anything, so a refused argument leaves the text and the selection as they were.
    QVariant edit(Application& app, Editor& ed, int id, const platform::DispatchArgs& args) {
        switch (id) {
        case wb::CharLeft:  // CharLeft (count, select)
        case wb::CharRight:  // CharRight
        case wb::LineUp:  // LineUp
        case wb::LineDown: {  // LineDown
            const int count = number(arg(args, 0), 1);
            // A count of 0 is accepted and passed on; a negative one is refused, since each
            // direction has its own command.
            if (count < 0 || count > 32767) throw CommandError(kOutOfRange);
            const bool select = flag(arg(args, 1));
            if (id == wb::CharLeft) ed.charLeft(count, select);
            if (id == wb::CharRight) ed.charRight(count, select);
            if (id == wb::LineUp) ed.lineUp(count, select);
            if (id == wb::LineDown) ed.lineDown(count, select);
            return {};
        }
        case wb::StartOfDocument:
            ed.startOfDocument(flag(arg(args, 0)));
            return {};
        case wb::EndOfDocument:
            ed.endOfDocument(flag(arg(args, 0)));
            return {};
        case wb::EditClear: {  // deletes the selection, or characters after (before, when negative) the insertion point
            const int count = number(arg(args, 0), 1);
            if (count < -32767 || count > 32767) throw CommandError(kOutOfRange);
            // With a selection the count no longer matters once it is in range: the whole
            // selection goes in one step. Without one, a count of 0 runs the loop below no times
            // and deletes nothing.
            if (!ed.empty() || count == 1) {
                ed.deleteSelection();
                return {};
            }
            for (int i = 0; i < std::abs(count); ++i) {
                if (count < 0) ed.charLeft(1, true);
                ed.deleteSelection();
            }
            return {};
        }
        case wb::EditSelectAll:
            ed.selectAll();
            return {};
        case wb::ExtendSelection: {  // extend mode on; with a character, extends through its next occurrence
            const QString c = arg(args, 0).toString();
            if (c.isEmpty()) {
                ed.setExtend(true);
                return {};
            }
            // Only the first UTF-16 unit of the text is searched for; the rest is ignored.
            if (!ed.extendTo(c.front().unicode())) throw CommandError(kCharNotFound);
            return {};
        }
        case wb::InsertSelection:  // the selection's text
            return ed.selectedText();
        case wb::EditFind:  // find forward; 32983 tells whether it found
            // Not finding the text is no error. The outcome is kept in the application, so a later
            // EditFindFound call can ask for it, and it stands until the next search.
            app.setFindFound(ed.find(arg(args, 0).toString().toStdU16String()));
            return {};
        case wb::EditFindFound:
            return app.findFound() ? -1 : 0;
        case wb::NextCell: {  // next cell; 0 in the last one
            // Three outcomes in one optional: no value means the insertion point is in no table
            // and raises, false means it was in the last cell, and true means it moved. A loop
            // over the cells can run until the answer is 0.
            const auto moved = ed.nextCell();
            if (!moved) throw CommandError(kNotInTable);
            return *moved ? -1 : 0;
        }
        case wb::SelInfo: {  // SelInfo
            const auto info = ed.selectionInfo(number(arg(args, 0), 0));
            if (!info) throw CommandError(kBadArgument);
            return *info;
        }
        case wb::EditPaste: {  // paste the clipboard's RTF
            const QString text = platform::Desktop::get().clipboard().rtf();
            if (text.isEmpty()) throw CommandError(kEmptyClipboard);
            // Latin-1 turns each character code up to 255 into the byte of the same value, which
            // gives the reader RTF's byte form back. Only the blocks are inserted; page set-up
            // that came with the clipboard is left behind.
            ed.insert(rtf::read(text.toLatin1().toStdString()).blocks);
            return {};
        }
        case wb::InsertMergeField: {  // merge field: the name given, or the selected text
            QString name = arg(args, 0).toString();
            // A name given in the call takes precedence over the selection. Selected text can
            // include carriage returns, which are removed because they cannot be part of a field
            // name; if only blanks remain, the command is refused.
            if (name.isEmpty() && !ed.empty()) name = ed.selectedText();
            name.remove(QLatin1Char('\r'));
            if (name.trimmed().isEmpty()) throw CommandError(kBadArgument);
            ed.insertInline({rtf::mergeField(name.toStdU16String(), ed.formatHere())});
            return {};
        }
        case wb::InsertNextRecord:  // next-record field
            ed.insertInline({rtf::nextRecordField(ed.formatHere())});
            return {};
        case wb::EditAutoText:
            autoText(app, ed, args);
            return {};
        case wb::TableInsertTable: {  // table: (convert from, columns, rows, initial column width)
            // The first argument asks to convert existing text to a table, which is not offered.
            // Any text there is refused, so that the caller does not get an empty table instead.
            if (!arg(args, 0).toString().isEmpty()) throw CommandError(kNotAvailable);
            const int columns = number(arg(args, 1), 2), rows = number(arg(args, 2), 2);
            if (columns < 1 || columns > 63 || rows < 1 || rows > 32767) throw CommandError(kOutOfRange);
            if (ed.currentCell()) throw CommandError(kTableInTable);
            const rtf::PageSetup& page = activeDoc(app).content().page;
            const int textWidth = page.paperWidth - page.marginLeft - page.marginRight;
            // The columns share the text width evenly: paper 12240 with margins of 1800 leaves
            // 8640, so two columns get 4320 each. If the margins leave no more twips than there
            // are columns, each gets 1440 instead of a width of zero or less.
            int width = textWidth > columns ? textWidth / columns : 1440;
            const QVariant initial = arg(args, 3);
            // The texts "auto" and "0" and a missing argument all keep the even width. Anything
            // else must be a measure of at least one twip.
            if (given(initial) && initial.toString().compare(QLatin1String("auto"), Qt::CaseInsensitive) != 0 &&
                initial.toString() != QLatin1String("0"))
                width = measure(initial, 1, kMaxMeasure);
            ed.insertTable(rows, columns, width);
            return {};
        }
        case wb::TableColumnWidth: {  // column width: (width, space between, previous column, next column, ...)
            if (!ed.currentCell()) throw CommandError(kNotInTable);
            const QVariant width = arg(args, 0);
            // 1 goes on to the next column and -1 to the previous one, and next wins when both are
            // set. Without a width setColumnWidth gets nullopt, so a call can move without giving
            // a new width.
            const int move = flag(arg(args, 3)) ? 1 : flag(arg(args, 2)) ? -1 : 0;
            ed.setColumnWidth(given(width) ? std::optional<int>(measure(width, 0, kMaxMeasure)) : std::nullopt, move);
            return {};
        }
        case wb::TableRowHeight:
            rowHeight(ed, args);
            return {};
        }
        throw CommandError(kBadArgument);
    }

    // Row height: (ruler style, rule 0 auto 1 at least 2 exactly, height, left indent,
    // alignment, allow row split, previous row, next row).
    static void rowHeight(Editor& ed, const platform::DispatchArgs& args) {
        const auto cell = ed.currentCell();
        if (!cell) throw CommandError(kNotInTable);
        const QVariant heightArg = arg(args, 2);
        // A height without a rule means "at least"; with neither, the rule is -1 and the row
        // height is left alone. The command can thus set only the indent, or only move to another
        // row.
        const int rule = number(arg(args, 1), given(heightArg) ? 1 : -1);
        if (rule < -1 || rule > 2) throw CommandError(kOutOfRange);
        const int twips = given(heightArg) ? measure(heightArg, 0, kMaxMeasure) : 0;
        const std::optional<int> indent = optionalMeasure(args, 3, -kMaxMeasure, kMaxMeasure);
        const int move = flag(arg(args, 7)) ? 1 : flag(arg(args, 6)) ? -1 : 0;
        // RTF's \trrh: negative exact, positive at least, 0 auto. An exact height of 0 cannot
        // be said there, so it is the least exact height, one twip.
        int height = 0;
        // A height of 12 points is 240 twips: rule 1 passes 240, rule 2 passes -240, and rule 0
        // passes 0 whatever the height. A height of 0 becomes 1 under rule 1 as well, since a 0
        // would mean auto.
        if (rule == 1) height = std::max(twips, 1);
        if (rule == 2) height = -std::max(twips, 1);
        ed.setRowHeight(rule < 0 ? std::nullopt : std::optional<int>(height), indent, move);
    }

    // AutoText: (name, context, insert as, insert, add, define, delete).
    static void autoText(Application& app, Editor& ed, const platform::DispatchArgs& args) {
        const QString name = arg(args, wb::AutoTextArg::Name).toString().trimmed();
        if (name.isEmpty()) throw CommandError(kBadArgument);
        const QString key = name.toCaseFolded();
        auto& entries = app.autoText();
        if (flag(arg(args, wb::AutoTextArg::Add))) {
            if (ed.empty()) throw CommandError(kEmptySelection);
            entries[key] = ed.selectedContent();
            return;
        }
        const auto it = entries.find(key);
        if (it == entries.end()) throw CommandError(kNoAutoText);
        if (flag(arg(args, wb::AutoTextArg::Delete))) {
            entries.erase(it);
            return;
        }
        ed.insert(it->second);
    }

    // Label set-up: a new document laid out as the sheet, a table of the labels with gap columns.
    static void labelSetup(Application& app, const platform::DispatchArgs& args) {
        const int across = number(arg(args, wb::CreateLabelsArg::Across), 1);
        const int down = number(arg(args, wb::CreateLabelsArg::Down), 1);
        if (across < 1 || across > platform::kMaxLabelsAcross || down < 1 || down > platform::kMaxLabelsDown)
            throw CommandError(kOutOfRange);
        // Reads one measure from 0 to 22 inches, or gives the fallback when the argument is
        // absent. The pitches below fall back to the label's own size, so without a pitch the
        // labels touch and have no gaps.
        auto m = [&](int position, int fallback) {
            const auto v = optionalMeasure(args, position, 0, kMaxMeasure);
            return v ? *v : fallback;
        };
        const int top = m(wb::CreateLabelsArg::TopMargin, 720), side = m(wb::CreateLabelsArg::SideMargin, 270);
        const int labelHeight = m(wb::CreateLabelsArg::LabelHeight, 1440);
        const int labelWidth = m(wb::CreateLabelsArg::LabelWidth, 3780);
        const int vertical = m(wb::CreateLabelsArg::VertPitch, labelHeight);
        const int horizontal = m(wb::CreateLabelsArg::HorzPitch, labelWidth);
        // A pitch runs from the start of one label to the start of the next, so it cannot be less
        // than the label itself. All checks stand before newDocument, so a refused set-up opens no
        // document.
        if (labelHeight == 0 || labelWidth == 0 || vertical < labelHeight || horizontal < labelWidth)
            throw CommandError(kOutOfRange);
        Document& d = app.newDocument();
        rtf::Document& content = d.edit();
        rtf::PageSetup& page = content.page;
        page.marginTop = top;
        page.marginLeft = side;
        page.marginRight = page.marginBottom = 0;
        rtf::Table t;
        for (int r = 0; r < down; ++r) {
            rtf::Row row;
            // Negative for an exact height, so that text in a label cannot push the rows below off
            // their places on the sheet. It is the pitch rather than the label height: the
            // vertical gap is part of the row.
            row.height = -vertical;
            for (int c = 0; c < across; ++c) {
                const int start = platform::LabelStart(0, horizontal, c);
                // A cell's number is its right edge, measured from the table's left side. The gap
                // cell ends where the next label starts and is left out after the last label and
                // when the pitch equals the width. Three labels across with gaps make five cells,
                // so label c is then cell 2 * c, counting both from 0.
                row.cells.push_back(rtf::Cell{{rtf::Paragraph{}}, start + labelWidth});
                if (c + 1 < across && horizontal > labelWidth)
                    row.cells.push_back(rtf::Cell{{rtf::Paragraph{}}, platform::LabelStart(0, horizontal, c + 1)});
            }
            t.rows.push_back(std::move(row));
        }
        content.blocks.emplace_back(std::move(t));
        content.blocks.emplace_back(rtf::Paragraph{});
        // Both ends of the selection are zero, which leaves an empty selection at the start of the
        // document, whose first block is the label table.
        d.selection = Selection{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, false};
        app.refresh();
    }

    // Page set-up: the margins, the gutter and the paper size.
    static void pageSetup(Document& d, const platform::DispatchArgs& args) {
        // The changes are made to a copy, which starts from the present settings and is stored
        // only after the check at the end. A refused call therefore changes nothing, and settings
        // not given keep their values.
        rtf::PageSetup page = d.content().page;
        const auto top = optionalMeasure(args, wb::PageSetupArg::TopMargin, -kMaxMeasure, kMaxMeasure);
        const auto bottom = optionalMeasure(args, wb::PageSetupArg::BottomMargin, -kMaxMeasure, kMaxMeasure);
        const auto left = optionalMeasure(args, wb::PageSetupArg::LeftMargin, 0, kMaxMeasure);
        const auto right = optionalMeasure(args, wb::PageSetupArg::RightMargin, 0, kMaxMeasure);
        const auto gutter = optionalMeasure(args, wb::PageSetupArg::Gutter, 0, kMaxMeasure);
        const auto width = optionalMeasure(args, wb::PageSetupArg::PageWidth, 1, kMaxMeasure);
        const auto height = optionalMeasure(args, wb::PageSetupArg::PageHeight, 1, kMaxMeasure);
        if (top) page.marginTop = *top;
        if (bottom) page.marginBottom = *bottom;
        // The gutter lies beside the left margin: the text starts after both.
        if (left || gutter) page.marginLeft = (left ? *left : page.marginLeft) + (gutter ? *gutter : 0);
        if (right) page.marginRight = *right;
        if (width) page.paperWidth = *width;
        if (height) page.paperHeight = *height;
        // Some room for text must remain: on paper 12240 wide, margins of 6000 and 6240 are
        // refused. Top and bottom margins may be negative, and the space they take is counted
        // without the sign.
        if (page.marginLeft + page.marginRight >= page.paperWidth ||
            std::abs(page.marginTop) + std::abs(page.marginBottom) >= page.paperHeight)
            throw CommandError(kOutOfRange);
        d.edit().page = page;
    }

    // Merge: (check errors, destination 0 new document, records 0 all 1 from-to, from, to,
    // suppression 0 leaves blank lines out, merge).
    static void mailMerge(Application& app, const platform::DispatchArgs& args) {
        Document& main = activeDoc(app);
        const MergeSource& src = source(app);
        if (number(arg(args, 1), 0) != 0) throw CommandError(kNotAvailable);
        // The last argument as 0 asks for no merge, which is no error: nothing is made. A missing
        // source or another destination has already been refused by then.
        if (given(arg(args, 6)) && !flag(arg(args, 6))) return;
        MergeOptions options;
        if (number(arg(args, 2), 0) == 1) {
            // An empty text counts as not given here, because number() would refuse it. The end
            // stays 0 when not given, and only a positive end is compared with the start: from 5
            // to 3 is refused, from 5 alone is accepted.
            options.from = number(arg(args, 3).toString().isEmpty() ? QVariant() : arg(args, 3), 1);
            options.to = number(arg(args, 4).toString().isEmpty() ? QVariant() : arg(args, 4), 0);
            if (options.from < 1 || options.to < 0 || (options.to > 0 && options.to < options.from))
                throw CommandError(kOutOfRange);
        }
        // Without the argument blank lines are left out; only a nonzero value keeps them.
        options.suppressBlankLines = number(arg(args, 5), 0) == 0;
        MergeError why = MergeError::None;
        auto merged = mergeDocument(main.content(), src, options, &why);
        // Reasons other than TooBig are all reported as no records. The new document is made only
        // after the merge has succeeded, so a failed one leaves no empty window.
        if (!merged) throw CommandError(why == MergeError::TooBig ? kMergeTooBig : kNoRecords);
        Document& out = app.newDocument();
        out.setContent(std::move(*merged));
        out.selection = Selection{};
        app.refresh();
    }

    // Records which template the document uses and which macros it may run. The old names are
    // cleared first, so a template without a declaration leaves no macros from the one before. The
    // declaration is a variable of the template that lists the names separated by spaces; repeated
    // spaces add no empty names.
    static void attach(Document& d, const QString& tmpl, const rtf::Document& content) {
        d.attachedTemplate = QFileInfo(tmpl).absoluteFilePath();
        d.macros.clear();
        for (const auto& [name, value] : content.variables)
            if (QString::fromStdU16String(name) == kMacroDeclaration)
                d.macros = QString::fromStdU16String(value).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }

    // The wizard template's macros, built into the word processor.
    static void runMacro(Application& app, Document& d, const QString& macro) {
        if (macro.compare(QLatin1String("OrlixWizardApp"), Qt::CaseInsensitive) == 0) {
            const Settings& s = app.settings();
            const QString action = d.variable(QStringLiteral("sMSWordAction$"));
            QString answer;
            if (action == QLatin1String("cMSWordDefaultDocPath"))
                answer = s.documentFolder;
            else if (action == QLatin1String("cMSWordUserReturnAddress"))
                answer = s.userAddress;
            else if (action == QLatin1String("cMSWordSmartCutPaste"))
                answer = s.smartCutPaste ? QStringLiteral("1") : QStringLiteral("0");
            else if (action.isEmpty()) {
                // No action: the data form of a list, failing as the data form itself does.
                if (!showDataForm(app, d)) throw CommandError(kNotAList);
                return;
            }
            else
                return;
            // Reached only for the three known actions. An unknown one returns earlier and leaves
            // the previous answer in place.
            d.setVariable(QStringLiteral("sMSWordActionResult$"), answer);
        } else if (macro.compare(QLatin1String("OrlixWizardOpenData"), Qt::CaseInsensitive) == 0) {
            auto choice = platform::Desktop::get().openDataDialog(app.settings().documentFolder, app.window());
            // Nothing chosen is no error: an empty answer. An error is a choice refused.
            if (!choice || choice->path.isEmpty()) choice = platform::Desktop::OpenDataChoice{};
            if (choice->path.isEmpty()) {
                d.setVariable(QStringLiteral("sMSWordErr"), QString());
                // All answers are emptied so that the caller cannot take an earlier choice for a
                // new one. An empty sMSWordErr together with an empty sMSWordFilename means that
                // nothing was chosen.
                for (const char* name : {"sMSWordFilename", "sMSWordConnection", "sMSWordSQLStatement", "sMSWordSQLStatement1"})
                    d.setVariable(QString::fromLatin1(name), QString());
                return;
            }
            // Only an existing regular file that reads as a data source is an answer; the
            // name may come in double quotes.
            QString file = choice->path;
            // The length test keeps a lone quote character from counting as both the opening and
            // the closing one.
            if (file.size() >= 2 && file.startsWith(QLatin1Char('"')) && file.endsWith(QLatin1Char('"')))
                file = file.mid(1, file.size() - 2);
            SourceError why = SourceError::None;
            // Opened only as a test, and the source is dropped again; MailMergeOpenDataSource
            // opens it for the merge. On refusal only sMSWordErr is written, so the caller has to
            // look at it before the file name.
            if (!openSource(app, file, &why)) {
                d.setVariable(QStringLiteral("sMSWordErr"), sourceErrorText(why));
                return;
            }
            d.setVariable(QStringLiteral("sMSWordErr"), QString());
            d.setVariable(QStringLiteral("sMSWordFilename"), choice->path);
            d.setVariable(QStringLiteral("sMSWordConnection"), choice->connection);
            d.setVariable(QStringLiteral("sMSWordSQLStatement"), choice->sql);
            d.setVariable(QStringLiteral("sMSWordSQLStatement1"), choice->sql1);
        }
    }
};

}  // namespace

// Registers the two ways in from the desktop: starting the program and asking for its automation
// object. Registering starts nothing itself. A caller must start the program first, since the
// object can be had only while the word processor runs.
void registerWordProcessor() {
    // The start of the program file opens the main window when the desktop says a started
    // program's window opens.
    platform::registerProgram(QStringLiteral("WINWORD.EXE"), [](const QString& path) {
        platform::Desktop& desktop = platform::Desktop::get();
        desktop.log(QStringLiteral("word start %1").arg(platform::logQuote(path)));
        // The start takes a delay from the desktop, so the true returned below means that the
        // start was accepted, not that the application is already running.
        Application::start(desktop.programStartDelay());
        return true;
    });
    platform::registerObjectFactory(QStringLiteral("Word.Basic"), []() -> std::unique_ptr<platform::Dispatch> {
        // Only a running word processor answers; nothing here starts one.
        if (!Application::running()) return nullptr;
        // Each request gets an object of its own, owned by the caller. They all act on the same
        // running application, so two callers share the active document and its selection.
        return std::make_unique<WordBasic>();
    });
}

}  // namespace word
