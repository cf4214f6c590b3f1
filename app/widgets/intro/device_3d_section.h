#pragma once

#include <QWidget>

namespace LandingUi {

// Placeholder feature section: a device drawn on the page's dark ground. It keeps only
// its key ("section_0", "section_1"), which decides the device and its side.
class Device3DSection : public QWidget
{
public:
    Device3DSection(const QString &key, QWidget *parent = nullptr);
    const QString &key() const { return m_key; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
};

} // namespace LandingUi
