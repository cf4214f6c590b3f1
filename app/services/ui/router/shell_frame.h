#pragma once

#include <QWidget>

class ShellPageArea;

// The signed-in shell's layout until the full app layout takes its place: a thin
// header with the app's name above the page area.
class ShellFrame : public QWidget
{
    Q_OBJECT
public:
    explicit ShellFrame(QWidget *pageArea, QWidget *parent = nullptr);
};

// The keyed subtree of the shell: built for one key ("app-shell-" and the active role,
// or "app-shell-none") and discarded whole when the key changes, so everything below it
// (the permissions wrapper, the layout, the pages) starts afresh for a new role.
class KeyedShell : public QWidget
{
    Q_OBJECT
public:
    // `content` is the wrapped layout that holds `area` somewhere inside it.
    KeyedShell(const QString &key, QWidget *content, ShellPageArea *area,
               QWidget *parent = nullptr);

    QString key() const { return m_key; }
    ShellPageArea *pageArea() const { return m_area; }

private:
    QString m_key;
    ShellPageArea *m_area;
};
