#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QBoxLayout>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace detail {

// Buttons side by side while their labels fit, one above the other when a long
// translation would clip them.
class FilaQueDobra : public QWidget
{
    Q_OBJECT
public:
    explicit FilaQueDobra(QWidget *parent = nullptr);
    QBoxLayout *box() const { return _box; }
    bool empilhada() const { return _box->direction() == QBoxLayout::TopToBottom; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int larguraLadoALado() const;
    QBoxLayout *_box;
};

// A text cut with an ellipsis after at most `maxLines` lines.
class LinhasCortadas : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    LinhasCortadas(int maxLines, Qt::Alignment alignment, QWidget *parent = nullptr);
    QString text() const { return _text; }
    void setText(const QString &text);
    void setColour(const QColor &colour);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The lines drawn in `width`, the last one already cut.
    QStringList lines(int width) const;

    QString _text;
    int _maxLines;
    Qt::Alignment _alignment;
    QColor _colour;
};

// One status line: a good/bad mark, the label and the value. Tests read the
// properties "ok" and "value".
class LinhaDeEstado : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool ok READ ok)
    Q_PROPERTY(QString value READ value)
public:
    LinhaDeEstado(const QString &objectName, QWidget *parent);
    void set(bool ok, const QString &label, const QString &value);
    bool ok() const { return _ok; }
    QString value() const { return _value->text(); }

private:
    bool _ok = false;
    QLabel *_mark = nullptr;
    QLabel *_label = nullptr;
    LinhasCortadas *_value = nullptr;
};

} // namespace detail

// The body of the profile panel's Notifications section: whether desktop toasts can be
// shown, how many of the user's devices the service has registered, whether the
// realtime channel is up, two actions to try things out and the latest failures the
// notification machinery recorded. It shows no toast: failures are recorded and listed.
class ProfileNotificationStatus : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kFalhasMostradas = 4;

    explicit ProfileNotificationStatus(QWidget *parent = nullptr);

    // Fetches the count of registered devices again (the panel calls it whenever the
    // section opens). Overlapping runs are allowed; the last to end sets the count.
    Q_INVOKABLE void refresh();
    // "Check again": tries to start the notification channels again, then refreshes.
    void _reativarAvisos();
    // "Send a test": one desktop notification, then a refresh.
    void _testarAvisoNativo();

    bool isLoading() const { return _loading; }
    bool isSendingTest() const { return _sendingTest; }
    int deviceCount() const { return _count; }

    // Tokens count unless their "isValid" is the value false.
    static int contarDispositivos(const QList<QJsonObject> &tokens);

Q_SIGNALS:
    // A refresh has ended and its count is shown.
    void refreshed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Colours follow the theme of the window the section ends up in.
    void applyTheme();
    QCoro::Task<void> _colherEstadoDosAvisos();
    QCoro::Task<void> reativar();
    void render();
    void renderFailures();

    detail::LinhaDeEstado *_channel = nullptr;
    QLabel *_channelNote = nullptr;
    detail::LinhaDeEstado *_devices = nullptr;
    detail::LinhaDeEstado *_realtime = nullptr;
    QPushButton *_sendTest = nullptr;
    QWidget *_sendTestSpinner = nullptr;
    QPushButton *_checkAgain = nullptr;
    QWidget *_failures = nullptr;
    QVBoxLayout *_failuresLayout = nullptr;

    bool _loading = false;
    bool _sendingTest = false;
    int _count = 0;
};
