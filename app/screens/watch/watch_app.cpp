/*
 * Runs the watch display: five sliding faces on a dial, with a rim drawn behind them, page dots
 * and an optional intro film on top. Five independent loads fill optional members, and each one
 * ends in rebuild(), which makes all the faces anew but installs only those whose content changed.
 * The timer's tick() moves the clock, rebuilds, and starts the loads again every kReloadEvery
 * ticks. Taps and menu choices run as coroutines that reload after a successful action. Code that
 * resumes after a wait checks a QPointer first, because the widget may be gone by then.
 */
#include "screens/watch/watch_app.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/clock_format.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "providers/locale_provider.h"
#include "services/api_service.h"
#include "services/watch/hora.h"
#include "widgets/watch/aro_do_dia.h"
#include "widgets/watch/watch_faces.h"
#include "widgets/watch/watch_intro.h"
#include "widgets/watch/chip_do_pulso.h"
#include "widgets/watch/entrada_em_cascata.h"
#include "widgets/watch/janela_do_mostrador.h"
#include "widgets/watch/poeira_ambiente.h"
#include "widgets/watch/titulo_de_face.h"
#include "widgets/watch/watch_kit.h"
#include "widgets/watch/watch_pager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace PulsoTime;

namespace {

// One face: a fading, scrolling viewport inset from the dial's edge.
class WatchFace : public QWidget
{
public:
    // The stretches above and below the cascade centre short content vertically; content taller
    // than the viewport scrolls instead.
    WatchFace(int index, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("watchFace%1").arg(index));
        setAttribute(Qt::WA_TranslucentBackground);
        m_window = new JanelaDoMostrador(0.2, this);
        // The dial holds the keyboard between the face's controls and scrolls the face
        // with Up and Down: a stop of its own here would show nothing and be left
        // behind, out of sight, when the face slides away.
        m_window->setFocusPolicy(Qt::NoFocus);
        auto *content = new QWidget;
        content->setAttribute(Qt::WA_TranslucentBackground);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch(1);
        m_cascade = new EntradaEmCascata(45, content);
        column->addWidget(m_cascade);
        column->addStretch(1);
        m_window->setWidget(content);
    }
    EntradaEmCascata *cascade() const { return m_cascade; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The viewport is cut from the largest centred square, so a display that is not square
        // keeps the same proportions. With s = 400 the margins are 60 left and right, 64 at the
        // top and 68 at the bottom, which leaves 280 x 268.
        const int s = std::min(width(), height());
        const QRect q((width() - s) / 2, (height() - s) / 2, s, s);
        m_window->setGeometry(q.adjusted(int(0.15 * s), int(0.16 * s), -int(0.15 * s), -int(0.17 * s)));
    }

private:
    JanelaDoMostrador *m_window;
    EntradaEmCascata *m_cascade;
};

// Indexed by face, in the order rebuild() appends them; the null entry gives face 0 no title. The
// words are translated at each rebuild, not here, so a language change reaches them.
const char *const kTitles[WatchApp::kFaces] = {nullptr, ORV_TR_NOOP("Today"), ORV_TR_NOOP("Rooms"),
                                                ORV_TR_NOOP("Alerts"), ORV_TR_NOOP("Your day")};

// What a face's content shows, as one text: every widget's kind, name, spoken name and
// text, depth first. Two builds with the same text look and act alike.
void fingerprint(const QWidget *w, QString &out)
{
    // Whatever is left out of this text cannot trigger a replacement: a new property that changes
    // how a face looks or acts has to be added here, or the old widgets stay on screen.
    out += QLatin1String(w->metaObject()->className()) + u'|' + w->objectName() + u'|' + w->accessibleName() + u'|'
        + w->accessibleDescription() + u'|' + (w->isEnabled() ? u'e' : u'd');
    if (auto *l = qobject_cast<const QLabel *>(w))
        out += l->text();
    else if (auto *b = qobject_cast<const QAbstractButton *>(w))
        out += b->text() + (b->isChecked() ? u'*' : u'-');
    // A chip's own values are added on top of the common part, so a change of only its colour,
    // icon or mark still counts as new content.
    if (auto *c = qobject_cast<const ChipDoPulso *>(w)) {
        const auto &k = c->fieldValues();
        out += k.rotulo + k.detalhe.value_or(QString()) + (k.cor ? k.cor->name(QColor::HexArgb) : QString())
            + k.icone.value_or(QString()) + (k.marcado ? u'*' : u'-');
    }
    // The braces record the nesting, so the same widgets arranged under different parents give
    // different texts.
    out += u'{';
    for (const QObject *o : w->children())
        if (auto *child = qobject_cast<const QWidget *>(o))
            fingerprint(child, out);
    out += u'}';
}

} // namespace

