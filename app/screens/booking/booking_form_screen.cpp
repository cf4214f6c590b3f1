/*
 * Shows a full-window page for editing an existing booking, with a base-information step and, for
 * some engagement types, a questionnaire step. The booking's JSON is turned once into m_initial,
 * which fills the inputs; currentState() later reads the inputs back over a copy of it for
 * validation and for the update request. Widgets are built without most of their texts,
 * retranslate() supplies those, and refreshNow() derives visibility, button labels and the busy
 * look from m_step and m_submitting, so code that changes either must call it afterwards. The
 * target audience and the attendee cards live in their own lists, each with an update method that
 * must follow a change to the list. Closing by hand passes through a discard question, while a
 * successful update closes the page directly with the result true.
 */
#include "screens/booking/booking_form_screen.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "widgets/common/spinner.h"

#include "app_start.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "widgets/booking/attendee_card.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"
#include "widgets/common/wrap_layout.h"
#include "widgets/sign_in/sign_in_widgets.h"
#include "widgets/common/keyboard_access.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;
using namespace ReservationForm;

namespace {

// Widest the step column may get, in pixels. It limits the scrolled fields alone; the header and
// the two bars still span the window.
constexpr int kColumn = 760;

QColor formMuted(bool dark)
{
    return dark ? Palette::colour(Palette::kSoftText) : QColor(0x6B, 0x72, 0x80);
}

// Builds one sheet for the whole page: set on m_page, it cascades to the line edits, text areas
// and combo boxes below it, so the builders need not style each input. %1 takes the normal look
// and %2 the border colour of the focused input.
QString formInputStyle(bool dark)
{
    const QString base = dark ? QStringLiteral("background: #18181B; color: white; border: 1px solid #3F3F46;")
                              : QStringLiteral("background: #F9FAFB; color: #111827; border: 1px solid #D1D5DB;");
    const QString focus = dark ? QStringLiteral("#A1A1AA") : QStringLiteral("#111827");
    return QStringLiteral("QLineEdit, QPlainTextEdit, QComboBox { %1 border-radius: 8px; padding: 8px 10px; }"
                          "QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border-color: %2; }"
                          "QComboBox::drop-down { border: none; width: 24px; }")
        .arg(base, focus);
}

// A small confirming layer: a title, a message and two buttons; a tap outside or
// Escape answers no.
class ConfirmDialog : public ModalOverlay
{
public:
    // Builds the card and hands it to setCard(). The answer leaves through closeWith() as a bool,
    // which the opener reads from the finished signal; danger changes just the look of the yes
    // button, not what it answers.
    ConfirmDialog(QWidget *host, const QString &title, const QString &message, const QString &no,
                  const QString &yes, bool danger)
        : ModalOverlay(host, 0.54, true)
    {
        setObjectName(QStringLiteral("bookingFormDiscardDialog"));
        setAccessibleName(title);
        const bool dark = Palette::isDarkTheme(host);
        auto *card = new QWidget;
        auto *col = new QVBoxLayout(card);
        col->setContentsMargins(24, 22, 24, 18);
        col->setSpacing(10);
        auto *t = new QLabel(title, card);
        t->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(dark ? "white" : "#111827"));
        auto *m = new QLabel(message, card);
        m->setWordWrap(true);
        m->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(formMuted(dark).name()));
        col->addWidget(t);
        col->addWidget(m);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *keep = new QPushButton(no, card);
        keep->setObjectName(QStringLiteral("confirmNoButton"));
        keep->setAccessibleName(no);
        keep->setCursor(Qt::PointingHandCursor);
        keep->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; padding: 8px 14px; font-weight: 600; }").arg(formMuted(dark).name()));
        auto *go = new QPushButton(yes, card);
        go->setObjectName(QStringLiteral("confirmYesButton"));
        go->setAccessibleName(yes);
        go->setCursor(Qt::PointingHandCursor);
        // A destructive yes is red text without a fill, so that it does not look like the
        // recommended choice; otherwise it is a filled button.
        go->setStyleSheet(danger ? QStringLiteral("QPushButton { background: transparent; border: none; color: #EF4444; padding: 8px 14px; font-weight: 700; }")
                                 : QStringLiteral("QPushButton { background: #111827; color: white; border: none; border-radius: 8px; padding: 8px 16px; font-weight: 600; }"));
        // The opener reads the result with toBool(), and an empty QVariant also converts to false.
        // A dialog that closes without a value therefore counts as a no.
        connect(keep, &QPushButton::clicked, this, [this] { closeWith(false); });
        connect(go, &QPushButton::clicked, this, [this] { closeWith(true); });
        row->addWidget(keep);
        row->addWidget(go);
        col->addSpacing(6);
        col->addLayout(row);
        setCard(card);
    }

protected:
    // Centres the card, at most 420 wide and with 24 free on each side in a narrow area. An area
    // 1000 wide gives w = 420 and x = 290; one 360 wide gives w = 312 and x = 24. The height is
    // asked for that exact width because the message wraps, so a narrower card needs more lines.
    QRect cardGeometry(const QSize &area) const override
    {
        const int w = std::min(420, area.width() - 48);
        QWidget *c = card();
        const int h = c ? (c->hasHeightForWidth() ? c->heightForWidth(w) : c->sizeHint().height()) : 0;
        return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
    }
    // Paints the rounded surface behind the card's widgets, at the opacity given by progress() so
    // that it fades with the overlay. The half-pixel inset puts the one-pixel border in the middle
    // of a pixel row instead of across two; save and restore keep the opacity from leaking into
    // later painting.
    void paintBackdrop(QPainter &p, const QRect &r) override
    {
        const bool dark = Palette::isDarkTheme(this);
        p.save();
        p.setOpacity(progress());
        p.setPen(QPen(dark ? Palette::colour(Palette::kBorder) : QColor(0xE4, 0xE4, 0xE7), 1));
        p.setBrush(dark ? Palette::colour(Palette::kSurface) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.restore();
    }
};

