/*
 * Gives the area views their shared parts: emptying a layout, keeping the keyboard's place over a
 * redraw, styled labels, buttons and forms, and sending changes. A change enters through Changes,
 * which marks itself busy, redraws the view and awaits one of the sending functions. Those return
 * the service's document, or nothing once a failure has been dealt with or the view has gone. The
 * form's callback then closes or frees the form, and the view takes the document or redraws. Views
 * can close during a wait, so they are held by guarded pointers and tested after it.
 */
#include "area_ui.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "services/create_check.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPointer>
#include <QPushButton>

namespace AreaUi {

// The widget is not looked at: the theme comes from the provider, which is why makeForm can pass
// null. Colours are given by position, so both lists must keep the same order.
Tones tones(const QWidget *)
{
    if (ThemeProvider::instance().isDark())
        return {Palette::colour(Palette::kText), Palette::colour(Palette::kSoftText), Palette::colour(Palette::kMutedText),
                Palette::colour(Palette::kSurface), Palette::colour(Palette::kBorder)};
    return {QColor(0xFF111827), QColor(0xFF4B5563), QColor(0xFF6B7280), QColor(Qt::white), QColor(0xFFE5E7EB)};
}

// takeAt hands the item over, so each one is deleted here; spacers hold neither widget nor layout
// and need nothing more. Nested layouts are entered only when they are box layouts.
void clear(QBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the tree at once, so nothing looks a stale row up before it goes.
            w->hide();
            w->setParent(nullptr);
            // Deleted later because clear can run inside a signal of one of these widgets, such as
            // a click on a row's button, and the sender must survive its own handler.
            w->deleteLater();
        } else if (auto *box = qobject_cast<QBoxLayout *>(item->layout())) {
            clear(box); // the item is the layout itself: deleted once, below
        }
        delete item;
    }
}

namespace {

// Climbs from the widget towards the view and stops before it. The nearest recordId wins, and a
// widget outside any record gives an empty string.
QString recordOf(const QWidget *w, const QWidget *view)
{
    for (; w && w != view; w = w->parentWidget())
        if (w->property("recordId").isValid())
            return w->property("recordId").toString();
    return {};
}

// Visibility is judged relative to the view, so a control counts even while the view itself is not
// shown. Controls that take focus by click alone are left out.
bool takesFocus(const QWidget *w, const QWidget *view)
{
    return w->isEnabled() && w->isVisibleTo(view) && (w->focusPolicy() & Qt::TabFocus);
}

} // namespace

// Must run before the old controls are removed. It notes where the keyboard was and parks the
// focus on the view itself, which place later reads as a sign that the user has not moved on.
void FocusPlace::take(QWidget *view)
{
    QWidget *focus = QApplication::focusWidget();
    // Two redraws in a row: the second finds the focus parked on the view, and keeps the place
    // noted by the first instead of losing it.
    if (focus == view && m_place)
        return;
    // The focus is elsewhere, so there is nothing to give back, and an older place is forgotten.
    if (!focus || !view->isAncestorOf(focus)) {
        m_place.reset();
        return;
    }
    // Rows repeat the same object names, so the record says which row the control was in.
    m_place = qMakePair(focus->objectName(), recordOf(focus, view));
    view->setFocus(Qt::OtherFocusReason);
}

// The queued call is dropped if the view is destroyed, but it also uses this object, so the
// FocusPlace must live as long as its view.
void FocusPlace::putBack(QWidget *view, const QStringList &fallbacks)
{
    // The new controls show once the event loop has laid them out; only then can one of
    // them take the keyboard.
    QMetaObject::invokeMethod(view, [this, view, fallbacks] { place(view, fallbacks); }, Qt::QueuedConnection);
}

// Tries candidates from closest to furthest: the same control in the same record, then any control
// of that record, then the fallbacks. If a button of record 7 is now disabled, another control in
// row 7 gets the focus; if the row itself is gone, the fallbacks do. When none can take it, the
// place is kept for a later call.
void FocusPlace::place(QWidget *view, const QStringList &fallbacks)
{
    if (!m_place || QApplication::focusWidget() != view)
        return;
    // Both names refer into m_place, so it may be reset only after their last use.
    const auto &[name, record] = *m_place;
    QList<QWidget *> candidates;
    if (!record.isEmpty()) {
        for (QWidget *row : view->findChildren<QWidget *>()) {
            if (row->property("recordId").toString() != record)
                continue;
            for (QWidget *w : row->findChildren<QWidget *>(name))
                candidates << w;
            for (QWidget *w : row->findChildren<QWidget *>())
                candidates << w;
            break;
        }
    } else {
        candidates << view->findChildren<QWidget *>(name);
    }
    for (const QString &fallback : fallbacks)
        candidates << view->findChildren<QWidget *>(fallback);
    for (QWidget *w : std::as_const(candidates)) {
        if (takesFocus(w, view)) {
            w->setFocus(Qt::OtherFocusReason);
            m_place.reset();
            return;
        }
    }
}

