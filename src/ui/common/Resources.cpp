#include "ui/common/Resources.h"

#include <mutex>

// The resources are compiled into a static library: registering them here, where every
// picture is loaded, makes sure the linker keeps them.
static void RegisterProgramResources() {
    Q_INIT_RESOURCE(brackenshade);
}

namespace bs {
namespace {

void EnsureResources() {
    static std::once_flag once;
    std::call_once(once, RegisterProgramResources);
}

} // namespace

QImage LoadBitmap(const char* name) {
    EnsureResources();
    QImage image(QStringLiteral(":/") + QLatin1String(name));
    if (image.isNull())
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

QIcon ProgramIcon() {
    EnsureResources();
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/ICON_%1").arg(size), QSize(size, size));
    return icon;
}

} // namespace bs
