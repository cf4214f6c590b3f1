/*
 * Builds a form that asks for a written reason, and opens it in an adaptive panel as an awaitable
 * question. Typing flows from the field through onTextChanged into m_text; refresh then takes the
 * verdict on that text and sets the guidance, the counter and the confirm button from it. The
 * buttons emit answered, which show connects to closing the panel with that value. The awaited
 * result then passes through answerOf, which separates a confirmed reason from backing out.
 */
#include "widgets/common/reason_dialog.h"

#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/text_limit.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {
// Guidance that reports an error has a colour for each theme; the neutral grey serves both.
constexpr QRgb kErrorLight = 0xFFDC2626;
constexpr QRgb kErrorDark = 0xFFFCA5A5;
constexpr QRgb kNeutral = 0xFF9CA3AF;
constexpr QRgb kConfirmRed = 0xFFEF4444;
} // namespace

// The theme is read once, so the style sheet and guidanceColour agree for the dialog's whole life.
// maxLength serves twice: the rules judge by it, and the field is held to it further down.
ReasonDialog::ReasonDialog(const Texts &texts, int maxLength, bool required, QWidget *parent)
    : QWidget(parent), m_rules{maxLength, required}, m_dark(ThemeProvider::instance().isDark())
{
    setObjectName(QStringLiteral("reasonDialog"));
    setAccessibleName(texts.title);
    const QString text = m_dark ? QStringLiteral("#FAFAFA") : QStringLiteral("#18181B");
    const QString muted = m_dark ? QStringLiteral("#A1A1AA") : QStringLiteral("#52525B");
    // The selectors match the object names set below, so renaming a widget in one place alone
    // loses its style. Passing all four values to one arg call fills every marker in a single
    // pass, repeated ones such as %1 included.
    setStyleSheet(QStringLiteral(
                      "QLabel { background: transparent; color: %1; }"
                      " QLabel#reasonMessage, QLabel#reasonFieldLabel { color: %2; }"
                      " QPlainTextEdit { background: %3; color: %1; border: 1px solid %4; border-radius: 10px;"
                      " padding: 6px; }"
                      " QPlainTextEdit:focus { border-color: #71717A; }"
                      " QPushButton#reasonCancelButton { background: transparent; color: %1; border: none;"
                      " padding: 9px 16px; }"
                      " QPushButton#reasonConfirmButton { background: transparent; color: #EF4444;"
                      " border: 1px solid rgba(239,68,68,110); border-radius: 10px; padding: 9px 16px;"
                      " font-weight: 700; }"
                      " QPushButton#reasonConfirmButton:disabled { color: rgba(239,68,68,90);"
                      " border-color: rgba(239,68,68,40); }")
                      .arg(text, muted, m_dark ? QStringLiteral("#0A0A0B") : QStringLiteral("#FAFAFA"),
                           m_dark ? QStringLiteral("#3F3F46") : QStringLiteral("#D4D4D8")));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);

    auto *title = new QLabel(texts.title, this);
    title->setObjectName(QStringLiteral("reasonTitle"));
    QFont tf = title->font();
    tf.setPixelSize(19);
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    title->setWordWrap(true);
    column->addWidget(title);

    auto *message = new QLabel(texts.message, this);
    message->setObjectName(QStringLiteral("reasonMessage"));
    message->setWordWrap(true);
    column->addWidget(message);

    auto *label = new QLabel(texts.label, this);
    label->setObjectName(QStringLiteral("reasonFieldLabel"));
    column->addSpacing(4);
    column->addWidget(label);

    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("reasonField"));
    m_field->setAccessibleName(texts.label);
    m_field->setPlaceholderText(texts.hint);
    // Tab moves on to the buttons instead of typing a tab character into the reason.
    m_field->setTabChangesFocus(true);
    const int line = QFontMetrics(m_field->font()).lineSpacing();
    // Room for three lines of text; the sheet's padding and border use 14 of the 22 extra pixels
    // (6 + 1 at the top and at the bottom).
    m_field->setFixedHeight(3 * line + 22);
    label->setBuddy(m_field);
    column->addWidget(m_field);

    auto *under = new QHBoxLayout;
    m_guidance = new QLabel(this);
    m_guidance->setObjectName(QStringLiteral("reasonGuidance"));
    m_guidance->setAccessibleName(L10n::tr(QStringLiteral("Reason guidance")));
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("reasonCounter"));
    m_counter->setAccessibleName(L10n::tr(QStringLiteral("Characters used")));
    m_counter->setStyleSheet(QStringLiteral("color: #9CA3AF; font-size: 12px;"));
    // The guidance takes all the spare width, which keeps the counter at the far edge.
    under->addWidget(m_guidance, 1);
    under->addWidget(m_counter);
    column->addLayout(under);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(texts.dismissLabel.isEmpty() ? L10n::tr(QStringLiteral("Cancel")) : texts.dismissLabel,
                               this);
    m_cancel->setObjectName(QStringLiteral("reasonCancelButton"));
    m_confirm = new QPushButton(texts.confirmLabel, this);
    m_confirm->setObjectName(QStringLiteral("reasonConfirmButton"));
    // The main button: Enter presses it once the reason reads (the field keeps Enter
    // as a new line), and the dialog opens on the field, its first text field.
    m_confirm->setDefault(true);
    for (auto *b : {m_cancel, m_confirm}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    column->addSpacing(6);
    column->addLayout(buttons);

    // A hard limit: what does not fit is left out of an insert, never cut from the end.
    // Held before anyone listens, so every listener hears the kept text.
    TextLimit::hold(m_field, maxLength);
    connect(m_field, &QPlainTextEdit::textChanged, this, &ReasonDialog::onTextChanged);
    // An invalid QVariant stands for backing out. An empty string can't serve, because it is a
    // proper answer when the reason is optional.
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT answered(QVariant()); });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Judged afresh at the click, so a text the rules refuse is not sent out even if the
        // button is pressed.
        const auto v = verdict();
        if (v.valid)
            Q_EMIT answered(QVariant(v.trimmed));
    });
    // An untouched field sends no textChanged, so the first guidance, counter and button state are
    // set here.
    refresh();
}

