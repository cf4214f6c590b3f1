/*
 * Runs the paged introduction from one number, the fractional position _page. The pager reports
 * each new position to onScroll, which stores it and calls applyPage; that pushes the accent, the
 * main button's label, the second button's reveal and the phone's state into the child widgets,
 * then asks for a repaint. paintEvent slides the grid and moves the halo from the same number.
 * retranslate refills the texts and also ends in applyPage, because the main button's label
 * depends on both language and position. A looping animation moves the phone between page changes,
 * and go() hands every way out to the navigator.
 */
#include "screens/intro/intro_screen.h"

#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "platform/reduced_motion.h"
#include "providers/locale_provider.h"
#include "services/intro/intro_chapters.h"
#include "services/router/navigator.h"
#include "widgets/common/language_selector.h"
#include "widgets/common/theme.h"
#include "widgets/intro/action_button.h"
#include "widgets/intro/chapter_pager.h"
#include "widgets/intro/chapter_progress.h"
#include "widgets/intro/chapter_view.h"
#include "widgets/intro/intro_chapter_widgets.h"
#include "widgets/intro/phone_layer.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kN = IntroChapters::kCount;

// The small dot before the product name, in the blended accent.
class AccentDot : public QWidget
{
public:
    explicit AccentDot(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(6, 6);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Setting this doesn't repaint the dot; the caller must follow it with update(), as applyPage
    // does.
    QColor colour;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(rect());
    }
};

// A label whose text fades out at its end when it is cut, instead of an ellipsis.
class FadingLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's own drawing, so alignment, margins and rich text set on the label have no
    // effect here: the text is drawn left aligned and vertically centred.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        const int needed = fontMetrics().horizontalAdvance(text());
        if (needed <= width()) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
            return;
        }
        // The fade needs a layer of its own, as erasing directly on the widget's painter would
        // also erase what lies beneath the label. The image is sized in device pixels but drawn in
        // logical ones: at a ratio of 2, a 100 by 16 label gets a 200 by 32 image.
        QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(devicePixelRatioF());
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            lp.setFont(font());
            lp.setPen(palette().color(QPalette::WindowText));
            lp.drawText(QRect(0, 0, needed, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
            // The last 24 px fade out. At a width of 200 the text is solid up to x = 176 and gone
            // at 200; left of the gradient's start its first colour continues.
            QLinearGradient fade(width() - 24, 0, width(), 0);
            fade.setColorAt(0, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            // DestinationIn keeps the text's own colour and multiplies its alpha by the
            // gradient's, so black counts here merely as fully opaque.
            lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            lp.fillRect(QRect(0, 0, width(), height()), fade);
        }
        p.drawImage(0, 0, layer);
    }
};

} // namespace

