/*
 * Small rules for showing and picking chat media: duration text, playback progress, waveform bars,
 * viewer kinds, icons and pick limits. The functions work on their arguments and share no changing
 * state. A waveform takes two steps: waveformSeed() turns a file name into a number, and
 * waveformHeights() turns that number into bars, so the same name gives the same picture.
 */
#include "services/tickets/media_rules.h"

#include "utils/service_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace media {

// Whole seconds, rounded down: 83500 ms gives "01:23", and a negative time gives "00:00". Minutes
// are taken modulo 60, and hours are not shown.
QString formatDuration(qint64 ms)
{
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 minutes = (total / 60) % 60;
    const qint64 seconds = total % 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

// A duration that is unknown or zero gives 0 instead of a division by zero. The result is not
// clamped, so a position past the end gives more than 1.
double progress(qint64 positionMs, qint64 durationMs)
{
    if (durationMs < 1)
        return 0.0;
    return double(positionMs) / double(durationMs);
}

// Multiplies by 31 and adds each UTF-16 unit: "ab" gives 97 * 31 + 98 = 3105. An empty name gives
// 0.
qint64 waveformSeed(const QString &fileName)
{
    quint64 h = 0; // unsigned arithmetic wraps as the signed form is meant to
    for (QChar c : fileName)
        h = h * 31u + c.unicode();
    const qint64 s = qint64(h);
    // The most negative value has no positive twin; it stays as it is.
    return s < 0 && s != std::numeric_limits<qint64>::min() ? -s : s;
}

QList<double> waveformHeights(qint64 seed, int bars)
{
    // A fixed engine and our own scaling to [0, 1): the standard distributions may
    // differ between libraries, the engine's sequence may not.
    std::mt19937_64 engine{quint64(seed)};
    // Keeps the upper 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
    // result stays below 1.
    const auto next = [&engine] { return double(engine() >> 11) * 0x1.0p-53; };
    QList<double> heights;
    heights.reserve(bars);
    const double n = bars;
    for (int i = 0; i < bars; ++i) {
        // Three draws per bar, in this order. Changing their order or number would change the
        // waveform of every existing file.
        const double a = next(), b = next(), c = next();
        const double v = 0.35 * std::sin(2.0 * i / n) + 0.25
                       + (0.3 * a + 0.3) * std::sin(0.5 * (10 * a + i))
                       + (0.2 * b + 0.2) * std::cos(0.8 * (10 * b + i))
                       + (0.15 * c + 0.15) * std::sin(1.2 * (i + 10 * c));
        // The sum of waves can fall below zero or rise above one; the clamp keeps each bar visible
        // and within full height.
        heights << std::clamp(v, 0.15, 1.0);
    }
    return heights;
}

// The prefix is case sensitive, so "Audio_1.m4a" does not count.
bool isVoiceRecordingName(const QString &fileName)
{
    return fileName.startsWith(QLatin1String("audio_"));
}

// The MIME type decides first and the file name only afterwards: "application/octet-stream" with
// "Note.MP3" is audio. The lists need an exact match, so "audio/ogg; codecs=opus" is recognised
// only by a name such as "a.ogg".
ViewerKind viewerKind(const QString &mimeType, const QString &fileName)
{
    const QString mime = mimeType.toLower();
    const QString name = fileName.toLower();
    static const QStringList images = {QStringLiteral("image/jpeg"), QStringLiteral("image/jpg"),
                                       QStringLiteral("image/png"), QStringLiteral("image/gif"),
                                       QStringLiteral("image/webp")};
    static const QStringList videos = {QStringLiteral("video/mp4"), QStringLiteral("video/webm"),
                                       QStringLiteral("video/ogg"), QStringLiteral("video/quicktime")};
    static const QStringList audios = {QStringLiteral("audio/mpeg"), QStringLiteral("audio/mp3"),
                                       QStringLiteral("audio/mp4"),  QStringLiteral("audio/m4a"),
                                       QStringLiteral("audio/wav"),  QStringLiteral("audio/ogg"),
                                       QStringLiteral("audio/aac")};
    if (images.contains(mime))
        return ViewerKind::image;
    if (videos.contains(mime))
        return ViewerKind::video;
    if (audios.contains(mime))
        return ViewerKind::audio;
    for (const char *ext : {".mp3", ".m4a", ".wav", ".ogg", ".aac"})
        if (name.endsWith(QLatin1String(ext)))
            return ViewerKind::audio;
    if (mime == QLatin1String("application/pdf") || mime.contains(QLatin1String("pdf"))
        || name.endsWith(QLatin1String(".pdf")))
        return ViewerKind::pdf;
    return ViewerKind::other;
}

// Drops control characters and those that ServiceText::steersDirection() flags, so "a", a line
// break and "b" show as "ab". The result can be empty.
QString shownFileName(const QString &fileName)
{
    QString shown;
    shown.reserve(fileName.size());
    for (const QChar c : fileName)
        if (!ServiceText::steersDirection(c) && c.category() != QChar::Other_Control)
            shown += c;
    return shown;
}

QString viewerFileIcon(const QString &mimeType)
{
    const auto has = [&mimeType](const char *part) { return mimeType.contains(QLatin1String(part)); };
    if (has("pdf"))
        return QStringLiteral("picture_as_pdf");
    if (has("word") || has("document"))
        return QStringLiteral("description");
    if (has("excel") || has("spreadsheet"))
        return QStringLiteral("table_chart");
    if (has("powerpoint") || has("presentation"))
        return QStringLiteral("slideshow");
    if (has("audio"))
        return QStringLiteral("audio_file");
    if (has("zip") || has("compressed"))
        return QStringLiteral("folder_zip");
    return QStringLiteral("insert_drive_file");
}

// The largest size accepted for each kind, in bytes; files may reach 1024 * 1048576 = 1073741824.
qint64 pickLimitBytes(PickKind kind)
{
    constexpr qint64 MiB = 1048576;
    switch (kind) {
    case PickKind::files: return 1024 * MiB;
    case PickKind::video: return 300 * MiB;
    case PickKind::image: return kImageLimitBytes;
    case PickKind::audio: return 30 * MiB;
    case PickKind::document: return 20 * MiB;
    }
    // Reached only by a value outside the enum, which gets the same limit as a document.
    return 20 * MiB;
}

// Derived from the byte limit so that the two cannot drift apart; a part of a MiB is rounded down.
int pickLimitMiB(PickKind kind)
{
    return int(pickLimitBytes(kind) / 1048576);
}

QStringList documentExtensions()
{
    return {QStringLiteral("pdf"), QStringLiteral("doc"),  QStringLiteral("docx"),
            QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ppt"),
            QStringLiteral("pptx"), QStringLiteral("txt"), QStringLiteral("csv")};
}

// Name patterns for a kind, such as "*.pdf".
QStringList pickPatterns(PickKind kind)
{
    QStringList exts;
    switch (kind) {
    case PickKind::image:
        exts = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("heic")};
        break;
    case PickKind::video:
        exts = {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("webm"), QStringLiteral("avi"),
                QStringLiteral("mkv"), QStringLiteral("m4v")};
        break;
    case PickKind::audio:
        exts = {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"), QStringLiteral("ogg"),
                QStringLiteral("aac"), QStringLiteral("flac"), QStringLiteral("opus")};
        break;
    case PickKind::document: exts = documentExtensions(); break;
    // An empty list means that no pattern restricts the choice.
    case PickKind::files: return {};
    }
    QStringList patterns;
    for (const QString &e : exts)
        patterns << QStringLiteral("*.") + e;
    return patterns;
}

} // namespace media