// Joins the fingerprints of a face's top-level widgets in order. rebuild() compares the result
// with the one stored when the face was last replaced.
QString WatchApp::signOffOf(const QList<QWidget *> &children)
{
    QString out;
    for (const QWidget *w : children)
        fingerprint(w, out);
    return out;
}

// Records where the keyboard is before a face's widgets are replaced. When the focus is elsewhere
// the default value is returned, and returnFocus() does nothing if its index is negative.
WatchApp::FaceFocus WatchApp::focusIn(QWidget *face)
{
    FaceFocus faceFocus;
    QWidget *f = QApplication::focusWidget();
    if (!f || !face->isAncestorOf(f))
        return faceFocus;
    faceFocus.nameText = f->accessibleName();
    faceFocus.objectKey = f->objectName();
    const auto all = face->findChildren<QWidget *>();
    int n = 0;
    for (QWidget *w : all) {
        if (w == f) {
            faceFocus.itemIndex = n;
            break;
        }
        // Only visible controls that accept focus are counted, the same test returnFocus() uses,
        // so the two indexes agree. Two such controls ahead of the focused one give index 2.
        n += w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(face);
    }
    return faceFocus;
}

// Puts the keyboard back after a replacement. Without it the focus would be lost along with the
// deleted control each time new data arrived.
void WatchApp::returnFocus(QWidget *face, const FaceFocus &faceFocus)
{
    if (faceFocus.itemIndex < 0)
        return;
    QList<QWidget *> focusable;
    for (QWidget *w : face->findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(face))
            focusable << w;
    // The same control by its name first, else the one in the same place.
    for (QWidget *w : std::as_const(focusable))
        if (w->objectName() == faceFocus.objectKey && w->accessibleName() == faceFocus.nameText) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    // The index is capped at the last control: index 4 on a face that now has three controls lands
    // on the third. A face with none left gets no focus.
    if (!focusable.isEmpty())
        focusable.value(std::min(faceFocus.itemIndex, int(focusable.size()) - 1))->setFocus(Qt::OtherFocusReason);
}

WatchApp::WatchApp(QWidget *parent) : WatchApp(Ambient{}, parent) {}

WatchApp::WatchApp(Ambient ambient, QWidget *parent)
    : QWidget(parent), m_ambient(std::move(ambient)), m_session(m_ambient.session)
{
    setObjectName(QStringLiteral("watchApp"));
    setAccessibleName(L10n::tr("Watch"));
    // Pickers, toasts and the veil open on this widget, inside the watch display.
    setProperty("watchDisplay", true);
    // Promises Qt that every pixel is painted here, which paintEvent() keeps by filling the whole
    // rectangle with black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The clock is read before the first rebuild() and updateRim(), since both work from m_watch
    // rather than from the live time.
    m_watch = m_ambient.agora();
    copySystemFormat();

    m_opening = new QVariantAnimation(this);
    m_opening->setDuration(1500);
    m_opening->setStartValue(0.0);
    m_opening->setEndValue(1.0);
    connect(m_opening, &QVariantAnimation::valueChanged, this, [this] { updateRim(); });
    // The opening ends here when motion is allowed. Only from this point may the energy animation
    // run, and only if the user is still on face 0.
    connect(m_opening, &QVariantAnimation::finished, this, [this] {
        m_open = true;
        updateRim();
        if (m_page == 0)
            startEnergy();
    });
    m_energy = new QVariantAnimation(this);
    m_energy->setDuration(3200);
    m_energy->setStartValue(0.0);
    m_energy->setEndValue(1.0);
    m_energy->setLoopCount(-1);
    connect(m_energy, &QVariantAnimation::valueChanged, this, [this] { updateRim(); });

    m_dial = new QWidget(this);
    m_dial->setObjectName(QStringLiteral("watchDial"));
    m_dial->setAttribute(Qt::WA_TranslucentBackground);
    // Siblings stack in the order they are made, so the dust lies under the rim and the rim under
    // the pages.
    m_dust = new PoeiraAmbiente(m_dial);
    m_rim = new AroDoDiaWidget(m_dial);
    m_pages = new WatchPages(m_dial);
    m_pages->setAccessibleName(L10n::tr("Watch faces"));
    for (int i = 0; i < kFaces; ++i) {
        auto *face = new WatchFace(i, m_pages);
        m_pages->addPage(face);
        // These three lists run parallel to the faces: the container, whether real content has
        // ever arrived, and the fingerprint of what is shown.
        m_contents << face->cascade();
        m_withContent << false;
        m_signOffs << QString();
    }
    m_points = new PagePoints(kFaces, m_dial);
    // The keyboard given to the watch goes to the dial, also while the film plays over
    // it (an Escape there still leaves the desktop preview).
    setFocusProxy(m_pages);
    connect(m_pages, &WatchPages::positionChanged, this, [this] { updateRim(); });
    connect(m_pages, &WatchPages::pageChanged, this, [this](int page) { onChangePage(page); });
    connect(&LocaleProvider::instance(), &LocaleProvider::localeChanged, this, [this] { retranslate(); });

    if (m_ambient.intro) {
        // The film may call back after the watch is destroyed, hence the guarded pointer instead
        // of a plain this.
        m_intro = new WatchIntro([self = QPointer<WatchApp>(this)] {
            if (self)
                self->introEnd();
        }, this);
        m_intro->raise();
    } else {
        // No film: the dial opens straight away.
        QTimer::singleShot(0, this, [this] { introEnd(); });
    }

    // Serves rebuild() when a pressed chip holds back a replacement; 400 ms later it tries again.
    m_redo.setSingleShot(true);
    m_redo.setInterval(400);
    connect(&m_redo, &QTimer::timeout, this, [this] { rebuild(); });

    // Builds the faces from the still empty members first, so there is something to show while the
    // loads are on their way.
    rebuild();
    loadAll();
    m_timer = new QTimer(this);
    m_timer->setInterval(m_ambient.tickMs);
    connect(m_timer, &QTimer::timeout, this, &WatchApp::tick);
    m_timer->start();
}

