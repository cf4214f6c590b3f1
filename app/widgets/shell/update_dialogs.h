#pragma once

#include "widgets/common/overlay_dialogs.h"

class QLabel;
class QPushButton;

// The offer of a newer version. A critical offer cannot be dismissed: no "Depois"
// button, no click on the scrim, no Escape, and "Atualizar Agora" leaves it open.
class OptionalUpdateDialog : public OverlayDialog
{
    Q_OBJECT

public:
    OptionalUpdateDialog(QWidget *context, const QString &currentVersion, const QString &newVersion,
                         const QString &notes, bool critical);

    bool isCritical() const { return m_critical; }

Q_SIGNALS:
    // "Atualizar Agora" was pressed; the dialog closes itself afterwards unless critical.
    void updateRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_critical = false;
};

// The notice that the installed version is no longer supported. Nothing closes it:
// "Atualizar Agora" only asks for the download.
class BlockingUpdateDialog : public OverlayDialog
{
    Q_OBJECT

public:
    BlockingUpdateDialog(QWidget *context, const QString &currentVersion, const QString &minVersion,
                         const QString &notes);

Q_SIGNALS:
    void updateRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
