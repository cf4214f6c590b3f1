#pragma once

#include "models/ticket_enums.h"
#include "services/tickets/ticket_form.h"
#include "services/ui/router/retranslatable_page.h"
#include "widgets/tickets/attachment_picker_dialog.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AttachmentGrid;
class AuthProvider;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The form that opens a support ticket: title, description, category, priority, an
// optional platform (preselected from the device) and up to six files. Submitting
// uploads the files one after the other, then sends the ticket with the ones that
// uploaded and the device information, and closes the page.
class CreateTicketScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    explicit CreateTicketScreen(AuthProvider *auth, QWidget *parent = nullptr);
    ~CreateTicketScreen() override;

    // Uploads one picked file; tests replace it. The default streams the file from the
    // disk to the service.
    using Uploader = std::function<QCoro::Task<QJsonObject>(const PickedFile &file)>;
    static void setUploaderForTesting(Uploader uploader);
    // Scales the pauses after the upload (500 ms, then 100 ms per failed file).
    static void setPauseScaleForTesting(double scale);

    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QComboBox *categoryBox() const { return m_category; }
    QComboBox *priorityBox() const { return m_priority; }
    QComboBox *platformBox() const { return m_platform; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *submitButton() const { return m_submit; }
    // The small progress circle before the submit button's text while submitting.
    QWidget *submitSpinner() const { return m_submitSpinner; }
    QToolButton *quickFillButton() const { return m_quickFill; }
    AttachmentGrid *grid() const { return m_grid; }
    QLabel *titleError() const { return m_titleError; }
    QLabel *descriptionError() const { return m_descriptionError; }

    std::optional<Platform> platform() const { return m_platformValue; }
    const std::optional<QVariantMap> &deviceInfo() const { return m_deviceInfo; }
    const QList<PickedFile> &pickedFiles() const { return m_data->files; }
    const QJsonArray &uploadedAttachments() const { return m_data->uploaded; }
    bool isSubmitting() const { return m_submitting; }
    bool isUploading() const { return m_uploading; }
    bool detectionDone() const { return m_detected; }

    // Adds files as the picker hands them back (the first six are kept).
    void addPickedFiles(const QList<PickedFile> &files);
    void _removeAttachment(int index);
    QCoro::Task<void> _autoDetectPlatform();
    QCoro::Task<void> _pickAttachments();
    QCoro::Task<void> _submitTicket();
    void _fillMockData();
    void retranslate() override;

Q_SIGNALS:
    void submitFinished(bool created);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a submit needs after the page is gone: the files, what went up, the form as
    // it was and whose session asked.
    struct Submission
    {
        QList<PickedFile> files;
        QJsonArray uploaded;
        TicketForm::Draft draft;
        QPointer<AuthProvider> auth;
        QString userId;
        // The request id of this screen's ticket, kept across a failed send and its retry.
        QString requestId;
        // What each file became on the service (by path, name and size), so a retry of
        // the same form sends the same attachments rather than new copies of them: the
        // same request, which the service recognises by its id.
        QHash<QString, QJsonObject> uploadedFiles;
        bool sessionHolds() const;
    };

    QCoro::Task<void> _uploadFiles();
    TicketForm::Draft currentDraft() const;
    QCoro::Task<void> pause(int ms);
    bool dark() const;
    bool validate();
    void renderAttachments();
    void renderSubmit();
    void setPlatform(std::optional<Platform> platform);
    void close();
    void previewFile(int index);
    QWidget *messageContext() const;

    QPointer<AuthProvider> m_auth;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QComboBox *m_category = nullptr;
    QComboBox *m_priority = nullptr;
    QComboBox *m_platform = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_submit = nullptr;
    QWidget *m_submitSpinner = nullptr;
    void placeSubmitSpinner();
    QToolButton *m_quickFill = nullptr;
    QToolButton *m_back = nullptr;
    AttachmentGrid *m_grid = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QLabel *m_categoryLabel = nullptr;
    QLabel *m_priorityLabel = nullptr;
    QLabel *m_platformLabel = nullptr;
    QLabel *m_attachmentsLabel = nullptr;
    QLabel *m_titleError = nullptr;
    QLabel *m_descriptionError = nullptr;

    std::optional<Platform> m_platformValue;
    std::optional<QVariantMap> m_deviceInfo;
    bool m_detected = false;
    std::shared_ptr<Submission> m_data = std::make_shared<Submission>();
    QHash<int, double> m_progress;
    QHash<int, bool> m_failures;
    bool m_submitting = false;
    bool m_uploading = false;
    int m_nextSample = 0;
    bool m_closed = false;
};
