#pragma once

#include "services/intro/intro_chapters.h"

#include <QWidget>

namespace IntroUi {

// One chapter: icon tile, eyebrow, title lines and body, each sliding and fading by how
// far the chapter is from view.
class ChapterView : public QWidget
{
    Q_OBJECT
public:
    ChapterView(int index, QWidget *parent = nullptr);
    void setChapter(const IntroChapters::Chapter &chapter, const QString &languageCode);
    void setPage(double page);
    const IntroChapters::Chapter &chapter() const { return m_chapter; }
    int index() const { return m_index; }
    // Pixel size of the title (for checks of the low-screen sizes).
    int titleSize() const;
    int iconSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool low() const;
    int m_index;
    double m_page = 0;
    IntroChapters::Chapter m_chapter;
};

} // namespace IntroUi
