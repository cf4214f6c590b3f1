#pragma once

#include "widgets/common/adaptive_panel_modal.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>

#include <chrono>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class Spinner;

namespace AdminUi {

// The window's overlay layer that a dialog opened from `context` sits on.
QWidget *overlayFor(QWidget *context);

// A dialog of user administration: a title, a line under it, the dialog's own fields,
// and "Cancel" beside a confirming button. Confirming checks the fields, then makes
// the dialog busy (everything disabled, a spinner in the button, no dismissal) and
// runs the sender with what was entered; the dialog closes when the sender answers
// true and otherwise stays open with everything as the user left it.
class AdminDialog : public ModalOverlay
{
    Q_OBJECT
public:
    using Sender = std::function<QCoro::Task<bool>(QVariantMap values)>;

    AdminDialog(QWidget *host, const QString &name, const QString &title, const QString &subtitle,
                const QString &confirmLabel, QColor confirmColour);

    void setSender(Sender sender) { m_sender = std::move(sender); }
    bool isBusy() const { return m_busy; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    // Runs what the confirming button runs.
    void confirm();

Q_SIGNALS:
    // The sender said yes; the dialog is closing.
    void done(const QVariantMap &values);

protected:
    // The dialog's fields go here, between the title and the buttons.
    QVBoxLayout *body() const { return m_body; }
    bool dark() const { return m_dark; }
    // What the fields hold, or nothing when a check failed (the check shows why).
    virtual std::optional<QVariantMap> values() = 0;
    // Inputs of the subclass go with the busy state.
    virtual void setInputsEnabled(bool enabled) = 0;

    QRect cardGeometry(const QSize &area) const override;
    void dismiss() override;
    void keyPressEvent(QKeyEvent *event) override;

    // Places the card for its content and shows the dialog; subclasses call it last.
    void present();
    QLabel *addText(const QString &text, const QString &name, bool small = false);
    QLabel *addError(const QString &name);

private:
    QCoro::Task<void> send(QVariantMap values);
    void setBusy(bool busy);

    bool m_dark;
    bool m_busy = false;
    Sender m_sender;
    QFrame *m_cardFrame = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QVBoxLayout *m_body = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
    QString m_confirmLabel;
    Spinner *m_spinner = nullptr;
};

} // namespace AdminUi
