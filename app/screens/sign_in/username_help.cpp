/*
 * Builds the link that opens a help sheet, and the sheet itself, which shows a sample address with
 * the user part picked out. button() makes the link and ties its click to show(), which opens a
 * new sheet inside an adaptive panel and returns that panel, or null when there is no context or
 * no panel opened. Since the sheet is made anew for each opening, its texts and colours follow the
 * language and theme of that moment. The panel's life is bound to the widget it was opened from,
 * here the link.
 */
#include "screens/sign_in/username_help.h"

#include "l10n/l10n.h"
#include "widgets/sign_in/sign_in_widgets.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/plain_text.h"
#include "widgets/common/theme.h"
#include "providers/theme_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The sample shown in the sheet's example.
constexpr const char *kSampleUser = "maria.silva";
constexpr const char *kSampleDomain = "company.com";

// The sheet's content; the shared adaptive panel around it gives it the dialog or
// bottom-sheet form, the barrier, Escape, the Tab cycle and closing on navigation.
class UsernameHelpSheet : public QWidget
{
public:
    // Builds the whole content at once, reading language and theme a single time. The local
    // helpers below capture by reference, which holds because they are called only while this
    // constructor runs.
    UsernameHelpSheet()
    {
        setObjectName(QStringLiteral("usernameHelpSheet"));
        setAccessibleName(L10n::tr("Your user"));
        const bool dark = ThemeProvider::instance().isDark();
        const QString surface = dark ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF");
        const QString text = dark ? QStringLiteral("#FAFAFA") : QStringLiteral("#09090B");
        const QString secondary = dark ? QStringLiteral("#A1A1AA") : QStringLiteral("#52525B");
        const QString box = dark ? QStringLiteral("#0B0B0D") : QStringLiteral("#F4F4F5");
        const QString border = dark ? QStringLiteral("#27272A") : QStringLiteral("#E4E4E7");
        const QString green = dark ? QStringLiteral("#4ADE80") : QStringLiteral("#15803D");

        m_card = new QFrame(this);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(m_card);
        m_card->setObjectName(QStringLiteral("usernameHelpCard"));
        // The five-text arg() call fills %1 to %5 in one pass, so a percent sign inside a colour
        // could not be taken for a marker. The second arg() then fills the lowest marker left, %6,
        // with 20 for the bottom corners. A new colour therefore has to join the first call, or
        // the numbering shifts.
        m_card->setStyleSheet(QStringLiteral(
            "QFrame#usernameHelpCard { background: %1; border: 1px solid %5;"
            " border-top-left-radius: 20px; border-top-right-radius: 20px;"
            " border-bottom-left-radius: %6px; border-bottom-right-radius: %6px; }"
            " QLabel { color: %2; background: transparent; border: none; }"
            " QLabel[role=\"secondary\"] { color: %3; }"
            " QFrame#exampleBox { background: %4; border: 1px solid %5; border-radius: 12px; }"
            " QPushButton#usernameHelpClose { background: transparent; border: none; color: %3;"
            " font-family: 'Material Icons'; font-size: 22px; }"
            " QPushButton#usernameHelpGotIt { background: %2; color: %1; border: none;"
            " border-radius: 10px; min-height: 44px; font-weight: 600; }")
                                  .arg(surface, text, secondary, box, border)
                                  .arg(20));
        auto *column = new QVBoxLayout(m_card);
        column->setContentsMargins(24, 20, 24, 24);
        column->setSpacing(14);

        auto *head = new QHBoxLayout;
        auto *title = new QLabel(L10n::tr("Your user"), m_card);
        title->setObjectName(QStringLiteral("usernameHelpTitle"));
        QFont tf = title->font();
        tf.setPixelSize(20);
        tf.setWeight(QFont::Bold);
        title->setFont(tf);
        head->addWidget(title, 1);
        // The text is the name of a glyph, which the icon font set in the style sheet draws as a
        // picture. Without the accessible name below, a screen reader would read that raw glyph
        // name in every language.
        auto *close = new QPushButton(QStringLiteral("close"), m_card);
        close->setObjectName(QStringLiteral("usernameHelpClose"));
        close->setToolTip(L10n::tr("Close"));
        close->setAccessibleName(L10n::tr("Close"));
        close->setCursor(Qt::PointingHandCursor);
        head->addWidget(close);
        column->addLayout(head);

        auto *lead = new QLabel(L10n::tr("It is the first part of your corporate e-mail — everything before the @."), m_card);
        lead->setObjectName(QStringLiteral("usernameHelpLead"));
        lead->setWordWrap(true);
        // The card's style sheet picks the secondary colour by this property. It is set before the
        // label is first shown, because Qt does not restyle a widget by itself when a dynamic
        // property changes later.
        lead->setProperty("role", QStringLiteral("secondary"));
        column->addWidget(lead);

        auto *example = new QFrame(m_card);
        example->setObjectName(QStringLiteral("exampleBox"));
        auto *ex = new QVBoxLayout(example);
        ex->setContentsMargins(16, 14, 16, 14);
        ex->setSpacing(6);
        auto small = [&](const QString &t) {
            auto *l = new QLabel(t, example);
            l->setProperty("role", QStringLiteral("secondary"));
            QFont f = l->font();
            f.setPixelSize(11);
            f.setWeight(QFont::DemiBold);
            l->setFont(f);
            return l;
        };
        ex->addWidget(small(L10n::tr("Corporate e-mail")));
        const QString user = QString::fromLatin1(kSampleUser);
        auto *address = new QLabel(example);
        // One label needs two colours, hence the markup: "maria.silva" in bold green, then
        // "@company.com" in the secondary colour. Both parts are escaped first, so a sample
        // holding "<" or "&" would still show as typed.
        PlainText::allowMarkup(address, QStringLiteral("<span style=\"color:%1; font-weight:700\">%2</span>"
                                                       "<span style=\"color:%3\">@%4</span>")
                                            .arg(green, user.toHtmlEscaped(), secondary,
                                                 QString::fromLatin1(kSampleDomain).toHtmlEscaped()));
        address->setObjectName(QStringLiteral("exampleAddress"));
        QFont mono(QStringLiteral("monospace"));
        // The hint lets Qt choose another fixed-width font on systems that have no family called
        // "monospace".
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(15);
        address->setFont(mono);
        ex->addWidget(address);
        ex->addSpacing(6);
        ex->addWidget(small(L10n::tr("Your user")));
        auto *alone = new QLabel(user, example);
        alone->setObjectName(QStringLiteral("exampleUser"));
        QFont monoBold = mono;
        monoBold.setWeight(QFont::Bold);
        alone->setFont(monoBold);
        // A style sheet on the label itself wins over the card's general QLabel rule, which would
        // otherwise give it the normal text colour. The green matches the user part of the address
        // above.
        alone->setStyleSheet(QStringLiteral("color: %1;").arg(green));
        ex->addWidget(alone);
        column->addWidget(example);

        // Adds one row of icon and wrapping text to the card's column. Rows appear in the order of
        // the calls, and the object name goes to the text label.
        auto tip = [&](const QString &iconName, const QString &t, const QString &name) {
            auto *row = new QHBoxLayout;
            row->setSpacing(12);
            // Aligned to the top so that the icon stays beside the first line when the text wraps.
            row->addWidget(SignIn::icon(iconName, 20, QColor(secondary), m_card), 0, Qt::AlignTop);
            auto *l = new QLabel(t, m_card);
            l->setObjectName(name);
            l->setWordWrap(true);
            row->addWidget(l, 1);
            column->addLayout(row);
        };
        tip(QStringLiteral("content_paste"),
            L10n::tr("Pasting the whole e-mail works — the part after the @ is dropped for you."),
            QStringLiteral("usernameHelpTipPaste"));
        tip(QStringLiteral("how_to_reg"),
            L10n::tr("A manager reviews every request. You can sign in as soon as it is approved, with the password you chose."),
            QStringLiteral("usernameHelpTipReview"));

        auto *gotIt = new QPushButton(L10n::tr("Got it"), m_card);
        gotIt->setObjectName(QStringLiteral("usernameHelpGotIt"));
        gotIt->setAccessibleName(gotIt->text());
        gotIt->setCursor(Qt::PointingHandCursor);
        column->addSpacing(4);
        column->addWidget(gotIt);

        // Both buttons close through the panel that holds this sheet, found from the sheet itself,
        // so the sheet needs no pointer to its panel.
        connect(close, &QPushButton::clicked, this, [this] { AdaptivePanel::close(this); });
        connect(gotIt, &QPushButton::clicked, this, [this] { AdaptivePanel::close(this); });
    }

private:
    QFrame *m_card;
};

} // namespace

