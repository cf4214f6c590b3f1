#pragma once

#include "widgets/common/overlay_dialogs.h"

#include <QCoroTask>
#include <QValidator>

class QLabel;
class QLineEdit;
class QPushButton;

// Opens "Connect a watch" over `caller` and returns at once; the dialog approves the
// pairing code the watch shows and closes by its own buttons.
void mostrarPareamentoDeRelogio(QWidget *caller);

// Letters and digits a watch code is made of: no I, O, 0 or 1, which read alike.
class WatchCodeValidator : public QValidator
{
    Q_OBJECT
public:
    static inline constexpr int kSize = 6;

    using QValidator::QValidator;
    // Turns typed letters into capitals; refuses any other character and a seventh one.
    State validate(QString &input, int &pos) const override;
    static bool validCharacter(QChar c);
};

class WatchPairingDialog : public OverlayDialog
{
    Q_OBJECT
public:
    explicit WatchPairingDialog(QWidget *caller);

    bool isSending() const { return m_sending; }
    bool isConnected() const { return m_connected; }
    QString messageText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectWatch();
    QCoro::Task<void> approve(QString code);
    void showMessage(const QString &text);
    void showConnected();
    void refresh();

    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_note = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_connect = nullptr;
    QPushButton *m_done = nullptr;
    QWidget *m_spinner = nullptr;
    bool m_sending = false;
    bool m_connected = false;
};
