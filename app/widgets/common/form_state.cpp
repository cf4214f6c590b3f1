#include "widgets/common/form_state.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

namespace {

constexpr auto kFollowId = "formFollowId";
// How long a scroll area may take to grow back to where it was scrolled (a list that
// loads its rows again); after that the position is given up.
constexpr int kScrollWaitMs = 3000;

bool named(const QObject *o)
{
    const QString n = o->objectName();
    return !n.isEmpty() && !n.startsWith(QLatin1String("qt_"));
}

// The object names from `root` (left out) down to `w`, unnamed levels skipped.
QString pathOf(const QWidget *w, const QWidget *root)
{
    QStringList parts;
    for (const QWidget *p = w; p && p != root; p = p->parentWidget())
        if (named(p))
            parts.prepend(p->objectName());
    return parts.join(u'/');
}

// The keys of the widgets under `root` (and "" for the root itself): their path, and
// "#n" after it for the n-th widget with a path seen before. `counts` gets how many
// share each path. `structural` also keys unnamed widgets, by their class under the
// nearest named level (scroll areas, which are seldom named).
struct Keys
{
    QList<QPair<QWidget *, QString>> list;
    QHash<QString, int> counts;   // by base path
    QHash<QString, QString> baseOf;
};

Keys keysOf(const QWidget *root, bool structural)
{
    Keys keys;
    QHash<QString, int> seen;
    auto add = [&](QWidget *w, const QString &base) {
        const int n = seen.value(base);
        seen.insert(base, n + 1);
        const QString key = n == 0 ? base : base + u'#' + QString::number(n);
        keys.list.append({w, key});
        keys.baseOf.insert(key, base);
    };
    add(const_cast<QWidget *>(root), QString());
    const auto all = root->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (w->isWindow())
            continue;
        if (named(w)) {
            add(w, pathOf(w, root));
        } else if (structural) {
            add(w, pathOf(w, root) + QStringLiteral("/~") + QLatin1String(w->metaObject()->className()));
        }
    }
    keys.counts = seen;
    return keys;
}

// A value goes to the twin only when both builds agree on how many share its path.
bool unambiguous(const QString &key, const Keys &now, const QHash<QString, int> &before)
{
    const QString base = now.baseOf.value(key);
    return now.counts.value(base) == before.value(base, now.counts.value(base));
}

bool editable(const QWidget *w)
{
    if (!w->isEnabled())
        return false;
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QAbstractSpinBox *>(w))
        return !e->isReadOnly();
    return true;
}

// The property a widget of our own names as the one its user edits (Q_PROPERTY with
// USER true); Qt's own classes are read by kind above, not through this.
QMetaProperty ownUserProperty(const QWidget *w)
{
    const QMetaProperty p = w->metaObject()->userProperty();
    if (!p.isValid() || !p.isWritable())
        return {};
    const QMetaObject *m = w->metaObject();
    while (m && m->propertyOffset() > p.propertyIndex())
        m = m->superClass();
    if (!m || QByteArray(m->className()).startsWith('Q'))
        return {};
    return p;
}

int cursorOf(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->cursorPosition();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->textCursor().position();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return e->textCursor().position();
    return -1;
}

void setCursorOf(QWidget *w, int position)
{
    if (position < 0)
        return;
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setCursorPosition(position);
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        QTextCursor c = e->textCursor();
        c.setPosition(std::min(position, e->document()->characterCount() - 1));
        e->setTextCursor(c);
    } else if (auto *e = qobject_cast<QTextEdit *>(w)) {
        QTextCursor c = e->textCursor();
        c.setPosition(std::min(position, e->document()->characterCount() - 1));
        e->setTextCursor(c);
    }
}

// Scrolls `bar` to `value` now, or as soon as its range reaches it.
QHash<quint64, QPointer<QWidget>> &followers()
{
    static QHash<quint64, QPointer<QWidget>> f;
    return f;
}

} // namespace

