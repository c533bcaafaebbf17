#pragma once
#include <QString>

// Writes the text and CR LF into a new temporary file after clearing the old ones; its path.
QString WriteTempFile(const QString& text);
