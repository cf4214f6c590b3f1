/*
 * Holds the last icon, tooltip and menu set on it and keeps a running list of messages. Events
 * travel the other way: the code registers a listener and the test fires it through send().
 */
#pragma once

#include "platform/ui/tray.h"

#include <QStringList>

namespace fakes {

// A tray that records what it was asked; `failIcon` makes the icon refuse, as a desktop
// without a tray does.
class FakeTray : public Tray
{
public:
    bool failIcon = false;
    bool messages = true;
    // Keeps its former value when setIcon throws.
    QString iconPath;
    QString toolTip;
    QList<TrayMenuItem> menu;
    int menuBuilds = 0;
    int popUps = 0;
    bool destroyed = false;
    QList<QPair<QString, QString>> shownMessages;
    std::function<void(const TrayEvent &)> listener;

    void setIcon(const QString &path) override;
    void setToolTip(const QString &text) override { toolTip = text; }
    void setMenu(const QList<TrayMenuItem> &items) override
    {
        menu = items;
        // Grows even when the same items are set again.
        ++menuBuilds;
    }
    void popUpMenu() override { ++popUps; }
    void destroy() override { destroyed = true; }
    void showMessage(const QString &title, const QString &body) override { shownMessages.append({title, body}); }
    // Only reports the flag; showMessage records messages whatever it says.
    bool supportsMessages() const override { return messages; }
    void setListener(std::function<void(const TrayEvent &)> l) override { listener = std::move(l); }

    void send(const TrayEvent &event)
    {
        // Calling an empty std::function throws, so events sent without a listener are dropped.
        if (listener)
            listener(event);
    }
    QStringList menuKeys() const;
};

} // namespace fakes