FormState FormState::capture(const QWidget *root)
{
    FormState s;
    if (!root)
        return s;
    const Keys keys = keysOf(root, false);
    for (const auto &[w, key] : keys.list) {
        if (const QVariant id = w->property(kFollowId); id.isValid())
            s.m_followed.insert(key, id.toULongLong());
        if (!editable(w))
            continue;
        Value v{Kind::Text, {}, {}, 0};
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // The line edits of combo and spin boxes are read through their owners.
            if (qobject_cast<QComboBox *>(w->parentWidget()) || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
                continue;
            v = {Kind::Text, e->text(), cursorOf(e), 0};
        } else if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
            v = {Kind::PlainText, e->toPlainText(), cursorOf(e), 0};
        } else if (auto *e = qobject_cast<QTextEdit *>(w)) {
            v = e->acceptRichText() ? Value{Kind::RichText, e->toHtml(), cursorOf(e), 0}
                                    : Value{Kind::PlainText, e->toPlainText(), cursorOf(e), 0};
        } else if (auto *e = qobject_cast<QComboBox *>(w)) {
            v = e->isEditable() ? Value{Kind::ComboText, e->currentText(), {}, 0}
                                : Value{Kind::ComboIndex, e->currentIndex(), e->currentData(), e->count()};
        } else if (auto *e = qobject_cast<QAbstractButton *>(w)) {
            if (!e->isCheckable())
                continue;
            v = {Kind::Checked, e->isChecked(), {}, 0};
        } else if (auto *e = qobject_cast<QSpinBox *>(w)) {
            v = {Kind::Number, e->value(), {}, 0};
        } else if (auto *e = qobject_cast<QDoubleSpinBox *>(w)) {
            v = {Kind::Real, e->value(), {}, 0};
        } else if (auto *e = qobject_cast<QDateTimeEdit *>(w)) {
            v = {Kind::DateTime, e->dateTime(), {}, 0};
        } else if (auto *e = qobject_cast<QAbstractSlider *>(w)) {
            if (qobject_cast<QScrollBar *>(w))
                continue;
            v = {Kind::Slider, e->value(), {}, 0};
        } else if (auto *e = qobject_cast<QTabWidget *>(w)) {
            v = {Kind::Tab, e->currentIndex(), {}, 0};
        } else if (const QMetaProperty p = ownUserProperty(w); p.isValid()) {
            v = {Kind::User, p.read(w), {}, 0};
        } else {
            continue;
        }
        s.m_values.insert(key, v);
    }
    s.m_counts = keys.counts;

    if (QWidget *focus = QApplication::focusWidget(); focus && (focus == root || root->isAncestorOf(focus))) {
        // An unnamed part of a control (a combo's line edit) stands for the control.
        QHash<const QWidget *, QString> keyOf;
        for (const auto &[w, key] : keys.list)
            keyOf.insert(w, key);
        for (const QWidget *w = focus; w; w = w->parentWidget()) {
            if (w != root && keyOf.contains(w)) {
                s.m_focus = keyOf.value(w);
                break;
            }
            if (w == root)
                break;
        }
    }

    const Keys areas = keysOf(root, true);
    for (const auto &[w, key] : areas.list) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area)
            continue;
        const QPoint at(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
        if (!at.isNull())
            s.m_scrolls.insert(key, at);
    }
    s.m_scrollCounts = areas.counts;
    return s;
}