// The alpha is scaled to 0–255 and cut to a whole number: 0.16 gives 40.8, written as 40. The
// colour's own alpha is not used.
QString cssRgba(const QColor &c, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(int(alpha * 255));
}

QWidget *seal(const QString &text, const QColor &colour, const QString &icon, QWidget *parent)
{
    auto *pill = new QFrame(parent);
    pill->setObjectName(QStringLiteral("areaBadge"));
    pill->setStyleSheet(QStringLiteral("QFrame#areaBadge{background:%1;border-radius:9px;}")
                            .arg(cssRgba(colour, 0.16)));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    if (!icon.isEmpty())
        row->addWidget(Icon::label(icon, 12, colour, pill));
    auto *l = label(text, colour, 11, 600, pill);
    row->addWidget(l);
    pill->setAccessibleName(text);
    // Keeps a layout from stretching the pill beyond the width its text asks for.
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

namespace {
QPushButton *buttonSpec(const QString &text, const QString &icon, const QColor &fg, const QString &css,
                   const QString &objectName, QWidget *parent, const QColor &disabledFg = {})
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) {
        QIcon shown(Icon::pixmap(icon, 16, fg, 2.0));
        // The style sheet's disabled colour reaches the text but not the icon, so a dimmed icon is
        // supplied as its own pixmap. Without one, Qt greys the normal icon itself.
        if (disabledFg.isValid())
            shown.addPixmap(Icon::pixmap(icon, 16, disabledFg, 2.0), QIcon::Disabled);
        b->setIcon(shown);
    }
    b->setStyleSheet(css);
    return b;
}
} // namespace

// An invalid colour selects the soft text tone, as the form's Cancel button does by passing an
// empty one.
QPushButton *textButton(const QString &text, const QString &icon, const QColor &colour, const QString &objectName,
                        QWidget *parent)
{
    const QColor fg = colour.isValid() ? colour : tones(parent).soft;
    return buttonSpec(text, icon, fg,
                 QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:4px 6px;font-size:12px;}"
                                "QPushButton:hover{background:%2;border-radius:6px;}"
                                "QPushButton:disabled{color:%3;}")
                     .arg(fg.name(), cssRgba(fg, 0.12), cssRgba(fg, 0.4)),
                 objectName, parent);
}

QPushButton *fullButton(const QString &text, const QString &icon, const QColor &colour, const QString &objectName,
                        QWidget *parent)
{
    // Disabled, the button loses its colour altogether (a grey fill, muted text and
    // icon): a paler shade of the colour still read as a button to press.
    const Tones t = tones(parent);
    return buttonSpec(text, icon, Qt::white,
                 QStringLiteral("QPushButton{color:white;background:%1;border:none;border-radius:10px;padding:10px 14px;"
                                "font-weight:600;}QPushButton:disabled{background:%2;color:%3;}")
                     .arg(colour.name(), cssRgba(t.borderColour, 0.7), t.muted.name()),
                 objectName, parent, t.muted);
}

QPushButton *outlineButton(const QString &text, const QString &icon, const QString &objectName, QWidget *parent)
{
    const Tones t = tones(parent);
    return buttonSpec(text, icon, t.text,
                 QStringLiteral("QPushButton{color:%1;background:transparent;border:1px solid %2;border-radius:10px;"
                                "padding:9px 14px;font-weight:600;}QPushButton:disabled{color:%3;}")
                     .arg(t.text.name(), t.borderColour.name(), t.muted.name()),
                 objectName, parent);
}

QLabel *label(const QString &text, const QColor &colour, int px, int weight, QWidget *parent)
{
    // Plain before it holds any text: what these labels show is mostly the service's
    // (item notes, descriptions, names), and the application's guard reaches a label
    // made inside a styled parent only once it is polished.
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;font-weight:%3;background:transparent;")
                         .arg(colour.name())
                         .arg(px)
                         .arg(weight));
    return l;
}

