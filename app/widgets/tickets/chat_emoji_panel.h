#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class RovingFocus;
class QGridLayout;
class QLabel;
class QLineEdit;
class QComboBox;

// The chat's emoji panel: a category bar (recently used first), a search field, a skin
// tone choice for the hands and a grid of seven columns. Picking an emoji sends it out
// and puts it first among the recent ones (kept for the session of the process).
class ChatEmojiPanel : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kColumns = 7;
    static inline constexpr int kHeight = 250;

    explicit ChatEmojiPanel(QWidget *parent = nullptr);

    // The emojis the grid shows now.
    QStringList shown() const { return m_shown; }
    void showCategory(int index);
    void search(const QString &term);
    static QStringList recents();
    static void clearRecentsForTesting();

Q_SIGNALS:
    void picked(const QString &emoji);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fill(const QStringList &emojis);
    void retranslate();
    QString withTone(const QString &emoji) const;

    QLineEdit *m_search;
    QComboBox *m_tone;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QLabel *m_empty;
    QButtonGroup *m_categories;
    RovingFocus *m_categoryKeys = nullptr;
    QStringList m_shown;
    int m_category = 0;
};
