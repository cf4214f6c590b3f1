// The intro chapters of a signed-out user: what follows the pager, the ways out and
// the language change.
#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/key_value_store.h"
#include "platform/reduced_motion.h"
#include "providers/locale_provider.h"
#include "screens/intro/intro_screen.h"
#include "services/intro/intro_chapters.h"
#include "services/router/navigator.h"
#include "support/fakes/fake_platform.h"
#include "widgets/intro/action_button.h"
#include "widgets/intro/chapter_pager.h"
#include "widgets/intro/chapter_view.h"
#include "widgets/intro/intro_chapter_widgets.h"
#include "widgets/intro/phone_layer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QScopeGuard>
#include <QPushButton>
#include <QVariantAnimation>
#include <QtTest>

namespace {

// Names announced to a screen reader, by the object that announced them.
QList<QObject *> g_namesAnnounced;
void recordName(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged)
        g_namesAnnounced << event->object();
}

// The parts of a widget that are painted.
class PaintedRegion : public QObject
{
public:
    QRegion region;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

class Recorder : public Navigator
{
public:
    void go(const QString &location) override { visited << location; }
    void push(const QString &location) override { visited << location; }
    void pop() override {}
    void replace(const QString &location) override { visited << location; }
    QString currentLocation() const override { return visited.value(visited.size() - 1); }
    void refresh() override {}
    QStringList visited;
};

// A store that keeps nothing, so language changes stay in the test.
class NoStore : public KeyValueStore
{
public:
    std::optional<QString> getString(const QString &) override { return std::nullopt; }
    std::optional<bool> getBool(const QString &) override { return std::nullopt; }
    void setString(const QString &, const QString &) override {}
    void setBool(const QString &, bool) override {}
    void remove(const QString &) override {}
    bool contains(const QString &) override { return false; }
};

// Pixels of two pictures of one size whose colours differ by more than one step (a shade
// rounded the other way is not a difference).
int pixelsApart(const QImage &drawn, const QImage &whole)
{
    int apart = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y), b = whole.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1
                || std::abs(qBlue(a) - qBlue(b)) > 1)
                ++apart;
        }
    return apart;
}

} // namespace

class TestIntroChapters : public QObject
{
    Q_OBJECT

    Recorder nav;
    std::unique_ptr<LocaleProvider> locale;
    std::shared_ptr<fakes::FakeReducedMotion> motion;

    std::unique_ptr<IntroScreen> open(QSize size = {1000, 760})
    {
        auto page = std::make_unique<IntroScreen>(&nav, locale.get());
        page->resize(size);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            return nullptr;
        return page;
    }
    static IntroUi::ActionButton *primary(QWidget *page)
    {
        return page->findChild<IntroUi::ActionButton *>(QStringLiteral("introPrimaryButton"));
    }
    static IntroUi::ActionButton *requestAccess(QWidget *page)
    {
        return page->findChild<IntroUi::ActionButton *>(QStringLiteral("introRequestAccessButton"));
    }

private Q_SLOTS:
    void init()
    {
        nav.visited.clear();
        L10n::setLanguage(QStringLiteral("en"));
        locale = std::make_unique<LocaleProvider>(std::make_shared<NoStore>());
        motion = std::make_shared<fakes::FakeReducedMotion>();
        ReducedMotion::setInstance(motion);
    }
    void cleanup()
    {
        L10n::setLanguage(QStringLiteral("en"));
        ReducedMotion::setInstance(nullptr);
    }

    void derivedValues_data()
    {
        QTest::addColumn<double>("page");
        QTest::addColumn<int>("index");
        QTest::addColumn<uint>("accent");
        QTest::addColumn<double>("ending");
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<QList<double>>("bars");

        QTest::newRow("first chapter") << 0.0 << 0 << 0xFFF05E1Bu << 0.0 << false << QList<double>{1, 0, 0, 0};
        QTest::newRow("between 1 and 2") << 0.5 << 1 << 0xFF808C4Eu << 0.0 << false
                                         << QList<double>{1, 0.5, 0, 0};
        QTest::newRow("third") << 2.0 << 2 << 0xFF3B82F6u << 0.0 << false << QList<double>{1, 1, 1, 0};
        QTest::newRow("between 3 and 4") << 2.5 << 3 << 0xFF967089u << 0.5 << false
                                         << QList<double>{1, 1, 1, 0.5};
        QTest::newRow("just past halfway") << 2.51 << 3 << IntroChapters::blendedAccent(2.51) << 0.51 << true
                                           << QList<double>{1, 1, 1, 0.51};
        QTest::newRow("last") << 3.0 << 3 << 0xFFF05E1Bu << 1.0 << true << QList<double>{1, 1, 1, 1};
    }
    void derivedValues()
    {
        QFETCH(double, page);
        QFETCH(int, index);
        QFETCH(uint, accent);
        QFETCH(double, ending);
        QFETCH(bool, signIn);
        QFETCH(QList<double>, bars);
        QCOMPARE(IntroChapters::indexAt(page), index);
        QCOMPARE(IntroChapters::blendedAccent(page), accent);
        QVERIFY(std::abs(IntroChapters::endingShare(page) - ending) < 1e-9);
        QCOMPARE(IntroChapters::showsSignIn(page), signIn);
        for (int i = 0; i < 4; ++i)
            QVERIFY(std::abs(IntroChapters::progressShare(page, i) - bars[i]) < 1e-9);
    }

