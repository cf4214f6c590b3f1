/*
 * Lets the user approve a watch by typing the code it shows. mostrarPareamentoDeRelogio opens the
 * dialog, and WatchCodeValidator filters what is typed. Enter and the Connect button both lead to
 * connectWatch, which refuses a short code or starts approve; that sends the code and ends in an
 * error message or in showConnected. m_sending blocks a second request, and refresh copies it to
 * the controls, so refresh must follow each change of it.
 */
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
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace {

// Both sheets use the same selectors, so a rule added to one theme usually belongs in the other
// too. The button names must match the object names set in the constructor, or the rules silently
// stop applying.
QString cardStyle(bool dark)
{
    return dark ? QStringLiteral(
                      "QFrame#overlayCard { background: #18181B; border: 1px solid #27272A; border-radius: 16px; }"
                      " QLabel { color: #FAFAFA; background: transparent; }"
                      " QLabel[muted=\"true\"] { color: #9CA3AF; }"
                      " QLineEdit { background: #0A0A0B; color: #FAFAFA; border: 1px solid #3F3F46;"
                      " border-radius: 10px; padding: 10px 12px; }"
                      " QLineEdit:focus { border-color: #71717A; }"
                      " QLineEdit:disabled { color: #71717A; }"
                      " QPushButton#watchCancelButton { background: transparent; color: #E4E4E7; border: none;"
                      " padding: 9px 14px; }"
                      " QPushButton#watchCancelButton:disabled { color: #52525B; }"
                      " QPushButton#watchConnectButton, QPushButton#watchDoneButton { background: #FAFAFA;"
                      " color: #09090B; border: none; border-radius: 10px; padding: 9px 18px; font-weight: 600; }"
                      " QPushButton#watchConnectButton:disabled { background: #3F3F46; color: #A1A1AA; }"
                      // The app's ring marks the keyboard; the style's dotted frame would
                      // sit round the word inside it.
                      " QPushButton:focus { outline: none; }")
                : QStringLiteral(
                      "QFrame#overlayCard { background: white; border: 1px solid #E4E4E7; border-radius: 16px; }"
                      " QLabel { color: #18181B; background: transparent; }"
                      " QLabel[muted=\"true\"] { color: #6B7280; }"
                      " QLineEdit { background: #FAFAFA; color: #18181B; border: 1px solid #D4D4D8;"
                      " border-radius: 10px; padding: 10px 12px; }"
                      " QLineEdit:focus { border-color: #71717A; }"
                      " QLineEdit:disabled { color: #A1A1AA; }"
                      " QPushButton#watchCancelButton { background: transparent; color: #3F3F46; border: none;"
                      " padding: 9px 14px; }"
                      " QPushButton#watchCancelButton:disabled { color: #A1A1AA; }"
                      " QPushButton#watchConnectButton, QPushButton#watchDoneButton { background: #09090B;"
                      " color: white; border: none; border-radius: 10px; padding: 9px 18px; font-weight: 600; }"
                      " QPushButton#watchConnectButton:disabled { background: #D4D4D8; color: #71717A; }"
                      // The app's ring marks the keyboard; the style's dotted frame would
                      // sit round the word inside it.
                      " QPushButton:focus { outline: none; }");
}

QLabel *mutedLabel(const QString &text, const QString &objectName, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // Matched by the QLabel[muted="true"] rule in cardStyle. Qt does not restyle a widget when a
    // property changes later, so it is set while the label is being built.
    label->setProperty("muted", true);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    label->setFont(f);
    return label;
}

// The code field. Qt draws no hint in a centred field that holds the focus, and the
// dialog gives the field the focus as it opens, so the hint "ABC234" would never be
// seen: the field draws it itself while it is empty.
class WatchCodeField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The normal painting comes first, since it fills the background and would cover the hint.
        QLineEdit::paintEvent(event);
        // Without the focus Qt draws the hint itself, and drawing it here as well would double it.
        if (!text().isEmpty() || placeholderText().isEmpty() || !hasFocus())
            return;
        QStyleOptionFrame option;
        initStyleOption(&option);
        // Asks the style where the text goes, so the padding and border from the style sheet are
        // respected.
        QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        area = area.marginsRemoved(textMargins());
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(area, Qt::AlignCenter, placeholderText());
    }
};

} // namespace

// ---- the code field's rule

