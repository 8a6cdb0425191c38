#include "image/UpdateImage.h"

#include "platform/EmbeddedResource.h"

namespace UpdateImage {

std::span<const std::uint8_t> Embedded() {
    constexpr int kResourceId = 134;
    return platform::FindResource("File", kResourceId);
}

} // namespace UpdateImage
