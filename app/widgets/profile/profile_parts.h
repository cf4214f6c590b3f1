#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <optional>

class AvatarDoUsuario;
class QLabel;
class QLineEdit;
class QVariantAnimation;

// The pieces the profile panel is made of. They read the theme from their window when
// they paint, so one set of widgets serves both themes.
class Spinner;

namespace profile {


// Milliseconds for an animation, or none at all when the user asked for less motion.
int motionMs(int ms);

// A card with a header row (icon tile, title, chevron) that opens and closes its body.
// Open, the card has a thicker border, a shadow, a stronger tile and a bold title, and
// the chevron points up; the body unfolds from the top.
class Section : public QFrame
{
    Q_OBJECT
    // Open or closed, carried over when the panel is built again in another language.
    Q_PROPERTY(bool expanded READ expanded WRITE setExpandedAtOnce USER true)
public:
    static inline constexpr int kEmphasisMs = 300;
    static inline constexpr int kBodyMs = 350;

    Section(const QString &objectName, const QString &icon, const QString &title, QWidget *body,
            QWidget *parent = nullptr);

    bool expanded() const { return m_expanded; }
    // No signal: the owner decides what else a toggle does.
    void setExpanded(bool expanded, bool animate = true);
    void setExpandedAtOnce(bool expanded) { setExpanded(expanded, false); }
    QWidget *body() const { return m_body; }
    QAbstractButton *header() const { return m_header; }
    // 0 closed .. 1 open, animated.
    double emphasis() const { return m_emphasis; }
    // Whether the body takes space at all (false once a close has played out).
    bool bodyShown() const;

Q_SIGNALS:
    void headerClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setBodyHeight(double share);

    QAbstractButton *m_header;
    QWidget *m_clip;
    QWidget *m_body;
    bool m_expanded = false;
    double m_emphasis = 0.0;
    double m_open = 0.0;
    QPointer<QVariantAnimation> m_emphasisAnimation;
    QPointer<QVariantAnimation> m_bodyAnimation;
};

// A labelled one-line input with an icon in front, an optional eye control behind and
// its error text under it.
class Field : public QWidget
{
    Q_OBJECT
public:
    Field(const QString &objectName, const QString &label, const QString &icon,
          QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);

    // Masks the text behind "•" with an eye control that shows it again.
    void makePassword(const QString &eyeObjectName);
    bool masked() const { return m_masked; }
    void setMasked(bool masked);
    QPushButton *eye() const { return m_eye; }

    void setError(const std::optional<QString> &message);
    std::optional<QString> error() const { return m_errorText; }
    QLabel *errorLabel() const { return m_error; }

    void setBusy(bool busy);

private:
    QFrame *m_box;
    QLineEdit *m_edit;
    QPushButton *m_eye = nullptr;
    QLabel *m_error;
    std::optional<QString> m_errorText;
    bool m_masked = false;
};

// A full-width button with an icon that a small spinner replaces while busy.
class ActionButton : public QPushButton
{
    Q_OBJECT
public:
    ActionButton(const QString &objectName, const QString &text, const QString &icon,
                 QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont labelFont() const;
    QRect iconRect() const;

    QString m_icon;
    bool m_busy = false;
    Spinner *m_spinner;
};

// The picture with its upload control: a camera button over the bottom-right edge,
// and while an upload runs a dark veil with a spinner over the picture.
class AvatarGroup : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kDiameter = 56;
    static inline constexpr int kCameraSize = 26;
    static inline constexpr int kCameraOutside = 14;

    AvatarGroup(const QString &avatarUrl, const QString &name, QWidget *parent = nullptr);
    void setUser(const QString &avatarUrl, const QString &name);
    void setUploading(bool uploading);
    bool uploading() const { return m_uploading; }
    AvatarDoUsuario *avatar() const { return m_avatar; }
    QAbstractButton *camera() const { return m_camera; }
    QString avatarUrl() const { return m_url; }

Q_SIGNALS:
    void uploadRequested();

private:
    AvatarDoUsuario *m_avatar;
    QWidget *m_veil;
    Spinner *m_veilSpinner;
    QAbstractButton *m_camera;
    QString m_url;
    QString m_name;
    bool m_uploading = false;
};

// A tappable full-width card: icon, title, grey subtitle and a chevron.
class EntryCard : public QAbstractButton
{
    Q_OBJECT
public:
    EntryCard(const QString &objectName, const QString &icon, const QString &title,
              const QString &subtitle, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QString subtitle() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    QString m_subtitle;
    bool m_hover = false;
};

} // namespace profile
