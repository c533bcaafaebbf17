#include "wordlink/modWordMerge.h"

QString GetDataTemplatePath() { return QString(); }
QString GetTemplateFieldFormat(QString&) { return QString(); }
std::int16_t EditDataFileInWord(QString&, QString&) { return 0; }
std::int16_t AskListComplete() { return 7; }
std::int16_t GetDataFieldNames(QString&, QString&, vb::ListBox&) { return 0; }
std::int16_t LoadDataRecord(QString&, QString&, vb::ListBox&, vb::ListBox&) { return 0; }
