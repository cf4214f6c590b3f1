#pragma once

#include "models/ticket_attachment.h"
#include "models/ticket_message.h"

#include <QString>

#include <optional>

// The one-line preview of a conversation under each ticket title in the lists.

// Trims the text and turns every run of blanks, tabs and line breaks into one blank.
QString _umaLinha(const QString &text);

// The kind of an attachment in words: "Photo", "Video", "Voice message" (a recording
// made in the chat), "Audio", "PDF" or "File"; translated except "PDF".
QString _rotuloDoAnexo(const TicketAttachment &attachment);

// The last message's text on one line; a message of files only is described by its
// first file ("Photo +2"); with no message or an empty one, the description.
QString previaDaConversa(const QString &description, const std::optional<TicketMessage> &lastMessage);

// The form of a ticket's reference code shown in its chip: up to 9 characters whole,
// longer ones as the first four, "…" and the last four.
QString shortTicketReference(const QString &code);