WatchApp::~WatchApp()
{
    // The handlers of these three call back into this object, and the base class deletes them only
    // after this class's members are gone, so they are stopped while everything still exists.
    m_timer->stop();
    m_energy->stop();
    m_opening->stop();
}

QWidget *WatchApp::face(int i) const
{
    return m_pages->pageIndex(i);
}

// How far the rim has opened, from 0 to 1: 0 during the film, the animation's value while it runs,
// and 1 for good once m_open is set.
double WatchApp::abertura() const
{
    if (m_open)
        return 1.0;
    return m_opening->state() == QAbstractAnimation::Running ? m_opening->currentValue().toDouble() : 0.0;
}

bool WatchApp::activeEnergy() const
{
    return m_energy->state() == QAbstractAnimation::Running;
}

// Reached from the film's callback or, with no film, from the constructor's zero timer. The
// m_naIntro flag lets only the first call through, so the opening cannot be replayed.
void WatchApp::introEnd()
{
    if (!m_naIntro)
        return;
    m_naIntro = false;
    if (m_intro) {
        // A keyboard on the film (reached by Tab) goes on to the dial before the film
        // leaves, so it stays on the watch rather than going on to the page around it.
        if (m_intro->hasFocus())
            m_pages->setFocus(Qt::OtherFocusReason);
        m_intro->hide();
        m_intro->deleteLater();
    }
    // With motion turned off there is no animation to finish, so the final state is set directly.
    if (OrvelaWatch::withoutMotion()) {
        m_open = true;
        updateRim();
        return;
    }
    m_opening->stop();
    m_opening->start();
}

// Restarting a running loop would make it jump, so a second request is ignored.
void WatchApp::startEnergy()
{
    if (OrvelaWatch::withoutMotion() || activeEnergy())
        return;
    m_energy->start();
}

void WatchApp::onChangePage(int page)
{
    if (auto h = Haptics::instance())
        h->selectionClick();
    m_page = page;
    // The energy loop runs only for face 0. Before the opening has ended it stays off even there,
    // and the finished handler of m_opening starts it if face 0 is current.
    if (page == 0 && m_open)
        startEnergy();
    else
        m_energy->stop();
    m_points->setPageState(m_page, unread() > 0);
    updateRim();
}

void WatchApp::goToPage(int page, bool animate)
{
    if (animate)
        m_pages->animateTo(page, 300);
    else
        m_pages->goTo(page);
}

void WatchApp::goToRooms()
{
    // Index 2 is the Rooms face in kTitles and in the list rebuild() fills; reordering the faces
    // means changing it too.
    goToPage(2, true);
}

void WatchApp::copySystemFormat()
{
    // Without a clock layer the setting last stored in Hora is left alone.
    if (auto layer = ClockFormat::instance())
        Hora::setSystem24H(layer->alwaysUse24Hour());
}

bool WatchApp::event(QEvent *e)
{
    // The display's settings changed: its 24-hour flag may have too.
    if (e->type() == QEvent::LocaleChange) {
        copySystemFormat();
        // The times on the faces are plain text made at build time, so they change format only
        // through a rebuild.
        rebuild();
    }
    return QWidget::event(e);
}

