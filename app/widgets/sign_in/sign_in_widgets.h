#pragma once

#include "widgets/common/spinner.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <exception>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

// Shared pieces of the dark sign-in screens (sign-in, access request, password change,
// pending approval): one palette, one style sheet and a handful of small widgets.
namespace SignIn {

inline const QColor kAccent{0xFF, 0x6A, 0x13};
inline const QColor kGreen{0x22, 0xC5, 0x5E};
inline const QColor kRed{0xEF, 0x44, 0x44};
inline const QColor kMuted{0xA1, 0xA1, 0xAA};
inline const QColor kGrey{0x71, 0x71, 0x7A};

// The style sheet every sign-in screen sets on itself: black ground, light text, dark
// inputs, a white primary button, an outlined and a text button.
QString styleSheet();

// A Material Icons glyph by its ligature name.
QLabel *icon(const QString &name, int pixelSize, const QColor &color, QWidget *parent = nullptr);

// A small round accent dot and an upper-case text with wide letter spacing.
QWidget *eyebrow(const QString &text, QWidget *parent = nullptr, const QColor &color = kAccent);
// Sets the text of an eyebrow made by eyebrow() (for a language change).
void setEyebrowText(QWidget *eyebrow, const QString &text);

// The text a failure is judged and shown by: the service's message as it stands, or
// the app's one text for any other failure (mensagemDeErro).
QString failureText(const std::exception_ptr &failure);

QLabel *title(const QString &text, QWidget *parent = nullptr);
QLabel *subtitle(const QString &text, QWidget *parent = nullptr);
QLabel *fieldLabel(const QString &text, QWidget *parent = nullptr);

} // namespace SignIn

// The app's mark: the white logo asset when the build carries it, else a drawn ring.
class SignInMark : public QWidget
{
    Q_OBJECT
public:
    explicit SignInMark(int height, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_height;
};

// A full-width button that shows a small spinner in place of its text while busy.
class SignInButton : public QPushButton
{
    Q_OBJECT
public:
    enum class Kind { primary, outlined };
    SignInButton(const QString &text, const QString &objectName, Kind kind = Kind::primary,
                 QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setLabel(const QString &text);
    QString label() const { return m_label; }

private:
    QString m_label;
    bool m_busy = false;
    bool m_focusBack = false;
    Spinner *m_spinner;
};

// A text input with an optional box joined at its end ("@…") or an eye control, and
// the validator's message under it.
class SignInField : public QWidget
{
    Q_OBJECT
public:
    SignInField(const QString &objectName, const QString &accessibleName,
                QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    void setSuffixText(const QString &text);
    // An eye control that flips masking; the field reports each flip. It is reached by
    // Tab and named "Show password" or "Hide password" by setHidden().
    QPushButton *addEyeControl(const QString &objectName);
    // Masks the text or shows it, and names the eye control for it (call it again when
    // the language changes).
    void setHidden(bool hidden);
    QPushButton *eye() const { return m_eye; }

    void setError(const std::optional<QString> &message);
    std::optional<QString> error() const;
    QLabel *errorLabel() const { return m_error; }

Q_SIGNALS:
    void eyeClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *m_box;
    QLineEdit *m_edit;
    QPushButton *m_eye = nullptr;
    QLabel *m_error;
};

// The dark page of a sign-in screen: a scrolling area whose centred column is at most
// `maxWidth` wide. Content goes into column().
class SignInPage : public QWidget
{
    Q_OBJECT
public:
    SignInPage(int maxWidth, QWidget *parent = nullptr);
    QVBoxLayout *column() const { return m_column; }
    QWidget *columnWidget() const { return m_columnWidget; }
    QScrollArea *scroll() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QScrollArea *m_scroll;
    QWidget *m_columnWidget;
    QVBoxLayout *m_column;
};

// Fades and slides a column in once, 800 ms, from a tenth of its height below its
// place. Finishes at once under reduced motion.
void playEntrance(QWidget *column);