// The target audience choice: one tick box per value, in the fixed order. "Confirm"
// finishes with the ticked values in the order they were ticked; anything else with
// nothing.
class AudienceDialog : public ModalOverlay
{
public:
    // Works on its own copy of the current choice. Ticks change m_list and nothing else, so Cancel
    // leaves the opener's list as it was.
    AudienceDialog(QWidget *host, const QStringList &current)
        : ModalOverlay(host, 0.54, true)
        , m_list(current)
    {
        setObjectName(QStringLiteral("targetAudienceDialog"));
        setAccessibleName(L10n::tr("Select Target Audience"));
        const bool dark = Palette::isDarkTheme(host);
        auto *card = new QWidget;
        auto *col = new QVBoxLayout(card);
        col->setContentsMargins(24, 20, 24, 16);
        col->setSpacing(6);
        auto *t = new QLabel(L10n::tr("Select Target Audience"), card);
        t->setObjectName(QStringLiteral("targetAudienceTitle"));
        // Some languages need more than the dialog's width for the title.
        t->setWordWrap(true);
        t->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(dark ? "white" : "#111827"));
        col->addWidget(t);
        col->addSpacing(6);
        for (const QString &wire : ReservationForm::targetAudiences()) {
            // Audience labels are made from the wire names and are the same in every language.
            auto *box = new QCheckBox(audienceLabel(wire), card);
            // The wire value is part of the object name, which gives each box a distinct name that
            // does not change with the language.
            box->setObjectName(QStringLiteral("audience_") + wire);
            box->setChecked(m_list.contains(wire));
            box->setStyleSheet(QStringLiteral("QCheckBox { color: %1; font-size: 14px; padding: 4px 0; }").arg(dark ? "white" : "#111827"));
            // Connected after setChecked(), so the initial ticks do not run this handler and
            // reorder the list. Removing before appending keeps values unique and moves a
            // re-ticked one to the end: from A, B, unticking A leaves B, and ticking it again
            // gives B, A.
            connect(box, &QCheckBox::toggled, this, [this, wire](bool on) {
                m_list.removeAll(wire);
                if (on)
                    m_list.append(wire);
            });
            col->addWidget(box);
        }
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *cancel = new QPushButton(L10n::tr("Cancel"), card);
        cancel->setObjectName(QStringLiteral("audienceCancelButton"));
        cancel->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; padding: 8px 14px; font-weight: 600; }").arg(formMuted(dark).name()));
        auto *ok = new QPushButton(L10n::tr("Confirm"), card);
        ok->setObjectName(QStringLiteral("audienceConfirmButton"));
        ok->setStyleSheet(dark ? QStringLiteral("QPushButton { background: white; color: black; border: none; border-radius: 8px; padding: 8px 16px; font-weight: 600; }")
                               : QStringLiteral("QPushButton { background: black; color: white; border: none; border-radius: 8px; padding: 8px 16px; font-weight: 600; }"));
        for (QPushButton *b : {cancel, ok}) {
            b->setCursor(Qt::PointingHandCursor);
            b->setAccessibleName(b->text());
        }
        // Cancel passes no value while Confirm passes the list, even an empty one. pickAudience()
        // relies on this difference to tell a cancelled dialog from a choice of nobody.
        connect(cancel, &QPushButton::clicked, this, [this] { closeWith(); });
        connect(ok, &QPushButton::clicked, this, [this] { closeWith(m_list); });
        row->addWidget(cancel);
        row->addWidget(ok);
        col->addSpacing(8);
        col->addLayout(row);
        setCard(card);
    }

protected:
    // Like the confirming card, but this one can grow taller than a small window, so both top and
    // height are limited. With h = 420 in an area 300 high, the centred top would be -60; it
    // becomes 0 and the height 300. An area 700 high gives top 140 and the full 420.
    QRect cardGeometry(const QSize &area) const override
    {
        const int w = std::min(400, area.width() - 48);
        QWidget *c = card();
        const int h = c ? (c->hasHeightForWidth() ? c->heightForWidth(w) : c->sizeHint().height()) : 0;
        return QRect((area.width() - w) / 2, std::max(0, (area.height() - h) / 2), w, std::min(h, area.height()));
    }
    void paintBackdrop(QPainter &p, const QRect &r) override
    {
        const bool dark = Palette::isDarkTheme(this);
        p.save();
        p.setOpacity(progress());
        p.setPen(QPen(dark ? Palette::colour(Palette::kBorder) : QColor(0xE4, 0xE4, 0xE7), 1));
        p.setBrush(dark ? Palette::colour(Palette::kSurface) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.restore();
    }

private:
    // Wire values now ticked, in tick order and without duplicates from ticking; it starts as the
    // order the opener passed in.
    QStringList m_list;
};

// Opens the box's dialog on a click anywhere outside its chips' close buttons.
class ClickFilter : public QObject
{
public:
    ClickFilter(QObject *parent, std::function<void()> onClick)
        : QObject(parent), m_onClick(std::move(onClick))
    {
    }

protected:
    // Sees the releases that reach the watched widget, including those that its labels ignore and
    // Qt passes up to the parent. A tool button accepts its own release, so a click on a chip's
    // close button does not get here. Returning true stops the release from travelling further up.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_onClick();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// ---- page ----------------------------------------------------------------------------

BookingFormScreen *BookingFormScreen::openWindow(QWidget *context, const QJsonObject &booking, const QDate &date,
                                            const QTime &start)
{
    QWidget *host = context ? OverlayHost::of(context) : nullptr;
    // The page is an overlay and needs a host to lie on. Callers must expect nullptr when there is
    // no context or no host is found for it.
    if (!host)
        return nullptr;
    auto *page = new BookingFormScreen(host, booking, date, start);
    page->open();
    return page;
}

// Reads the booking once and builds the page from top to bottom. The date and time come in as
// separate arguments and are only displayed. m_initial has to be ready before the steps are built,
// since their inputs take their first values from it.
BookingFormScreen::BookingFormScreen(QWidget *host, const QJsonObject &booking, const QDate &date, const QTime &start)
    : ModalOverlay(host, 0.0, false)
    , m_booking(booking)
    , m_id(booking.value(QStringLiteral("id")).toString())
    , m_date(date)
    , m_start(start)
    , m_initial(fillFrom(booking))
{
    setObjectName(QStringLiteral("bookingFormScreen"));
    const bool dark = Palette::isDarkTheme(host);
    // The audience has no input widget to hold its value, so this list is the working copy. The
    // chips and the dialog edit it, and currentState() reads it back.
    m_audience = m_initial.targetAudience;

    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("bookingFormPage"));
    m_page->setStyleSheet(formInputStyle(dark));
    auto *page = new QVBoxLayout(m_page);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Top bar.
    auto *bar = new QWidget(m_page);
    bar->setObjectName(QStringLiteral("bookingFormTopBar"));
    // Makes a plain QWidget paint the background from its style sheet. The id selector in the
    // sheet keeps that background off the labels and buttons inside; the other styled containers
    // on this page follow the same pattern.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#bookingFormTopBar { background: black; }"));
    bar->setFixedHeight(56);
    auto *br = new QHBoxLayout(bar);
    br->setContentsMargins(8, 0, 16, 0);
    m_close = new QToolButton(bar);
    m_close->setObjectName(QStringLiteral("bookingFormCloseButton"));
    m_close->setAutoRaise(true);
    m_close->setIcon(QIcon(Icon::pixmap(QStringLiteral("close"), 22, Qt::white, devicePixelRatioF())));
    m_close->setIconSize(QSize(22, 22));
    m_close->setCursor(Qt::PointingHandCursor);
    // Takes the same route as Escape, so the button cannot close the page without the question.
    connect(m_close, &QToolButton::clicked, this, [this] { _confirmDiscardBooking(); });
    br->addWidget(m_close);
    // The bar's title is the same in every language.
    m_barTitle = new QLabel(QStringLiteral("Edit Booking"), bar);
    m_barTitle->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 600;"));
    br->addWidget(m_barTitle);
    br->addStretch(1);
    page->addWidget(bar);