IntroScreen::IntroScreen(Navigator *navigator, LocaleProvider *locale, QWidget *parent)
    : QWidget(parent), m_navigator(navigator), _float(new QVariantAnimation(this)),
      m_phone(new IntroUi::PhoneLayer(this))
{
    setObjectName(QStringLiteral("introScreen"));
    // Qt no longer clears the background before painting, so paintEvent has to cover every pixel
    // itself; its black fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    LocaleProvider *provider = locale ? locale : &LocaleProvider::instance();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(24, 12, 12, 0);
    top->setSpacing(0);
    m_dot = new AccentDot(this);
    top->addWidget(m_dot, 0, Qt::AlignVCenter);
    top->addSpacing(10);
    m_brand = new FadingLabel(this);
    m_brand->setObjectName(QStringLiteral("introBrand"));
    {
        QFont f(QString::fromLatin1(kBodyFontFamily));
        f.setPixelSize(11);
        f.setWeight(QFont::DemiBold);
        m_brand->setFont(f);
        QPalette pal = m_brand->palette();
        pal.setColor(QPalette::WindowText, QColor(255, 255, 255, int(0.88 * 255)));
        m_brand->setPalette(pal);
        // With no minimum and an ignored size hint, a long product name can't widen the page. The
        // label takes what the selector and the skip button leave, and FadingLabel fades the rest.
        m_brand->setMinimumWidth(0);
        m_brand->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    top->addWidget(m_brand, 1);
    top->addSpacing(12);
    m_languageSelector = new LanguageSelector(true, provider, nullptr, this);
    m_languageSelector->setObjectName(QStringLiteral("introLanguageSelector"));
    top->addWidget(m_languageSelector, 0, Qt::AlignVCenter);
    top->addSpacing(4);
    m_skip = new QPushButton(this);
    m_skip->setObjectName(QStringLiteral("introSkipButton"));
    m_skip->setCursor(Qt::PointingHandCursor);
    m_skip->setFlat(true);
    m_skip->setStyleSheet(QStringLiteral(
        "QPushButton { color: #9CA3AF; font-size: 13px; border: none; padding: 8px 12px; background: transparent; border-radius: 8px; }"
        "QPushButton:hover { color: white; background: rgba(255,255,255,0.06); }"
        "QPushButton:focus { outline: none; border: 1px solid rgba(255,255,255,0.5); }"));
    connect(m_skip, &QPushButton::clicked, this, [this] { go(QStringLiteral("/login")); });
    top->addWidget(m_skip, 0, Qt::AlignVCenter);
    column->addLayout(top);

    m_pager = new IntroUi::ChapterPager(this);
    column->addWidget(m_pager, 1);

    // Footer: progress, then the two buttons.
    m_footer = new QWidget(this);
    auto *footer = new QVBoxLayout(m_footer);
    footer->setSpacing(0);
    m_progress = new IntroUi::ChapterProgress(m_footer);
    footer->addWidget(m_progress);
    // resizeEvent finds this gap as item 1 of the footer's layout, so anything inserted before it
    // must change that index too.
    footer->addSpacing(22);
    m_primary = new IntroUi::ActionButton(IntroUi::ActionButton::Kind::filled,
                                         QStringLiteral("introPrimaryButton"), m_footer);
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (isLast())
            go(QStringLiteral("/login"));
        else
            next();
    });
    footer->addWidget(m_primary);
    footer->addSpacing(10);
    m_requestAccess = new IntroUi::ActionButton(IntroUi::ActionButton::Kind::outlined,
                                               QStringLiteral("introRequestAccessButton"), m_footer);
    connect(m_requestAccess, &QAbstractButton::clicked, this,
            [this] { go(QStringLiteral("/request-access")); });
    footer->addWidget(m_requestAccess);
    column->addWidget(m_footer);

    // Each call places its second widget right after its first, so the chain has to be built from
    // the top bar down to the last button.
    setTabOrder(m_languageSelector, m_skip);
    setTabOrder(m_skip, m_pager);
    setTabOrder(m_pager, m_primary);
    setTabOrder(m_primary, m_requestAccess);

    connect(m_pager, &IntroUi::ChapterPager::pageChanged, this, &IntroScreen::onScroll);
    connect(provider, &LocaleProvider::localeChanged, this, [this] { retranslate(); });

    _float->setObjectName(QStringLiteral("introFloat"));
    _float->setStartValue(0.0);
    _float->setEndValue(1.0);
    _float->setDuration(kFloatMs);
    _float->setLoopCount(-1);
    // The float moves the phone only: nothing else is drawn or named again.
    connect(_float, &QVariantAnimation::valueChanged, m_phone,
            [this](const QVariant &v) { m_phone->setFloat(v.toDouble()); });
    // The sway is motion for its own sake: none when the user asked for less.
    if (!ReducedMotion::instance()->enabled())
        _float->start();

    m_phone->lower();
    // The position starts at 0 and onScroll ignores an unchanged value, so the first state has to
    // be pushed from here.
    retranslate();
    applyPage();
}

IntroScreen::~IntroScreen()
{
    // The animation is a child, deleted by the base class after this body. Stopping it first ends
    // its ticks before the page is taken apart.
    _float->stop();
}

int IntroScreen::index() const
{
    return IntroChapters::indexAt(_page);
}

bool IntroScreen::isLast() const
{
    return IntroChapters::isLast(_page);
}

QColor IntroScreen::blendedAccent() const
{
    return QColor::fromRgba(IntroChapters::blendedAccent(_page));
}

void IntroScreen::go(const QString &location)
{
    // The router replaces this page; it deletes the old one only after this click.
    if (m_navigator)
        m_navigator->go(location);
}

void IntroScreen::next()
{
    if (isLast()) {
        go(QStringLiteral("/login"));
        return;
    }
    // _page isn't touched here: the movement comes back through pageChanged, like a drag. The
    // target is counted from index(), the chapter the current position maps to.
    m_pager->animateTo(index() + 1, kNextMs);
}

