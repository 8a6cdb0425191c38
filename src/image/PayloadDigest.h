#pragma once

#include <cstdint>

#include <QByteArray>

// The SHA-256 of an image's payload (every byte after the header). The build hashes the
// image file and compiles the result in next to the image; the program hashes what it is
// about to send and compares, so that a damaged executable sends nothing. The block
// checksums cannot tell: they are computed from the bytes as they are.
namespace PayloadDigest {

inline constexpr int kSize = 32;

// What the build computed from the image file.
QByteArray BuiltIn();

// Of the payload of `image`, a whole image.
QByteArray Of(const std::uint8_t* image);

} // namespace PayloadDigest
