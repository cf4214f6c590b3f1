#pragma once

#include <QWidget>

// Wraps the signed-in shell and, once per instance, asks the system for the permissions
// that notifications, voice messages and video need. The router builds a new shell (and
// so a new wrapper) on every role switch, which asks again; the system itself does not
// prompt twice for what it already granted.
class PermissionsWrapper : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionsWrapper(QWidget *child, QWidget *parent = nullptr);

    bool permissionsRequested() const { return m_requested; }

Q_SIGNALS:
    void permissionsAsked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void requestOnce();
    bool m_requested = false;
};
