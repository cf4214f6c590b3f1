#pragma once

#include <QHash>
#include <QWidget>

class QLabel;
class QScrollArea;
class QSpacerItem;
class RovingFocus;
class QVBoxLayout;

// A titled list of a booking screen ("New Requests", "Recent History") with a count
// badge, its cards, and a framed note when it has nothing to show.
class BookingSection : public QWidget
{
    Q_OBJECT
public:
    // `titleSource` and `emptySource` are English sources, looked up when shown.
    BookingSection(const char *titleSource, bool accentBadge, const QString &emptyIcon, const char *emptySource,
                   QWidget *parent = nullptr);

    // Replaces the cards (the section takes them) and the count shown in the badge. A
    // card already shown that is given again stays where it stands, only moved to its
    // new place in the order (its focus and running motion go on); the others go.
    void setCards(const QList<QWidget *> &cards, int count);
    // Whether the cards scroll inside the section or take their whole height (laid out
    // `width` pixels wide, so wrapped text is counted).
    void setScrolls(bool scrolls, int width = -1);
    bool scrolls() const { return m_scrolls; }

    int count() const { return _count; }
    QLabel *badge() const { return _badge; }
    QList<QWidget *> cards() const { return m_cards; }
    // The booking and room booking cards shown, by the record they show: "b:" and a
    // booking's id, "r:" and a room booking's id (a reload finds its cards again by it).
    QHash<QString, QWidget *> cardsByRecord() const;
    bool showsEmptyNote() const;
    // Shows the title and the empty note in the language now in force (the screen that
    // holds the section calls it on a language change).
    void retranslate();

Q_SIGNALS:
    // The cards were replaced (a page around the section may need a new height).
    void cardsChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Colours the header, the count and the empty note for the theme in force.
    void applyTheme();
    void placeSpareHeight();

    const char *m_titleSource;
    const char *m_emptySource;
    QLabel *m_title = nullptr;
    QLabel *_badge = nullptr;
    bool m_accentBadge = false;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QString m_emptyIconName;
    QLabel *m_emptyText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QVBoxLayout *m_column = nullptr;
    QSpacerItem *m_rest = nullptr; // the height neither the header, the note nor the cards use
    QList<QWidget *> m_cards;
    RovingFocus *m_keys = nullptr; // the cards are one Tab stop, walked by the arrows
    int _count = 0;
    bool m_scrolls = true;
};