void WatchApp::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(e);
}

void WatchApp::retranslate()
{
    // Only the words change: the dial keeps its face, its clock and its data, and the
    // intro film does not play again.
    setAccessibleName(L10n::tr("Watch"));
    m_pages->setAccessibleName(L10n::tr("Watch faces"));
    for (JanelaDoMostrador *viewport : m_pages->findChildren<JanelaDoMostrador *>())
        viewport->setAccessibleName(L10n::tr("Watch screen"));
    // Translated texts alter the fingerprints, so the affected faces are replaced. Their
    // m_withContent flags stay set, which keeps the entrance from playing again.
    rebuild();
}

// ---------------------------------------------------------------- state

QStringList WatchApp::roles() const
{
    return m_profile ? m_profile->roles : QStringList();
}

// Empty until a profile has loaded, so until then isManager() is false and the menu offers no
// approval.
std::optional<QString> WatchApp::activeRole() const
{
    return m_profile ? m_profile->role : std::nullopt;
}

bool WatchApp::isManager() const
{
    const auto role = activeRole();
    return role && (*role == u"MANAGER" || *role == u"ADMIN");
}

int WatchApp::unread() const
{
    if (!m_notices)
        return 0;
    return int(std::count_if(m_notices->cbegin(), m_notices->cend(), [](const WatchNotice &n) { return !n.isRead; }));
}

int WatchApp::roomsInUse() const
{
    if (!m_rooms)
        return 0;
    // Occupancy is judged at m_watch, the moment the faces are drawn for, so the count agrees with
    // the time shown beside it.
    const QString agora = horaISO(m_watch);
    return int(std::count_if(m_rooms->begin(), m_rooms->end(),
                             [&](const SalaDoPulso &s) { return s.ocupadaAte(agora).has_value(); }));
}

// Finds the newest copy of an item a chip was drawn from. Both id and tipo must match; an item
// without an id, or one no longer in the digest, is returned as it was shown.
ItemPtr WatchApp::currentItem(const ItemPtr &shown) const
{
    if (!shown || !shown->id || !m_pulso)
        return shown;
    for (const ItemPtr &i : m_pulso->meus)
        if (i->id == shown->id && i->tipo == shown->tipo)
            return i;
    return shown;
}

SalaDoPulso WatchApp::currentRoom(const SalaDoPulso &shown) const
{
    if (m_rooms)
        for (const SalaDoPulso &s : *m_rooms)
            if (s.sala == shown.sala)
                return s;
    return shown;
}

// An item names its room by text, so the match is on the room's label and ignores case: "Sala A"
// finds "sala a". No room on the item, no loaded rooms or no match all give an empty result.
std::optional<SalaDoPulso> WatchApp::roomOf(const ItemDoPulso &item) const
{
    if (!item.sala || !m_rooms)
        return std::nullopt;
    for (const SalaDoPulso &s : *m_rooms)
        if (s.rotulo.toLower() == item.sala->toLower())
            return s;
    return std::nullopt;
}

QString WatchApp::languageName(const QString &code)
{
    const L10n::Language *language = L10n::findLanguage(code);
    // An unknown code falls back to the source language's name, so the menu row is not left blank.
    return (language ? language : &L10n::sourceLanguage())->name;
}

// ---------------------------------------------------------------- loads

void WatchApp::loadAll()
{
    // The loads do not wait for one another, and each calls applied() when it ends, so the faces
    // fill in whatever order the replies come. One failure does not hold up the rest.
    AppStart::runDetached(loadAgenda());
    AppStart::runDetached(loadRooms());
    AppStart::runDetached(loadNotices());
    AppStart::runDetached(loadSummary());
    AppStart::runDetached(loadProfile());
}

// Runs after failures too, so finishedLoading means that the named load has ended, not that it
// brought data. The rebuild comes first, so listeners find the faces up to date.
void WatchApp::applied(const QString &baseFont)
{
    rebuild();
    emit finishedLoading(baseFont);
}

// The reply goes into a local and is moved to the member only after the wait, once the widget is
// known to exist. A failed request or an exception while parsing leaves the local empty, and both
// are handled alike.
QCoro::Task<void> WatchApp::loadAgenda()
{
    QPointer<WatchApp> self(this);
    std::optional<Pulso> newOne;
    try {
        const QJsonObject reply = co_await ApiService::instance().getWatchAgenda();
        newOne = Pulso::doPayload(reply);
    } catch (...) {
        newOne.reset();
    }
    if (!self)
        co_return;
    if (newOne) {
        m_pulso = std::move(newOne);
        m_agendaFailed = false;
    } else {
        // The last good digest stays on every face.
        m_agendaFailed = true;
        // After a first load that fails, m_pulso holds an empty digest instead of nothing, and
        // m_agendaFailed tells face 0 about the failure.
        if (!m_pulso)
            m_pulso = Pulso::empty();
    }
    applied(QStringLiteral("agenda"));
}