bool FormState::restoreInto(QWidget *w, const Value &v, bool checkedPass) const
{
    switch (v.kind) {
    case Kind::Text:
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (e->text() != v.value.toString()) {
                e->setText(v.value.toString());
                setCursorOf(e, v.extra.toInt());
                Q_EMIT e->textEdited(e->text());
            }
            return true;
        }
        return false;
    case Kind::PlainText:
        if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
            if (e->toPlainText() != v.value.toString()) {
                e->setPlainText(v.value.toString());
                setCursorOf(e, v.extra.toInt());
            }
            return true;
        }
        if (auto *e = qobject_cast<QTextEdit *>(w)) {
            if (e->toPlainText() != v.value.toString()) {
                e->setPlainText(v.value.toString());
                setCursorOf(e, v.extra.toInt());
            }
            return true;
        }
        return false;
    case Kind::RichText:
        if (auto *e = qobject_cast<QTextEdit *>(w)) {
            if (e->toHtml() != v.value.toString()) {
                e->setHtml(v.value.toString());
                setCursorOf(e, v.extra.toInt());
            }
            return true;
        }
        return false;
    case Kind::ComboText:
        if (auto *e = qobject_cast<QComboBox *>(w); e && e->isEditable()) {
            if (e->currentText() != v.value.toString())
                e->setCurrentText(v.value.toString());
            return true;
        }
        return false;
    case Kind::ComboIndex:
        if (auto *e = qobject_cast<QComboBox *>(w); e && !e->isEditable()) {
            // By the item's data where it has some (a list that came in another order),
            // else by place when the list is the same length.
            int index = -1;
            if (v.extra.isValid() && !v.extra.isNull())
                index = e->findData(v.extra);
            else if (e->count() == v.count)
                index = v.value.toInt();
            // An item the new list does not hold (yet) clears nothing.
            if (index < 0 && (v.value.toInt() >= 0 || e->count() != v.count))
                return false;
            if (index >= -1 && index < e->count() && e->currentIndex() != index) {
                e->setCurrentIndex(index);
                if (index >= 0) {
                    Q_EMIT e->activated(index);
                    Q_EMIT e->textActivated(e->itemText(index));
                }
            }
            return true;
        }
        return false;
    case Kind::Checked:
        if (auto *e = qobject_cast<QAbstractButton *>(w); e && e->isCheckable()) {
            // Buttons that get checked go first, so a group that allows one at a time
            // lets go of its old choice before the rest are unchecked.
            if (v.value.toBool() == checkedPass && e->isChecked() != v.value.toBool())
                e->click();
            return v.value.toBool() == checkedPass;
        }
        return false;
    case Kind::Number:
        if (auto *e = qobject_cast<QSpinBox *>(w)) {
            if (e->value() != v.value.toInt())
                e->setValue(v.value.toInt());
            return true;
        }
        return false;
    case Kind::Real:
        if (auto *e = qobject_cast<QDoubleSpinBox *>(w)) {
            if (e->value() != v.value.toDouble())
                e->setValue(v.value.toDouble());
            return true;
        }
        return false;
    case Kind::DateTime:
        if (auto *e = qobject_cast<QDateTimeEdit *>(w)) {
            if (e->dateTime() != v.value.toDateTime())
                e->setDateTime(v.value.toDateTime());
            return true;
        }
        return false;
    case Kind::Slider:
        if (auto *e = qobject_cast<QAbstractSlider *>(w)) {
            if (e->value() != v.value.toInt())
                e->setValue(v.value.toInt());
            return true;
        }
        return false;
    case Kind::Tab:
        if (auto *e = qobject_cast<QTabWidget *>(w)) {
            if (e->currentIndex() != v.value.toInt() && v.value.toInt() < e->count())
                e->setCurrentIndex(v.value.toInt());
            return true;
        }
        return false;
    case Kind::User:
        if (const QMetaProperty p = ownUserProperty(w); p.isValid()) {
            if (p.read(w) != v.value)
                p.write(w, v.value);
            return true;
        }
        return false;
    }
    return false;
}

void FormState::restoreValues(QWidget *root) const
{
    if (!root || m_values.isEmpty())
        return;
    // A value can bring more fields along (a choice that shows its own details), so the
    // new build is walked again while a pass still finds controls it had not reached.
    QSet<QString> done;
    for (int pass = 0; pass < 3; ++pass) {
        const Keys keys = keysOf(root, false);
        bool reached = false;
        for (bool checkedPass : {true, false}) {
            for (const auto &[w, key] : keys.list) {
                if (done.contains(key) || !m_values.contains(key) || !unambiguous(key, keys, m_counts))
                    continue;
                QPointer<QWidget> alive(w);
                if (!alive || !editable(w))
                    continue;
                if (restoreInto(w, m_values.value(key), checkedPass)) {
                    done.insert(key);
                    reached = true;
                }
            }
        }
        if (!reached)
            break;
    }
}

