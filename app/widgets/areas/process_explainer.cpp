/*
 * Builds a card that folds open beneath a clickable header to show four numbered steps and one
 * tile per approval area, with the viewer's own tile marked. The constructor runs build first,
 * which creates the widgets without their texts, then retranslate, which fills them in; a language
 * change runs retranslate again and a theme change runs applyColours. Step and tile labels sit in
 * parallel lists, so an index must mean the same step or area in each list and in areasInfo(). One
 * animation folds the body by limiting its height, while _aberto holds the state it is heading
 * for.
 */
#include "widgets/areas/process_explainer.h"

#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "platform/reduced_motion.h"
#include "providers/theme_provider.h"
#include "services/areas/approval_areas.h"
#include "widgets/areas/area_style.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

// Both strings stay untranslated here and serve as lookup keys: retranslate passes them through
// L10n::tr each time it runs, so the table does not change with the language.
struct Step
{
    const char *title;
    const char *text;
};

// build and retranslate both count to 4 instead of reading the size of this table. Adding or
// removing a step means changing both loops, and the i < 3 test that draws the connectors.
constexpr Step kSteps[] = {
    {ORV_TR_NOOP("Someone requests"),
     ORV_TR_NOOP("A client partner books a date and says what they need from each pole.")},
    {ORV_TR_NOOP("Each pole reviews its own part"),
     ORV_TR_NOOP("You see only what belongs to your area, and you can ask the requester for anything missing.")},
    {ORV_TR_NOOP("One person per pole signs off"),
     ORV_TR_NOOP("Any single person holding the area can sign. Three signatures are needed — one per pole.")},
    {ORV_TR_NOOP("The date is confirmed"),
     ORV_TR_NOOP("With every pole signed off, the booking is approved and the days are blocked on the calendar.")},
};

// The header row: a button sized by its row, so a title that wraps keeps its lines.
class HeaderRow : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;
    bool hasHeightForWidth() const override { return true; }
    // This and the two size hints below use the layout without a null check, so the row needs its
    // layout before anything asks for its size. build installs one before adding the row to the
    // column.
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override is needed to create the class
    // at all. It is empty because the child labels draw what the row shows.
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

ProcessExplainer::ProcessExplainer(std::optional<AreaAprovacao> highlight, bool openAtStart, QWidget *parent)
    : QFrame(parent)
    , m_highlight(highlight)
    , _aberto(openAtStart)
{
    setObjectName(QStringLiteral("processExplainer"));
    // The order is fixed: retranslate writes into labels that build creates and uses them without
    // a null check.
    build();
    retranslate();
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &ProcessExplainer::applyColours);
}

