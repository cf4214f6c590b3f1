/*
 * Encodes bytes with libqrencode and copies the symbol row by row into the object's own list, so
 * the library's buffer can be freed on return.
 */
#include "services/badges/qr_code.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>

QrCode QrCode::encode(const QByteArray &data)
{
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0, QR_ECLEVEL_L),
        &QRcode_free);
    if (!code)
        throw std::runtime_error("the QR code could not be built for " + std::to_string(data.size()) + " bytes");
    QrCode out;
    out.m_size = code->width;
    out.m_modules.resize(qsizetype(code->width) * code->width);
    // Only the lowest bit tells dark from light; the library keeps other module details in the
    // higher bits.
    for (int i = 0; i < code->width * code->width; ++i)
        out.m_modules[i] = (code->data[i] & 1) != 0;
    return out;
}