    void haloDriftsLeft()
    {
        QCOMPARE(IntroChapters::haloInset(0, 1000), -150.0);
        QCOMPARE(IntroChapters::haloInset(3, 1000), 400.0);
    }

    // The grid's lines are drawn as pictures with the fade worked out per pixel; they read
    // as lines stroked with a pen through the fade: the same pixels, in the same shades.
    void gridReadsAsFadedLines_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("offset");
        QTest::newRow("wide, first chapter") << QSize(1280, 820) << 0.0;
        QTest::newRow("narrow, sliding") << QSize(420, 777) << -34.0 * 1.6;
        QTest::newRow("short and sliding") << QSize(300, 50) << -34.0 * 3;
    }
    void gridReadsAsFadedLines()
    {
        QFETCH(QSize, size);
        QFETCH(double, offset);
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::black);
        {
            QPainter p(&drawn);
            IntroUi::paintGrid(p, QRectF(QPointF(0, 0), QSizeF(size)), offset);
        }
        // Whole lines, each drawn once.
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::black);
        {
            const int w = size.width(), h = size.height();
            QPainter p(&whole);
            p.setClipRect(QRect(QPoint(0, 0), size));
            const QPointF centre(w / 2.0 + 0.55 * w / 2.0, h / 2.0 - 0.55 * h / 2.0);
            QRadialGradient fade(centre, 1.15 * std::min(w, h));
            const QColor line(255, 255, 255, int(0.07 * 255));
            fade.setColorAt(0.0, line);
            fade.setColorAt(0.25, line);
            fade.setColorAt(1.0, QColor(255, 255, 255, 0));
            p.setPen(QPen(QBrush(fade), 1));
            const double first = std::fmod(offset, 58.0) - 58.0;
            for (double x = first; x < w + 58; x += 58)
                p.drawLine(QPointF(x, 0), QPointF(x, h));
            for (double y = 0; y < h + 58; y += 58)
                p.drawLine(QPointF(0, y), QPointF(w, y));
        }
        // A shade may round the other way than the pen's (one step for each line through
        // the pixel, so two where a column crosses a row: a lit pixel with lit pixels above
        // and to its left); a pixel missed, or one a line did not reach, is many steps off.
        int apart = 0;
        int lit = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = whole.pixel(x, y);
                const int steps = (qRed(b) > 0 && qRed(whole.pixel(x, std::max(0, y - 1))) > 0
                                   && qRed(whole.pixel(std::max(0, x - 1), y)) > 0)
                                      ? 2
                                      : 1;
                if (std::abs(qRed(a) - qRed(b)) > steps || std::abs(qAlpha(a) - qAlpha(b)) > steps)
                    ++apart;
                lit += qRed(b) > 0;
            }
        QCOMPARE(apart, 0);
        QVERIFY(lit > size.height());
    }

    // The halo is filled in bands over the part of its disc where anything shows; it reads
    // as the whole disc drawn at once, wherever it stands against the page's edges.
    void haloReadsAsTheWholeDisc_data()
    {
        QTest::addColumn<QRectF>("halo");
        QTest::newRow("over the top right corner") << QRectF(1280 - 420 + 150, -140, 420, 420);
        QTest::newRow("drifted in") << QRectF(1280 - 420 - 400.5, -140, 420, 420);
        QTest::newRow("right to left") << QRectF(-150 + 0.25, -140, 420, 420);
    }
    void haloReadsAsTheWholeDisc()
    {
        QFETCH(QRectF, halo);
        const QColor accent(0x7C, 0x3A, 0xED);
        const QSize size(1280, 820);
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::black);
        {
            QPainter p(&drawn);
            p.setRenderHint(QPainter::Antialiasing);
            IntroUi::paintHalo(p, drawn.rect(), halo, accent);
        }
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::black);
        {
            QPainter p(&whole);
            p.setRenderHint(QPainter::Antialiasing);
            QRadialGradient glow(halo.center(), halo.width() / 2);
            QColor c = accent;
            c.setAlphaF(0.20f);
            glow.setColorAt(0, c);
            c.setAlphaF(0);
            glow.setColorAt(0.7, c);
            glow.setColorAt(1, c);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(halo);
        }
        QCOMPARE(pixelsApart(drawn, whole), 0);
    }

    // The icon tile is drawn in bands of rows: together they must read as the one rounded
    // square, at rest and while it grows in (scaled about its leading edge).
    void tileReadsAsOneRoundedRect_data()
    {
        QTest::addColumn<QRectF>("tile");
        QTest::addColumn<double>("scale");
        QTest::newRow("at rest") << QRectF(24.5, 180.5, 58, 58) << 1.0;
        QTest::newRow("growing in") << QRectF(-101.25, 180.5, 58, 58) << 0.93;
        QTest::newRow("low window") << QRectF(24.5, 8.5, 43, 43) << 0.88;
    }
    void tileReadsAsOneRoundedRect()
    {
        QFETCH(QRectF, tile);
        QFETCH(double, scale);
        const QColor accent(0x0E, 0xA5, 0xE9);
        auto draw = [&](bool inBands) {
            QImage image(QSize(320, 300), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setClipRect(image.rect());
            p.setOpacity(0.8);
            const QPointF pivot(tile.left(), tile.center().y());
            p.translate(pivot);
            p.scale(scale, scale);
            p.translate(-pivot);
            QColor pen = accent;
            pen.setAlphaF(0.28f);
            p.setPen(QPen(pen, 1));
            QColor fill = accent;
            fill.setAlphaF(0.13f);
            p.setBrush(fill);
            if (inBands)
                IntroUi::paintTile(p, tile, 15);
            else
                p.drawRoundedRect(tile, 15, 15);
            return image;
        };
        const QImage drawn = draw(true);
        const QImage whole = draw(false);
        QCOMPARE(pixelsApart(drawn, whole), 0);
    }

    // On the first chapter: "Continue", no outlined button; paging to the end turns the
    // button into "Sign In" and reveals "Request access" with the ending share.
    void buttonsFollowThePager()
    {
        auto page = open();
        QVERIFY(page);
        QCOMPARE(primary(page.get())->text(), QStringLiteral("Continue"));
        QVERIFY(!requestAccess(page.get())->isVisible());
        QCOMPARE(requestAccess(page.get())->height(), 0);
        QCOMPARE(page->blendedAccent(), QColor(0xF0, 0x5E, 0x1B));

        page->pager()->setPage(2.5);
        QCOMPARE(primary(page.get())->text(), QStringLiteral("Continue"));
        QVERIFY(requestAccess(page.get())->isVisible());
        QCOMPARE(requestAccess(page.get())->height(), IntroUi::ActionButton::kHeight / 2);
        page->pager()->setPage(2.6);
        QCOMPARE(primary(page.get())->text(), QStringLiteral("Sign In"));

        page->pager()->setPage(3);
        QVERIFY(page->isLast());
        QCOMPARE(requestAccess(page.get())->height(), IntroUi::ActionButton::kHeight);
        auto *phone = page->findChild<IntroUi::PhoneLayer *>(QStringLiteral("intro-aparelho"));
        QVERIFY(phone);
        QCOMPARE(phone->opacity(), 0.0);
        QTest::mouseClick(primary(page.get()), Qt::LeftButton);
        QCOMPARE(nav.visited, QStringList{QStringLiteral("/login")});
        QTest::mouseClick(requestAccess(page.get()), Qt::LeftButton);
        QCOMPARE(nav.visited.last(), QStringLiteral("/request-access"));
    }

    // "Continue" pages on in 520 ms with an ease-out cubic curve; with animations off
    // it jumps.
    void continuePagesOn()
    {
        auto page = open();
        QVERIFY(page);
        QTest::mouseClick(primary(page.get()), Qt::LeftButton);
        QVariantAnimation *run = page->pager()->animation();
        QVERIFY(run);
        QCOMPARE(run->duration(), 520);
        QCOMPARE(run->easingCurve().type(), QEasingCurve::OutCubic);
        run->setCurrentTime(260);
        QVERIFY(page->page() > 0.5 && page->page() < 1.0); // eased: past the middle at half time
        run->setCurrentTime(520);
        QCOMPARE(page->page(), 1.0);
        QVERIFY(nav.visited.isEmpty());

        motion->value = true;
        page->next();
        QCOMPARE(page->page(), 2.0);
        QVERIFY(!page->pager()->animation());
    }

    void skipGoesToSignIn()
    {
        auto page = open();
        QVERIFY(page);
        auto *skip = page->findChild<QPushButton *>(QStringLiteral("introSkipButton"));
        QVERIFY(skip);
        QCOMPARE(skip->text(), QStringLiteral("Skip"));
        QTest::mouseClick(skip, Qt::LeftButton);
        QCOMPARE(nav.visited, QStringList{QStringLiteral("/login")});
    }

    // Tab from "Skip" reaches the pager, which then shows the app's focus ring (the
    // accent on its edge). It turns with the arrow keys, as it tells a screen reader;
    // Enter, which it does not offer, leaves the page where it is.
    void pagerShowsTheFocusRing()
    {
        motion->value = true; // pages land at once
        auto page = open();
        QVERIFY(page);
        QApplication::setActiveWindow(page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        IntroUi::ChapterPager *pager = page->pager();
        const auto edge = [&] {
            const QImage shot = page->grab(QRect(pager->mapTo(page.get(), QPoint(0, 0)), pager->size())).toImage();
            return shot.pixelColor(1, shot.height() / 2);
        };
        const QColor before = edge();
        auto *skip = page->findChild<QPushButton *>(QStringLiteral("introSkipButton"));
        QVERIFY(skip);
        skip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(skip, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), pager);
        QVERIFY(pager->showsFocusRing());
        const QColor ring = edge();
        QVERIFY2(ring != before && ring.red() > 200 && ring.green() < 130 && ring.blue() < 80,
                 qPrintable(ring.name()));
        QTest::keyClick(pager, Qt::Key_Return);
        QCOMPARE(page->page(), 0.0);
        QTest::keyClick(pager, Qt::Key_Right);
        QCOMPARE(page->page(), 1.0);
        QVERIFY(pager->accessibleDescription().contains(QStringLiteral("arrow keys")));
        // Away from the pager the ring goes.
        QTest::keyClick(pager, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != pager);
        QVERIFY(!pager->showsFocusRing());
    }

    // The arrow keys and a drag turn the pages too; there is nothing before the first.
    void pagerGestures()
    {
        motion->value = true; // pages land at once
        auto page = open();
        QVERIFY(page);
        IntroUi::ChapterPager *pager = page->pager();
        QTest::keyClick(pager, Qt::Key_Left);
        QCOMPARE(page->page(), 0.0);
        QTest::keyClick(pager, Qt::Key_Right);
        QCOMPARE(page->page(), 1.0);
        // A drag of a third of the page to the right goes back.
        const int y = pager->height() / 2;
        QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(100, y));
        QTest::mouseMove(pager, QPoint(100 + pager->width() / 3, y));
        QVERIFY(page->page() < 1.0 && page->page() > 0.5);
        QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(100 + pager->width() / 3, y));
        QCOMPARE(page->page(), 0.0);
        // A short drag springs back.
        QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(400, y));
        QTest::mouseMove(pager, QPoint(400 - pager->width() / 10, y));
        QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(400 - pager->width() / 10, y));
        QCOMPARE(page->page(), 0.0);
    }

    void lowScreenSizes_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("low") << 500 << 26 << 22;
        QTest::newRow("tall") << 760 << 36 << 29;
    }
    void lowScreenSizes()
    {
        QFETCH(int, height);
        QFETCH(int, title);
        QFETCH(int, icon);
        auto page = open({800, height});
        QVERIFY(page);
        const auto views = page->pager()->views();
        QCOMPARE(views.front()->titleSize(), title);
        QCOMPARE(views.front()->iconSize(), icon);
    }

    // A title line's box is the type's size, tighter than the font's ascent and descent:
    // descenders must still show whole, well below the letters that have none.
    void titleDescendersShowWhole()
    {
        auto lowestInk = [](const QString &title) {
            IntroUi::ChapterView view(0);
            IntroChapters::Chapter chapter = IntroChapters::chapters().front();
            chapter.title = title;
            chapter.body.clear();
            view.setChapter(chapter, QStringLiteral("en"));
            view.setPage(0);
            view.resize(600, 560);
            // On the page's black, as the page draws it.
            QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            int lowest = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) > 200)
                        lowest = y;
            return std::pair(lowest, view.titleSize());
        };
        const auto [withDescenders, size] = lowestInk(QStringLiteral("gyp"));
        const auto [without, sameSize] = lowestInk(QStringLiteral("ace"));
        QCOMPARE(size, sameSize);
        QVERIFY2(withDescenders - without >= 0.18 * size,
                 qPrintable(QStringLiteral("descenders reach %1 px below the baseline letters")
                                .arg(withDescenders - without)));
    }

    // A new language redraws every chapter in it and leaves the pager where it was.
    void languageChangeKeepsThePage()
    {
        motion->value = true;
        auto page = open();
        QVERIFY(page);
        page->pager()->setPage(2);
        locale->setLocale(QStringLiteral("pt"));
        QCOMPARE(page->page(), 2.0);
        const auto views = page->pager()->views();
        for (IntroUi::ChapterView *view : views) {
            QCOMPARE(view->objectName(), QStringLiteral("cap-%1-pt").arg(view->index()));
            QCOMPARE(view->chapter().title, IntroChapters::chapters()[size_t(view->index())].title);
        }
        QCOMPARE(views[2]->chapter().eyebrow, QStringLiteral("O espaço"));
        QCOMPARE(primary(page.get())->text(), QStringLiteral("Continuar"));
        QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("introSkipButton"))->text(), QStringLiteral("Pular"));
    }

    // While the app starts, the page is drawn without the phone; once its first frame is
    // up the phone fades in (or is simply there under reduced motion).
    void thePhoneWaitsForTheFirstFrame_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("fades in") << false;
        QTest::newRow("reduced motion: at once") << true;
    }
    void thePhoneWaitsForTheFirstFrame()
    {
        QFETCH(bool, reduced);
        motion->value = reduced;
        AppStart::holdUntilFirstFrame();
        const auto release = qScopeGuard([] { AppStart::firstFrameDrawn(); });
        auto page = open();
        QVERIFY(page);
        auto *phone = page->findChild<IntroUi::PhoneLayer *>();
        QVERIFY(phone);
        QVERIFY(phone->opacity() > 0);
        QVERIFY(phone->drawnArea().isEmpty());
        const QImage without = page->grab().toImage();

        AppStart::firstFrameDrawn();
        if (reduced)
            QVERIFY(!phone->drawnArea().isEmpty());
        QTRY_VERIFY(!phone->drawnArea().isEmpty());
        QTRY_VERIFY(page->grab().toImage() != without);
    }

    // The 9 s float moves the phone and nothing else: no name is announced again, and
    // only the part of the page the phone covers is painted again.
    void theFloatMovesOnlyThePhone()
    {
        auto page = open();
        QVERIFY(page);
        auto *drift = page->findChild<QVariantAnimation *>(QStringLiteral("introFloat"));
        auto *phone = page->findChild<IntroUi::PhoneLayer *>();
        QVERIFY(drift && phone);
        drift->stop();
        QCoreApplication::processEvents();
        PaintedRegion painted;
        page->installEventFilter(&painted);
        g_namesAnnounced.clear();
        const bool wasActive = QAccessible::isActive();
        QAccessible::setActive(true);
        QAccessible::installUpdateHandler(&recordName);
        const auto restore = qScopeGuard([wasActive] {
            QAccessible::installUpdateHandler(nullptr);
            QAccessible::setActive(wasActive);
        });
        QRect moved = phone->drawnArea();
        for (int ms : {900, 2700, 4500, 6300}) {
            drift->setCurrentTime(ms);
            moved |= phone->drawnArea();
            QCoreApplication::processEvents();
        }
        QVERIFY(g_namesAnnounced.isEmpty());
        QVERIFY(!moved.isEmpty());
        QTRY_VERIFY(!painted.region.isEmpty());
        QVERIFY2(moved.contains(painted.region.boundingRect()), "painted outside the phone");
        QVERIFY(painted.region.boundingRect() != page->rect());
        page->removeEventFilter(&painted);
    }

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("ORVELA_SCREENSHOT_DIR is not set");
        motion->value = true;
        const struct
        {
            const char *name;
            QSize size;
            const char *language;
        } shots[] = {{"wide", {1280, 820}, "en"}, {"narrow", {420, 780}, "en"}, {"low", {900, 500}, "en"},
                     {"wide_ta", {1280, 820}, "ta"}};
        for (const auto &shot : shots) {
            locale->setLocale(QString::fromLatin1(shot.language));
            auto page = open(shot.size);
            QVERIFY(page);
            for (double p : {0.0, 0.5, 1.0, 2.0, 2.5, 3.0}) {
                page->pager()->setPage(p);
                page->floatAnimation()->setCurrentTime(2000);
                QVERIFY(page->grab().save(folder + QStringLiteral("/chapters_%1_%2.png").arg(QLatin1String(shot.name)).arg(p, 0, 'f', 1)));
            }
        }
    }
};

QTEST_MAIN(TestIntroChapters)
#include "tst_intro_chapters.moc"
