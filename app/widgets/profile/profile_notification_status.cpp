/*
 * Shows whether this computer can receive notifications: three state lines, a test button, a
 * button to check again and the latest recorded failures. render() redraws all of it from the
 * notification services and from the device count and two busy flags kept here, so a change to
 * those fields is followed by a render(). Both buttons end in the same device query that refresh()
 * starts. Exceptions are caught and recorded in DiagnosticoDeAvisos, whose list is shown at the
 * bottom. The helper widgets in detail clip, wrap or stack their content so that long translations
 * fit a narrow panel.
 */
#include "widgets/profile/profile_notification_status.h"
#include "widgets/common/spinner.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "services/notifications/desktop_notification_service.h"
#include "services/notifications/diagnostico_de_avisos.h"
#include "services/notifications/unified_notification_service.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// Colours of the mark in a state line, the same in both themes.
const QColor kGood(0x10, 0xB9, 0x81);
const QColor kBad(0xF0, 0x5E, 0x1B);

// Place labels of the failure list; shown as they are, in every language.
const QString kWhereToQueryTokens = QStringLiteral("consultar tokens");
const QString kWhereToReactivate = QStringLiteral("reativar avisos");
const QString kWhereToTest = QStringLiteral("teste de aviso");

// Looked up again at each call instead of being stored, so a theme change shows with the next
// render().
QColor statusTextColour(const QWidget *w)
{
    return Palette::isDarkTheme(w) ? QColor(0xE4, 0xE4, 0xE7) : QColor(0x18, 0x18, 0x1B);
}
QColor mutedColour(const QWidget *w)
{
    return Palette::isDarkTheme(w) ? Palette::colour(Palette::kSoftText) : QColor(0x52, 0x52, 0x5B);
}

// The disabled rules are seen in use: render() disables a button while its own work is running.
QString buttonStyle(bool dark)
{
    return dark ? QStringLiteral(
                      "QPushButton { color: #E4E4E7; background: transparent; border: 1px solid #3F3F46;"
                      " border-radius: 10px; padding: 8px 10px; font-weight: 600; }"
                      " QPushButton:hover { background: #18181B; }"
                      " QPushButton:disabled { color: #71717A; border-color: #27272A; }")
                : QStringLiteral(
                      "QPushButton { color: #18181B; background: transparent; border: 1px solid #D4D4D8;"
                      " border-radius: 10px; padding: 8px 10px; font-weight: 600; }"
                      " QPushButton:hover { background: #F4F4F5; }"
                      " QPushButton:disabled { color: #A1A1AA; border-color: #E4E4E7; }");
}

} // namespace

