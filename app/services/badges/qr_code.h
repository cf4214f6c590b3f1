#pragma once

#include <QByteArray>
#include <QList>

// A QR symbol as a square of dark/light modules, without the quiet zone.
class QrCode
{
public:
    // Error-correction level L, the smallest version that holds `data` (8-bit mode, so
    // UTF-8 text survives unchanged). Throws std::runtime_error when it cannot encode.
    static QrCode encode(const QByteArray &data);

    int size() const { return m_size; }
    bool dark(int x, int y) const { return m_modules[y * m_size + x]; }

private:
    int m_size = 0;
    QList<bool> m_modules;
};