// The returned button is a child of the given context and is not yet in a layout; the caller
// places it.
QPushButton *UsernameHelp::button(QWidget *context)
{
    const QString text = L10n::tr("What is my user?");
    auto *link = new QPushButton(text, context);
    link->setObjectName(QStringLiteral("usernameHelpLink"));
    link->setAccessibleName(text);
    link->setCursor(Qt::PointingHandCursor);
    link->setFlat(true);
    // Room round the icon and the text for the keyboard's ring, which is drawn over the
    // link's edges: with none it covered the marks above and below Tamil letters.
    link->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: #FF8A3D;"
                                       " padding: 4px 6px; font-size: 13px; }"
                                       " QPushButton:hover { text-decoration: underline; }"));
    // A button draws its text in one font, so the glyph is painted into a pixmap with the icon
    // font and set as the icon, leaving the translated text in the normal font.
    QFont iconFont(QString::fromLatin1(kIconFontFamily));
    iconFont.setPixelSize(16);
    QPixmap pm(16, 16);
    // A new pixmap holds undefined pixels, so it is cleared before the glyph is drawn over it.
    pm.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is turned into an icon; a pixmap should not
        // be copied while a painter is still active on it.
        QPainter p(&pm);
        p.setFont(iconFont);
        p.setPen(QColor(0xFF, 0x8A, 0x3D));
        p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("help_outline"));
    }
    link->setIcon(QIcon(pm));
    // The link passes itself as context, so the sheet closes when the link is destroyed, which
    // happens at the latest with the page that owns it.
    QObject::connect(link, &QPushButton::clicked, link, [link] { UsernameHelp::show(link); });
    return link;
}

QWidget *UsernameHelp::show(QWidget *context)
{
    if (!context || !context->window())
        return nullptr;
    AdaptivePanelOptions options;
    // The card paints its own background and rounded corners; an opaque panel behind it would show
    // at the corners.
    options.backgroundColor = Qt::transparent;
    options.desktopMaxWidth = kMaxWidth;
    AdaptivePanel *panel =
        AdaptivePanel::open(context, []() -> QWidget * { return new UsernameHelpSheet; }, options);
    if (!panel)
        return nullptr;
    // Read out by what it explains, not as a nameless panel.
    panel->setAccessibleName(L10n::tr("Your user"));
    // The sheet belongs to the page it was opened from: when the router takes that page
    // away (an approval found by the waiting page's check takes the user home), the
    // sheet goes with it instead of standing over the next page.
    QPointer<AdaptivePanel> sheet(panel);
    // The panel is the receiver, so the connection disappears if the panel goes first.
    QObject::connect(context, &QObject::destroyed, panel, [sheet] {
        if (sheet)
            sheet->closeAtOnce();
    });
    return panel;
}
