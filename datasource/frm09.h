#pragma once
// The sample-record page: the data source's first record laid out by the field format, and
// the question whether those are the fields the label should carry.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "frame/page.h"

class frm09 : public WizardPage {
public:
    frm09();

    vb::ControlArray<vb::Label> lbl;
    vb::Label lblRecord;
    vb::ControlArray<vb::OptionButton> opt;
    vb::ListBox lstFldName;
    vb::ListBox lstFldData;

    void Form_Load() override;
    void Form_Activate() override;
    void LoadCaptions();
    void LoadRecord();
    QString BuildSampleLabel();
    QString FormatToFieldText();

private:
    void cmdNext_Click();
    void cmdBack_Click();
    // The answer shown: 1 Yes, 2 No. It becomes the wizard's answer only when Next uses it.
    std::int16_t mAnswer = 1;
    // The list's own field format, "" when it has none.
    QString mListFormat;
};

// The sample text: each digit of the format replaced by the value at that position ("" where
// there is none), empty lines dropped and a leading line break removed.
QString SampleText(const QString& format, const QStringList& values);
// The field text: each digit replaced by the name at that position between « and »; every
// line break of the format kept.
QString FieldText(const QString& format, const QStringList& names);
// Every "&" doubled, so that a caption shows it instead of taking it for an access key.
QString DoubleAmpersands(const QString& text);

// Records that gWizard.sFieldFormat now holds the field format of that data template.
void NoteFieldFormatSource(const QString& templatePath);
// The field format of the sample: the list's own when it has one, else the chosen product's:
// gWizard.sFieldFormat while it came from the product's data template, else read afresh from
// that template. Either becomes gWizard.sFieldFormat.
QString CurrentFieldFormat(const QString& listFormat);
