#include "widgets/profile/watch_pairing_dialog.h"
#include "utils/error_message.h"
#include "widgets/common/spinner.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString cardStyle(bool dark)
{
    return dark ? QStringLiteral(
                      "QFrame#overlayCard { background: #18181B; border: 1px solid #27272A; border-radius: 16px; }"
                      " QLabel { color: #FAFAFA; background: transparent; }"
                      " QLabel[muted=\"true\"] { color: #A1A1AA; }"
                      " QLineEdit { background: #0A0A0B; color: #FAFAFA; border: 1px solid #3F3F46;"
                      " border-radius: 10px; padding: 10px 12px; }"
                      " QLineEdit:focus { border-color: #71717A; }"
                      " QPushButton#watchCancelButton { background: transparent; color: #E4E4E7; border: none;"
                      " padding: 9px 14px; }"
                      " QPushButton#watchConnectButton, QPushButton#watchDoneButton { background: #FAFAFA;"
                      " color: #09090B; border: none; border-radius: 10px; padding: 9px 18px; font-weight: 600; }"
                      " QPushButton#watchConnectButton:disabled { background: #3F3F46; color: #A1A1AA; }")
                : QStringLiteral(
                      "QFrame#overlayCard { background: white; border: 1px solid #E4E4E7; border-radius: 16px; }"
                      " QLabel { color: #18181B; background: transparent; }"
                      " QLabel[muted=\"true\"] { color: #52525B; }"
                      " QLineEdit { background: #FAFAFA; color: #18181B; border: 1px solid #D4D4D8;"
                      " border-radius: 10px; padding: 10px 12px; }"
                      " QLineEdit:focus { border-color: #71717A; }"
                      " QPushButton#watchCancelButton { background: transparent; color: #3F3F46; border: none;"
                      " padding: 9px 14px; }"
                      " QPushButton#watchConnectButton, QPushButton#watchDoneButton { background: #09090B;"
                      " color: white; border: none; border-radius: 10px; padding: 9px 18px; font-weight: 600; }"
                      " QPushButton#watchConnectButton:disabled { background: #D4D4D8; color: #71717A; }");
}

QLabel *mutedLabel(const QString &text, const QString &objectName, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setProperty("muted", true);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    label->setFont(f);
    return label;
}

} // namespace

// ---- the code field's rule

bool CodigoDeRelogioValidator::caractereValido(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'2' && u <= u'9')
        return true;
    return u >= u'A' && u <= u'Z' && u != u'I' && u != u'O';
}

QValidator::State CodigoDeRelogioValidator::validate(QString &input, int &) const
{
    input = input.toUpper();
    if (input.size() > kTamanho)
        return Invalid;
    for (QChar c : input)
        if (!caractereValido(c))
            return Invalid;
    return input.size() == kTamanho ? Acceptable : Intermediate;
}

// ---- the dialog