// Meant to run once, since it appends to the label and tile lists and a second call would double
// them. Colours taken from kGreen are set here for good; those that follow the theme are left to
// applyColours.
void ProcessExplainer::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new HeaderRow(this);
    header->setObjectName(QStringLiteral("processExplainerHeader"));
    header->setCursor(Qt::PointingHandCursor);
    header->setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    header->setSizePolicy(policy);
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(16, 12, 16, 12);
    hl->setSpacing(10);
    hl->addWidget(Icon::label(QStringLiteral("help_outline"), 20, Palette::colour(AreaStyle::kGreen), header));
    m_title = new QLabel(header);
    m_title->setWordWrap(true);
    // Mouse events pass through the label to the button behind it, so a click on the title folds
    // the card just as a click beside it does.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    hl->addWidget(m_title, 1);
    // Transparent at first, because the real colour depends on the theme: applyColours draws it at
    // the end of build, and toggleKey draws it again when the arrow turns.
    m_chevron = Icon::label(_aberto ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 22, Qt::transparent,
                            header);
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    hl->addWidget(m_chevron);
    connect(header, &QAbstractButton::clicked, this, &ProcessExplainer::toggleKey);
    m_header = header;
    column->addWidget(header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("processExplainerBody"));
    auto *bl = new QVBoxLayout(m_body);
    bl->setContentsMargins(16, 0, 16, 16);
    bl->setSpacing(10);
    m_divider = new QFrame(m_body);
    m_divider->setFixedHeight(1);
    bl->addWidget(m_divider);
    for (int i = 0; i < 4; ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *num = new QLabel(QString::number(i + 1), m_body);
        num->setFixedSize(24, 24);
        num->setAlignment(Qt::AlignCenter);
        num->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 12px; font-weight: 700; font-size: 12px;")
                               .arg(AreaStyle::css(AreaStyle::kGreen)));
        auto *numCol = new QVBoxLayout;
        numCol->setSpacing(2);
        numCol->addWidget(num, 0, Qt::AlignHCenter);
        // Four numbers need three connectors. The line has stretch 1, so it grows with the text
        // beside it; the last row gets a plain stretch instead, which keeps its number at the top.
        if (i < 3) {
            auto *line = new QFrame(m_body);
            line->setFixedWidth(2);
            line->setMinimumHeight(12);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(AreaStyle::css(AreaStyle::kGreen, 0.35)));
            numCol->addWidget(line, 1, Qt::AlignHCenter);
        } else {
            numCol->addStretch(1);
        }
        row->addLayout(numCol);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(m_body);
        title->setObjectName(QStringLiteral("explainerStep%1").arg(i + 1));
        title->setWordWrap(true);
        auto *text = new QLabel(m_body);
        text->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(text);
        texts->addSpacing(4);
        row->addLayout(texts, 1);
        bl->addLayout(row);
        m_stepTitles << title;
        m_stepTexts << text;
    }
    m_caption = new QLabel(m_body);
    bl->addWidget(m_caption);
    // Tiles are created in the order of areasInfo(). paintTiles and retranslate look the area up
    // again by tile index, so that order and length must hold for the life of the card.
    for (const ApprovalAreaInfo &info : areasInfo()) {
        auto *tile = new QFrame(m_body);
        tile->setObjectName(QStringLiteral("explainerTile_") + AreaAprovacaoX::code(info.area));
        auto *tl = new QHBoxLayout(tile);
        tl->setContentsMargins(12, 10, 12, 10);
        tl->setSpacing(10);
        auto *icon = Icon::label(QString::fromLatin1(info.icon), 20, Qt::transparent, tile);
        tl->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(6);
        auto *name = new QLabel(tile);
        auto *you = new QLabel(tile);
        you->setObjectName(QStringLiteral("explainerYou"));
        you->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700; color: %1; border: none;").arg(AreaStyle::css(AreaStyle::kGreen)));
        nameRow->addWidget(name);
        nameRow->addWidget(you);
        nameRow->addStretch(1);
        auto *scope = new QLabel(tile);
        scope->setWordWrap(true);
        texts->addLayout(nameRow);
        texts->addWidget(scope);
        tl->addLayout(texts, 1);
        bl->addWidget(tile);
        m_tiles << tile;
        m_tileIcons << icon;
        m_tileNames << name;
        m_tileYou << you;
        m_tileScopes << scope;
    }
    m_note = new QLabel(m_body);
    m_note->setWordWrap(true);
    bl->addWidget(m_note);
    column->addWidget(m_body);
    m_body->setVisible(_aberto);
    // Has to come after the last label is created, as it styles them all. The caption is still
    // empty here, so its letter spacing is worked out again in retranslate.
    applyColours();

    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(kAnimationMs);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    // The fold moves nothing but the body's height limit, and the column layout follows it.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_body->setMaximumHeight(v.toInt());
    });
    // Runs when a fold reaches its end, not when toggleKey stops one midway. Hiding a closed body
    // takes it out of the layout, and lifting the limit lets an open one grow when its text wraps
    // onto more lines.
    connect(m_anim, &QVariantAnimation::finished, this, [this] {
        m_body->setVisible(_aberto);
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
    });
}

void ProcessExplainer::applyColours()
{
    const AreaStyle::Theme t = AreaStyle::theme(AreaStyle::isDark(this));
    // The object name in the selector keeps the border on the card itself; a bare rule would pass
    // down to the frames and labels inside.
    setStyleSheet(QStringLiteral("#processExplainer { border: 1px solid %1; border-radius: 14px; background: %2; }")
                      .arg(AreaStyle::css(t.borderColour), AreaStyle::css(t.surface)));
    m_title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px; color: %1;").arg(AreaStyle::css(t.text)));
    m_chevron->setPixmap(Icon::pixmap(_aberto ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 22,
                                      t.muted, devicePixelRatioF()));
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(AreaStyle::css(t.borderColour)));
    for (QLabel *title : std::as_const(m_stepTitles))
        title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 13px; color: %1;").arg(AreaStyle::css(t.text)));
    for (QLabel *text : std::as_const(m_stepTexts))
        text->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.muted)));
    // The caption's letter spacing follows its text's script, as the language sets it.
    m_caption->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700; color: %1;").arg(AreaStyle::css(t.muted))
                             + LetterSpacing::css(m_caption->text(), 1));
    for (QLabel *name : std::as_const(m_tileNames))
        name->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 13px; color: %1; border: none;").arg(AreaStyle::css(t.text)));
    for (QLabel *scope : std::as_const(m_tileScopes))
        scope->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; border: none;").arg(AreaStyle::css(t.muted)));
    m_note->setStyleSheet(QStringLiteral("font-size: 12px; font-style: italic; color: %1;").arg(AreaStyle::css(t.muted)));
    paintTiles();
}

