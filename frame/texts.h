#pragma once
// The string table: texts by id = gnLocaleBase + offset, and the absolute texts 10 to 18.
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// The text at an offset from the locale base. An id that the table lacks gives the text of
// the same offset in the shipped Finnish table (base 10000), so a missing or small Locale
// value still gives a working wizard.
QString LoadResString(int offset);
// Whether the wizard shows the shipped Finnish texts: base 10000, or a base the table lacks.
bool TextsAreFinnish();
// The picture resource at an offset from the locale base (the toolbar pictures 701 to 706),
// falling back to the shipped table's picture of the same offset as the texts do; a null
// picture when neither exists.
QPixmap LoadResPicture(int offset);
// The same picture, chosen now and decoded when the maker is called.
std::function<QPixmap()> ResPictureMaker(int offset);
// One of the absolute texts 10 to 18, whatever the base.
QString LoadAbsString(int id);
// The table itself: the text of an id, if it holds one.
std::optional<QString> StringTableText(std::int16_t id);

// The locale rule: 1000 unless the setting's number is larger than 1000, then that number
// rounded half to even; a number that a 16-bit value cannot hold counts as absent.
std::int16_t LocaleBaseFromSetting(const QString& setting);
