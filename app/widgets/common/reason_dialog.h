#pragma once

#include "services/bookings/reason_rules.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Asks for a free-text reason before a destructive step. The caller gives the texts,
// the largest length and whether a reason is required; the dialog only collects and
// judges the text, the caller sends it.
class ReasonDialog : public QWidget
{
    Q_OBJECT
public:
    struct Texts
    {
        QString title, message, label, hint, confirmLabel;   // already translated
        // The button that backs out; "Cancel" when empty. A dialog whose own action is
        // a cancellation names it apart, where "Cancel" would read as the action too.
        QString dismissLabel = {};
    };

    ReasonDialog(const Texts &texts, int maxLength, bool required, QWidget *parent = nullptr);

    // Opens the dialog over `context` and completes with the trimmed reason when the
    // user confirms (possibly empty when the reason is optional), or nothing when the
    // user backs out in any way.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, QString title, QString message,
                                                    QString label, QString hint, int maxLength, bool required,
                                                    QString confirmLabel);
    // The same with texts produced in the current language: a language change while
    // the dialog is open redraws it in the new language and keeps what was typed.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, std::function<Texts()> texts, int maxLength,
                                                    bool required);
    // The panel's result as the awaited answer.
    static std::optional<QString> answerOf(const QVariant &result);

    QPlainTextEdit *field() const { return m_field; }
    QLabel *guidanceLabel() const { return m_guidance; }
    QLabel *counterLabel() const { return m_counter; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    ReasonRules::Verdict verdict() const { return m_rules.evaluate(m_text); }
    QColor guidanceColour() const;

Q_SIGNALS:
    // Emitted by the buttons; the panel closes with the trimmed text or nothing.
    void answered(const QVariant &result);

private:
    void onTextChanged();
    void refresh();

    ReasonRules m_rules;
    bool m_dark;
    QString m_text;
    QPlainTextEdit *m_field = nullptr;
    QLabel *m_guidance = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};
