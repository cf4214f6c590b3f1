#include "widgets/common/reason_dialog.h"

#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "widgets/common/adaptive_panel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {
constexpr QRgb kErrorLight = 0xFFDC2626;
constexpr QRgb kErrorDark = 0xFFFCA5A5;
constexpr QRgb kNeutral = 0xFF9CA3AF;
constexpr QRgb kConfirmRed = 0xFFEF4444;
} // namespace

ReasonDialog::ReasonDialog(const Texts &texts, int maxLength, bool required, QWidget *parent)
    : QWidget(parent), _rules{maxLength, required}, _dark(ThemeProvider::instance().isDark())
{
    setObjectName(QStringLiteral("reasonDialog"));
    setAccessibleName(texts.title);
    const QString text = _dark ? QStringLiteral("#FAFAFA") : QStringLiteral("#18181B");
    const QString muted = _dark ? QStringLiteral("#A1A1AA") : QStringLiteral("#52525B");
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
                      .arg(text, muted, _dark ? QStringLiteral("#0A0A0B") : QStringLiteral("#FAFAFA"),
                           _dark ? QStringLiteral("#3F3F46") : QStringLiteral("#D4D4D8")));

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

    _field = new QPlainTextEdit(this);
    _field->setObjectName(QStringLiteral("reasonField"));
    _field->setAccessibleName(texts.label);
    _field->setPlaceholderText(texts.hint);
    _field->setTabChangesFocus(true);
    const int line = QFontMetrics(_field->font()).lineSpacing();
    _field->setFixedHeight(3 * line + 22);
    label->setBuddy(_field);
    column->addWidget(_field);

    auto *under = new QHBoxLayout;
    _guidance = new QLabel(this);
    _guidance->setObjectName(QStringLiteral("reasonGuidance"));
    _guidance->setAccessibleName(L10n::tr(QStringLiteral("Reason guidance")));
    _counter = new QLabel(this);
    _counter->setObjectName(QStringLiteral("reasonCounter"));
    _counter->setAccessibleName(L10n::tr(QStringLiteral("Characters used")));
    _counter->setStyleSheet(QStringLiteral("color: #9CA3AF; font-size: 12px;"));
    under->addWidget(_guidance, 1);
    under->addWidget(_counter);
    column->addLayout(under);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(L10n::tr(QStringLiteral("Cancel")), this);
    _cancel->setObjectName(QStringLiteral("reasonCancelButton"));
    _confirm = new QPushButton(texts.confirmLabel, this);
    _confirm->setObjectName(QStringLiteral("reasonConfirmButton"));
    for (auto *b : {_cancel, _confirm}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    column->addSpacing(6);
    column->addLayout(buttons);

    connect(_field, &QPlainTextEdit::textChanged, this, &ReasonDialog::onTextChanged);
    connect(_cancel, &QPushButton::clicked, this, [this] { Q_EMIT answered(QVariant()); });
    connect(_confirm, &QPushButton::clicked, this, [this] {
        const auto v = verdict();
        if (v.valid)
            Q_EMIT answered(QVariant(v.trimmed));
    });
    refresh();
}

void ReasonDialog::onTextChanged()
{
    QString t = _field->toPlainText();
    if (t.size() > _rules.maxLength) {
        // A hard limit: what goes past the maximum is cut as it is typed or pasted.
        t.truncate(_rules.maxLength);
        const QSignalBlocker block(_field);
        _field->setPlainText(t);
        QTextCursor c = _field->textCursor();
        c.movePosition(QTextCursor::End);
        _field->setTextCursor(c);
    }
    if (t != _text) {
        _text = t;
        refresh();
    }
}

QColor ReasonDialog::guidanceColour() const
{
    if (verdict().guidanceIsError)
        return QColor::fromRgba(_dark ? kErrorDark : kErrorLight);
    return QColor::fromRgba(kNeutral);
}

void ReasonDialog::refresh()
{
    const auto v = verdict();
    _guidance->setText(v.guidance);
    _guidance->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(guidanceColour().name()));
    _counter->setText(v.counter);
    _confirm->setEnabled(v.valid);
}

std::optional<QString> ReasonDialog::answerOf(const QVariant &result)
{
    if (result.typeId() != QMetaType::QString)
        return std::nullopt;
    return result.toString();
}

QCoro::Task<std::optional<QString>> ReasonDialog::show(QWidget *context, QString title, QString message,
                                                       QString label, QString hint, int maxLength, bool required,
                                                       QString confirmLabel)
{
    const Texts texts{title, message, label, hint, confirmLabel};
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
    auto build = [texts, maxLength, required, typed] {
        auto *dialog = new ReasonDialog(texts(), maxLength, required);
        if (!typed->isEmpty()) {
            dialog->field()->setPlainText(*typed);
            dialog->field()->moveCursor(QTextCursor::End);
        }
        QObject::connect(dialog->field(), &QPlainTextEdit::textChanged, dialog,
                         [dialog, typed] { *typed = dialog->field()->toPlainText(); });
        QObject::connect(dialog, &ReasonDialog::answered, dialog,
                         [dialog](const QVariant &r) { AdaptivePanel::close(dialog, r); });
        return dialog;
    };
    options.desktopBuilder = [build]() -> QWidget * { return build(); };
    // Narrow windows get the rounded sheet with its handle under the dialog.
    auto shown = showAdaptivePanel(
        context, [build]() -> QWidget * { return new PanelSheet(build()); }, options);
    const QVariant result = co_await std::move(shown);
    co_return answerOf(result);
}