namespace detail {

// ---- ClippedLines

ClippedLines::ClippedLines(int maxLines, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent), m_maxLines(maxLines), m_alignment(alignment)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// render() sets the same texts again and again, so an equal text returns before any new layout. A
// new one needs updateGeometry() as well as a repaint, because the height depends on the number of
// lines.
void ClippedLines::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// Affects no sizes, so a repaint is enough. An invalid colour makes paintEvent() use the palette's
// text colour.
void ClippedLines::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

// Breaks the text into the lines that fit the width, up to m_maxLines. heightForWidth() and
// paintEvent() both use it, so the measured height matches what is drawn. Empty text or a width of
// zero or less gives no lines.
QStringList ClippedLines::lines(int width) const
{
    QStringList out;
    if (m_text.isEmpty() || width <= 0)
        return out;
    const QFontMetrics fm(font());
    QTextLayout layout(m_text, font());
    QTextOption option;
    // Breaks between words where possible and inside a word only when it is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        // createLine() returns an invalid line once the text is used up; this is the exit for
        // texts shorter than the limit.
        if (!line.isValid())
            break;
        // Must come before textLength() is read, since the width decides how much text the line
        // takes.
        line.setLineWidth(width);
        // With a limit of 2, the second pass finds one line stored, and 1 + 1 equals 2, so this
        // line becomes the last.
        if (out.size() + 1 == m_maxLines) {
            // The last line allowed takes the rest of the text, cut to fit.
            const QString rest = m_text.mid(line.textStart()).simplified();
            // elidedText() returns a text that fits unchanged, so the dots appear only when
            // something is cut. simplified() has already turned line breaks into spaces, as the
            // rest must fit on a single line.
            out << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space at the wrap point, which would otherwise push right-aligned
        // text away from the edge.
        out << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

// Counts at least one line, so an empty text still keeps the height of a row. With a line spacing
// of 16, an empty text needs 16 and two lines need 32.
int ClippedLines::heightForWidth(int width) const
{
    const int n = std::max<int>(1, int(lines(width).size()));
    return n * QFontMetrics(font()).lineSpacing();
}

// Asks for the whole text on one line up to 260 px. A text 180 px wide gives 182 and one line; one
// of 600 px gives 260 and the height of its wrapped lines.
QSize ClippedLines::sizeHint() const
{
    const QFontMetrics fm(font());
    const int natural = fm.horizontalAdvance(m_text) + 2;
    return {std::min(natural, 260), heightForWidth(std::min(natural, 260))};
}

QSize ClippedLines::minimumSizeHint() const
{
    // Room for the longest word, so a word is only split when nothing else fits.
    const QFontMetrics fm(font());
    // Keeps the result between 40 and 200: a longest word of 90 px gives 92, one of 300 px gives
    // 200, and an empty text gives 40.
    int widest = 40;
    for (const QString &word : m_text.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word) + 2);
    return {std::min(widest, 200), fm.lineSpacing()};
}

void ClippedLines::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(m_colour.isValid() ? m_colour : palette().color(QPalette::WindowText));
    const int spacing = QFontMetrics(font()).lineSpacing();
    int y = 0;
    for (const QString &line : lines(width())) {
        // The rectangle spans the full width, so the horizontal alignment acts within the widget
        // and not within the text.
        p.drawText(QRect(0, y, width(), spacing), int(m_alignment | Qt::AlignVCenter), line);
        y += spacing;
    }
}

// ---- StateLine

FoldingQueue::FoldingQueue(QWidget *parent) : QWidget(parent)
{
    // Starts side by side; resizeEvent() changes the direction once the real width is known.
    m_box = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(10);
}

// Adds up the preferred widths of the children that are not hidden, with the spacing between them:
// 120 and 110 with a spacing of 10 give 240. It asks isHidden() because isVisible() is also false
// while the parent is not shown.
int FoldingQueue::sideBySideWidth() const
{
    int total = 0;
    for (int i = 0; i < m_box->count(); ++i)
        if (QWidget *w = m_box->itemAt(i)->widget(); w && !w->isHidden())
            total += w->sizeHint().width() + (total > 0 ? m_box->spacing() : 0);
    return total;
}

// A minimum as wide as the row would keep the parent layout from making this widget narrow enough
// to fold.
QSize FoldingQueue::minimumSizeHint() const
{
    // Stacked, it needs no more than its widest button, and that may shrink too.
    return {0, QWidget::minimumSizeHint().height()};
}

void FoldingQueue::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The measured width does not depend on the current direction, so the choice cannot flip back
    // and forth at one size. If the row needs 240, a width of 240 keeps it and 239 stacks the
    // buttons.
    const auto direction = sideBySideWidth() <= width() ? QBoxLayout::LeftToRight
                                                         : QBoxLayout::TopToBottom;
    // Acts only on a real change, because a new direction changes the height and updateGeometry()
    // makes the parent lay out again.
    if (m_box->direction() != direction) {
        m_box->setDirection(direction);
        updateGeometry();
    }
}

StateLine::StateLine(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_mark = new QLabel(this);
    m_mark->setFixedSize(20, 20);
    m_mark->setAlignment(Qt::AlignCenter);
    row->addWidget(m_mark, 0, Qt::AlignTop);
    m_label = new QLabel(this);
    // A long translation wraps instead of pushing the section past the sheet's edge.
    m_label->setWordWrap(true);
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QFont lf = m_label->font();
    lf.setPixelSize(13);
    m_label->setFont(lf);
    row->addWidget(m_label, 0, Qt::AlignTop);
    // The value takes all the room the label leaves and sits at its right edge.
    m_value = new ClippedLines(2, Qt::AlignRight, this);
    QFont vf = m_value->font();
    vf.setPixelSize(13);
    vf.setBold(true);
    m_value->setFont(vf);
    row->addWidget(m_value, 1);
}