void FormState::scrollBackTo(QScrollBar *bar, int value)
{
    if (!bar)
        return;
    // The latest layout decides where the bar stands: an earlier wait ends here.
    const auto earlier = bar->findChildren<QObject *>(QStringLiteral("scrollBackWaiter"), Qt::FindDirectChildrenOnly);
    for (QObject *w : earlier)
        delete w;
    if (bar->maximum() >= value) {
        bar->setValue(value);
        return;
    }
    auto *waiter = new QObject(bar);
    waiter->setObjectName(QStringLiteral("scrollBackWaiter"));
    QObject::connect(bar, &QScrollBar::rangeChanged, waiter, [bar, value, waiter](int, int max) {
        bar->setValue(std::min(value, max));
        if (max >= value)
            waiter->deleteLater();
    });
    // A user who scrolls meanwhile decides where it is.
    QObject::connect(bar, &QScrollBar::sliderPressed, waiter, &QObject::deleteLater);
    QTimer::singleShot(kScrollWaitMs, waiter, &QObject::deleteLater);
}

void FormState::restoreView(QWidget *root) const
{
    if (!root)
        return;
    if (!m_focus.isEmpty()) {
        const Keys keys = keysOf(root, false);
        for (const auto &[w, key] : keys.list) {
            if (key != m_focus || !unambiguous(key, keys, m_counts))
                continue;
            if (!w->isEnabled() || (w->focusPolicy() == Qt::NoFocus && !w->focusProxy()))
                break;
            if (w->isVisible()) {
                w->setFocus(Qt::OtherFocusReason);
            } else {
                // Shown by its layout a moment later: the focus goes there then, unless
                // something took it meanwhile.
                QPointer<QWidget> target(w);
                QTimer::singleShot(0, w, [target] {
                    QWidget *now = QApplication::focusWidget();
                    if (target && target->isVisible() && (!now || !now->isVisible() || now == target->window()))
                        target->setFocus(Qt::OtherFocusReason);
                });
            }
            break;
        }
    }
    if (!m_scrolls.isEmpty()) {
        const Keys areas = keysOf(root, true);
        for (const auto &[w, key] : areas.list) {
            auto *area = qobject_cast<QAbstractScrollArea *>(w);
            if (!area || !m_scrolls.contains(key) || !unambiguous(key, areas, m_scrollCounts))
                continue;
            const QPoint at = m_scrolls.value(key);
            if (at.x() > 0)
                FormState::scrollBackTo(area->horizontalScrollBar(), at.x());
            if (at.y() > 0)
                FormState::scrollBackTo(area->verticalScrollBar(), at.y());
        }
    }
}

void FormState::passOnFollowers(QWidget *root) const
{
    if (!root || m_followed.isEmpty())
        return;
    const Keys keys = keysOf(root, false);
    for (const auto &[w, key] : keys.list) {
        const auto it = m_followed.constFind(key);
        if (it == m_followed.constEnd() || !unambiguous(key, keys, m_counts))
            continue;
        w->setProperty(kFollowId, *it);
        followers().insert(*it, w);
    }
}

QWidget *FormState::followedWidget(quint64 id)
{
    return followers().value(id).data();
}

quint64 FormState::followId(QWidget *widget)
{
    if (!widget)
        return 0;
    if (const QVariant id = widget->property(kFollowId); id.isValid())
        return id.toULongLong();
    static quint64 next = 0;
    // Ids of widgets gone for good are dropped as new ones come.
    auto &all = followers();
    for (auto it = all.begin(); it != all.end();)
        it = it.value() ? std::next(it) : all.erase(it);
    const quint64 id = ++next;
    widget->setProperty(kFollowId, id);
    all.insert(id, widget);
    return id;
}
