#pragma once

#include <QString>
#include <QStringList>

// A chat with the people who hold an area: the link, opening it, and the copy of the
// addresses when no chat application takes it.
class TeamsLink
{
public:
    // Scheme and host of the chat service (setting "teams/web_url", environment
    // ORVELA_TEAMS_WEB_URL), without a trailing "/".
    static QString baseUrl();

    // The addresses trimmed, those without "@" dropped, repeats dropped (the first
    // keeps its place), joined by "," with no blank.
    static QString users(const QStringList &emails);
    // base + "/l/chat/0/0?users=" + the joined addresses as one query component.
    static QString chat(const QStringList &emails, const QString &base = baseUrl());
    // False without opening anything when no address is left; otherwise the URL
    // opener's answer (false on any error).
    static bool abrirChat(const QStringList &emails);
    // The addresses unchanged, joined by "; ", on the clipboard.
    static void copiarEmails(const QStringList &emails);
};