// Reads the theme colours anew at each call, so calling it again is enough after a theme change.
void StateLine::set(bool ok, const QString &label, const QString &value)
{
    m_ok = ok;
    // The pixmap is made for the screen's pixel ratio, which keeps the mark sharp on high-density
    // displays.
    m_mark->setPixmap(Icon::pixmap(ok ? QStringLiteral("check_circle") : QStringLiteral("error_outline"), 18,
                                  ok ? kGood : kBad, devicePixelRatioF()));
    m_label->setText(label);
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(mutedColour(this).name()));
    m_value->setText(value);
    m_value->setColour(statusTextColour(this));
    // Joins label and value, so a screen reader gets the state as one phrase, such as "Channel:
    // System (desktop)" in English.
    setAccessibleName(label + QStringLiteral(": ") + value);
}

} // namespace detail

// ---- the section body

ProfileNotificationStatus::ProfileNotificationStatus(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("profileNotificationStatus"));
    setAccessibleName(L10n::tr(QStringLiteral("Notifications")));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_channel = new detail::StateLine(QStringLiteral("statusChannel"), this);
    column->addWidget(m_channel);
    m_channelNote = new QLabel(L10n::tr(QStringLiteral("Only while the app is open.")), this);
    m_channelNote->setObjectName(QStringLiteral("statusChannelNote"));
    m_channelNote->setWordWrap(true);
    QFont nf = m_channelNote->font();
    nf.setPixelSize(11);
    m_channelNote->setFont(nf);
    // 30 is the 20 px mark plus the 10 px spacing of StateLine, so the note starts under the label
    // above it. A change to either needs the same change here.
    m_channelNote->setContentsMargins(30, 0, 0, 0);
    m_channelNote->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::colour(Palette::kMutedText).name()));
    column->addWidget(m_channelNote);
    column->addSpacing(-6);

    m_devices = new detail::StateLine(QStringLiteral("statusDevices"), this);
    column->addWidget(m_devices);
    m_realtime = new detail::StateLine(QStringLiteral("statusRealtime"), this);
    column->addWidget(m_realtime);

    auto *buttonRow = new detail::FoldingQueue(this);
    buttonRow->setObjectName(QStringLiteral("notificationButtons"));
    QBoxLayout *buttons = buttonRow->box();
    m_sendTest = new QPushButton(L10n::tr(QStringLiteral("Send a test")), this);
    m_sendTest->setObjectName(QStringLiteral("sendTestButton"));
    m_sendTest->setAccessibleName(m_sendTest->text());
    m_sendTest->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_sendTest->setCursor(Qt::PointingHandCursor);
    // Lies over the button as its child; render() places it and shows it in place of the icon.
    m_sendTestSpinner = new Spinner(Palette::colour(Palette::kSoftText), m_sendTest);
    m_sendTestSpinner->setFixedSize(16, 16);
    m_sendTestSpinner->hide();
    m_checkAgain = new QPushButton(L10n::tr(QStringLiteral("Check again")), this);
    m_checkAgain->setObjectName(QStringLiteral("checkAgainButton"));
    m_checkAgain->setAccessibleName(m_checkAgain->text());
    m_checkAgain->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_checkAgain->setCursor(Qt::PointingHandCursor);
    for (auto *b : {m_sendTest, m_checkAgain}) {
        b->setIconSize(QSize(18, 18));
        // Adding a button to the box moves it from this widget into the queue. Equal stretch lets
        // both grow alike.
        buttons->addWidget(b, 1);
    }
    column->addWidget(buttonRow);
    connect(m_sendTest, &QPushButton::clicked, this, &ProfileNotificationStatus::_testarAvisoNativo);
    connect(m_checkAgain, &QPushButton::clicked, this, &ProfileNotificationStatus::_reativarAvisos);

    m_failures = new QWidget(this);
    m_failures->setObjectName(QStringLiteral("lastFailures"));
    m_failuresLayout = new QVBoxLayout(m_failures);
    m_failuresLayout->setContentsMargins(0, 4, 0, 0);
    m_failuresLayout->setSpacing(4);
    column->addWidget(m_failures);

    // Keeps the connection line current without a new query. With this widget as receiver, the
    // connection ends when it is destroyed.
    connect(&UnifiedNotificationService::instance(), &UnifiedNotificationService::realTimeChanged, this,
            &ProfileNotificationStatus::render);
    // Both need the child widgets made above. They only draw: the device query starts with
    // refresh() or one of the buttons.
    applyTheme();
    render();
}