    // Header band.
    auto *header = new QWidget(m_page);
    header->setObjectName(QStringLiteral("bookingFormHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#bookingFormHeader { background: %1; border-bottom: 1px solid %2; }")
                              .arg(dark ? "#0A0A0B" : "#F9FAFB", dark ? "#27272A" : "#E5E7EB"));
    auto *hl = new QVBoxLayout(header);
    hl->setContentsMargins(24, 18, 24, 16);
    hl->setSpacing(4);
    // The title and subtitle depend on the step, so they stay empty here and refreshNow() writes
    // them.
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("bookingFormStepTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(dark ? "white" : "#111827"));
    m_subtitle = new QLabel(header);
    m_subtitle->setObjectName(QStringLiteral("bookingFormStepSubtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(formMuted(dark).name()));
    hl->addWidget(m_title);
    hl->addWidget(m_subtitle);
    auto *pill = new QWidget(header);
    pill->setObjectName(QStringLiteral("bookingFormWhen"));
    pill->setAttribute(Qt::WA_StyledBackground);
    pill->setStyleSheet(QStringLiteral("#bookingFormWhen { background: %1; border-radius: 16px; }").arg(dark ? "#18181B" : "#EEF2F7"));
    auto *pl = new QHBoxLayout(pill);
    pl->setContentsMargins(12, 6, 12, 6);
    pl->setSpacing(6);
    pl->addWidget(Icon::label(QStringLiteral("calendar_today"), 16, formMuted(dark), pill));
    m_when = new QLabel(pill);
    m_when->setObjectName(QStringLiteral("bookingFormWhenText"));
    m_when->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: %1;").arg(dark ? "white" : "#111827"));
    pl->addWidget(m_when);
    // The lock tells the user that the date and time are fixed: the page has no input for either.
    pl->addWidget(Icon::label(QStringLiteral("lock"), 14, QColor(0x9C, 0xA3, 0xAF), pill));
    auto *pillRow = new QHBoxLayout;
    pillRow->setContentsMargins(0, 8, 0, 0);
    pillRow->addWidget(pill);
    pillRow->addStretch(1);
    hl->addLayout(pillRow);
    page->addWidget(header);

    // Body.
    auto *scroll = new QScrollArea(m_page);
    scroll->setObjectName(QStringLiteral("bookingFormScroll"));
    // Lets the body follow the width of the viewport, so wrapped labels reflow when the window
    // changes. With the horizontal scroll bar switched off, wider content would be cut off
    // instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("bookingFormBody"));
    holder->setAttribute(Qt::WA_StyledBackground);
    holder->setStyleSheet(QStringLiteral("#bookingFormBody { background: %1; }").arg(dark ? "#0A0A0B" : "white"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *hold = new QHBoxLayout(holder);
    hold->setContentsMargins(20, 20, 20, 24);
    m_steps = new QStackedWidget(holder);
    m_steps->setMaximumWidth(kColumn);
    // The order matters: refreshNow() selects index 0 for the base information and index 1 for the
    // questionnaire.
    m_steps->addWidget(buildStep3());
    m_steps->addWidget(buildStep4());
    // Centred at most kColumn wide; on a narrow window it takes the whole width.
    hold->addStretch(1);
    // The factor of 1000 against 1 gives the column nearly all the width until it reaches its
    // maximum. In a window 1240 wide, 1200 remain inside the margins; the column stops at 760 and
    // the two stretches share the other 440, about 220 each.
    hold->addWidget(m_steps, 1000);
    hold->addStretch(1);
    scroll->setWidget(holder);
    // The scroll area is the one part with a stretch factor, so it takes the height left by the
    // bars and the header, and those stay in view while the fields scroll.
    page->addWidget(scroll, 1);

    // Bottom bar.
    auto *bottom = new QWidget(m_page);
    bottom->setObjectName(QStringLiteral("bookingFormBottomBar"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setStyleSheet(QStringLiteral("#bookingFormBottomBar { background: %1; border-top: 1px solid %2; }")
                              .arg(dark ? "#0A0A0B" : "white", dark ? "#27272A" : "#E5E7EB"));
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(20, 12, 20, 12);
    bl->setSpacing(12);
    m_back = new QPushButton(bottom);
    m_back->setObjectName(QStringLiteral("bookingFormBackButton"));
    m_back->setMinimumHeight(46);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 10px; font-weight: 600; }"
                                           "QPushButton:disabled { color: #71717A; }")
                                .arg(dark ? "white" : "#111827", dark ? "#3F3F46" : "#D1D5DB"));
    connect(m_back, &QPushButton::clicked, this, [this] { _previousStep(); });
    m_primary = new QPushButton(bottom);
    m_primary->setObjectName(QStringLiteral("bookingFormPrimaryButton"));
    m_primary->setMinimumHeight(46);
    m_primary->setCursor(Qt::PointingHandCursor);
    m_primary->setStyleSheet(dark ? QStringLiteral("QPushButton { background: white; color: black; border: none; border-radius: 10px; font-weight: 700; }"
                                                    "QPushButton:disabled { background: #3F3F46; color: #A1A1AA; }")
                                   : QStringLiteral("QPushButton { background: black; color: white; border: none; border-radius: 10px; font-weight: 700; }"
                                                    "QPushButton:disabled { background: #9CA3AF; color: white; }"));
    connect(m_primary, &QPushButton::clicked, this, [this] { _nextStep(); });
    // The spinner sits in a layout inside the button and so is centred on its face. refreshNow()
    // blanks the button's text while it is shown, otherwise the two would overlap.
    auto *spinLayout = new QHBoxLayout(m_primary);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(dark ? QColor(Qt::black) : QColor(Qt::white), m_primary, 20);
    m_spinner->setObjectName(QStringLiteral("bookingFormSpinner"));
    spinLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
    // The factors split the bar 2 to 3: a bar 552 wide leaves 500 after margins and spacing, so
    // about 200 for Back and 300 for the primary button. When Back is hidden, the primary button
    // takes the whole row.
    bl->addWidget(m_back, 2);
    bl->addWidget(m_primary, 3);
    page->addWidget(bottom);

    setCard(m_page);
    // Needs every labelled widget to exist, so it comes after both steps and both bars. Until it
    // runs, labels, placeholders and combo items are blank.
    retranslate();
    updateAudience();
    // Also needed for attendees that came with the booking: this call connects the remove buttons
    // of their cards and hides the empty note.
    updateParticipants();
    refreshNow();
}

// Covers the whole host, which makes this overlay a page and not a centred dialog.
QRect BookingFormScreen::cardGeometry(const QSize &area) const
{
    return QRect(QPoint(0, 0), area);
}

void BookingFormScreen::paintBackdrop(QPainter &p, const QRect &r)
{
    p.fillRect(r, Palette::isDarkTheme(this) ? Palette::colour(Palette::kBackground) : QColor(Qt::white));
}

// Does not close anything itself. The page goes away from here once the discard dialog is answered
// with yes.
void BookingFormScreen::dismiss()
{
    // Escape and every other way back ask first.
    _confirmDiscardBooking();
}

// Looks at the booking as it was loaded. No input on this page edits the engagement type, so the
// answer stays the same while the page is open and m_step can rely on it.
bool BookingFormScreen::_requiresQuestionnaire() const
{
    return requiresQuestionnaire(m_initial.engagementType);
}

// Builds the base-information step with the booking's values already in the inputs. Each label,
// input and error line is tied together in a FormField, through which retranslate(),
// validateForm() and currentState() reach them later.
QWidget *BookingFormScreen::buildStep3()
{
    const bool dark = Palette::isDarkTheme(parentWidget());
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("bookingFormStep3"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    // Fills one FormField and stacks its three widgets. The error line is hidden until
    // validateForm() finds a message, and its object name is the input's name plus "Error", so
    // formEmployeeId gets formEmployeeIdError.
    auto add = [&](FormField &c, QWidget *input, const QString &name, const QString &icon) {
        c.label = new QLabel(w);
        c.label->setWordWrap(true);
        c.label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 500;").arg(formMuted(dark).name()));
        c.input = input;
        input->setObjectName(name);
        input->setParent(w);
        // Leading icons go on line edits alone; for a text area or a combo box the cast gives null
        // and the step is skipped.
        if (auto *edit = qobject_cast<QLineEdit *>(input); edit && !icon.isEmpty())
            KeyboardAccess::addFieldIcon(edit, QIcon(Icon::pixmap(icon, 18, formMuted(dark), devicePixelRatioF())));
        c.error = new QLabel(w);
        c.error->setObjectName(name + QStringLiteral("Error"));
        c.error->setStyleSheet(QStringLiteral("color: #EF4444; font-size: 12px;"));
        c.error->setWordWrap(true);
        c.error->hide();
        col->addSpacing(10);
        col->addWidget(c.label);
        col->addWidget(input);
        col->addWidget(c.error);
    };
    auto line = [&](const QString &text) {
        auto *e = new QLineEdit;
        e->setText(text);
        e->setMinimumHeight(40);
        return e;
    };
    auto area = [&](const QString &text) {
        auto *e = new QPlainTextEdit;
        e->setPlainText(text);
        // Tab moves on to the next field instead of typing a tab character, so the form can be
        // walked through by keyboard.
        e->setTabChangesFocus(true);
        // Room for three lines of the current font plus 24 for padding and frame: a line spacing
        // of 17 gives 17 * 3 + 24 = 75. Longer text scrolls inside the field.
        e->setFixedHeight(QFontMetrics(e->font()).lineSpacing() * 3 + 24);
        return e;
    };
    // Items are added with their wire value as data and no text. retranslate() writes the texts by
    // index, so the items must stay in the order of the choices list.
    auto combo = [&](const QList<FormChoice> &choices, const std::optional<QString> &current) {
        auto *c = new QComboBox;
        c->setMinimumHeight(40);
        // Bases the size hint on ten characters and not on the longest item, so a long translated
        // choice cannot push the column wider than the window.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(10);
        for (const FormChoice &e : choices)
            c->addItem(QString(), QString::fromLatin1(e.wire));
        // With no stored value, or one that is not among the choices, the index is -1: nothing is
        // selected, the placeholder shows, and validation asks for a choice.
        c->setCurrentIndex(current ? c->findData(*current) : -1);
        return c;
    };
    // The widget kind given to each field here is a contract. currentState(), refreshNow() and
    // retranslate() use static_cast on these inputs, so changing a line edit to another kind means
    // changing the casts as well.
    add(m_name, line(m_initial.requesterName), QStringLiteral("formRequesterName"), QStringLiteral("person"));
    add(m_employee, line(m_initial.employeeId), QStringLiteral("formEmployeeId"), QStringLiteral("badge"));
    add(m_vertical, combo(verticalChoices(), m_initial.vertical), QStringLiteral("formVertical"), {});
    add(m_organization, line(m_initial.organizationName), QStringLiteral("formOrganizationName"), QStringLiteral("business"));
    add(m_type, combo(ReservationForm::organizationTypes(), m_initial.organizationType), QStringLiteral("formOrganizationType"), {});
    add(m_otherType, line(m_initial.organizationTypeOther), QStringLiteral("formOrganizationTypeOther"), QStringLiteral("edit"));
    add(m_description, area(m_initial.organizationDescription), QStringLiteral("formOrganizationDescription"), {});
    add(m_goal, area(m_initial.objectiveInterest), QStringLiteral("formObjectiveInterest"), {});
    auto *kind = static_cast<QComboBox *>(m_type.input);
    // Choosing a type shows or hides the field for a type of one's own. The stored value was
    // selected before this connection, so the signal does not fire while the page is still half
    // built.
    connect(kind, &QComboBox::currentIndexChanged, this, [this] { refreshNow(); });

    // Target audience.
    m_audienceLabel = new QLabel(w);
    m_audienceLabel->setWordWrap(true);
    m_audienceLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 500;").arg(formMuted(dark).name()));
    col->addSpacing(10);
    col->addWidget(m_audienceLabel);
    m_boxAudience = new QWidget(w);
    m_boxAudience->setObjectName(QStringLiteral("formTargetAudience"));
    m_boxAudience->setAttribute(Qt::WA_StyledBackground);
    m_boxAudience->setCursor(Qt::PointingHandCursor);
    // A Tab stop like the fields around it: Enter and Space open the choice, as a click does.
    KeyboardAccess::makeActivatable(m_boxAudience, [this] { pickAudience(); });
    m_boxAudience->setStyleSheet(QStringLiteral("#formTargetAudience { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                      .arg(dark ? "#18181B" : "#F9FAFB", dark ? "#3F3F46" : "#D1D5DB"));
    auto *pr = new QHBoxLayout(m_boxAudience);
    pr->setContentsMargins(10, 8, 8, 8);
    pr->setSpacing(8);
    pr->addWidget(Icon::label(QStringLiteral("group"), 18, formMuted(dark), m_boxAudience), 0, Qt::AlignTop);
    m_audienceChips = new QWidget(m_boxAudience);
    // The layout installs itself on the chip area and is not kept in a member; updateAudience()
    // gets it back through layout().
    new WrapLayout(m_audienceChips, 6, 6);
    pr->addWidget(m_audienceChips, 1);
    pr->addWidget(Icon::label(QStringLiteral("arrow_drop_down"), 22, formMuted(dark), m_boxAudience), 0, Qt::AlignTop);
    // The filter is a child of the box and is deleted with it.
    m_boxAudience->installEventFilter(new ClickFilter(m_boxAudience, [this] { pickAudience(); }));
    col->addWidget(m_boxAudience);

    // Attendees.
    col->addSpacing(22);
    auto *head = new QHBoxLayout;
    m_titleParticipants = new QLabel(w);
    m_titleParticipants->setWordWrap(true);
    m_titleParticipants->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: %1;").arg(dark ? "white" : "#111827"));
    head->addWidget(m_titleParticipants, 1);
    m_add = new QPushButton(w);
    m_add->setObjectName(QStringLiteral("formAddAttendeeButton"));
    m_add->setIcon(QIcon(Icon::pixmap(QStringLiteral("add"), 18, dark ? QColor(Qt::white) : QColor(0x11, 0x18, 0x27), devicePixelRatioF())));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 6px 12px; color: %2; font-weight: 600; background: transparent; }")
                                   .arg(dark ? "#3F3F46" : "#D1D5DB", dark ? "white" : "#111827"));
    connect(m_add, &QPushButton::clicked, this, [this] { _addAttendee(); });
    head->addWidget(m_add);
    col->addLayout(head);
    m_noteParticipants = new QLabel(w);
    m_noteParticipants->setWordWrap(true);
    m_noteParticipants->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(formMuted(dark).name()));
    col->addWidget(m_noteParticipants);
    col->addSpacing(8);
    auto *list = new QWidget(w);
    // The list widget is not kept in a member either. _addAttendee() finds it as this layout's
    // parentWidget() when it needs a parent for a new card.
    m_cardsList = new QVBoxLayout(list);
    m_cardsList->setContentsMargins(0, 0, 0, 0);
    m_cardsList->setSpacing(10);
    col->addWidget(list);
    m_empty = new QWidget(w);
    m_empty->setObjectName(QStringLiteral("formNoAttendees"));
    m_empty->setAttribute(Qt::WA_StyledBackground);
    m_empty->setStyleSheet(QStringLiteral("#formNoAttendees { border: 1px dashed %1; border-radius: 12px; }").arg(dark ? "#3F3F46" : "#D1D5DB"));
    auto *vl = new QHBoxLayout(m_empty);
    vl->setContentsMargins(16, 16, 16, 16);
    vl->addWidget(Icon::label(QStringLiteral("people"), 22, formMuted(dark), m_empty), 0, Qt::AlignTop);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setWordWrap(true);
    m_emptyText->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(formMuted(dark).name()));
    vl->addWidget(m_emptyText, 1);
    col->addWidget(m_empty);
    // Remove buttons are left unconnected here. updateParticipants() connects them at the end of
    // the constructor, when all cards are in m_cards. The third argument is true just for the last
    // card.
    for (int i = 0; i < m_initial.attendees.size(); ++i) {
        auto *card = new AttendeeCard(m_initial.attendees[i], i, i == m_initial.attendees.size() - 1, {}, list);
        m_cards << card;
        m_cardsList->addWidget(card);
    }
    // The stack is as tall as its taller page needs. This stretch takes the surplus on the shorter
    // one, so its fields stay together at the top.
    col->addStretch(1);
    return w;
}

// Built for every booking, even when no questionnaire is required; the page is then just not
// reached. Labels and inputs are appended in the order of questionList(), and later code matches
// them to questions by index alone.
QWidget *BookingFormScreen::buildStep4()
{
    const bool dark = Palette::isDarkTheme(parentWidget());
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("bookingFormStep4"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *info = new QWidget(w);
    info->setObjectName(QStringLiteral("formQuestionnaireInfo"));
    info->setAttribute(Qt::WA_StyledBackground);
    info->setStyleSheet(QStringLiteral("#formQuestionnaireInfo { background: %1; border-radius: 10px; }").arg(dark ? "rgba(59,130,246,0.14)" : "#EFF6FF"));
    auto *il = new QHBoxLayout(info);
    il->setContentsMargins(14, 12, 14, 12);
    il->addWidget(Icon::label(QStringLiteral("info_outline"), 20, Palette::colour(Palette::kBlue), info), 0, Qt::AlignTop);
    m_infoQuestionnaire = new QLabel(info);
    m_infoQuestionnaire->setWordWrap(true);
    m_infoQuestionnaire->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(dark ? "#BFDBFE" : "#1E3A8A"));
    il->addWidget(m_infoQuestionnaire, 1);
    col->addWidget(info);
    for (const FormChoice &q : questionList()) {
        auto *label = new QLabel(w);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 500; color: %1;").arg(dark ? "white" : "#111827"));
        auto *edit = new QPlainTextEdit(w);
        edit->setObjectName(QStringLiteral("formAnswer_") + QString::fromLatin1(q.wire));
        // Answers are looked up by the question's wire name, so a question without a stored answer
        // starts out empty.
        edit->setPlainText(m_initial.answers.value(QString::fromLatin1(q.wire)));
        edit->setTabChangesFocus(true);
        edit->setFixedHeight(QFontMetrics(edit->font()).lineSpacing() * 3 + 24);
        col->addSpacing(14);
        col->addWidget(label);
        col->addWidget(edit);
        m_questionsLabels << label;
        m_answers << edit;
    }
    col->addStretch(1);
    return w;
}

// Serves both the first fill and a later change of language. It writes labels, hints, item texts
// and accessible names but not what the user typed or selected, so it can run in the middle of
// editing.
void BookingFormScreen::retranslate()
{
    auto set = [](FormField &c, const QString &label, const QString &hint) {
        c.label->setText(label);
        c.input->setAccessibleName(label);
        if (auto *e = qobject_cast<QLineEdit *>(c.input))
            e->setPlaceholderText(hint);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(c.input))
            p->setPlaceholderText(hint);
        // FormField::message holds the untranslated text. That is why an error already on screen
        // can be put into the new language here without validating again.
        c.error->setText(L10n::tr(c.message));
    };
    set(m_name, L10n::tr("Your Name"), L10n::tr("Enter your full name"));
    set(m_employee, L10n::tr("Employee ID"), L10n::tr("Enter your employee ID"));
    set(m_vertical, L10n::tr("Vertical"), {});
    set(m_organization, L10n::tr("Organization Name"), L10n::tr("Enter the organization/company name"));
    set(m_type, L10n::tr("Organization Type"), {});
    set(m_otherType, L10n::tr("Specify Organization Type"), L10n::tr("Please specify the type"));
    set(m_description, L10n::tr("Organization Description (optional)"), L10n::tr("Brief description of the organization"));
    set(m_goal, L10n::tr("Objective / Interest in Orvela (optional)"), L10n::tr("What do you hope to learn or achieve?"));
    // Changes item texts by index and leaves the item data alone, so the selection and the wire
    // values survive. The loop stops at the shorter of the two lists. The placeholder appears
    // while nothing is selected.
    auto fill = [](QWidget *w, const QList<FormChoice> &choices, const QString &placeholder) {
        auto *c = static_cast<QComboBox *>(w);
        for (int i = 0; i < choices.size() && i < c->count(); ++i)
            c->setItemText(i, L10n::tr(QString::fromUtf8(choices[i].label)));
        c->setPlaceholderText(placeholder);
    };
    fill(m_vertical.input, verticalChoices(), L10n::tr("Vertical"));
    fill(m_type.input, ReservationForm::organizationTypes(), L10n::tr("Organization Type"));
    m_audienceLabel->setText(L10n::tr("Target Audience"));
    m_boxAudience->setAccessibleName(L10n::tr("Target Audience"));
    m_titleParticipants->setText(L10n::tr("Attendees (Optional)"));
    m_noteParticipants->setText(L10n::tr("Add information about attendees for this visit (optional)"));
    m_emptyText->setText(L10n::tr("No attendees added yet. Click \"Add Attendee\" to add visitor information."));
    m_add->setText(L10n::tr("Add Attendee"));
    m_add->setAccessibleName(m_add->text());
    m_infoQuestionnaire->setText(L10n::tr("Please answer these questions to help us prepare a tailored experience for you."));
    for (int i = 0; i < m_answers.size(); ++i) {
        const QString q = L10n::tr(QString::fromUtf8(questionList()[i].label));
        m_questionsLabels[i]->setText(q);
        m_answers[i]->setAccessibleName(q);
        m_answers[i]->setPlaceholderText(L10n::tr("Your answer..."));
    }
    m_close->setToolTip(L10n::tr("Close"));
    m_close->setAccessibleName(L10n::tr("Close"));
    m_back->setText(L10n::tr("Back"));
    m_back->setAccessibleName(m_back->text());
    // The time follows the short format of the current language's locale, so half past two in the
    // afternoon may read 14:30 or 2:30 PM.
    m_when->setText(QStringLiteral("%1   ·   %2")
                          .arg(DateFormat::format(m_date, QStringLiteral("EEE, MMM d, yyyy")),
                               QLocale(L10n::intlLocale()).toString(m_start, QLocale::ShortFormat)));
    setAccessibleName(QStringLiteral("Edit Booking"));
    // The step title, the button label, the audience hint and the chips' accessible names are made
    // in these two methods, so a language change has to run them too.
    refreshNow();
    updateAudience();
}

// Qt sends LanguageChange to widgets when the installed translators change. The event still goes
// on to the base class so that its own handling takes place.
void BookingFormScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    ModalOverlay::changeEvent(event);
}

// Brings the page into line with m_step, m_submitting and the chosen organization type. It changes
// none of them, so it can be called at any time and as often as needed.
void BookingFormScreen::refreshNow()
{
    // The bottom bar is made after the steps, so there is nothing to update before the primary
    // button exists.
    if (!m_primary)
        return;
    const bool step4 = m_step == kQuestionnaireStep;
    m_steps->setCurrentIndex(step4 ? 1 : 0);
    m_title->setText(step4 ? L10n::tr("Questionnaire") : L10n::tr("Base Information"));
    m_subtitle->setText(step4 ? L10n::tr("Answer questions to help us prepare")
                                : L10n::tr("Provide organization and requester details"));
    m_back->setVisible(step4);
    // "Update Booking" is the same in every language.
    const QString label = !step4 && _requiresQuestionnaire() ? L10n::tr("Next") : QStringLiteral("Update Booking");
    // While sending, the text gives way to the spinner, but the accessible name keeps the label so
    // that a screen reader still has something to announce.
    m_primary->setText(m_submitting ? QString() : label);
    m_primary->setAccessibleName(label);
    m_spinner->setVisible(m_submitting);
    m_primary->setEnabled(!m_submitting);
    m_back->setEnabled(!m_submitting);
    // With nothing selected, currentData() is an empty variant and converts to an empty string, so
    // the extra field stays hidden.
    const bool isOther = static_cast<QComboBox *>(m_type.input)->currentData().toString() == u"OTHER";
    m_otherType.label->setVisible(isOther);
    m_otherType.input->setVisible(isOther);
    // The error needs both the choice and a message. Hiding the field clears neither its text nor
    // its message, so going to another type and back shows them again.
    m_otherType.error->setVisible(isOther && !m_otherType.message.isEmpty());
}

// Rebuilds the chips from m_audience instead of patching them, so the display cannot drift from
// the list. Call it after each change to m_audience.
void BookingFormScreen::updateAudience()
{
    const bool dark = Palette::isDarkTheme(this);
    QLayout *wrap = m_audienceChips->layout();
    // takeAt() hands the layout item to the caller, who has to delete it. The widget goes through
    // deleteLater() because this may run inside the click of a chip's own close button, which must
    // outlive its signal.
    while (QLayoutItem *item = wrap->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (m_audience.isEmpty()) {
        auto *hint = new QLabel(L10n::tr("Select target audience"), m_audienceChips);
        hint->setObjectName(QStringLiteral("formTargetAudienceHint"));
        hint->setStyleSheet(QStringLiteral("color: #9CA3AF; font-size: 14px; padding: 2px 0;"));
        // Lets clicks pass through the hint to the box beneath, which opens the choice.
        hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        wrap->addWidget(hint);
        return;
    }
    for (const QString &wire : m_audience) {
        auto *chip = new QWidget(m_audienceChips);
        chip->setObjectName(QStringLiteral("audienceChip_") + wire);
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(QStringLiteral("#audienceChip_%1 { background: %2; border-radius: 12px; }").arg(wire, dark ? "#27272A" : "#E5E7EB"));
        auto *cl = new QHBoxLayout(chip);
        cl->setContentsMargins(10, 3, 4, 3);
        cl->setSpacing(2);
        auto *text = new QLabel(audienceLabel(wire), chip);
        text->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(dark ? "white" : "#111827"));
        cl->addWidget(text);
        auto *x = new QToolButton(chip);
        x->setObjectName(QStringLiteral("audienceRemove_") + wire);
        x->setAutoRaise(true);
        x->setIcon(QIcon(Icon::pixmap(QStringLiteral("close"), 14, formMuted(dark), devicePixelRatioF())));
        x->setIconSize(QSize(14, 14));
        x->setAccessibleName(L10n::trArgs("Remove %s", {audienceLabel(wire)}));
        // The value is captured as a copy because wire refers to an element of m_audience, the
        // very list this handler changes. The rebuild also replaces the clicked chip.
        connect(x, &QToolButton::clicked, this, [this, wire] {
            m_audience.removeAll(wire);
            updateAudience();
        });
        cl->addWidget(x);
        wrap->addWidget(chip);
    }
}

// Does nothing while an update is being sent, since the request body has already been taken from
// the form. The dialog gets the page's own host as its parent, not the page.
void BookingFormScreen::pickAudience()
{
    QWidget *host = parentWidget();
    if (!host || m_submitting)
        return;
    auto *d = new AudienceDialog(host, m_audience);
    QPointer<BookingFormScreen> self(this);
    connect(d, &ModalOverlay::finished, this, [self](const QVariant &result) {
        // A valid result is a confirmed choice and replaces the whole list. An empty list is still
        // a valid variant, so confirming without ticks clears the audience, while cancelling
        // leaves it alone.
        if (self && result.isValid()) {
            self->m_audience = result.toStringList();
            self->updateAudience();
        }
    });
    d->open();
}

// Must follow each change to m_cards. It renumbers the cards, connects their remove buttons, and
// shows or hides the empty note and the add button to match the count.
void BookingFormScreen::updateParticipants()
{
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->setPosition(i);
        AttendeeCard *card = m_cards[i];
        QPointer<BookingFormScreen> self(this);
        QPointer<AttendeeCard> c(card);
        // The remove action follows the card, wherever it moved.
        disconnect(card->removeButton(), nullptr, this, nullptr);
        // The position is looked up at the click, not captured: after the first of cards A, B, C
        // is removed, C is found at 1 and not at its old 2. The disconnect above prevents a second
        // connection on each pass, which would run the handler several times for one click.
        connect(card->removeButton(), &QToolButton::clicked, this, [self, c] {
            if (self && c)
                self->_removeAttendee(self->m_cards.indexOf(c.data()));
        });
    }
    m_empty->setVisible(m_cards.isEmpty());
    m_add->setVisible(m_cards.size() < kMaxParticipants);
}

