#pragma once

// The watch's sign-in page ("/watch/entrar"): it asks the service for a six-character
// code, shows it with a countdown, and asks every two seconds whether someone signed
// in on the desktop approved it; the approval brings a session of that account, which
// the sign-in provider takes over. The pairing secret that goes with each code is held
// here only and never shown.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AuthProvider;
class QLabel;
class QPushButton;
class QTimer;

class WatchSignInScreen : public QWidget
{
    Q_OBJECT
public:
    // `pollMs` is the period of the poll (tests shorten it); the count still falls by
    // two seconds a tick.
    explicit WatchSignInScreen(AuthProvider *auth, QWidget *parent = nullptr, int pollMs = kPollMs);
    ~WatchSignInScreen() override;

    static constexpr int kPollMs = 2000;
    static constexpr int kDefaultValidityMs = 300000;

    std::optional<QString> code() const { return m_code; }
    int remaining() const { return m_remaining; }
    std::optional<QString> error() const { return m_error; }
    bool asking() const;
    bool entering() const { return m_entering; }
    // "4:58": whole minutes, a colon, seconds in two digits.
    static QString count(int seconds);

    // Asks for a new code (start-up, "New code", "Try again").
    QCoro::Task<void> _pedirCodigo();
    // One tick of the poll.
    void _perguntar();

Q_SIGNALS:
    // The state shown changed.
    void changed();

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QCoro::Task<void> ask(QString code, QString secret);
    QCoro::Task<void> enter(QString cookie);
    void stopAsking();
    void _conteudo();

    QPointer<AuthProvider> m_auth;
    std::optional<QString> m_code;
    std::optional<QString> m_secret;
    int m_remaining = 0;
    std::optional<QString> m_error;
    bool m_entering = false;
    int m_pollMs;
    QTimer *m_timer = nullptr;

    QWidget *m_column = nullptr;
    QWidget *m_mark = nullptr;
    QLabel *m_instruction = nullptr;
    QLabel *m_codeLabel = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_notice = nullptr;
    QPushButton *m_button = nullptr;
};
