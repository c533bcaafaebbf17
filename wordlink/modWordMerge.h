#pragma once
// The label document built in Word from the product and the designed texts, its print
// preview, and the closing of an outdated one.
#include <QString>
#include <cstdint>

struct ProductRecord;
namespace vb {
class Form;
}

// 1 built, 0 failed. The lists and details are used up as the build goes.
int BuildDocument(ProductRecord& product, QString& topText, QString& mainText, QString& dataFile, QString& details);
// Why the latest build failed: the number and text of the error that stopped it.
struct BuildError {
    long number = 0;
    QString text;
    bool told = false;  // the build has told the user already
};
const BuildError& LastBuildError();
// Attaches the data source to the active document, with its details (connection, query and
// its continuation, tab-separated) when they say anything; they are used up. False when Word refused.
bool AttachDataSource(const QString& dataFile, QString& details);
// Fills the label cell at (row, column), counted from 1; false when Word refused a command.
bool InsertWizardAutoText(QString& topText, QString& mainText, int row, int column);
// Stores rtf as the AutoText entry "Orlix Wizard Text"; false when it could not be stored.
bool PasteRtfAsAutoText(const QString& rtf, int convert);
void ConvertFieldTokens();
void ShowPrintPreview(vb::Form& page);
void CloseWordDocument();

// The window of the document the last build left in Word ("" when none).
extern QString gsBuiltDocWindow;

// Mail-merge data operations: each does one job through Word and returns.
namespace vb {
class ListBox;
}

// The sample document that new address lists are made from and that carries the default
// field format; a missing one is reported and ends the program.
QString GetDataTemplatePath();
// The template's "FieldFormat$", also stored in gWizard.sFieldFormat; "" when it has none or
// Word fails.
QString GetTemplateFieldFormat(QString& templatePath);
// Opens the list (a missing one is made from the template and saved under its path) and
// shows Word's data form until the user says the list is complete: 1 done, 0 failed.
std::int16_t EditDataFileInWord(QString& templatePath, QString& dataFile);
// "Is the whole list entered?": 6 Yes, 7 No.
std::int16_t AskListComplete();
// The data file's own "FieldFormat$" (a list made by the wizard carries the format of its
// fields): "" when it has none or Word fails. A document the user has open stays open as it is.
QString GetDataFileFieldFormat(const QString& dataFile);
// The source's field names into list, one a row in the source's order: 1 done, 0 a Word
// failure, -1 the file cannot be attached as a data source.
std::int16_t GetDataFieldNames(QString& dataFile, QString& details, vb::ListBox& list);
// As GetDataFieldNames, with the first record's values into values, row for row.
std::int16_t LoadDataRecord(QString& dataFile, QString& details, vb::ListBox& names, vb::ListBox& values);
// Why the data source could not be attached by the latest of the two, to follow a message:
// two line breaks and the word processor's words (a file beyond a data source's bounds, one
// that is no data source); "" when it was attached.
QString DataSourceRefusal();

// How many document windows Word has (through goWordBasic). FileOpen of a document that is
// already open only activates it, so an unchanged count after an open tells the user had it open.
int WordWindowCount();
// Word's main window back from the task bar when it is minimized.
void RestoreMinimizedWord();