// Adds an empty card at the end and moves the focus to its name. The limit is checked here as well
// as by hiding the button, so the list cannot exceed kMaxParticipants by this route.
void BookingFormScreen::_addAttendee()
{
    if (m_cards.size() >= kMaxParticipants)
        return;
    // The size is read before the card is appended and so is the new card's position: with two
    // cards present, the new one gets 2.
    auto *card = new AttendeeCard({}, int(m_cards.size()), true, {}, m_cardsList->parentWidget());
    m_cards << card;
    m_cardsList->addWidget(card);
    updateParticipants();
    card->nameField()->setFocus();
}

// Ignores positions outside the list, including the -1 that indexOf() returns for a card already
// taken out.
void BookingFormScreen::_removeAttendee(int position)
{
    if (position < 0 || position >= m_cards.size())
        return;
    // Taking the card out first drops it from validation and from the request at once. It is
    // hidden immediately but deleted later, because the call comes from a click on its own button.
    AttendeeCard *card = m_cards.takeAt(position);
    card->hide();
    card->deleteLater();
    updateParticipants();
}

// Starts from a copy of the loaded booking so that values without an input here, such as the
// engagement type, carry over unchanged. Texts are read as typed, without trimming, and the page
// itself is not altered.
ReservationForm::Situation BookingFormScreen::currentState() const
{
    Situation e = m_initial;
    e.requesterName = static_cast<QLineEdit *>(m_name.input)->text();
    e.employeeId = static_cast<QLineEdit *>(m_employee.input)->text();
    e.organizationName = static_cast<QLineEdit *>(m_organization.input)->text();
    e.organizationTypeOther = static_cast<QLineEdit *>(m_otherType.input)->text();
    e.organizationDescription = static_cast<QPlainTextEdit *>(m_description.input)->toPlainText();
    e.objectiveInterest = static_cast<QPlainTextEdit *>(m_goal.input)->toPlainText();
    // Turns "nothing selected" into nullopt instead of an empty string. validateForm() depends on
    // that to see that a choice is missing.
    auto wire = [](QWidget *w) -> std::optional<QString> {
        const QString v = static_cast<QComboBox *>(w)->currentData().toString();
        return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
    };
    e.vertical = wire(m_vertical.input);
    e.organizationType = wire(m_type.input);
    e.targetAudience = m_audience;
    // The copy still holds the loaded attendees. Without this, two loaded attendees with their two
    // cards would come out as four.
    e.attendees.clear();
    for (const AttendeeCard *c : m_cards)
        e.attendees << c->data();
    // Keys and inputs are paired by index, so questionsKeys() must keep the same order as
    // questionList(). The bound on both lengths prevents reading past either list.
    const QStringList keys = questionsKeys();
    for (int i = 0; i < keys.size() && i < m_answers.size(); ++i)
        e.answers[keys[i]] = m_answers[i]->toPlainText();
    return e;
}