// Returns the frame of a form with an empty body for the caller to fill. The root has no parent,
// so the caller must hand it to an owner. objectName becomes part of a style sheet selector and
// has to be valid there.
AreaForm makeForm(const QString &title, const QString &confirmText, const QString &objectName)
{
    AreaForm f;
    f.root = new QWidget;
    f.root->setObjectName(objectName);
    f.root->setAccessibleName(title);
    const Tones t = tones(nullptr);
    // The form brings its own surface: as a bottom sheet on a narrow window the panel
    // under it has none, and the page would show through the fields.
    f.root->setAttribute(Qt::WA_StyledBackground);
    f.root->setStyleSheet(QStringLiteral("QWidget#%1{background:%2;border-top-left-radius:16px;"
                                         "border-top-right-radius:16px;}")
                              .arg(objectName, t.surface.name()));
    auto *col = new QVBoxLayout(f.root);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(12);
    col->addWidget(label(title, t.text, 18, 700, f.root));
    f.body = new QVBoxLayout;
    f.body->setSpacing(10);
    col->addLayout(f.body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = textButton(L10n::tr(QStringLiteral("Cancel")), {}, {}, QStringLiteral("areaFormCancel"), f.root);
    f.confirm = fullButton(confirmText, {}, Palette::colour(Palette::kEmerald), QStringLiteral("areaFormConfirm"), f.root);
    // The main button: Enter in a field presses it, and a form without a field opens on it.
    f.confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(f.confirm);
    col->addLayout(buttons);
    // The form struct is a local that is returned by value, so the handler captures the root
    // pointer instead. With root as context, the connection ends with the form.
    QWidget *root = f.root;
    QObject::connect(cancel, &QPushButton::clicked, root, [root] { AdaptivePanel::close(root); });
    return f;
}

namespace {

// One exchange of a change: the reply, or the failure it ended in.
struct Attempt
{
    QJsonObject reply;
    std::exception_ptr failure;
};

// Turns an exception into a value. C++ does not allow co_await inside a catch block, and
// sendCheckedChange has to await a second request after a failure.
QCoro::Task<Attempt> attempt(RequestCall request)
{
    Attempt out;
    try {
        // Called inside the try, so a request that throws while starting is caught as well as one
        // that fails during the wait.
        auto call = request();
        out.reply = co_await std::move(call);
    } catch (...) {
        out.failure = std::current_exception();
    }
    co_return out;
}

} // namespace

// An empty optional means that the change failed or the view has gone, and the caller has no
// message left to show. An empty JSON object is still a success.
QCoro::Task<std::optional<QJsonObject>> sendChange(QWidget *view, RequestCall request)
{
    QPointer<QWidget> self(view);
    auto exchange = attempt(request);
    const auto [reply, failure] = co_await std::move(exchange);
    if (!self)
        co_return std::nullopt;
    if (failure) {
        // A failure that ended the session shows nothing: the sign-in page says it all.
        if (!sessionEnd(failure))
            ToastNotification::show(self, mensagemDeErro(failure), ToastType::error);
        co_return std::nullopt;
    }
    co_return reply;
}

// For changes the service may have made although the reply was lost. After a failure the data is
// read again, not sent again, and madeIn decides whether the change is in it. If so, the document
// just read stands in for the reply, so the view must be able to take either.
QCoro::Task<std::optional<QJsonObject>> sendCheckedChange(QWidget *view, RequestCall request, RequestCall reread,
                                                          std::function<bool(const QJsonObject &)> madeIn)
{
    QPointer<QWidget> self(view);
    auto exchange = attempt(request);
    const auto [reply, failure] = co_await std::move(exchange);
    if (!self)
        co_return std::nullopt;
    if (!failure)
        co_return reply;
    // A failure that ended the session shows nothing: the sign-in page says it all.
    if (sessionEnd(failure))
        co_return std::nullopt;
    auto look = attempt(reread);
    const Attempt read = co_await std::move(look);
    if (!self)
        co_return std::nullopt;
    // A look that failed cannot tell: the failure stands.
    if (!read.failure && madeIn(read.reply))
        co_return read.reply;
    // Reports the failure of the change itself, even when the second read failed too, since that
    // is what the user asked for.
    ToastNotification::show(self, mensagemDeErro(failure), ToastType::error);
    co_return std::nullopt;
}

// Like sendCheckedChange, but a second look is taken only when the failure leaves the outcome
// open. The search is left to CreateCheck, which gets the sent fields and the time of sending.
QCoro::Task<std::optional<QJsonObject>> sendCreation(QWidget *view, RequestCall request, RequestCall reread,
                                                      QString keyName, QJsonObject sent,
                                                      QList<QPair<QString, QString>> fieldValues)
{
    QPointer<QWidget> self(view);
    // Taken before the request leaves, so by this clock whatever the request creates comes after
    // it.
    const QDateTime sentAt = QDateTime::currentDateTimeUtc();
    auto exchange = attempt(request);
    const auto [reply, failure] = co_await std::move(exchange);
    if (!self)
        co_return std::nullopt;
    if (!failure)
        co_return reply;
    // Here the outcome is known, so the failure is reported at once and nothing is read again.
    if (!CreateCheck::uncertain(failure)) {
        if (!sessionEnd(failure))
            ToastNotification::show(self, mensagemDeErro(failure), ToastType::error);
        co_return std::nullopt;
    }

    // The document itself is the list to look in; it comes back whole for the view.
    auto document = std::make_shared<QJsonObject>();
    // The document is shared, so the lambda, even if copied, fills the same object that this
    // function returns at the end.
    auto look = CreateCheck::check(
        [reread, keyName, document]() -> QCoro::Task<QJsonArray> {
            auto call = reread();
            *document = co_await std::move(call);
            co_return document->value(keyName).toArray();
        },
        sent, fieldValues, sentAt);
    const CreateCheck::Result found = co_await std::move(look);
    if (!self)
        co_return std::nullopt;
    // Only a confirmed creation counts as success. Any other finding shows its own message as an
    // error and returns nothing, which leaves the form open.
    const bool saved = found.finding == CreateCheck::CheckFinding::wasCreated;
    ToastNotification::show(self, CreateCheck::message(found.finding), saved ? ToastType::success : ToastType::error);
    if (!saved)
        co_return std::nullopt;
    co_return QJsonObject(*document);
}

// Switches a form into or out of its waiting state. The button's own text is parked in a property,
// and only if none is there yet: a second busy call would otherwise store "Saving…" and bring that
// back at the end.
void occupyForm(QWidget *root, QPushButton *confirm, bool busy)
{
    if (!root)
        return;
    static constexpr const char *kOwnText = "textoDoConfirmar";
    if (confirm) {
        if (busy) {
            if (!confirm->property(kOwnText).isValid())
                confirm->setProperty(kOwnText, confirm->text());
            confirm->setText(L10n::tr("Saving…"));
        } else if (confirm->property(kOwnText).isValid()) {
            confirm->setText(confirm->property(kOwnText).toString());
            // An invalid value removes the property, so the next busy turn stores the text afresh.
            confirm->setProperty(kOwnText, QVariant());
        }
    }
    // Off as a whole: what the user typed stays, nothing takes a second press.
    root->setEnabled(!busy);
    root->setProperty("ocupado", busy);
}

// Occupies the form at once and returns the callback that ends the wait. The form may be closed
// before the answer comes, in which case the callback does nothing.
DoneCallback formEnd(QWidget *root, QPushButton *confirm)
{
    occupyForm(root, confirm, true);
    QPointer<QWidget> form(root);
    QPointer<QPushButton> button(confirm);
    return [form, button](bool outcome) {
        if (!form)
            return;
        if (outcome) {
            AdaptivePanel::close(form);
            return;
        }
        // Enabled before the focus is set, because a disabled button cannot take it. The user can
        // then press again with the typed text still there.
        occupyForm(form, button, false);
        if (button)
            button->setFocus();
    };
}

// run takes the end of the view as the end of this object too, so a Changes must live as long as
// the view it serves.
Changes::Changes(QWidget *view, std::function<void()> redraw,
                       std::function<void(const QJsonObject &)> answerQuestion)
    : m_view(view), m_redraw(std::move(redraw)), _responder(std::move(answerQuestion))
{
}

void Changes::send(RequestCall request, DoneCallback done)
{
    QPointer<QWidget> view(m_view);
    // The lambda merely hands back sendChange's task, which holds its own copies, so nothing is
    // read from the lambda during the wait.
    sendBy([view, request]() -> QCoro::Task<std::optional<QJsonObject>> {
        return sendChange(view, request);
    }, std::move(done));
}

// Lets one change run at a time. One that comes while another is out is not queued: its callback
// gets false at once, which frees its form.
void Changes::sendBy(Sending sending, DoneCallback done)
{
    if (m_busy) {
        if (done)
            done(false);
        return;
    }
    // Set before the redraw, so the view can already draw itself as busy.
    m_busy = true;
    m_redraw();
    AppStart::runDetached(run(std::move(sending), std::move(done)));
}

// sending is a parameter, so the coroutine keeps it, and whatever it captured, alive until the
// answer is in.
QCoro::Task<void> Changes::run(Sending sending, DoneCallback done)
{
    QPointer<QWidget> view(m_view);
    auto sent = sending();
    const std::optional<QJsonObject> answered = co_await std::move(sent);
    // Tested before any member is touched, since this object may have gone along with the view.
    if (!view)
        co_return;
    // Cleared first, so the callback and the view's handlers find the object idle and can send
    // again. The form is told before the view, so it is closing or usable by the time the view
    // redraws.
    m_busy = false;
    if (done)
        done(answered.has_value());
    if (answered)
        _responder(*answered);
    else
        m_redraw();
}

} // namespace AreaUi
