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
class CodigoDeRelogioValidator : public QValidator
{
    Q_OBJECT
public:
    static inline constexpr int kTamanho = 6;

    using QValidator::QValidator;
    // Turns typed letters into capitals; refuses any other character and a seventh one.
    State validate(QString &input, int &pos) const override;
    static bool caractereValido(QChar c);
};

class WatchPairingDialog : public OverlayDialog
{
    Q_OBJECT
public:
    explicit WatchPairingDialog(QWidget *caller);

    bool isSending() const { return _sending; }
    bool isConnected() const { return _connected; }
    QString messageText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectWatch();
    QCoro::Task<void> approve(QString codigo);
    void showMessage(const QString &text);
    void showConnected();
    void refresh();

    QLabel *_title = nullptr;
    QLabel *_text = nullptr;
    QLabel *_note = nullptr;
    QLineEdit *_field = nullptr;
    QLabel *_message = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_connect = nullptr;
    QPushButton *_done = nullptr;
    QWidget *_spinner = nullptr;
    bool _sending = false;
    bool _connected = false;
};
