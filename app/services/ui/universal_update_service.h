#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class OverlayDialog;
class QWidget;

// Compares the installed version with the version record the service publishes and,
// when the installed one is too old, shows a blocking or an optional update dialog
// over the window of the given context.
class UniversalUpdateService : public QObject
{
    Q_OBJECT

public:
    static UniversalUpdateService &instance();

    // One check; completes when the dialog it shows closes, or at once when none is
    // shown. Never fails. Does nothing while another check (or its dialog) is running.
    QCoro::Task<void> checkForUpdate(QWidget *context);

    bool isChecking() const { return m_checking; }
    // The dialog of the running check, if one is shown.
    OverlayDialog *currentDialog() const { return m_dialog; }

    // True when `candidate` is newer than `installed` (numeric pieces, in order; an
    // extra piece counts as newer).
    static bool _isNewerVersion(const QString &candidate, const QString &installed);
    // The installed version: the application's version unless a test set another.
    static QString installedVersion();
    static void setInstalledVersionSource(std::function<QString()> source);

    // Opens an https download address in the default application; anything else is ignored.
    static void _handleUpdate(const QString &downloadUrl);

private:
    UniversalUpdateService() = default;
    QCoro::Task<void> runCheck(QPointer<QWidget> context);
    QCoro::Task<void> showAndWait(OverlayDialog *dialog);

    bool m_checking = false;
    QPointer<OverlayDialog> m_dialog;
};
