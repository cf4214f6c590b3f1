#include "utils/download_file.h"

#include "platform/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr int kMaxNameLength = 180;
constexpr int kMaxSuffixTries = 10000;
// Linux and macOS take 255 bytes per name, Windows 255 UTF-16 units. The budget keeps
// room for a " (9999)" added on a collision.
constexpr qsizetype kMaxNameUnits = 255 - 7;

qsizetype encodedSize(QStringView name)
{
#ifdef Q_OS_WIN
    return name.size();
#else
    return QFile::encodeName(name.toString()).size();
#endif
}

// Characters that change how a name reads without being seen, or pass for a separator:
// direction overrides (a "gpj.exe" shown as "exe.jpg"), zero-width joiners and spaces,
// and the slashes of other scripts.
bool isDeceptive(char32_t c)
{
    switch (c) {
    case 0x2044: // fraction slash
    case 0x2215: // division slash
    case 0x2216: // set minus
    case 0x29F5: // reverse solidus operator
    case 0x29F8: // big solidus
    case 0x29F9: // big reverse solidus
    case 0xFE68: // small reverse solidus
    case 0xFF0F: // fullwidth solidus
    case 0xFF3C: // fullwidth reverse solidus
    case 0x1735: // philippine single punctuation
    case 0x3033: // vertical kana repeat mark upper half
        return true;
    default:
        return QChar::category(c) == QChar::Other_Format; // bidi marks, zero-width, BOM
    }
}

// Characters no Windows file name may hold (the separators are dealt with apart).
bool refusedByWindows(char32_t c)
{
    switch (c) {
    case U'<':
    case U'>':
    case U':':
    case U'"':
    case U'|':
    case U'?':
    case U'*':
        return true;
    default:
        return false;
    }
}

// Device names Windows opens instead of a file, whatever the extension.
bool isReservedOnWindows(const QString &name)
{
    static const QStringList kReserved = {
        QStringLiteral("CON"),  QStringLiteral("PRN"),  QStringLiteral("AUX"),  QStringLiteral("NUL"),
        QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4"),
        QStringLiteral("COM5"), QStringLiteral("COM6"), QStringLiteral("COM7"), QStringLiteral("COM8"),
        QStringLiteral("COM9"), QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
        QStringLiteral("LPT4"), QStringLiteral("LPT5"), QStringLiteral("LPT6"), QStringLiteral("LPT7"),
        QStringLiteral("LPT8"), QStringLiteral("LPT9"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed();
    return kReserved.contains(stem, Qt::CaseInsensitive);
}

// Cuts at a whole code point, so a surrogate pair is never split.
QString leftWithin(const QString &text, qsizetype maxUnits, qsizetype maxEncoded)
{
    qsizetype end = 0;
    while (end < text.size()) {
        qsizetype next = end + 1;
        if (text.at(end).isHighSurrogate() && next < text.size() && text.at(next).isLowSurrogate())
            ++next;
        if (next > maxUnits || encodedSize(QStringView(text).left(next)) > maxEncoded)
            break;
        end = next;
    }
    return text.left(end);
}

QString withSuffix(const QString &name, int n)
{
    if (n == 0)
        return name;
    // A leading dot has been removed by safeFileName, so a dot at 0 cannot occur.
    // Joined, not formatted: a name may itself hold "%1".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    return stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ext;
}
} // namespace

QString safeFileName(const QString &name)
{
    QString base = name;
    // Only the last segment counts, whichever separator the sender used.
    const qsizetype sep = std::max(base.lastIndexOf(QLatin1Char('/')),
                                   base.lastIndexOf(QLatin1Char('\\')));
    if (sep >= 0)
        base = base.mid(sep + 1);

    QString out;
    out.reserve(base.size());
    for (char32_t c : QStringView(base).toUcs4()) {
        if (QChar::category(c) == QChar::Other_Control || refusedByWindows(c) || isDeceptive(c))
            continue;
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else if (QChar::category(c) != QChar::Other_Surrogate) { // a lone half is dropped
            out.append(QChar(char16_t(c)));
        }
    }
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("."));
    // Hidden files and names of only dots and blanks are not what a download should
    // become; Windows also drops a trailing dot or blank on its own.
    const auto isEdge = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    while (!out.isEmpty() && isEdge(out.front()))
        out.remove(0, 1);
    while (!out.isEmpty() && isEdge(out.back()))
        out.chop(1);
    if (out.isEmpty())
        return QStringLiteral("download");
    if (isReservedOnWindows(out))
        out.prepend(QLatin1Char('_'));
    if (out.size() > kMaxNameLength || encodedSize(out) > kMaxNameUnits) {
        const qsizetype dot = out.lastIndexOf(QLatin1Char('.'));
        const QString ext = (dot > 0 && out.size() - dot <= 16) ? out.mid(dot) : QString();
        out = leftWithin(out.left(out.size() - ext.size()), kMaxNameLength - ext.size(),
                         kMaxNameUnits - encodedSize(ext)).trimmed()
            + ext;
    }
    return out;
}

QString createNewFile(const QString &folder, const QString &name, QFile &file)
{
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        throw FileSystemError(QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
    const QString canonicalFolder = QFileInfo(dir.absolutePath()).canonicalFilePath();
    const QString safe = safeFileName(name);

    for (int n = 0; n < kMaxSuffixTries; ++n) {
        const QString path = dir.absoluteFilePath(withSuffix(safe, n));
        if (QFileInfo(path).absoluteDir().canonicalPath() != canonicalFolder)
            throw FileSystemError(QStringLiteral("Refusing to write outside %1").arg(folder).toStdString());
        file.setFileName(path);
        // NewOnly fails when anything of that name exists, a link included, so an
        // existing file is never replaced even if it appears between two attempts.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                continue;
            throw FileSystemError(
                QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
        }
        return path;
    }
    throw FileSystemError(QStringLiteral("No free name for %1 in %2").arg(safe, folder).toStdString());
}

QString writeNewFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QFile file;
    const QString path = createNewFile(folder, name, file);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.remove();
        throw FileSystemError(QStringLiteral("Cannot write %1: %2").arg(path, why).toStdString());
    }
    file.close();
    return path;
}

QString replaceFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    if (!QDir().mkpath(folder))
        throw FileSystemError(QStringLiteral("Cannot create %1").arg(folder).toStdString());
    const QString path = QDir(folder).filePath(safeFileName(name));
    QSaveFile file(path);
    // A folder the user may not write into still gets a whole file, never a torn one.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw FileSystemError(QStringLiteral("Cannot write %1: %2").arg(path, why).toStdString());
    }
    return path;
}

QString downloadsFolder()
{
    const auto folders = StandardFolders::instance();
    return folders->downloads().value_or(folders->documents());
}

QCoro::Task<QString> downloadFile(const QString &fileName, const QByteArray &bytes)
{
    co_return writeNewFile(downloadsFolder(), fileName, bytes);
}

QCoro::Task<QString> replaceDownload(const QString &fileName, const QByteArray &bytes)
{
    co_return replaceFile(downloadsFolder(), fileName, bytes);
}
