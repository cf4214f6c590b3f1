/*
 * Answers what kind of file an address points to, and with which icon and colour to show it, from
 * one table, so the three answers cannot disagree. Each such question reduces the address to its
 * extension, looks up the row and falls back to the "other" values when there is none. The file
 * name is the exception: it is read through QUrl and does not touch the table.
 */
#include "utils/file_utils.h"

#include <QUrl>

#include <array>
#include <string_view>

namespace {
struct KindRow
{
    FileUtils::Kind kind;
    std::array<std::string_view, 6> extensions; // unused slots are empty
    const char *icon;
    quint32 color;
};

// Tried in order; the first kind that lists the extension wins.
const KindRow kKinds[] = {
    {FileUtils::Kind::image, {"jpg", "jpeg", "png", "gif", "webp", "bmp"}, "image",
     FileUtils::kImageColor},
    {FileUtils::Kind::pdf, {"pdf"}, "picture_as_pdf", FileUtils::kPdfColor},
    {FileUtils::Kind::wordDocument, {"doc", "docx"}, "description", FileUtils::kWordColor},
    {FileUtils::Kind::spreadsheet, {"xls", "xlsx", "csv"}, "table_chart",
     FileUtils::kSpreadsheetColor},
};
constexpr const char *kOtherIcon = "insert_drive_file";

// The pointer leads into the static table, so callers may keep it; null means that no kind lists
// the extension.
const KindRow *rowFor(const QString &url)
{
    // The view below points into this byte array, which must therefore outlive the loop.
    const QByteArray ext = FileUtils::extension(url).toUtf8();
    const std::string_view e(ext.constData(), size_t(ext.size()));
    for (const KindRow &row : kKinds) {
        for (std::string_view candidate : row.extensions) {
            // An address without a dot has an empty extension, which would otherwise equal an
            // unused slot and turn "readme" into a PDF.
            if (!candidate.empty() && candidate == e)
                return &row;
        }
    }
    return nullptr;
}
} // namespace

QString FileUtils::extension(const QString &url)
{
    const QString lower = url.toLower();
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    // "Report.PDF?v=2" leaves "pdf?v=2" here, and the cut at "?" makes it "pdf".
    QString ext = lower.mid(dot + 1);
    const qsizetype q = ext.indexOf(QLatin1Char('?'));
    if (q >= 0)
        ext.truncate(q);
    return ext;
}

FileUtils::Kind FileUtils::kind(const QString &url)
{
    const KindRow *row = rowFor(url);
    return row ? row->kind : Kind::other;
}

bool FileUtils::isImage(const QString &url)
{
    return kind(url) == Kind::image;
}

bool FileUtils::isPdf(const QString &url)
{
    return kind(url) == Kind::pdf;
}

bool FileUtils::isWordDocument(const QString &url)
{
    return kind(url) == Kind::wordDocument;
}

bool FileUtils::isExcelDocument(const QString &url)
{
    return kind(url) == Kind::spreadsheet;
}

QString FileUtils::getFileIcon(const QString &url)
{
    const KindRow *row = rowFor(url);
    return QString::fromLatin1(row ? row->icon : kOtherIcon);
}

quint32 FileUtils::getFileIconColor(const QString &url)
{
    const KindRow *row = rowFor(url);
    return row ? row->color : kOtherColor;
}

QString FileUtils::getFileName(const QString &url)
{
    // Only the path names the file: a "/" or "." in the query or the fragment
    // ("report.pdf?name=../x.exe", "run.sh#.pdf") says nothing about what is fetched.
    return QUrl(url).fileName(QUrl::FullyDecoded);
}