void IntroScreen::onScroll(double page)
{
    // The comparison is exact, so even the smallest movement goes through while a repeated report
    // costs nothing.
    if (page == _page)
        return;
    _page = page;
    applyPage();
}

void IntroScreen::retranslate()
{
    m_language = L10n::language();
    const auto chapters = IntroChapters::chapters();
    // Each view is matched to its chapter by its own index, which must stay below the number of
    // chapters.
    for (IntroUi::ChapterView *view : m_pager->views())
        view->setChapter(chapters[size_t(view->index())], m_language);
    {
        const QString brand = L10n::tr("ORVELA SCHEDULER");
        QFont f = m_brand->font();
        // The spacing depends on the translated text, so it is worked out again for each language.
        f.setLetterSpacing(QFont::AbsoluteSpacing, LetterSpacing::forText(brand, 2.4));
        m_brand->setFont(f);
        m_brand->setText(brand);
    }
    m_brand->setAccessibleName(m_brand->text());
    m_skip->setText(L10n::tr("Skip"));
    m_skip->setAccessibleName(L10n::tr("Skip the introduction"));
    m_requestAccess->setLabel(L10n::tr("Request access"));
    m_pager->setAccessibleName(L10n::tr("Introduction chapters"));
    m_pager->setAccessibleDescription(L10n::tr("Drag sideways or use the arrow keys to turn the pages."));
    setAccessibleName(L10n::tr("Welcome to Orvela Scheduler"));
    applyPage();
}

void IntroScreen::applyPage()
{
    const QColor accent = blendedAccent();
    const double e = IntroChapters::endingShare(_page);
    // The cast holds because the constructor makes m_dot an AccentDot; the header can't name that
    // type, which is local to this source.
    static_cast<AccentDot *>(m_dot)->colour = accent;
    m_dot->update();
    m_progress->setState(_page, accent);
    m_primary->setLabel(IntroChapters::showsSignIn(_page) ? L10n::tr("Sign In") : L10n::tr("Continue"));
    m_primary->setAccent(accent);
    m_requestAccess->setAccent(accent);
    m_requestAccess->setReveal(e);
    const auto chapters = IntroChapters::chapters();
    // The animation's current value goes along, so turning a page doesn't reset the sway. The
    // position is fractional, but the icon belongs to one whole chapter, hence index().
    m_phone->setState(_page, _float->currentValue().toDouble(), accent, chapters[size_t(index())].icon);
    update();
}

void IntroScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}

void IntroScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool low = IntroChapters::isLowScreen(height());
    // The phone layer is in no layout, so it has to be stretched over the page by hand.
    m_phone->setGeometry(rect());
    m_phone->lower();
    // On a low screen the bottom margin drops from 26 to 12 and the gap below the progress from 22
    // to 12, which gives 24 px back to the chapters.
    m_footer->layout()->setContentsMargins(24, 0, 24, low ? 12 : 26);
    if (auto *footer = qobject_cast<QVBoxLayout *>(m_footer->layout())) {
        // The gap above the buttons shrinks on a low screen.
        if (auto *gap = footer->itemAt(1)->spacerItem())
            gap->changeSize(0, low ? 12 : 22, QSizePolicy::Minimum, QSizePolicy::Fixed);
        // A resized spacer doesn't tell its layout; without this the old gap would remain in the
        // cached sizes.
        footer->invalidate();
    }
}

void IntroScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    // The grid, sliding 34 px per chapter.
    p.save();
    p.setOpacity(0.5);
    // At page 1.5 the grid is shifted by -51 px. The surrounding save and restore keep the half
    // opacity off the halo.
    IntroUi::paintGrid(p, rect(), -34.0 * _page);
    p.restore();
    // The halo, drifting left as the reader advances.
    const double inset = IntroChapters::haloInset(_page, width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right-to-left mirrors the halo. With a width of 800 and an inset of 100 it spans 280 to 700
    // normally and 100 to 520 mirrored, 100 px from its own edge both times. A third of its height
    // lies above the page.
    const double right = rtl ? inset + 420 : width() - inset;
    IntroUi::paintHalo(p, rect(), QRectF(right - 420, -140, 420, 420), blendedAccent());
}
