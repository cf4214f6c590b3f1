/*
 * Boils a conversation down to one line for a list and shortens reference codes. previaDaConversa
 * chooses between the last message's text, its files and the description, using _umaLinha to
 * flatten text and _rotuloDoAnexo to name a file sent without words. The texts are made afresh on
 * each call.
 */
#include "services/tickets/ticket_preview.h"

#include "l10n/l10n.h"

#include <QRegularExpression>

namespace {
// The dot is added here, so "mypdf" does not count as "pdf". The name must already be in lower
// case.
bool endsWithAny(const QString &name, std::initializer_list<const char *> extensions)
{
    for (const char *ext : extensions)
        if (name.endsWith(QLatin1Char('.') + QLatin1String(ext)))
            return true;
    return false;
}
} // namespace

QString _umaLinha(const QString &text)
{
    static const QRegularExpression runs(QStringLiteral("\\s+"));
    return text.trimmed().replace(runs, QStringLiteral(" "));
}

QString _rotuloDoAnexo(const TicketAttachment &attachment)
{
    const QString mime = attachment.mimeType().toLower();
    const QString name = attachment.fileName().toLower();
    // Either the MIME type or the extension is enough, and the first match wins: "image/png" on a
    // file named "a.mp3" gives "Photo".
    if (mime.startsWith(QLatin1String("image/")) || endsWithAny(name, {"jpg", "jpeg", "png", "gif", "webp"}))
        return L10n::tr(QStringLiteral("Photo"));
    if (mime.startsWith(QLatin1String("video/")) || endsWithAny(name, {"mp4", "webm", "mov", "avi"}))
        return L10n::tr(QStringLiteral("Video"));
    // The prefix tested below is the one VoiceRecording::fileNameFor gives its files.
    if (mime.startsWith(QLatin1String("audio/")) || endsWithAny(name, {"mp3", "m4a", "wav", "aac", "ogg"}))
        return name.startsWith(QLatin1String("audio_")) ? L10n::tr(QStringLiteral("Voice message"))
                                                        : L10n::tr(QStringLiteral("Audio"));
    if (endsWithAny(name, {"pdf"}))
        return QStringLiteral("PDF");
    return L10n::tr(QStringLiteral("File"));
}

QString previaDaConversa(const QString &description, const std::optional<TicketMessage> &lastMessage)
{
    if (lastMessage) {
        const QString t = _umaLinha(lastMessage->content());
        const auto &files = lastMessage->attachments();
        if (!files.isEmpty()) {
            if (!t.isEmpty())
                return QStringLiteral("\U0001F4CE ") + t;
            QString label = _rotuloDoAnexo(files.first());
            // The label names the first file and the number counts the others: three files
            // starting with a picture give "Photo +2".
            if (files.size() >= 2)
                label += QStringLiteral(" +") + QString::number(files.size() - 1);
            return label;
        }
        // A message of blanks alone, without files, falls through to the description.
        if (!t.isEmpty())
            return t;
    }
    return _umaLinha(description);
}

QString shortTicketReference(const QString &code)
{
    if (code.size() <= 9)
        return code;
    // Ten characters are the shortest code cut: "ABCDEFGHIJ" becomes "ABCD…GHIJ".
    return code.left(4) + QChar(0x2026) + code.right(4);
}
