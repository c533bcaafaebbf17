#pragma once
// The product catalogue: fixed records of 264 bytes beside the program, their in-memory
// form, and the file numbers through which the catalogue is opened, read and closed.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// One product. Text fields keep their full width (blank-padded) as the file holds them.
struct ProductRecord {
    QString sInternalNo;      // 12
    QString sSKU;             // 10
    QString sName;            // 50
    float sngSheetWidth = 0, sngSheetHeight = 0, sngLeftMargin = 0, sngTopMargin = 0;
    float sngLabelWidth = 0, sngLabelHeight = 0, sngHorzPitch = 0, sngVertPitch = 0;
    std::int16_t nLabelsAcross = 0, nLabelsDown = 0;
    float sngInsetLeft = 0, sngInsetRight = 0, sngInsetTop = 0, sngInsetBottom = 0;
    std::int16_t nLabelShape = 0, nProductKind = 0, nExtraA = 0;
    QString sFontName;        // 25
    float sngFontSize = 0;    // at offset 155, not aligned
    std::int16_t nExtraB = 0, nTextAlign = 0, bNameList = 0;
    QString sLayoutCode;      // 30
    std::int16_t nRefFlag = 0;
    QString sRefInternalNo;   // 30
    QString sExtraC;          // 12
    QString sExtraD;          // 25
};

constexpr int kProductRecordSize = 264;

extern ProductRecord gProduct;

// The record from its 264 bytes (little-endian, packed, Windows-1252 text).
ProductRecord DecodeProductRecord(const char* bytes);
// The 264 bytes of a record; nullopt and a reason when a text is longer than its field or
// holds a character outside Windows-1252.
std::optional<QByteArray> EncodeProductRecord(const ProductRecord& record, QString* error = nullptr);
// Whole records in a file of that length (a cut-short last record does not count), at most 32767.
std::int16_t ProductRecordCount(qint64 fileLength);
// A text field without its leading and trailing blanks (blanks only).
QString TrimBlanks(const QString& text);
// One text field straight from a record's bytes, without its leading and trailing blanks.
QString DecodeTrimmedText(const char* bytes, QString ProductRecord::*field);
// The same into `out`, which holds the field's width; the text's length.
int DecodeTrimmedText(const char* bytes, QString ProductRecord::*field, char16_t* out);

// File numbers as the program's random-access files had them: 1 and up, 0 for none.
std::int16_t OpenProductFile(const QString& path);
// Reads record n (from 1); false when the file or the record is not there.
bool ReadProductRecord(std::int16_t fileNo, std::int32_t n, ProductRecord* record);
std::int16_t ProductFileRecordCount(std::int16_t fileNo);
// The file's first `count` records in one pass, each record's bytes to `each` in turn with its
// number (from 1); fewer when the file gives less. The number of whole records read.
int ReadProductRecords(std::int16_t fileNo, std::int16_t count,
                       const std::function<void(int n, const char* bytes)>& each);
void CloseFile(std::int16_t fileNo);
// Every file the program has open (the exit routine's step).
void CloseAllFiles();
// "Error #", the number, " in binFileErrMsg ", "(", the standard description, ") " and the
// path; with a beep and the default pointer, in a message box with the exclamation icon.
void binFileErrMsg(std::int16_t errorNumber, const QString& path);
// The standard description of an error number ("File not found" for 53, ...).
QString ErrorDescription(int errorNumber);
// The error number a failed system call's errno stands for (53 file not found, 70 permission
// denied, ...; 75 for the rest).
int ErrorNumberFromErrno(int err);