// Theme and service state may have changed while the widget was hidden, so both are read again
// before it appears. The device count is not queried here.
void ProfileNotificationStatus::showEvent(QShowEvent *event)
{
    applyTheme();
    render();
    QWidget::showEvent(event);
}

// The icons are pixmaps with their colour painted in, so a style sheet cannot recolour them and
// they are made again for the current theme.
void ProfileNotificationStatus::applyTheme()
{
    const bool dark = Palette::isDarkTheme(this);
    const QColor iconColour = dark ? QColor(0xE4, 0xE4, 0xE7) : QColor(0x18, 0x18, 0x1B);
    m_sendTest->setIcon(QIcon(Icon::pixmap(QStringLiteral("notifications_none"), 18, iconColour, 2.0)));
    m_checkAgain->setIcon(QIcon(Icon::pixmap(QStringLiteral("refresh"), 18, iconColour, 2.0)));
    for (auto *b : {m_sendTest, m_checkAgain})
        b->setStyleSheet(buttonStyle(dark));
}

int ProfileNotificationStatus::countDevices(const QList<QJsonObject> &tokens)
{
    int count = 0;
    for (const QJsonObject &t : tokens) {
        const QJsonValue valid = t.value(QLatin1String("isValid"));
        // Leaves out a token only when isValid is present and false. A missing or non-boolean
        // value counts, so tokens with true, no field and false give 2.
        if (!(valid.isBool() && !valid.toBool()))
            ++count;
    }
    return count;
}

// Returns at once; the refreshed() signal tells when the query has ended and the view is up to
// date.
void ProfileNotificationStatus::refresh()
{
    AppStart::runDetached(_colherEstadoDosAvisos());
}

QCoro::Task<void> ProfileNotificationStatus::_colherEstadoDosAvisos()
{
    QPointer<ProfileNotificationStatus> self(this);
    // Makes the device line show "…" and disables the Check again button until the query ends.
    m_loading = true;
    render();
    // Stays 0 when the query fails, so the device line shows 0 with the error mark and the failure
    // appears in the list.
    int count = 0;
    try {
        const QList<QJsonObject> tokens = co_await ApiService::instance().listarTokensFCM();
        count = countDevices(tokens);
    } catch (...) {
        // Uses no member of this widget, so the failure is recorded even if the widget was
        // destroyed during the wait.
        DiagnosticoDeAvisos::instancia().registrar(kWhereToQueryTokens, std::current_exception());
    }
    // From here on members are used, so the widget must still exist.
    if (!self)
        co_return;
    _count = count;
    m_loading = false;
    render();
    // Comes last, so listeners find the new count in place. It is emitted after a failed query
    // too.
    Q_EMIT refreshed();
}

// m_loading covers both the new registration and the device query, so a click during either is
// ignored.
void ProfileNotificationStatus::_reativarAvisos()
{
    if (m_loading)
        return;
    AppStart::runDetached(reactivate());
}

QCoro::Task<void> ProfileNotificationStatus::reactivate()
{
    QPointer<ProfileNotificationStatus> self(this);
    m_loading = true;
    render();
    try {
        const bool working = co_await UnifiedNotificationService::instance().tentarRegistrarDeNovo();
        // A false result is not an exception, so it is recorded by hand. isReady() picks the
        // reason: with desktop notifications ready, the real-time connection is named, otherwise
        // the desktop notifications.
        if (!working) {
            // The set-up steps record why; this line says that checking again did not help.
            DiagnosticoDeAvisos::instancia().registrar(
                kWhereToReactivate, DesktopNotificationService::instance().isReady()
                                   ? QStringLiteral(ORV_TR_NOOP("the real-time connection is still down"))
                                   : QStringLiteral(ORV_TR_NOOP("desktop notifications are still unavailable")));
        }
    } catch (...) {
        DiagnosticoDeAvisos::instancia().registrar(kWhereToReactivate, std::current_exception());
    }
    if (!self)
        co_return;
    // Also runs after a failure. It sets m_loading again and clears it at the end, which is why
    // this coroutine never resets the flag itself.
    co_await _colherEstadoDosAvisos();
}