void ReasonDialog::onTextChanged()
{
    const QString t = m_field->toPlainText();
    // Qt also sends textChanged when only formatting changes; comparing the text skips the
    // needless refresh.
    if (t != m_text) {
        m_text = t;
        refresh();
    }
}

QColor ReasonDialog::guidanceColour() const
{
    if (verdict().guidanceIsError)
        return QColor::fromRgba(m_dark ? kErrorDark : kErrorLight);
    return QColor::fromRgba(kNeutral);
}

void ReasonDialog::refresh()
{
    const auto v = verdict();
    m_guidance->setText(v.guidance);
    m_guidance->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(guidanceColour().name()));
    m_counter->setText(v.counter);
    m_confirm->setEnabled(v.valid);
}

std::optional<QString> ReasonDialog::answerOf(const QVariant &result)
{
    // Tests the type rather than emptiness: a confirmed empty reason is still a string and comes
    // back as one, while an invalid variant or any other type becomes nullopt.
    if (result.typeId() != QMetaType::QString)
        return std::nullopt;
    return result.toString();
}

QCoro::Task<std::optional<QString>> ReasonDialog::show(QWidget *context, QString title, QString message,
                                                       QString label, QString hint, int maxLength, bool required,
                                                       QString confirmLabel)
{
    const Texts texts{title, message, label, hint, confirmLabel};
    // The strings are fixed here, so a dialog rebuilt after a language change shows the same
    // words. Callers that need them translated again use the overload taking a function.
    return show(context, [texts] { return texts; }, maxLength, required);
}

QCoro::Task<std::optional<QString>> ReasonDialog::show(QWidget *context, std::function<Texts()> texts, int maxLength,
                                                       bool required)
{
    AdaptivePanelOptions options;
    options.desktopMaxWidth = 520;
    // The panel builds its content again on a language change; the typed reason lives
    // here so the new dialog starts with it.
    auto typed = std::make_shared<QString>();
    // Everything is captured by value because the panel may call this again later. Copies of the
    // lambda share one typed string through the pointer, and texts() runs on each build, which is
    // how the new language gets in.
    auto build = [texts, maxLength, required, typed] {
        auto *dialog = new ReasonDialog(texts(), maxLength, required);
        if (!typed->isEmpty()) {
            // The dialog's own textChanged connection already exists, so restoring the text also
            // updates m_text and the verdict. The cursor then moves to the end, as setPlainText
            // leaves it at the start.
            dialog->field()->setPlainText(*typed);
            dialog->field()->moveCursor(QTextCursor::End);
        }
        // Saved on each change, since the panel can replace the dialog without either button being
        // pressed.
        QObject::connect(dialog->field(), &QPlainTextEdit::textChanged, dialog,
                         [dialog, typed] { *typed = dialog->field()->toPlainText(); });
        QObject::connect(dialog, &ReasonDialog::answered, dialog,
                         [dialog](const QVariant &r) { AdaptivePanel::close(dialog, r); });
        return dialog;
    };
    // Both forms use the same build function, so the wide and the narrow one share the typed text
    // and the answer wiring.
    options.desktopBuilder = [build]() -> QWidget * { return build(); };
    // Narrow windows get the rounded sheet with its handle under the dialog.
    auto shown = showAdaptivePanel(
        context, [build]() -> QWidget * { return new PanelSheet(build()); }, options);
    // Waits until the panel closes. A panel closed without a string as its result counts as
    // backing out, whichever way it was closed.
    const QVariant result = co_await std::move(shown);
    co_return answerOf(result);
}
