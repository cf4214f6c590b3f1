#pragma once

#include <QList>
#include <QString>

#include <optional>

// Rules shared by the chat's players, viewer and picker; no widgets.
namespace media {

// "MM:SS" of the minutes within the hour and the seconds within the minute (hours are
// dropped: 3 700 s read 01:40).
QString formatDuration(qint64 ms);

// Played share of a clip: position / duration, 0 when the duration is under 1 ms. Not
// clamped: a wrong, short duration gives more than 1.
double progress(qint64 positionMs, qint64 durationMs);

// A stable seed from a file name (h = h * 31 + unit, wrapping in 64 bits, made
// non-negative), so one file always shows one waveform.
qint64 waveformSeed(const QString &fileName);

// Height shares (0.15 to 1.0) of `bars` waveform bars for a seed; the same seed always
// gives the same heights on every machine.
QList<double> waveformHeights(qint64 seed, int bars);

// Whether a file name marks a voice message recorded in the chat.
bool isVoiceRecordingName(const QString &fileName);

// What the full-screen viewer shows for a file, tested in this order.
enum class ViewerKind { image, video, audio, pdf, other };
ViewerKind viewerKind(const QString &mimeType, const QString &fileName);

// A file name someone else chose, as it is shown: direction marks, embeddings,
// overrides and isolates (and control characters) are taken out, so the name reads in
// the order it is stored and cannot pass for another type of file ("photo" + a
// right-to-left override + "gnp.exe" is shown as "photognp.exe").
QString shownFileName(const QString &fileName);

// Icon (Material Icons name) of the viewer's card for other files, by what the MIME
// type contains as given.
QString viewerFileIcon(const QString &mimeType);

// The picker's limit for images; the picture loader reads at least this much, so every
// image that can be attached can be shown.
inline constexpr qint64 kImageLimitBytes = qint64(30) * 1048576;

// The kinds the attachment picker offers, each with its size limit (a file of exactly
// the limit is taken). The service takes the largest of them for a file of any type.
enum class PickKind { image, video, audio, document, files };
qint64 pickLimitBytes(PickKind kind);
// The limit in whole MiB, as the refusal shows it.
int pickLimitMiB(PickKind kind);
// The document extensions the picker's "Document" option asks for.
QStringList documentExtensions();
// The file-dialog filter patterns of a kind ("*.png"...); empty: any file.
QStringList pickPatterns(PickKind kind);

} // namespace media
