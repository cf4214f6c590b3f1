#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class QScrollBar;

// What the user has put into a piece of the window that is about to be built again (a
// panel or a page drawn anew in another language): the values of its controls, the
// control that has the keyboard and how far each scroll area is scrolled.
//
// Controls are known by the path of object names from the rebuilt piece down to them,
// so the twin of each control in the new build gets the old value. A control without an
// object name (or one Qt names itself, "qt_...") carries nothing. Two controls with the
// same path are told apart by their order, and only when the new build has as many.
//
// Values are put back as the user put them in: through the controls' own setters, and
// with the signals a user's edit gives (textEdited, activated, a button's click), so
// whatever listens (a counter, the check that enables Save, the model a chip sets)
// follows. A control whose new value already equals the old one (a form that keeps its
// own draft) is left alone and tells nobody.
// Only controls a user can change now take part: disabled and read-only ones neither
// give nor take a value, so a setting still waiting for its record is not sent back.
//
// The snapshot lives in memory only: a password field's text is carried over and never
// written anywhere.
class FormState
{
public:
    // Reads the state of `root` and everything under it.
    static FormState capture(const QWidget *root);

    // Puts the values back into the new build `root`, before it is shown.
    void restoreValues(QWidget *root) const;
    // Gives the focus back to the twin of the control that had it and scrolls each
    // scroll area back where it was (at once where it can, else as soon as its content
    // is tall enough). Call once the new build is in place.
    void restoreView(QWidget *root) const;

    // Puts a scroll bar whose content is being laid out again back at `value`: at once
    // when it already reaches that far, else as its content grows (a user who drags the
    // bar meanwhile decides, and after a few seconds the place is given up). A newer call
    // for the same bar replaces an older wait.
    static void scrollBackTo(QScrollBar *bar, int value);

    // The old build's followed widgets (see `Followed`) hand their place to their twins.
    void passOnFollowers(QWidget *root) const;

    bool isEmpty() const { return m_values.isEmpty() && m_scrolls.isEmpty() && m_focus.isEmpty() && m_followed.isEmpty(); }
    int valueCount() const { return int(m_values.size()); }

    // The keys of the values held (tests: to find clashes).
    QStringList valueKeys() const { return m_values.keys(); }

    // The widget a followed id now stands for (used by `Followed`).
    static QWidget *followedWidget(quint64 id);
    static quint64 followId(QWidget *widget);

private:
    enum class Kind { Text, PlainText, RichText, ComboIndex, ComboText, Checked, Number, Real, DateTime, Slider, Tab, User };
    struct Value
    {
        Kind kind;
        QVariant value;
        QVariant extra;     // a combo's item data, a text's cursor position
        int count = 0;      // a combo's number of items
    };
    bool restoreInto(QWidget *w, const Value &v, bool checkedPass) const;

    QHash<QString, Value> m_values;
    QHash<QString, int> m_counts;         // how many widgets shared each path
    QHash<QString, QPoint> m_scrolls;
    QHash<QString, int> m_scrollCounts;
    QHash<QString, quint64> m_followed;
    QString m_focus;
};

// A pointer to a widget that follows it across a rebuild of the panel or page that
// holds it: once the widget is gone and a twin has been built in its place (same path
// of object names), the pointer leads to the twin. A nested panel holds its opener this
// way, so its "Save" still reaches the opener after the language changed under it.
template<typename T>
class Followed
{
public:
    Followed() = default;
    Followed(T *widget) : m_widget(widget), m_id(widget ? FormState::followId(widget) : 0) {}

    T *data() const
    {
        if (!m_widget && m_id)
            m_widget = qobject_cast<T *>(FormState::followedWidget(m_id));
        return m_widget.data();
    }
    T *operator->() const { return data(); }
    T &operator*() const { return *data(); }
    operator T *() const { return data(); }

private:
    mutable QPointer<T> m_widget;
    quint64 m_id = 0;
};