QCoro::Task<void> WatchApp::loadRooms()
{
    QPointer<WatchApp> self(this);
    // The day comes from the ambient clock at the moment of the request, so a reload after
    // midnight asks for the new date.
    const QString day = diaISO(m_ambient.agora());
    std::optional<QList<SalaDoPulso>> newOne;
    try {
        const QJsonObject reply = co_await ApiService::instance().getWatchRooms(day);
        newOne = SalaDoPulso::doPayload(reply);
    } catch (...) {
        newOne.reset();
    }
    if (!self)
        co_return;
    // A failure keeps the rooms already held; if there are none yet, an empty list marks the load
    // as done, which differs from the unset state before any reply.
    if (newOne)
        m_rooms = std::move(newOne);
    else if (!m_rooms)
        m_rooms = QList<SalaDoPulso>();
    applied(QStringLiteral("salas"));
}

QCoro::Task<void> WatchApp::loadNotices()
{
    QPointer<WatchApp> self(this);
    std::optional<QList<WatchNotice>> newOne;
    try {
        newOne = co_await WatchReads::notices();
    } catch (...) {
        newOne.reset();
    }
    if (!self)
        co_return;
    if (newOne)
        m_notices = std::move(newOne);
    else if (!m_notices)
        m_notices = QList<WatchNotice>();
    applied(QStringLiteral("avisos"));
}

QCoro::Task<void> WatchApp::loadSummary()
{
    QPointer<WatchApp> self(this);
    std::optional<WatchSummary> newOne;
    try {
        newOne = co_await WatchReads::summary();
    } catch (...) {
        newOne.reset();
    }
    if (!self)
        co_return;
    // Unlike rooms and notices, a failed first load leaves the summary unset, and the last face is
    // built from that unset value.
    if (newOne)
        m_summary = std::move(newOne);
    applied(QStringLiteral("resumo"));
}

QCoro::Task<void> WatchApp::loadProfile()
{
    QPointer<WatchApp> self(this);
    std::optional<WatchProfile> newOne;
    try {
        newOne = co_await WatchReads::profile();
    } catch (...) {
        newOne.reset();
    }
    if (!self)
        co_return;
    // A failure keeps the previous profile, so the role and the menu entries that depend on it do
    // not vanish because of one lost reply.
    if (newOne)
        m_profile = std::move(newOne);
    applied(QStringLiteral("perfil"));
}

void WatchApp::tick()
{
    // The counter starts again from zero, so loads are spaced by kReloadEvery ticks of
    // m_ambient.tickMs each. The clock still moves on every tick, whether or not a reload is due.
    if (++m_ticks >= kReloadEvery) {
        m_ticks = 0;
        loadAll();
    }
    m_watch = m_ambient.agora();
    rebuild();
}

// ---------------------------------------------------------------- dial

