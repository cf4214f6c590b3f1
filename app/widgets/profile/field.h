#pragma once

#include <QFrame>
#include <QPushButton>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace profile {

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

} // namespace profile
