#include "utils/download_file.h"

#include "platform/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr int kMaxNameLength = 180;
constexpr int kMaxSuffixTries = 10000;

QString withSuffix(const QString &name, int n)
{
    if (n == 0)
        return name;
    // A leading dot has been removed by safeFileName, so a dot at 0 cannot occur.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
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
    for (QChar c : std::as_const(base)) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char(':'))
            continue;
        out.append(c);
    }
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("."));
    out = out.trimmed();
    // Hidden files and names that are only dots are not what a download should become.
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    out = out.trimmed();
    if (out.size() > kMaxNameLength) {
        const qsizetype dot = out.lastIndexOf(QLatin1Char('.'));
        const QString ext = (dot > 0 && out.size() - dot <= 16) ? out.mid(dot) : QString();
        out = out.left(kMaxNameLength - ext.size()) + ext;
    }
    if (out.isEmpty())
        return QStringLiteral("download");
    return out;
}

QString writeNewFile(const QString &folder, const QString &name, const QByteArray &bytes)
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
        QFile file(path);
        // NewOnly fails when anything of that name exists, a link included, so an
        // existing file is never replaced even if it appears between two attempts.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                continue;
            throw FileSystemError(
                QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const QString why = file.errorString();
            file.remove();
            throw FileSystemError(QStringLiteral("Cannot write %1: %2").arg(path, why).toStdString());
        }
        file.close();
        return path;
    }
    throw FileSystemError(QStringLiteral("No free name for %1 in %2").arg(safe, folder).toStdString());
}

QCoro::Task<QString> downloadFile(const QString &fileName, const QByteArray &bytes)
{
    const auto folders = StandardFolders::instance();
    const QString folder = folders->downloads().value_or(folders->documents());
    co_return writeNewFile(folder, fileName, bytes);
}