void WatchApp::rebuild()
{
    // A tap acts on the data loaded last, not on the load its chip was drawn from: a face
    // whose texts did not change keeps its chips through a reload, and their taps must
    // not offer a start or an extension the newer load knows is taken.
    const std::function<void(ItemPtr)> onPlayItem = [self = QPointer<WatchApp>(this)](ItemPtr item) {
        if (!self || !item)
            return;
        // The chip keeps the item it was built with; the newest copy and its room are looked up
        // only at the tap.
        const ItemPtr current = self->currentItem(item);
        AppStart::runDetached(self->actAndReload(self->pulsoActions().acoesDoItem(current, self->roomOf(*current))));
    };
    const std::function<void(const SalaDoPulso &)> onPlayRoom = [self = QPointer<WatchApp>(this)](const SalaDoPulso &room) {
        if (self)
            AppStart::runDetached(self->actAndReload(self->pulsoActions().reservar(self->currentRoom(room))));
    };
    QList<QList<QWidget *>> faces;
    // The order here fixes each face's index: kTitles, goToRooms() and the tests for page 0 all
    // rely on it.
    faces << QList<QWidget *>{Faces::agora(m_agendaFailed, m_pulso, m_watch, roomsInUse())};
    faces << Faces::hoje(onPlayItem, m_pulso, m_watch);
    faces << Faces::salas(onPlayRoom, m_watch, m_rooms);
    faces << Faces::avisos([self = QPointer<WatchApp>(this)] {
        if (self)
            AppStart::runDetached(self->markRead());
    }, m_notices, unread());
    faces << Faces::resumo([self = QPointer<WatchApp>(this)] {
        if (self)
            AppStart::runDetached(self->openMenu());
    }, m_summary);
    for (int i = 0; i < kFaces; ++i) {
        QList<QWidget *> children = faces[i];
        // Has to be read before the title is put in front, because it looks at the first child
        // only.
        const bool loadingNow = !children.isEmpty() && children.first()->objectName() == u"watchLoading";
        if (kTitles[i]) {
            // The gap goes in first and the title second, since each is put at the front: the
            // result is title, gap, content.
            auto *gap = new QWidget;
            gap->setFixedHeight(10);
            children.prepend(gap);
            children.prepend(new TituloDeFace(L10n::tr(QString::fromUtf8(kTitles[i]))));
        }
        // A face is replaced only when what it shows changed, and never under a finger:
        // a minute's tick or a reload that brings the same content leaves its widgets,
        // the keyboard focus and a held tap where they are.
        const QString signOff = signOffOf(children);
        const QList<QWidget *> currentChildren = m_contents[i]->childWidgets();
        // A chip may be a top-level child or sit deeper inside one, and findChildren() does not
        // include the widget it is called on, so both cases are checked.
        const bool underFinger = std::any_of(currentChildren.cbegin(), currentChildren.cend(),
                                          [](QWidget *w) {
                                              const auto chips = w->findChildren<ChipDoPulso *>();
                                              if (auto *c = qobject_cast<ChipDoPulso *>(w); c && c->isPressed())
                                                  return true;
                                              return std::any_of(chips.cbegin(), chips.cend(),
                                                                 [](ChipDoPulso *c) { return c->isPressed(); });
                                          });
        if (signOff == m_signOffs[i] || underFinger) {
            // The new widgets were not handed to the face, so they are deleted here. The stored
            // fingerprint stays as it was, so a change held back by a finger still counts as a
            // difference at the retry, and a finger still down then starts the timer again.
            qDeleteAll(children);
            if (underFinger && signOff != m_signOffs[i] && !m_redo.isActive())
                m_redo.start(); // once the finger is off
            continue;
        }
        // The keyboard stays on the same control of the new content.
        const FaceFocus faceFocus = focusIn(m_contents[i]);
        // A face enters once, when its content first arrives; later rebuilds keep still.
        const bool animate = !loadingNow && !m_withContent[i];
        m_contents[i]->setChildren(children, animate);
        m_signOffs[i] = signOff;
        // Once true it stays true, so a face that later goes back to its loading state does not
        // play its entrance a second time.
        m_withContent[i] = m_withContent[i] || !loadingNow;
        returnFocus(m_contents[i], faceFocus);
    }
    m_points->setPageState(m_page, unread() > 0);
    updateRim();
    emit rebuilt();
}

// Collects everything the rim draws into one value and hands it over. It runs for every animation
// step and page movement, so it reads only data already in memory.
void WatchApp::updateRim()
{
    AroDoDia rim;
    const QString agora = horaISO(m_watch);
    // The value from minutosDe() is mapped from 420..1260 onto 0..1 and clamped: 630 gives (630 -
    // 420) / 840 = 0.25, and anything below 420 sits at 0. Comparing the start with agora as text
    // marks the items already begun.
    if (m_pulso)
        for (const ItemPtr &i : doDia(*m_pulso, m_watch))
            rim.itens << RimMark{std::clamp((minutosDe(i->inicio) - 420) / 840.0, 0.0, 1.0), i->inicio < agora};
    rim.agora = fracaoDoDia(agora);
    rim.abertura = abertura();
    // The rim fades as face 0 slides away: position 0.25 gives 0.75, and from position 1 onwards
    // it is invisible.
    rim.visibilidade = std::clamp(1.0 - m_pages->position(), 0.0, 1.0);
    rim.energia = activeEnergy() ? m_energy->currentValue().toDouble() : 0.0;
    m_rim->setRim(rim);
}

void WatchApp::placeChildren()
{
    m_dial->setGeometry(rect());
    m_dust->setGeometry(m_dial->rect());
    m_rim->setGeometry(m_dial->rect());
    m_pages->setGeometry(m_dial->rect());
    const int side = std::min(width(), height());
    // The dots sit just inside the bottom of the centred square, not of the widget. At 400 x 500
    // the square ends at 450, and taking off 18 puts the lower edge of the dots at 432.
    const int bottom = (height() + side) / 2 - int(std::lround(0.045 * side));
    const QSize dots = m_points->sizeHint();
    m_points->setGeometry((width() - dots.width()) / 2, bottom - dots.height(), dots.width(), dots.height());
    m_points->raise();
    if (m_intro)
        m_intro->setGeometry(rect());
}

