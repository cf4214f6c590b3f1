#include "widgets/shell/camada_de_atalhos.h"

#include "widgets/common/overlay_end.h"
#include "widgets/common/focus_keeper.h"

#include "l10n/l10n.h"
#include "widgets/shell/command_palette.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/palette_colors.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// ---- key cap ----------------------------------------------------------------------

KeyCap::KeyCap(const QString &text, bool dark, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_dark(dark)
{
    setObjectName(QStringLiteral("tecla"));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont KeyCap::baseFont()
{
    QFont f;
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    // Qt 6.4 cannot ask for tabular figures; key texts are short enough not to jitter.
    return f;
}

QSize KeyCap::sizeFor(const QString &text)
{
    const QFontMetrics fm(baseFont());
    return QSize(std::max(22, fm.horizontalAdvance(text) + 14), 22);
}

QSize KeyCap::sizeHint() const
{
    return sizeFor(m_text);
}

QRect KeyCap::paintShadow(QPainter &p, int right, int centreY, const QString &text, bool dark)
{
    const QSize s = sizeFor(text);
    const QRect r(right - s.width(), centreY - s.height() / 2, s.width(), s.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(dark ? QColor(0x3F, 0x3F, 0x46) : QColor(0xD4, 0xD4, 0xD8), 1));
    p.setBrush(dark ? QColor(0x27, 0x27, 0x2A) : QColor(0xF4, 0xF4, 0xF5));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setFont(baseFont());
    p.setPen(dark ? Qt::white : Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
    return r;
}

void KeyCap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintShadow(p, width(), height() / 2, m_text, m_dark);
}

// ---- help dialog ------------------------------------------------------------------

namespace {
constexpr int kHelpWidth = 360;
constexpr int kHelpPad = 24;
} // namespace

ShortcutsHelp::ShortcutsHelp(QWidget *host, const QList<Comando> &visibleSet)
    : ModalOverlay(host, 0.54, true)
    , m_dark(Palette::isDarkTheme(host))
{
    setObjectName(QStringLiteral("ajudaDeAtalhos"));
    setAccessibleName(L10n::tr("Keyboard shortcuts"));

    const QColor text = m_dark ? Qt::white : Qt::black;
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("ajudaDeAtalhosCard"));
    card->setAccessibleName(L10n::tr("Keyboard shortcuts"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(kHelpPad, kHelpPad, kHelpPad, 16);
    col->setSpacing(0);

    auto *title = new QLabel(L10n::tr("Keyboard shortcuts"), card);
    title->setObjectName(QStringLiteral("ajudaTitulo"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: %1;")
                              .arg(text.name()));
    col->addWidget(title);
    col->addSpacing(16);

    int i = 0;
    for (const HelpLine &rowLine : helpLines(visibleSet)) {
        auto *row = new QWidget(card);
        row->setObjectName(QStringLiteral("ajudaLinha%1").arg(i++));
        row->setAccessibleName(rowLine.label + QLatin1Char(' ') + rowLine.keyCode);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 5, 0, 5);
        auto *label = new QLabel(rowLine.label, row);
        label->setObjectName(QStringLiteral("ajudaRotulo"));
        label->setStyleSheet(QStringLiteral("font-size: 13.5px; color: %1;")
                                  .arg(Palette::colour(m_dark ? Palette::kSoftText : 0xFF3F3F46).name()));
        h->addWidget(label, 1);
        h->addWidget(new KeyCap(rowLine.keyCode, m_dark, row));
        col->addWidget(row);
    }

    col->addSpacing(16);
    auto *pulsoActions = new QHBoxLayout;
    pulsoActions->addStretch(1);
    auto *closeNow = new QPushButton(L10n::tr("Close"), card);
    closeNow->setObjectName(QStringLiteral("ajudaFechar"));
    closeNow->setAccessibleName(L10n::tr("Close"));
    closeNow->setCursor(Qt::PointingHandCursor);
    // The button holds the keyboard from the moment the list opens, marked by the shared
    // focus ring: the pointer's tint shows only while the button lacks the keyboard, and
    // the style's own focus frame (drawn once Tab has been used in the window) is off, or
    // either would draw a grey box inside the ring.
    closeNow->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-weight: 600; font-size: 14px; border: none;"
                       " padding: 8px 14px; border-radius: 8px; background: transparent; }"
                       " QPushButton:hover:!focus { background: %2; } QPushButton:focus { outline: none; }")
            .arg(Palette::colour(Palette::kAccent).name(),
                 m_dark ? QStringLiteral("rgba(255,255,255,0.06)")
                          : QStringLiteral("rgba(0,0,0,0.05)")));
    connect(closeNow, &QPushButton::clicked, this, [this] { closeWith(); });
    pulsoActions->addWidget(closeNow);
    col->addLayout(pulsoActions);

    setCard(card);
    open();
    closeNow->setFocus();
}

QRect ShortcutsHelp::cardGeometry(const QSize &area) const
{
    const int w = std::min(kHelpWidth + 2 * kHelpPad, area.width() - 48);
    const int h = std::min(card()->layout()->heightForWidth(w) > 0
                               ? card()->layout()->heightForWidth(w)
                               : card()->sizeHint().height(),
                           area.height() - 48);
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

void ShortcutsHelp::paintBackdrop(QPainter &p, const QRect &r)
{
    p.setOpacity(progress());
    CardShadow::paintShadow(p, r, 20, QColor(0, 0, 0, 110), 12, 32);
    p.setPen(QPen(m_dark ? Palette::colour(Palette::kBorder) : QColor(0xE4, 0xE4, 0xE7), 1));
    p.setBrush(m_dark ? Palette::colour(Palette::kSurface) : QColor(Qt::white));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

QCoro::Task<> openHelp(QWidget *context, QList<Comando> visibleSet)
{
    QWidget *host = OverlayHost::of(context);
    if (!host)
        co_return;
    auto *dialog = new ShortcutsHelp(host, visibleSet);
    // A named awaiter: GCC 12 destroys temporaries inside a co_await twice. OverlayEnd
    // also resumes when the help goes with its window without finishing.
    auto ended = OverlayEnd(static_cast<ModalOverlay *>(dialog));
    co_await std::move(ended);
}

// ---- the layer --------------------------------------------------------------------

CamadaDeAtalhos::CamadaDeAtalhos(QWidget *window, Navigate navigate, QObject *parent)
    : QObject(parent ? parent : window)
    , m_window(window)
    , m_navigate(std::move(navigate))
{
    setObjectName(QStringLiteral("camadaDeAtalhos"));
    // A key press reaches only the focus widget and its ancestors. When nothing inside
    // the view holds the focus (right after sign-in, after a click on a control that
    // takes none, after the focused control was deleted) the top-level window receives
    // it, so the bindings listen there and follow the view into another window.
    window->installEventFilter(this);
    watchTopLevel();
}

void CamadaDeAtalhos::watchTopLevel()
{
    QWidget *top = m_window ? m_window->window() : nullptr;
    if (top == m_topLevel)
        return;
    if (m_topLevel && m_topLevel != m_window)
        m_topLevel->removeEventFilter(this);
    m_topLevel = top;
    if (m_topLevel && m_topLevel != m_window)
        m_topLevel->installEventFilter(this);
}

void CamadaDeAtalhos::setActiveRole(const QString &roleKey)
{
    m_activeRole = roleKey;
    m_links = linksFor(roleKey);
}

void CamadaDeAtalhos::setLocation(const QString &location)
{
    m_onPublicScreen = isPublicScreen(location);
}

bool CamadaDeAtalhos::isPublicScreen(const QString &location)
{
    const QString path = location.section(u'?', 0, 0).section(u'#', 0, 0);
    return path == QLatin1String("/tv") || path == QLatin1String("/kiosk") || path.startsWith(QLatin1String("/kiosk/"));
}

bool CamadaDeAtalhos::active() const
{
    return !m_links.isEmpty() && !m_onPublicScreen && m_activeRole != QLatin1String("KIOSK");
}

bool CamadaDeAtalhos::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!active())
        return false;
    const auto v = resolveShortcut(m_links, key, modifiers);
    if (!v)
        return false;
    switch (v->shortcutAction) {
    case ShortcutAction::OpenPalette:
        if (m_openPalette)
            m_openPalette();
        else if (m_window)
            abrirPaleta(m_window, m_activeRole, m_navigate);
        break;
    case ShortcutAction::OpenHelp:
        if (m_openHelp)
            m_openHelp();
        else if (m_window)
            openHelp(m_window, visibleCommandsFor(m_activeRole));
        break;
    case ShortcutAction::NavigateTo:
        if (m_navigate)
            m_navigate(v->routeKey);
        break;
    }
    Q_EMIT activated(v->shortcutAction, v->routeKey);
    return true;
}

bool CamadaDeAtalhos::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::ParentChange)
        watchTopLevel();
    // An unhandled key climbs from the focus widget through the view to the window: it
    // is taken at the first of the two it reaches, so it acts once.
    const bool ours = watched == m_window || (watched == m_topLevel && m_topLevel);
    // While a modal panel or dialog is open the page under it stays as it is: the
    // bindings wait until it closes.
    if (ours && event->type() == QEvent::KeyPress && active()
        && !FocusKeeper::topLayer(m_topLevel ? m_topLevel.data() : m_window.data())) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (handleKey(key->key(), key->modifiers())) {
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
