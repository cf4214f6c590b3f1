#pragma once

#include <QToolButton>

#include <functional>

class QBoxLayout;

// A way back for a signed-in person who opened a guest's public page from a link: a
// back button at the start of the page's top bar (or in its top-left corner when the
// page has no bar), Escape and Alt+Left. The page stands in for the whole window, so
// without it the only way out would be the command palette. Hidden, and the keys do
// nothing, while `available` says there is nowhere to go back to (a guest's own start).
class GuestWayBack : public QToolButton
{
    Q_OBJECT
public:
    // `bar` may be null: the button then floats over the page's top-left corner.
    GuestWayBack(QWidget *page, QBoxLayout *bar, std::function<bool()> available, std::function<void()> back);

    // Shows or hides the button as `available` now says.
    void refresh();
    // Goes back when there is somewhere to go; true when it did.
    bool goBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void place();

    QWidget *m_page;
    bool m_floating;
    std::function<bool()> m_available;
    std::function<void()> m_back;
};
