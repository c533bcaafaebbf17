#pragma once
// Text helpers. Positions are 1-based where an operation counts them.
#include <QString>
#include <cstdint>

// Counts non-overlapping occurrences of find (not empty) from the left.
std::int16_t CountOccurrences(const QString& text, const QString& find);
// Takes the part before the first separator off text; without a separator the whole text.
QString PopItem(QString& text, const QString& separator);
// Replaces find (not empty) until it no longer occurs, searching again from the start after
// every replacement; replacement must not contain find.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);
// dst = the characters of src at positions 1, 3, 5, ... whose code is 32 or more.
bool CompactByteString(const QString& src, QString& dst);
QString KeepDigits(const QString& text);
// The next word at or after start (a run of characters other than Tab, LF, CR and blank);
// start is left on its first character.
QString GetNextWord(std::int16_t& start, const QString& text);

// The number a text begins with: optional sign, digits, optional decimal point and exponent;
// blanks, Tabs and line feeds anywhere are ignored; 0 when it begins with no number.
double Val(const QString& text);
// Rounds to the nearest integer, a half to the even neighbour, into 16 bits; ok is false
// (and the result 0) when the number does not fit.
std::int16_t CIntRound(double value, bool* ok = nullptr);