void ProcessExplainer::paintTiles()
{
    const AreaStyle::Theme t = AreaStyle::theme(AreaStyle::isDark(this));
    for (int i = 0; i < m_tiles.size(); ++i) {
        const ApprovalAreaInfo &info = areasInfo()[i];
        // Without a highlight this is false for each tile, so none is marked and the "you" labels
        // stay hidden.
        const bool mine = m_highlight && *m_highlight == info.area;
        m_tiles[i]->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 10px; background: %3; }")
                                      .arg(m_tiles[i]->objectName(),
                                           mine ? AreaStyle::css(AreaStyle::kGreen) : AreaStyle::css(t.borderColour),
                                           mine ? AreaStyle::css(AreaStyle::kGreen, 0.08) : QStringLiteral("transparent")));
        m_tileIcons[i]->setPixmap(Icon::pixmap(QString::fromLatin1(info.icon), 20,
                                               mine ? Palette::colour(AreaStyle::kGreen) : t.muted, devicePixelRatioF()));
        m_tileYou[i]->setVisible(mine);
    }
}

void ProcessExplainer::setHighlight(std::optional<AreaAprovacao> area)
{
    m_highlight = area;
    paintTiles();
}

void ProcessExplainer::retranslate()
{
    const QString title = L10n::tr(QStringLiteral("How a request becomes an event"));
    m_title->setText(title);
    m_header->setAccessibleName(title);
    // Set here as well as in toggleKey, so assistive technology has the folded state from
    // construction on, before the first toggle.
    KeyboardAccess::setExpandedState(m_header, _aberto);
    for (int i = 0; i < 4; ++i) {
        m_stepTitles[i]->setText(L10n::tr(QString::fromUtf8(kSteps[i].title)));
        m_stepTexts[i]->setText(L10n::tr(QString::fromUtf8(kSteps[i].text)));
    }
    m_caption->setText(L10n::tr(QStringLiteral("Who does what")).toUpper());
    {
        // The spacing follows the script of the text; the rest of the style stays.
        static const QRegularExpression spacing(QStringLiteral("letter-spacing:[^;]*;"));
        QString style = m_caption->styleSheet();
        // Without this, each language change would append one more letter-spacing rule to the
        // caption's style.
        style.remove(spacing);
        m_caption->setStyleSheet(style + LetterSpacing::css(m_caption->text(), 1));
    }
    for (int i = 0; i < m_tiles.size(); ++i) {
        const AreaAprovacao area = areasInfo()[i].area;
        m_tileNames[i]->setText(labelOf(area));
        m_tileScopes[i]->setText(scopeOf(area));
        m_tileYou[i]->setText(L10n::tr(QStringLiteral("you")));
    }
    m_note->setText(L10n::tr(QStringLiteral(
        "Feedback after the event goes to each pole separately — each team hears about its own part of the day.")));
}

void ProcessExplainer::toggleKey()
{
    _aberto = !_aberto;
    const AreaStyle::Theme t = AreaStyle::theme(AreaStyle::isDark(this));
    m_chevron->setPixmap(Icon::pixmap(_aberto ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 22,
                                      t.muted, devicePixelRatioF()));
    KeyboardAccess::setExpandedState(m_header, _aberto);
    m_anim->stop();
    const int full = m_body->sizeHint().height();
    if (ReducedMotion::instance() && ReducedMotion::instance()->enabled()) {
        m_body->setVisible(_aberto);
        return;
    }
    // Needed in both directions: an opening body was hidden, and a closing one must stay visible
    // until the finished handler hides it.
    m_body->setVisible(true);
    // A closing starts from the height now on screen. If an opening has reached 150 when the user
    // clicks again, the body folds from 150 to 0 without first jumping to its full height.
    m_anim->setStartValue(_aberto ? 0 : m_body->height());
    m_anim->setEndValue(_aberto ? full : 0);
    m_anim->start();
}

void ProcessExplainer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}
