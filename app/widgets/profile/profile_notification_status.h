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
class FoldingQueue : public QWidget
{
    Q_OBJECT
public:
    explicit FoldingQueue(QWidget *parent = nullptr);
    QBoxLayout *box() const { return m_box; }
    bool stacked() const { return m_box->direction() == QBoxLayout::TopToBottom; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int sideBySideWidth() const;
    QBoxLayout *m_box;
};

// A text cut with an ellipsis after at most `maxLines` lines.
class ClippedLines : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    ClippedLines(int maxLines, Qt::Alignment alignment, QWidget *parent = nullptr);
    QString text() const { return m_text; }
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

    QString m_text;
    int m_maxLines;
    Qt::Alignment m_alignment;
    QColor m_colour;
};

// One status line: a good/bad mark, the label and the value. Tests read the
// properties "ok" and "value".
class StateLine : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool ok READ ok)
    Q_PROPERTY(QString value READ value)
public:
    StateLine(const QString &objectName, QWidget *parent);
    void set(bool ok, const QString &label, const QString &value);
    bool ok() const { return m_ok; }
    QString value() const { return m_value->text(); }

private:
    bool m_ok = false;
    QLabel *m_mark = nullptr;
    QLabel *m_label = nullptr;
    ClippedLines *m_value = nullptr;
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
    static inline constexpr int kShownFailures = 4;

    explicit ProfileNotificationStatus(QWidget *parent = nullptr);

    // Fetches the count of registered devices again (the panel calls it whenever the
    // section opens). Overlapping runs are allowed; the last to end sets the count.
    Q_INVOKABLE void refresh();
    // "Check again": tries to start the notification channels again, then refreshes.
    void _reativarAvisos();
    // "Send a test": one desktop notification, then a refresh.
    void _testarAvisoNativo();

    bool isLoading() const { return m_loading; }
    bool isSendingTest() const { return m_sendingTest; }
    int deviceCount() const { return _count; }

    // Tokens count unless their "isValid" is the value false.
    static int countDevices(const QList<QJsonObject> &tokens);

Q_SIGNALS:
    // A refresh has ended and its count is shown.
    void refreshed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Colours follow the theme of the window the section ends up in.
    void applyTheme();
    QCoro::Task<void> _colherEstadoDosAvisos();
    QCoro::Task<void> reactivate();
    void render();
    void renderFailures();

    detail::StateLine *m_channel = nullptr;
    QLabel *m_channelNote = nullptr;
    detail::StateLine *m_devices = nullptr;
    detail::StateLine *m_realtime = nullptr;
    QPushButton *m_sendTest = nullptr;
    QWidget *m_sendTestSpinner = nullptr;
    QPushButton *m_checkAgain = nullptr;
    QWidget *m_failures = nullptr;
    QVBoxLayout *m_failuresLayout = nullptr;

    bool m_loading = false;
    bool m_sendingTest = false;
    int _count = 0;
};