// Checks the first step completely, without stopping at the first error, so the user sees all of
// them at once. Questionnaire answers are not part of it; _nextStep() checks those. Messages are
// stored untranslated and translated when shown.
bool BookingFormScreen::validateForm()
{
    const Situation e = currentState();
    m_name.message = nameError(e.requesterName);
    m_employee.message = employeeNumberError(e.employeeId);
    m_vertical.message = e.vertical ? QString() : QStringLiteral(ORV_TR_NOOP("Please select a vertical"));
    m_organization.message = organizationError(e.organizationName);
    m_type.message = e.organizationType ? QString() : QStringLiteral(ORV_TR_NOOP("Please select organization type"));
    // Required just when the type is OTHER, and blanks alone count as empty. With no type chosen
    // the comparison is false, so the user gets the request to choose a type and not this one as
    // well.
    m_otherType.message = e.organizationType == QStringLiteral("OTHER") && e.organizationTypeOther.trimmed().isEmpty()
                               ? QStringLiteral(ORV_TR_NOOP("Please specify organization type"))
                               : QString();
    bool ok = true;
    for (FormField *c : {&m_name, &m_employee, &m_vertical, &m_organization, &m_type, &m_otherType}) {
        c->error->setText(L10n::tr(c->message));
        c->error->setVisible(!c->message.isEmpty());
        ok = ok && c->message.isEmpty();
    }
    // Folded cards are checked too: what they hold is sent either way.
    for (AttendeeCard *card : m_cards) {
        if (!card->validate()) {
            // Unfolds a card that failed, so that its errors are in view.
            card->setOpen(true);
            ok = false;
        }
    }
    refreshNow();
    return ok;
}