bool WatchCodeValidator::validCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'2' && u <= u'9')
        return true;
    return u >= u'A' && u <= u'Z' && u != u'I' && u != u'O';
}

// Changes the input in place, and QLineEdit takes the changed text over: "abc234" appears as
// "ABC234" and is Acceptable, "ab" becomes "AB" and is Intermediate. "ab0" is Invalid, so the 0 is
// not taken.
QValidator::State WatchCodeValidator::validate(QString &input, int &) const
{
    // Must come before the character check, which lets only capitals through. It can also lengthen
    // the text ("ß" becomes "SS"), so the size is measured afterwards.
    input = input.toUpper();
    if (input.size() > kSize)
        return Invalid;
    for (QChar c : input)
        if (!validCharacter(c))
            return Invalid;
    return input.size() == kSize ? Acceptable : Intermediate;
}

// ---- the dialog

WatchPairingDialog::WatchPairingDialog(QWidget *caller) : OverlayDialog(caller)
{
    setObjectName(QStringLiteral("watchPairingDialog"));
    const bool dark = Palette::isDarkTheme(caller);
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
    m_title = new QLabel(L10n::tr(QStringLiteral("Connect a watch")), card());
    m_title->setObjectName(QStringLiteral("watchTitle"));
    m_title->setWordWrap(true);
    QFont tf = m_title->font();
    tf.setPixelSize(18);
    tf.setWeight(QFont::DemiBold);
    m_title->setFont(tf);
    head->addWidget(m_title, 1);
    cardLayout()->addLayout(head);

    m_text = mutedLabel(L10n::tr(QStringLiteral("Open the app on your watch and type the code it shows.")),
                       QStringLiteral("watchText"), 13, card());
    cardLayout()->addWidget(m_text);

    m_field = new WatchCodeField(card());
    m_field->setObjectName(QStringLiteral("watchCodeField"));
    m_field->setAccessibleName(L10n::tr(QStringLiteral("Connect a watch")));
    m_field->setPlaceholderText(QStringLiteral("ABC234"));
    m_field->setMaxLength(WatchCodeValidator::kSize);
    // setValidator does not take ownership; the field as parent is what deletes the validator.
    m_field->setValidator(new WatchCodeValidator(m_field));
    QFont ff(QStringLiteral("monospace"));
    // If no font family has this name, the hint makes Qt look for another fixed-width one.
    ff.setStyleHint(QFont::Monospace);
    ff.setPixelSize(24);
    ff.setBold(true);
    ff.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    m_field->setFont(ff);
    m_field->setAlignment(Qt::AlignCenter);
    cardLayout()->addWidget(m_field);

    m_message = new QLabel(card());
    m_message->setObjectName(QStringLiteral("watchMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #EF4444;"));
    // A hidden label takes no room in the layout, so the card has no gap until there is something
    // to say.
    m_message->hide();
    cardLayout()->addWidget(m_message);

    m_note = mutedLabel(L10n::tr(QStringLiteral("The watch will have the same access as this account.")),
                       QStringLiteral("watchNote"), 11, card());
    cardLayout()->addWidget(m_note);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(L10n::tr(QStringLiteral("Cancel")), card());
    m_cancel->setObjectName(QStringLiteral("watchCancelButton"));
    m_connect = new QPushButton(L10n::tr(QStringLiteral("Connect")), card());
    m_connect->setObjectName(QStringLiteral("watchConnectButton"));
    m_connect->setDefault(true);
    m_done = new QPushButton(L10n::tr(QStringLiteral("Done")), card());
    m_done->setObjectName(QStringLiteral("watchDoneButton"));
    m_done->hide();
    for (auto *b : {m_cancel, m_connect, m_done}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        actions->addWidget(b);
    }
    // A child of the button but in no layout: refresh places it by hand. Its colour is the
    // opposite of the theme's because the button is light in the dark theme and dark in the light
    // one.
    m_spinner = new Spinner(dark ? QColor(0x09, 0x09, 0x0B) : QColor(Qt::white), m_connect, 16);
    m_spinner->setFixedSize(16, 16);
    m_spinner->hide();
    cardLayout()->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, &OverlayDialog::dismiss);
    connect(m_done, &QPushButton::clicked, this, &OverlayDialog::dismiss);
    connect(m_connect, &QPushButton::clicked, this, &WatchPairingDialog::connectWatch);
    // Enter acts like "Connect" whatever has been typed: the field's validator holds
    // back returnPressed until six characters stand, which left a short code silent.
    m_field->installEventFilter(this);
    // textEdited fires for the user's changes only, not for setText, so an old error goes away as
    // soon as the code is corrected.
    connect(m_field, &QLineEdit::textEdited, this, [this] { showMessage({}); });
    setAccessibleName(m_title->text());
    // Comes last because it touches the field, the buttons and the spinner, which must all exist
    // by then.
    refresh();
}

