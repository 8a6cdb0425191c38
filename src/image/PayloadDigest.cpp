#include "image/PayloadDigest.h"

#include "image/UpdateImage.h"

#include <QCryptographicHash>

// Placed by UpdateImage.S, right after the image.
extern "C" {
extern const std::uint8_t zel_update_payload_sha256[];
}

namespace PayloadDigest {

QByteArray BuiltIn() {
    return QByteArrayView(zel_update_payload_sha256, kSize).toByteArray();
}

QByteArray Of(const std::uint8_t* image) {
    const QByteArrayView payload(image + UpdateImage::kHeaderSize, UpdateImage::kPayloadSize);
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
}

} // namespace PayloadDigest
