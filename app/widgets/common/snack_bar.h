#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

// A message bar at the bottom of the window's overlay. Unlike toasts there is at most
// one: a new bar takes the place of the one shown. Its timer goes through
// ToastNotification's scheduler, so tests drive both the same way.
class SnackBar : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr std::chrono::milliseconds kDefaultDuration{4000};

    struct Options
    {
        QColor background;   // none: the dark surface
        QColor text;         // none: white
        std::chrono::milliseconds duration = kDefaultDuration;
        QString actionLabel; // already translated; empty: no action
        std::function<void()> onAction;
    };

    static SnackBar *show(QWidget *context, const QString &message, const Options &options);
    static SnackBar *show(QWidget *context, const QString &message);
    // A green or red bar, the two forms screens use most.
    static SnackBar *success(QWidget *context, const QString &message,
                             std::chrono::milliseconds duration = kDefaultDuration);
    static SnackBar *failure(QWidget *context, const QString &message,
                             std::chrono::milliseconds duration = kDefaultDuration);

    // The bar shown on the overlay of `context`'s window, if any.
    static SnackBar *current(QWidget *context);

    QString message() const { return m_message; }
    void dismiss();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SnackBar(QWidget *overlay, const QString &message, const Options &options);
    void place();

    QString m_message;
    Options m_options;
    double m_t = 0.0;
    bool m_leaving = false;
    class QLabel *m_label = nullptr;
    class QPushButton *m_action = nullptr;
};