// Handles the primary button in both steps. From the first step it validates, then either moves to
// the questionnaire or submits; from the questionnaire it checks the answers and submits.
void BookingFormScreen::_nextStep()
{
    if (m_submitting)
        return;
    if (m_step == kDataStep) {
        if (!validateForm()) {
            ToastNotification::show(this, L10n::tr("Please fill in all required fields"), ToastType::error);
            return;
        }
        if (_requiresQuestionnaire()) {
            m_step = kQuestionnaireStep;
            refreshNow();
            // The questions start at the top, not where the scrolled-down first step left off.
            if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("bookingFormScroll")))
                scroll->verticalScrollBar()->setValue(0);
            return;
        }
        _submitForm();
        return;
    }
    // The first step was validated on the way here and its inputs are out of reach on this page,
    // so just the answers are checked. Going back and pressing Next validates it again.
    if (!completeAnswers(currentState().answers)) {
        ToastNotification::show(this, L10n::tr("Please answer all questions"), ToastType::error);
        return;
    }
    _submitForm();
}

// Changes just the step. Both pages stay alive in the stack, so answers already typed are there on
// return.
void BookingFormScreen::_previousStep()
{
    if (m_step == kQuestionnaireStep && !m_submitting) {
        m_step = kDataStep;
        refreshNow();
    }
}