QString WatchPairingDialog::messageText() const
{
    return m_message->text();
}

void WatchPairingDialog::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

void WatchPairingDialog::connectWatch()
{
    // Enter reaches this method through the event filter even when the button is disabled, so the
    // state is checked here too.
    if (m_sending || m_connected)
        return;
    const QString code = m_field->text().trimmed().toUpper();
    // Only a short code needs refusing: the field's maximum length rules out a longer one.
    if (code.size() < WatchCodeValidator::kSize) {
        showMessage(L10n::tr(QStringLiteral("Type the six characters shown on the watch.")));
        return;
    }
    AppStart::runDetached(approve(code));
}

// Takes the code by value, so the coroutine keeps its own copy while it waits.
QCoro::Task<void> WatchPairingDialog::approve(QString code)
{
    QPointer<WatchPairingDialog> self(this);
    // QCoro runs a task at once up to its first wait, so this is set before connectWatch returns
    // and a second Enter is ignored.
    m_sending = true;
    showMessage({});
    refresh();
    std::exception_ptr failure;
    try {
        co_await ApiService::instance().approveWatchPairing(code);
    } catch (...) {
        failure = std::current_exception();
    }
    // Escape calls dismiss even during the request, so the dialog may be gone when the answer
    // arrives.
    if (!self)
        co_return;
    // Reset on success and failure alike; after a failure the code stays in the field and can be
    // sent again.
    m_sending = false;
    if (failure)
        showMessage(mensagemDeErro(failure, ServiceMessage::asItStands));
    else
        showConnected();
    refresh();
}

void WatchPairingDialog::showConnected()
{
    // Stays set for the life of the dialog, so connectWatch does nothing from now on.
    m_connected = true;
    m_title->setText(L10n::tr(QStringLiteral("Watch connected")));
    m_text->setText(L10n::tr(QStringLiteral("Your watch is signing in now.")));
    setAccessibleName(m_title->text());
    m_field->hide();
    m_note->hide();
    m_cancel->hide();
    m_connect->hide();
    // Shown before it gets the focus, since a hidden button cannot take it at once. The field that
    // held the focus has just been hidden.
    m_done->show();
    m_done->setFocus();
}

void WatchPairingDialog::refresh()
{
    m_field->setEnabled(!m_sending);
    m_connect->setEnabled(!m_sending);
    // While the approval is on its way there is nothing to cancel.
    m_cancel->setEnabled(!m_sending);
    // The word makes way for the spinner, which sits in the middle of the button.
    m_connect->setText(m_sending ? QString() : L10n::tr(QStringLiteral("Connect")));
    // The minimum only ever grows, so the button does not shrink when its text is emptied. If
    // "Connect" needs 90 pixels and the empty button 40, it stays at 90; the call in the
    // constructor records the full width first.
    m_connect->setMinimumWidth(std::max(m_connect->minimumWidth(), m_connect->sizeHint().width()));
    m_spinner->setVisible(m_sending);
    // Centres the spinner by the button's present size: 90 pixels wide puts a 16 pixel spinner at
    // x = 37.
    m_spinner->move((m_connect->width() - m_spinner->width()) / 2, (m_connect->height() - m_spinner->height()) / 2);
}

bool WatchPairingDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            connectWatch();
            // Stops the key here, so neither the field nor the dialog acts on the same press
            // again.
            return true;
        }
    }
    return OverlayDialog::eventFilter(watched, event);
}

void WatchPairingDialog::keyPressEvent(QKeyEvent *event)
{
    // Closes the same way as Cancel and Done, and also works while Cancel is disabled.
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
    // Finds the field by its object name, which must stay the one set in the constructor, or the
    // lookup returns null. The focus makes the field ready for typing and brings up its own hint.
    dialog->findChild<QLineEdit *>(QStringLiteral("watchCodeField"))->setFocus();
}
