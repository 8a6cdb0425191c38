/*
 * Gives the build's version and the embedded image's version as text, the latter read from the
 * image's own bytes on each call.
 */
#include "core/Product.h"

#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"

#ifndef ZEL_PROGRAM_VERSION
#error "ZEL_PROGRAM_VERSION must come from the build (the project version)"
#endif

namespace product {

QString ProgramVersion() {
    return QStringLiteral(ZEL_PROGRAM_VERSION);
}

QString ImageVersionText() {
    return CZELUpdaterDoc::FormatVersionText(
        UpdateImage::ReadVersion(UpdateImage::Embedded().data()));
}

} // namespace product