void WatchApp::resizeEvent(QResizeEvent *)
{
    placeChildren();
}

void WatchApp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// ---------------------------------------------------------------- menu

AcoesDoPulso WatchApp::pulsoActions()
{
    return AcoesDoPulso(this, m_ambient.agora, m_session.data(), m_pendingAction);
}

// Waits for an action and reloads only if it reports true, so a cancelled or failed one costs no
// requests. The widget may close while the action is open, hence the check before reload().
QCoro::Task<void> WatchApp::actAndReload(QCoro::Task<bool> shortcutAction)
{
    QPointer<WatchApp> self(this);
    const bool ok = co_await std::move(shortcutAction);
    if (ok && self)
        self->reload();
}

namespace {

// Items need both an id and an area to be offered for signing; the order of the digest is kept, so
// the first one is the title the menu shows.
QList<ItemPtr> signOffable(const Pulso &pulso)
{
    QList<ItemPtr> out;
    for (const ItemPtr &i : pulso.meus)
        if (i->id && i->area)
            out << i;
    return out;
}

QList<ItemPtr> withActions(const Pulso &pulso)
{
    QList<ItemPtr> out;
    for (const ItemPtr &i : pulso.meus)
        if (i->temAcoes())
            out << i;
    return out;
}

} // namespace

// Builds the menu from what is loaded at the moment. The first value of each option is the key
// openMenu() compares, so a new or renamed entry has to be changed in both places.
QList<OpcaoDoPulso> WatchApp::menuOptions() const
{
    const Pulso &pulso = m_pulso ? *m_pulso : Pulso::empty();
    const QList<ItemPtr> toSign = signOffable(pulso);
    const QList<ItemPtr> reservations = withActions(pulso);
    QList<OpcaoDoPulso> out;
    if (!toSign.isEmpty())
        out << OpcaoDoPulso{QStringLiteral("assinar"), L10n::tr("Sign"), toSign.first()->titulo, QStringLiteral("draw"),
                            false, true};
    // The queue length appears as the detail only from 1 upwards; an empty queue leaves the entry
    // without a number.
    if (isManager())
        out << OpcaoDoPulso{QStringLiteral("aprovar"), L10n::tr("Approve"),
                            pulso.fila >= 1 ? std::optional(QString::number(pulso.fila)) : std::nullopt,
                            QStringLiteral("verified"), false, true};
    out << OpcaoDoPulso{QStringLiteral("ja"), L10n::tr("Room now"), std::nullopt, QStringLiteral("bolt")};
    out << OpcaoDoPulso{QStringLiteral("salas"), L10n::tr("Rooms"), std::nullopt, QStringLiteral("meeting_room")};
    out << OpcaoDoPulso{QStringLiteral("reservas"), L10n::tr("My bookings"),
                        reservations.isEmpty() ? std::nullopt : std::optional(QString::number(reservations.size())),
                        QStringLiteral("event_available"), false, true};
    out << OpcaoDoPulso{QStringLiteral("atualizar"), L10n::tr("Update now"), std::nullopt, QStringLiteral("refresh")};
    // Switching needs at least two roles to choose from. Before the profile loads the list is
    // empty, so the entry is absent.
    if (roles().size() >= 2)
        out << OpcaoDoPulso{QStringLiteral("papel"), L10n::tr("Role"),
                            AcoesDoPulso::_rotuloDePapel(activeRole().value_or(QString())), QStringLiteral("badge"),
                            false, true};
    out << OpcaoDoPulso{QStringLiteral("idioma"), L10n::tr("Language"), languageName(L10n::language()),
                        QStringLiteral("translate"), false, true};
    // Three states: no value means automatic, true 24 hours and false AM–PM.
    const auto choice = Hora::formato24h();
    const QString timeOfDay = !choice ? L10n::tr("Automatic (watch)")
                                  : (*choice ? QStringLiteral("24 h") : QStringLiteral("AM–PM"));
    out << OpcaoDoPulso{QStringLiteral("hora"), L10n::tr("Hour format"), timeOfDay, QStringLiteral("schedule"), false, true};
    return out;
}