// Sets the flag and disables the buttons before the request starts, so a second press cannot send
// the booking twice. The task runs detached and nobody awaits it here; send() itself clears the
// flag when the reply arrives.
void BookingFormScreen::_submitForm()
{
    if (m_submitting)
        return;
    m_submitting = true;
    refreshNow();
    AppStart::runDetached(send());
}

// Sends the update and handles the reply. The body is put together before the first wait, so edits
// made while the request is running are not in it.
QCoro::Task<void> BookingFormScreen::send()
{
    // The page can be closed and destroyed during the wait. After co_await, members may be touched
    // only once this pointer has been checked.
    QPointer<BookingFormScreen> self(this);
    const QJsonObject body = updateRequestBody(currentState());
    QJsonObject reply;
    try {
        auto updated = ApiService::instance().updateBooking(m_id, body);
        reply = co_await std::move(updated);
    } catch (const std::exception &e) {
        // self comes first because isClosing() would read a destroyed page. A page that is gone or
        // on its way out ends here without a message.
        if (!self || isClosing())
            co_return;
        // After a failure the page stays open with everything the user entered, and the buttons
        // work again for another try.
        m_submitting = false;
        refreshNow();
        // A failure that ended the session shows nothing: the sign-in page says it all.
        if (!sessionEnd(e))
            ToastNotification::show(this, L10n::trArgs("Error: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}), ToastType::error, 5s);
        co_return;
    }
    if (!self || isClosing())
        co_return;
    m_submitting = false;
    refreshNow();
    // Say the status changed only when the service says it did.
    const bool inReview = reply.value(QStringLiteral("status")).toString() == u"UNDER_REVIEW";
    ToastNotification::show(this,
                            inReview ? L10n::tr("Booking updated successfully! Status changed to Under Review.")
                                      : L10n::tr("Booking updated successfully!"),
                            ToastType::success);
    // The value true tells listeners of finished that the booking was saved; a discarded form ends
    // with an empty variant instead.
    _requestPop(true);
}

// Opens the discard question. An open dialog is remembered in m_discard, so pressing Escape or the
// close button again does not stack a second one, and a page already closing is not asked about.
void BookingFormScreen::_confirmDiscardBooking()
{
    if (m_discard || isClosing())
        return;
    QWidget *host = parentWidget();
    if (!host)
        return;
    auto *d = new ConfirmDialog(host, L10n::tr("Discard booking?"),
                                L10n::tr("You have unsaved changes in this booking form. If you leave now, your progress will be lost."),
                                L10n::tr("Keep Editing"), L10n::tr("Discard"), true);
    m_discard = d;
    QPointer<BookingFormScreen> self(this);
    // An empty result converts to false, so anything but an explicit yes keeps the form open with
    // its contents.
    connect(d, &ModalOverlay::finished, this, [self](const QVariant &result) {
        if (self && result.toBool())
            self->_requestPop({});
    });
    d->open();
}

// Closes without asking, by calling closeWith() directly; going through dismiss() would bring up
// the discard question again.
void BookingFormScreen::_requestPop(const QVariant &result)
{
    closeWith(result);
}
