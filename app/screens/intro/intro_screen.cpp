#include "screens/intro/intro_screen.h"

#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "providers/locale_provider.h"
#include "services/intro/intro_chapters.h"
#include "services/router/navigator.h"
#include "widgets/common/language_selector.h"
#include "widgets/common/theme.h"
#include "widgets/intro/intro_chapter_widgets.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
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
        QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(devicePixelRatioF());
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            lp.setFont(font());
            lp.setPen(palette().color(QPalette::WindowText));
            lp.drawText(QRect(0, 0, needed, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
            QLinearGradient fade(width() - 24, 0, width(), 0);
            fade.setColorAt(0, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            lp.fillRect(QRect(0, 0, width(), height()), fade);
        }
        p.drawImage(0, 0, layer);
    }
};

} // namespace

IntroScreen::IntroScreen(Navigator *navigator, LocaleProvider *locale, QWidget *parent)
    : QWidget(parent), _navigator(navigator), _float(new QVariantAnimation(this)),
      _phone(new IntroUi::PhoneLayer(this))
{
    setObjectName(QStringLiteral("introScreen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    LocaleProvider *provider = locale ? locale : &LocaleProvider::instance();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(24, 12, 12, 0);
    top->setSpacing(0);
    _dot = new AccentDot(this);
    top->addWidget(_dot, 0, Qt::AlignVCenter);
    top->addSpacing(10);
    _brand = new FadingLabel(this);
    _brand->setObjectName(QStringLiteral("introBrand"));
    {
        QFont f(QString::fromLatin1(kBodyFontFamily));
        f.setPixelSize(11);
        f.setWeight(QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 2.4);
        _brand->setFont(f);
        QPalette pal = _brand->palette();
        pal.setColor(QPalette::WindowText, QColor(255, 255, 255, int(0.88 * 255)));
        _brand->setPalette(pal);
        _brand->setMinimumWidth(0);
        _brand->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    top->addWidget(_brand, 1);
    top->addSpacing(12);
    _languageSelector = new LanguageSelector(true, provider, nullptr, this);
    _languageSelector->setObjectName(QStringLiteral("introLanguageSelector"));
    top->addWidget(_languageSelector, 0, Qt::AlignVCenter);
    top->addSpacing(4);
    _skip = new QPushButton(this);
    _skip->setObjectName(QStringLiteral("introSkipButton"));
    _skip->setCursor(Qt::PointingHandCursor);
    _skip->setFlat(true);
    _skip->setStyleSheet(QStringLiteral(
        "QPushButton { color: #9CA3AF; font-size: 13px; border: none; padding: 8px 12px; background: transparent; border-radius: 8px; }"
        "QPushButton:hover { color: white; background: rgba(255,255,255,0.06); }"
        "QPushButton:focus { outline: none; border: 1px solid rgba(255,255,255,0.5); }"));
    connect(_skip, &QPushButton::clicked, this, [this] { go(QStringLiteral("/login")); });
    top->addWidget(_skip, 0, Qt::AlignVCenter);
    column->addLayout(top);

    _pager = new IntroUi::ChapterPager(this);
    column->addWidget(_pager, 1);

    // Footer: progress, then the two buttons.
    _footer = new QWidget(this);
    auto *footer = new QVBoxLayout(_footer);
    footer->setSpacing(0);
    _progress = new IntroUi::ChapterProgress(_footer);
    footer->addWidget(_progress);
    footer->addSpacing(22);
    _primary = new IntroUi::ActionButton(IntroUi::ActionButton::Kind::filled,
                                         QStringLiteral("introPrimaryButton"), _footer);
    connect(_primary, &QAbstractButton::clicked, this, [this] {
        if (isLast())
            go(QStringLiteral("/login"));
        else
            next();
    });
    footer->addWidget(_primary);
    footer->addSpacing(10);
    _requestAccess = new IntroUi::ActionButton(IntroUi::ActionButton::Kind::outlined,
                                               QStringLiteral("introRequestAccessButton"), _footer);
    connect(_requestAccess, &QAbstractButton::clicked, this,
            [this] { go(QStringLiteral("/request-access")); });
    footer->addWidget(_requestAccess);
    column->addWidget(_footer);

    setTabOrder(_languageSelector, _skip);
    setTabOrder(_skip, _pager);
    setTabOrder(_pager, _primary);
    setTabOrder(_primary, _requestAccess);

    connect(_pager, &IntroUi::ChapterPager::pageChanged, this, &IntroScreen::onScroll);
    connect(provider, &LocaleProvider::localeChanged, this, [this] { retranslate(); });

    _float->setObjectName(QStringLiteral("introFloat"));
    _float->setStartValue(0.0);
    _float->setEndValue(1.0);
    _float->setDuration(kFloatMs);
    _float->setLoopCount(-1);
    // The float moves the phone only: nothing else is drawn or named again.
    connect(_float, &QVariantAnimation::valueChanged, _phone,
            [this](const QVariant &v) { _phone->setFloat(v.toDouble()); });
    // The sway is motion for its own sake: none when the user asked for less.
    if (!ReducedMotion::instance()->enabled())
        _float->start();

    _phone->lower();
    retranslate();
    applyPage();
}

IntroScreen::~IntroScreen()
{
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
    if (_navigator)
        _navigator->go(location);
}

void IntroScreen::next()
{
    if (isLast()) {
        go(QStringLiteral("/login"));
        return;
    }
    _pager->animateTo(index() + 1, kNextMs);
}

void IntroScreen::onScroll(double page)
{
    if (page == _page)
        return;
    _page = page;
    applyPage();
}

void IntroScreen::retranslate()
{
    _language = L10n::language();
    const auto chapters = IntroChapters::chapters();
    for (IntroUi::ChapterView *view : _pager->views())
        view->setChapter(chapters[size_t(view->index())], _language);
    _brand->setText(L10n::tr("ORVELA SCHEDULER"));
    _brand->setAccessibleName(_brand->text());
    _skip->setText(L10n::tr("Skip"));
    _skip->setAccessibleName(L10n::tr("Skip the introduction"));
    _requestAccess->setLabel(L10n::tr("Request access"));
    _pager->setAccessibleName(L10n::tr("Introduction chapters"));
    _pager->setAccessibleDescription(L10n::tr("Drag sideways or use the arrow keys to turn the pages."));
    setAccessibleName(L10n::tr("Welcome to Orvela Scheduler"));
    applyPage();
}

void IntroScreen::applyPage()
{
    const QColor accent = blendedAccent();
    const double e = IntroChapters::endingShare(_page);
    static_cast<AccentDot *>(_dot)->colour = accent;
    _dot->update();
    _progress->setState(_page, accent);
    _primary->setLabel(IntroChapters::showsSignIn(_page) ? L10n::tr("Sign In") : L10n::tr("Continue"));
    _primary->setAccent(accent);
    _requestAccess->setAccent(accent);
    _requestAccess->setReveal(e);
    const auto chapters = IntroChapters::chapters();
    _phone->setState(_page, _float->currentValue().toDouble(), accent, chapters[size_t(index())].icon);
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
    _phone->setGeometry(rect());
    _phone->lower();
    _footer->layout()->setContentsMargins(24, 0, 24, low ? 12 : 26);
    if (auto *footer = qobject_cast<QVBoxLayout *>(_footer->layout())) {
        // The gap above the buttons shrinks on a low screen.
        if (auto *gap = footer->itemAt(1)->spacerItem())
            gap->changeSize(0, low ? 12 : 22, QSizePolicy::Minimum, QSizePolicy::Fixed);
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
    IntroUi::paintGrid(p, rect(), -34.0 * _page);
    p.restore();
    // The halo, drifting left as the reader advances.
    const double inset = IntroChapters::haloInset(_page, width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double right = rtl ? inset + 420 : width() - inset;
    const QRectF halo(right - 420, -140, 420, 420);
    QRadialGradient glow(halo.center(), 210);
    QColor accent = blendedAccent();
    accent.setAlphaF(0.20f);
    glow.setColorAt(0, accent);
    accent.setAlphaF(0);
    glow.setColorAt(0.7, accent);
    glow.setColorAt(1, accent);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(halo);
}
