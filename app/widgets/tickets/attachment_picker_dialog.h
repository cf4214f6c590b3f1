#pragma once

#include "services/tickets/media_rules.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// A file the user chose, kept on the disk: it is streamed when uploaded, never read
// whole into memory.
struct PickedFile
{
    QString path;
    QString fileName; // without folder
    qint64 size = 0;
};

// The dialog through which a file is chosen for a ticket: five kinds, each with its
// size limit. A chosen file within its limit goes to the callback and the dialog
// closes; a refusal or a failure leaves it open with an error toast.
class AttachmentPickerDialog : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(const PickedFile &)>;

    AttachmentPickerDialog(Callback onSelected, bool dark, QWidget *parent = nullptr);

    // Shows the dialog over `context` as an adaptive panel; completes when it closes.
    static QCoro::Task<void> open(QWidget *context, Callback onSelected, bool dark);

    QWidget *optionButton(media::PickKind kind) const;
    QPushButton *cancelButton() const { return m_cancel; }

    // Whether a file of `size` bytes may be attached through `kind`.
    static bool withinLimit(media::PickKind kind, qint64 size) { return size <= media::pickLimitBytes(kind); }

    QCoro::Task<void> _pickFile(media::PickKind kind);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _showError(const QString &text);

    Callback m_onSelected;
    bool m_dark;
    bool m_busy = false;
    QList<QWidget *> m_options;
    QPushButton *m_cancel = nullptr;
};