QCoro::Task<void> WatchApp::openMenu()
{
    QPointer<WatchApp> self(this);
    const QVariant choice = co_await abrirSeletor(this, menuOptions(), L10n::tr("Menu"));
    if (!self || !choice.isValid())
        co_return;
    // Read after the picker has closed, so a load that came in while it was open is taken into
    // account.
    const Pulso pulso = m_pulso ? *m_pulso : Pulso::empty();
    const QString v = choice.toString();
    if (v == u"assinar") {
        co_await actAndReload(pulsoActions().assinar(signOffable(pulso)));
    } else if (v == u"aprovar") {
        co_await actAndReload(pulsoActions().aprovar());
    } else if (v == u"ja") {
        co_await actAndReload(pulsoActions().salaAgora(m_rooms.value_or(QList<SalaDoPulso>()), m_ambient.agora()));
    } else if (v == u"salas") {
        goToRooms();
    } else if (v == u"reservas") {
        co_await openMyReservations(withActions(pulso));
    } else if (v == u"atualizar") {
        if (auto h = Haptics::instance())
            h->selectionClick();
        reload();
    } else if (v == u"papel") {
        co_await actAndReload(pulsoActions().trocarPapel(activeRole(), roles()));
    } else if (v == u"idioma") {
        co_await pickLanguage();
    } else if (v == u"hora") {
        co_await pickTimeFormat();
    }
}

// Takes the list by value and uses positions in it as the option values. A reload while the picker
// is open may replace m_pulso, but the chosen index still points to the item the user saw.
QCoro::Task<void> WatchApp::openMyReservations(QList<ItemPtr> items)
{
    QPointer<WatchApp> self(this);
    QList<OpcaoDoPulso> options;
    for (int i = 0; i < items.size(); ++i) {
        const ItemDoPulso &item = *items[i];
        QString detail = Hora::mostrar(item.inicio);
        if (item.pendente)
            detail += QStringLiteral(" · ") + L10n::tr("awaiting");
        options << OpcaoDoPulso{i, item.sala.value_or(item.titulo), detail, std::nullopt, false, true};
    }
    const QVariant choice = co_await abrirSeletor(this, options, L10n::tr("My bookings"), std::nullopt,
                                                   L10n::tr("No bookings"));
    if (!self || !choice.isValid())
        co_return;
    // value() gives a null pointer for an index outside the list, which the next check turns into
    // a quiet return.
    const ItemPtr item = items.value(choice.toInt());
    if (!item)
        co_return;
    co_await actAndReload(pulsoActions().acoesDoItem(item, roomOf(*item)));
}

QCoro::Task<void> WatchApp::pickLanguage()
{
    QPointer<WatchApp> self(this);
    QList<OpcaoDoPulso> options;
    for (const L10n::Language &language : L10n::supportedLanguages())
        options << OpcaoDoPulso{language.code, language.name, std::nullopt, std::nullopt,
                               L10n::language() == language.code};
    const QVariant choice = co_await abrirSeletor(this, options, L10n::tr("Language"));
    // An invalid choice means nothing was picked, and the language stays as it is.
    if (!self || !choice.isValid())
        co_return;
    // The whole app follows the watch's choice.
    LocaleProvider::instance().setLocale(choice.toString());
    if (self)
        rebuild();
}

QCoro::Task<void> WatchApp::pickTimeFormat()
{
    QPointer<WatchApp> self(this);
    const auto currentArea = Hora::formato24h();
    const QList<OpcaoDoPulso> options = {
        {QStringLiteral("auto"), L10n::tr("Automatic (watch)"), std::nullopt, std::nullopt, !currentArea},
        {QStringLiteral("24"), QStringLiteral("24 h"), std::nullopt, std::nullopt, currentArea && *currentArea},
        {QStringLiteral("12"), QStringLiteral("AM–PM"), std::nullopt, std::nullopt, currentArea && !*currentArea},
    };
    const QVariant choice = co_await abrirSeletor(this, options, L10n::tr("Hour format"));
    if (!self || !choice.isValid())
        co_return;
    const QString v = choice.toString();
    // "auto" clears the stored choice, "24" stores true and "12" stores false. The rebuild
    // afterwards rewrites the times already on the faces.
    if (v == u"auto")
        Hora::setFormat24H(std::nullopt);
    else
        Hora::setFormat24H(v == u"24");
    rebuild();
}

// Marks the alerts on the server and then loads them again instead of changing the local list, so
// the unread count and the dots follow what the server holds, even when the request failed.
QCoro::Task<void> WatchApp::markRead()
{
    QPointer<WatchApp> self(this);
    try {
        co_await ApiService::instance().markAllNotificationsAsRead();
    } catch (...) {
        // The alerts reload either way.
    }
    if (!self)
        co_return;
    co_await loadNotices();
}
