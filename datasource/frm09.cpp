#include "datasource/frm09.h"

#include <QFrame>
#include <QLabel>

#include "frame/globals.h"
#include "frame/modString.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "wordlink/modWordMerge.h"

namespace {

// Where gWizard.sFieldFormat came from: the data template and the format it gave.
struct FormatSource {
    QString templatePath;
    QString format;
};

FormatSource& Source() {
    static FormatSource source;
    return source;
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QStringList Rows(const vb::ListBox& list) {
    QStringList rows;
    for (int i = 0; i < list.ListCount(); ++i) rows << list.List(i);
    return rows;
}

}  // namespace

QString SampleText(const QString& format, const QStringList& values) {
    QString text;
    for (const QChar c : format) {
        if (IsDigit(c))
            text += values.value(c.unicode() - u'0');
        else
            text += c;
    }
    const QString crlf = QStringLiteral("\r\n");
    text = ReplaceAll(text, crlf + crlf, crlf);
    if (text.startsWith(crlf)) text.remove(0, 2);
    return text;
}

QString FieldText(const QString& format, const QStringList& names) {
    QString text;
    for (const QChar c : format) {
        if (IsDigit(c))
            text += u'«' + names.value(c.unicode() - u'0') + u'»';
        else
            text += c;
    }
    return text;
}

QString DoubleAmpersands(const QString& text) {
    // Through character 0: replacing "&" by "&&" directly would never end, as the replacement
    // scans again from the start. A 0 the data held is no text to show and goes first.
    QString shown = text;
    shown.remove(QChar(0));
    shown = ReplaceAll(shown, QStringLiteral("&"), QString(QChar(0)));
    return ReplaceAll(shown, QString(QChar(0)), QStringLiteral("&&"));
}

void NoteFieldFormatSource(const QString& templatePath) { Source() = {templatePath, gWizard.sFieldFormat}; }

QString CurrentFieldFormat(const QString& listFormat) {
    // A list made by the wizard carries the format of its own fields, whatever the product:
    // the data template is not needed then.
    if (!listFormat.isEmpty()) {
        gWizard.sFieldFormat = listFormat;
        Source() = {QString(), listFormat};
        return listFormat;
    }
    // A format kept from another data template (a name list after an address list, after a
    // product change) is not this product's: it is read again.
    QString templatePath = GetDataTemplatePath();
    const FormatSource& source = Source();
    if (gWizard.sFieldFormat.isEmpty() || source.templatePath != templatePath || source.format != gWizard.sFieldFormat) {
        GetTemplateFieldFormat(templatePath);
        NoteFieldFormatSource(templatePath);
    }
    return gWizard.sFieldFormat;
}

frm09::frm09()
    : WizardPage(QStringLiteral("frm09"), 1090),
      lbl(*this, QStringLiteral("lbl")),
      lblRecord(*this, QStringLiteral("lblRecord")),
      opt(*this, QStringLiteral("opt")),
      lstFldName(*this, QStringLiteral("lstFldName")),
      lstFldData(*this, QStringLiteral("lstFldData")) {
    SetOwnSidePicture(0, 600, 3525, 5085);
    vb::Label& question = lbl.add(0);
    question.Move(240, 60, 7575, 270);
    StyleHeading(question);
    vb::Label& caption = lbl.add(2);
    caption.Move(4080, 1260, 4455, 270);
    caption.setTransparent(true);
    lblRecord.Move(4080, 1560, 4455, 1935);
    if (auto* shown = qobject_cast<QLabel*>(lblRecord.widget())) shown->setFrameStyle(QFrame::Box | QFrame::Plain);
    for (int i = 0; i <= 1; ++i) {
        vb::OptionButton& o = opt.add(i);
        o.Move(4440, 3720 + 480 * i, 4095, 375);
        o.Click = [this, i] { mAnswer = static_cast<std::int16_t>(i + 1); };
    }
    lstFldName.Move(240, 4920, 1215, 255);
    lstFldData.Move(1680, 4920, 1215, 255);
    lstFldName.setVisible(false);
    lstFldData.setVisible(false);
    cmdNext.Click = [this] { cmdNext_Click(); };
    cmdBack.Click = [this] { cmdBack_Click(); };
}

void frm09::Form_Load() {
    StandardLoad(&cmdNext);
    // A page only shown (and left by Back) has not been answered: the default shows here, and
    // counts once Next takes it.
    mAnswer = gWizard.nSampleAnswer == 0 ? std::int16_t{1} : gWizard.nSampleAnswer;
    opt(mAnswer == 2 ? 1 : 0).setValue(true);
    LoadCaptions();
    LoadRecord();
}

void frm09::Form_Activate() { StandardActivate(&cmdNext); }

void frm09::LoadCaptions() {
    // The four frame buttons have their captions from the standard load.
    setCaption(LoadResString(400));
    lbl(0).setCaption(LoadResString(401));
    lbl(2).setCaption(LoadResString(403));
    opt(0).setCaption(LoadResString(404));
    opt(1).setCaption(LoadResString(405));
}

void frm09::LoadRecord() {
    const bool newList = gWizard.nCreateType != CreateType::ExistingDataFile;
    QString file = newList ? gWizard.sNewListFile : gWizard.sDataFile;
    QString details = newList ? QString() : gWizard.sDataSourceInfo;
    const QString shownPath = file;
    const std::int16_t result = LoadDataRecord(file, details, lstFldName, lstFldData);
    if (result != 1) {
        MsgBox(QStringLiteral("Error #") + QString::number(result) + LoadAbsString(14) + QStringLiteral("sDataFile$=") +
                   shownPath + DataSourceRefusal(),
               platform::MB_OK | platform::MB_ICONEXCLAMATION);
        ExitWizard();
    }
    mListFormat = GetDataFileFieldFormat(shownPath);
    lblRecord.setCaption(DoubleAmpersands(BuildSampleLabel()));
}

QString frm09::BuildSampleLabel() { return SampleText(CurrentFieldFormat(mListFormat), Rows(lstFldData)); }

QString frm09::FormatToFieldText() { return FieldText(gWizard.sFieldFormat, Rows(lstFldName)); }

void frm09::cmdNext_Click() {
    const QString target = mAnswer == 2 ? QStringLiteral("frm05") : QStringLiteral("frm06");
    GoToPage(target, [this] {
        gWizard.nSampleAnswer = mAnswer;
        gWizard.sFieldText = FormatToFieldText();
    });
}

void frm09::cmdBack_Click() {
    GoToPage(gWizard.nCreateType != CreateType::ExistingDataFile ? QStringLiteral("frm08") : QStringLiteral("frm04"));
}