void ProfileNotificationStatus::_testarAvisoNativo()
{
    if (m_sendingTest)
        return;
    m_sendingTest = true;
    render();
    // Runs in a slot, and Qt does not support exceptions leaving a slot, so whatever is thrown is
    // turned into a recorded failure.
    try {
        DesktopNotificationService::instance().showNotification(
            L10n::tr(QStringLiteral("Test notification")),
            L10n::tr(QStringLiteral("If you see this, native notifications work.")));
    } catch (...) {
        DiagnosticoDeAvisos::instancia().registrar(kWhereToTest, std::current_exception());
    }
    // Stands after the catch block, so the button is released whether or not the call failed.
    m_sendingTest = false;
    render();
    refresh();
}

// Takes the service states fresh at each call and keeps no copies, so it can be called at any time
// once the constructor has made the widgets.
void ProfileNotificationStatus::render()
{
    const bool desktopReady = DesktopNotificationService::instance().isReady();
    m_channel->set(desktopReady, L10n::tr(QStringLiteral("Channel")),
                  desktopReady ? L10n::tr(QStringLiteral("System (desktop)"))
                               : L10n::tr(QStringLiteral("Unavailable on this computer")));
    // While loading, the line shows neither the old count nor the good mark, so an outdated number
    // is not taken for the answer.
    m_devices->set(!m_loading && _count > 0, L10n::tr(QStringLiteral("Registered devices")),
                  m_loading ? QStringLiteral("…") : QString::number(_count));
    const bool live = UnifiedNotificationService::instance().tempoRealConectado();
    m_realtime->set(live, L10n::tr(QStringLiteral("Real-time connection")),
                   live ? L10n::tr(QStringLiteral("Connected")) : L10n::tr(QStringLiteral("Disconnected")));

    m_sendTest->setEnabled(!m_sendingTest);
    m_sendTestSpinner->setVisible(m_sendingTest);
    // Sits at the left, centred in height: in a button 38 px high the 16 px spinner gets y = 11.
    m_sendTestSpinner->move(16, (m_sendTest->height() - m_sendTestSpinner->height()) / 2);
    // An icon size of zero hides the icon without discarding it, so the spinner takes its place
    // and the icon returns afterwards.
    m_sendTest->setIconSize(m_sendingTest ? QSize(0, 0) : QSize(18, 18));
    m_checkAgain->setEnabled(!m_loading);
    renderFailures();
}

void ProfileNotificationStatus::renderFailures()
{
    // takeAt() hands the item over and deleting an item does not delete its widget, so both are
    // deleted. Without this, old lines would pile up with each render().
    while (QLayoutItem *item = m_failuresLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<FalhaDeAviso> failures = DiagnosticoDeAvisos::instancia().falhas();
    // Hidden when there is nothing to report, so the empty block takes no room in the column.
    m_failures->setVisible(!failures.isEmpty());
    if (failures.isEmpty())
        return;
    auto *caption = new QLabel(L10n::tr(QStringLiteral("Last failures")), m_failures);
    caption->setObjectName(QStringLiteral("lastFailuresCaption"));
    QFont cf = caption->font();
    cf.setPixelSize(12);
    cf.setBold(true);
    caption->setFont(cf);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(mutedColour(this).name()));
    m_failuresLayout->addWidget(caption);
    // Shows the entries from the front of the list, up to kShownFailures; a shorter list is shown
    // whole.
    for (qsizetype i = 0; i < std::min<qsizetype>(failures.size(), kShownFailures); ++i) {
        // At most two lines are drawn, but setText() also stores the full message as the
        // accessible name, so a screen reader still gets what is cut here.
        auto *line = new detail::ClippedLines(2, Qt::AlignLeft, m_failures);
        line->setObjectName(QStringLiteral("failureLine"));
        QFont f = line->font();
        f.setPixelSize(11);
        line->setFont(f);
        line->setColour(Palette::colour(Palette::kMutedText));
        // Failures of the app's own steps are recorded as English source strings and
        // shown in the current language; a service's own message has no entry and
        // stays as the service wrote it. The place labels are fixed words.
        line->setText(failures[i].onde + QStringLiteral(": ") + L10n::tr(failures[i].erro));
        m_failuresLayout->addWidget(line);
    }
}
