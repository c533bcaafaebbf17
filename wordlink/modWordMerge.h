#pragma once
// The label document built in Word from the product and the designed texts, its print
// preview, and the closing of an outdated one.
#include <QString>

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
};
const BuildError& LastBuildError();
// Fills the label cell at (row, column), counted from 1; false when Word refused a command.
bool InsertWizardAutoText(QString& topText, QString& mainText, int row, int column);
// Stores rtf as the AutoText entry "Orlix Wizard Text"; false when it could not be stored.
bool PasteRtfAsAutoText(const QString& rtf, int convert);
void ConvertFieldTokens();
void ShowPrintPreview(vb::Form& page);
void CloseWordDocument();

// The window of the document the last build left in Word ("" when none).
extern QString gsBuiltDocWindow;

// A measure in inches as Word reads it: "1.25\"".
QString Inches(double inches);
