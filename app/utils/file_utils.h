#pragma once

#include <QString>

// Classifies an attachment by the extension of its address (query strings do not
// count). Icons are names of the Material Icons font; colours are ARGB values.
class FileUtils
{
public:
    enum class Kind { image, pdf, wordDocument, spreadsheet, other };

    static constexpr quint32 kImageColor = 0xFF9C27B0;       // purple
    static constexpr quint32 kPdfColor = 0xFFF44336;         // red
    static constexpr quint32 kWordColor = 0xFF2196F3;        // blue
    static constexpr quint32 kSpreadsheetColor = 0xFF4CAF50; // green
    static constexpr quint32 kOtherColor = 0xFF9E9E9E;       // grey

    // The lower-cased text after the address's last ".", cut at the first "?".
    static QString extension(const QString &url);
    static Kind kind(const QString &url);

    static bool isImage(const QString &url);
    static bool isPdf(const QString &url);
    static bool isWordDocument(const QString &url);
    static bool isExcelDocument(const QString &url);

    static QString getFileIcon(const QString &url);
    static quint32 getFileIconColor(const QString &url);

    // The last segment of the address's path, percent-decoded; query and fragment do
    // not count. Its case is kept.
    static QString getFileName(const QString &url);
};