WatchPairingDialog::WatchPairingDialog(QWidget *caller) : OverlayDialog(caller)
{
    setObjectName(QStringLiteral("watchPairingDialog"));
    const bool dark = Cores::temaEscuro(caller);
    card()->setStyleSheet(cardStyle(dark));
    // The card keeps its width when it turns to the short "Watch connected" state.
    if (parentWidget())
        card()->setMinimumWidth(std::min(360, parentWidget()->width() - 40));

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *badge = Icon::label(QStringLiteral("watch"), 22, dark ? QColor(0xFA, 0xFA, 0xFA) : QColor(0x18, 0x18, 0x1B),
                              card());
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(dark ? QStringLiteral("background: #27272A; border-radius: 12px;")
                              : QStringLiteral("background: #F4F4F5; border-radius: 12px;"));
    head->addWidget(badge);
    _title = new QLabel(L10n::tr(QStringLiteral("Connect a watch")), card());
    _title->setObjectName(QStringLiteral("watchTitle"));
    _title->setWordWrap(true);
    QFont tf = _title->font();
    tf.setPixelSize(18);
    tf.setWeight(QFont::DemiBold);
    _title->setFont(tf);
    head->addWidget(_title, 1);
    cardLayout()->addLayout(head);

    _text = mutedLabel(L10n::tr(QStringLiteral("Open the app on your watch and type the code it shows.")),
                       QStringLiteral("watchText"), 14, card());
    cardLayout()->addWidget(_text);

    _field = new QLineEdit(card());
    _field->setObjectName(QStringLiteral("watchCodeField"));
    _field->setAccessibleName(L10n::tr(QStringLiteral("Connect a watch")));
    _field->setPlaceholderText(QStringLiteral("ABC234"));
    _field->setMaxLength(CodigoDeRelogioValidator::kTamanho);
    _field->setValidator(new CodigoDeRelogioValidator(_field));
    QFont ff(QStringLiteral("monospace"));
    ff.setStyleHint(QFont::Monospace);
    ff.setPixelSize(22);
    ff.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    _field->setFont(ff);
    _field->setAlignment(Qt::AlignCenter);
    cardLayout()->addWidget(_field);

    _message = new QLabel(card());
    _message->setObjectName(QStringLiteral("watchMessage"));
    _message->setWordWrap(true);
    _message->setStyleSheet(QStringLiteral("color: #EF4444;"));
    _message->hide();
    cardLayout()->addWidget(_message);

    _note = mutedLabel(L10n::tr(QStringLiteral("The watch will have the same access as this account.")),
                       QStringLiteral("watchNote"), 12, card());
    cardLayout()->addWidget(_note);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    _cancel = new QPushButton(L10n::tr(QStringLiteral("Cancel")), card());
    _cancel->setObjectName(QStringLiteral("watchCancelButton"));
    _connect = new QPushButton(L10n::tr(QStringLiteral("Connect")), card());
    _connect->setObjectName(QStringLiteral("watchConnectButton"));
    _connect->setDefault(true);
    _done = new QPushButton(L10n::tr(QStringLiteral("Done")), card());
    _done->setObjectName(QStringLiteral("watchDoneButton"));
    _done->hide();
    for (auto *b : {_cancel, _connect, _done}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        actions->addWidget(b);
    }
    _spinner = new Spinner(dark ? QColor(0x09, 0x09, 0x0B) : QColor(Qt::white), _connect);
    _spinner->setFixedSize(18, 18);
    _spinner->hide();
    cardLayout()->addLayout(actions);

    connect(_cancel, &QPushButton::clicked, this, &OverlayDialog::dismiss);
    connect(_done, &QPushButton::clicked, this, &OverlayDialog::dismiss);
    connect(_connect, &QPushButton::clicked, this, &WatchPairingDialog::connectWatch);
    // Enter acts like "Connect" whatever has been typed: the field's validator holds
    // back returnPressed until six characters stand, which left a short code silent.
    _field->installEventFilter(this);
    connect(_field, &QLineEdit::textEdited, this, [this] { showMessage({}); });
    setAccessibleName(_title->text());
    refresh();
}

QString WatchPairingDialog::messageText() const
{
    return _message->text();
}

void WatchPairingDialog::showMessage(const QString &text)
{
    _message->setText(text);
    _message->setVisible(!text.isEmpty());
}

void WatchPairingDialog::connectWatch()
{
    if (_sending || _connected)
        return;
    const QString codigo = _field->text().trimmed().toUpper();
    if (codigo.size() < CodigoDeRelogioValidator::kTamanho) {
        showMessage(L10n::tr(QStringLiteral("Type the six characters shown on the watch.")));
        return;
    }
    AppStart::runDetached(approve(codigo));
}

QCoro::Task<void> WatchPairingDialog::approve(QString codigo)
{
    QPointer<WatchPairingDialog> self(this);
    _sending = true;
    showMessage({});
    refresh();
    std::exception_ptr failure;
    try {
        co_await ApiService::instance().aprovarPareamentoDeRelogio(codigo);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    _sending = false;
    if (failure)
        showMessage(mensagemDeErro(failure, ServiceMessage::asItStands));
    else
        showConnected();
    refresh();
}

void WatchPairingDialog::showConnected()
{
    _connected = true;
    _title->setText(L10n::tr(QStringLiteral("Watch connected")));
    _text->setText(L10n::tr(QStringLiteral("Your watch is signing in now.")));
    setAccessibleName(_title->text());
    _field->hide();
    _note->hide();
    _cancel->hide();
    _connect->hide();
    _done->show();
    _done->setFocus();
}

void WatchPairingDialog::refresh()
{
    _field->setEnabled(!_sending);
    _connect->setEnabled(!_sending);
    // While the approval is on its way there is nothing to cancel.
    _cancel->setEnabled(!_sending);
    _connect->setText(_sending ? QString() : L10n::tr(QStringLiteral("Connect")));
    _connect->setMinimumWidth(std::max(_connect->minimumWidth(), _connect->sizeHint().width()));
    _spinner->setVisible(_sending);
    _spinner->move((_connect->width() - _spinner->width()) / 2, (_connect->height() - _spinner->height()) / 2);
}

bool WatchPairingDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            connectWatch();
            return true;
        }
    }
    return OverlayDialog::eventFilter(watched, event);
}

void WatchPairingDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    OverlayDialog::keyPressEvent(event);
}

void mostrarPareamentoDeRelogio(QWidget *caller)
{
    if (!caller)
        return;
    auto *dialog = new WatchPairingDialog(caller);
    dialog->open();
    dialog->findChild<QLineEdit *>(QStringLiteral("watchCodeField"))->setFocus();
}
