#pragma once
// Where inches, twips and Word's measure texts meet: a measure goes to Word as a text of
// inches and comes back to twips in the word processor.
#include <QString>
#include <optional>

namespace measure {

constexpr int kTwipsPerInch = 1440;

// A measure as Word reads it: the inches with four decimals and a double quote ("1.2500\"");
// a length that is not a finite number goes as 0 inches.
QString WordText(double inches);

// Twips of a measure as the commands take it: a text of a number with a unit ("0.5\"",
// "1,25 in", "2 cm", "10 mm", "12 pt", "1 pi", "720 tw"; no unit: points); nullopt for a text
// that is no measure.
std::optional<double> TextTwips(const QString& text);

}  // namespace measure
